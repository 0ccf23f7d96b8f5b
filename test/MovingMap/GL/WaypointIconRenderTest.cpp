#include "GLImage.hpp"
#include "MovingMap/WaypointIconRenderer.hpp"
#include "MovingMap/WaypointRenderer.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/OS/Path.hpp"
#include "Geodata/Waypoint/Factory.hpp"
#include "Geodata/Waypoint/WaypointLabelList.hpp"
#include "Geodata/Waypoint/WaypointReader.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "TaskGlide/TaskBehaviour.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "GeodataTypes/Waypoint.hpp"
#include "Look/WaypointLook.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Toolkit/Text/FontTestUtil.hpp"
#include "Toolkit/Text/TextAtlas.hpp"
#include "Gauges/TextInBox.hpp"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr RGB kMagenta{255, 0, 255}, kLightRed{255, 128, 128};

class WaypointIconRender : public GLFixture800 {
protected:
  unsigned saved_font_scale = 0;

  void SetUp() override {
    GLFixture800::SetUp();
    saved_font_scale = Layout::font_scale;
    Layout::font_scale = 1024;
  }

  void TearDown() override {
    Layout::font_scale = saved_font_scale;
    GLFixture800::TearDown();
  }
};

Waypoint
Landable(Waypoint::Type type)
{
  Waypoint w(GeoPoint::FromDegrees(8, 47));
  w.type = type;
  return w;
}

} // namespace

/* Vector landables, "Purple circle": a reachable airport gets its green
   ring around the purple circle; an unreachable one only the purple;
   "Traffic lights" fills a straight-only field light red. */
TEST_F(WaypointIconRender, VectorLandablesByState)
{
  WaypointRendererSettings settings;
  settings.SetDefaults();
  settings.vector_landable_rendering = true;
  settings.landable_style = 0;
  settings.landable_rendering_scale = 300;
  settings.waypoint_icon_scale = 100;
  const Font font;
  WaypointLook look;
  look.Initialise(settings, font, font);

  /* e = 300/177, g = 10 e ≈ 17 pixels, the ring 1.5 g ≈ 25 */
  const auto airport = Landable(Waypoint::Type::Airport);
  Surface surface(window_size);
  {
    WaypointIconRenderer icons(settings, look, surface.GetCanvas());
    icons.Draw(airport, {100, 100}, WaypointReachability::REACHABLE);
    icons.Draw(airport, {300, 100}, WaypointReachability::UNREACHABLE);
  }
  settings.landable_style = 2;
  {
    WaypointIconRenderer icons(settings, look, surface.GetCanvas());
    icons.Draw(Landable(Waypoint::Type::Landable), {500, 100},
               WaypointReachability::STRAIGHT);
  }
  const GLImage s(window_size);

  EXPECT_TRUE(s(100 + 5, 100 + 5).Near(kMagenta, 10));
  EXPECT_TRUE(s(100 + 21, 100).Near(kGreen, 10));
  EXPECT_TRUE(s(300 + 5, 100 + 5).Near(kMagenta, 10));
  EXPECT_EQ(s(300 + 21, 100), kWhite);
  /* a diamond: filled near its centre, white in its corners' box */
  EXPECT_TRUE(s(500 + 4, 100 + 4).Near(kLightRed, 10));
  EXPECT_EQ(s(500 + 14, 100 + 14), kWhite);
  EXPECT_NO_GL_ERROR();
}

namespace {

std::vector<uint32_t>
ReadAll(PixelSize size)
{
  std::vector<uint32_t> pixels(std::size_t(size.width) * size.height);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, GLsizei(size.width), GLsizei(size.height), GL_RGBA,
               GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

/* airports and fields with and without runways, and turn points, packed
   so that many symbols overlap */
void
AddDenseScene(Waypoints &db, GeoPoint centre)
{
  for (unsigned i = 0; i < 120; ++i) {
    const GeoPoint row = FindLatitudeLongitude(
      centre, Angle::Degrees(0), (int(i / 12) - 5) * 900.);
    Waypoint w(FindLatitudeLongitude(row, Angle::Degrees(90),
                                     (int(i % 12) - 6) * 700. + (i % 5) * 90));
    w.type = i % 7 == 3 ? Waypoint::Type::Turnpoint
      : i % 3 == 0 ? Waypoint::Type::Airport : Waypoint::Type::Landable;
    w.name = "P" + std::to_string(i);
    w.SetElevation(200 + (i % 9) * 150);
    if (i % 4 != 0) {
      w.runway.direction = std::uint16_t((i * 37) % 360);
      w.runway.length = std::uint16_t(400 + (i % 6) * 300);
    }
    db.Append(std::move(w));
  }
}

} // namespace

/* The map's vector landables in a few batched calls give exactly the
   pixels of one call per shape, with overlapping symbols, every landable
   style, bitmaps in between, and the real waypoints of a CUP file. */
TEST_F(WaypointIconRender, BatchedEqualsOneCallPerShape)
{
  const GeoPoint dense_centre = GeoPoint::FromDegrees(11, 47.5);
  Waypoints dense;
  AddDenseScene(dense, dense_centre);
  dense.Optimise();

  Waypoints cup;
  {
    NullOperationEnvironment env;
    ReadWaypointFile(Path(ZEPLOR_SHARED_DATA_DIR "/waypoints/cu20.cup"), cup,
                     WaypointFactory(Waypoint::Origin::Primary), env);
    cup.Optimise();
  }
  ASSERT_GT(cup.size(), 1000u);
  const GeoPoint cup_centre = GeoPoint::FromDegrees(0.8, 43.7);

  struct Case {
    const Waypoints *db;
    GeoPoint centre;
    double map_scale;
  };
  const Case cases[] = {
    {&dense, dense_centre, 3000},
    {&dense, dense_centre, 8000},
    {&cup, GeoPoint::FromDegrees(1.5, 44.0), 20000},
    {&cup, cup_centre, 20000},
  };

  ComputerSettings computer;
  computer.SetDefaults();
  computer.polar.glide_polar_task = GlidePolar(1);
  DerivedInfo calculated;
  calculated.Reset();

  for (const Case &c : cases)
    for (std::uint8_t style = 0; style <= 2; ++style)
      for (unsigned scale : {100u, 250u}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.map_scale
                                        << " style " << unsigned(style)
                                        << " landable scale " << scale);
        MapSettings map_settings;
        map_settings.SetDefaults();
        WaypointRendererSettings &settings = map_settings.waypoint;
        settings.vector_landable_rendering = true;
        settings.landable_style = style;
        settings.landable_rendering_scale = scale;
        settings.scale_runway_length = scale > 100;
        const Font font;
        WaypointLook look;
        look.Initialise(settings, font, font);

        MoreData basic;
        basic.Reset();
        basic.location = c.centre;
        basic.location_available.Update(1);
        basic.nav_altitude = basic.gps_altitude = 1200;
        basic.gps_altitude_available.Update(1);

        WindowProjection view;
        view.SetScreenSize(window_size);
        view.SetScreenOrigin({int(window_size.width / 2),
                              int(window_size.height / 2)});
        view.SetGeoLocation(c.centre);
        view.SetScaleToRadius(c.map_scale);
        view.UpdateScreenBounds();

        std::vector<uint32_t> images[2];
        std::size_t visible = 0;
        for (bool batching : {false, true}) {
          WaypointRenderer renderer(c.db, look);
          renderer.SetBatching(batching);
          WaypointLabelList labels(-2, -2, int(window_size.width) + 2,
                                   int(window_size.height) + 2);
          Surface surface(window_size);
          renderer.Render(surface.GetCanvas(), view, settings, computer.polar,
                          computer.task, basic, calculated, nullptr, nullptr,
                          labels);
          EXPECT_NO_GL_ERROR();
          images[batching] = ReadAll(window_size);
          visible = renderer.GetVisible().size();
        }
        EXPECT_GT(visible, 5u);

        std::size_t drawn = 0, different = 0;
        for (std::size_t i = 0; i < images[0].size(); ++i) {
          drawn += (images[0][i] & 0xffffff) != 0xffffff;
          different += images[0][i] != images[1][i];
        }
        EXPECT_GT(drawn, 300u);
        EXPECT_EQ(different, 0u) << "of " << drawn;
      }
}

namespace {

/* the label styles as the renderer packs them */
constexpr std::uint8_t kKeepInside = WaypointLabelStyle::KEEP_INSIDE,
  kBold = WaypointLabelStyle::BOLD;

} // namespace

/* The labels through the shared calls draw the pixels of one label at a
   time: every box style over a coloured map, bold ones, labels the
   block rejects over others, ones kept inside at the edges, a text cut
   at the right edge, and more texts than the atlas holds at once. */
TEST_F(WaypointIconRender, LabelsBatchedAsOneAtATime)
{
  Font font, bold;
  LoadTestFont(font, 14);
  LoadTestFont(bold, 14, true);
  WaypointRendererSettings settings;
  WaypointLook look;
  look.Initialise(settings, font, bold);

  const Color background(40, 120, 200);
  const RGB box_over_background{
    (255 * 160 + 40 * 95) / 255, (255 * 160 + 120 * 95) / 255,
    (255 * 160 + 200 * 95) / 255};

  struct Case {
    const char *what;
    unsigned count;
    bool long_names;
    /* with pills and halos, else only the styles of the shared calls */
    bool every_style;
  };
  for (const Case &c : {Case{"few", 40, false, true},
                        Case{"many", 1024, false, false},
                        Case{"long", 600, true, false},
                        Case{"many of every style", 1024, false, true}}) {
    SCOPED_TRACE(c.what);
    WaypointLabelList labels(-2, -2, int(window_size.width) + 2,
                             int(window_size.height) + 2);
    for (unsigned i = 0; i < c.count; ++i) {
      std::string name = "WP" + std::to_string(i * 7919 % 100000);
      if (c.long_names)
        name += " Aerodrome de la Montagne Noire " + std::to_string(i);
      static constexpr std::uint8_t shared[] = {
        TextInBoxMode::PLAIN, TextInBoxMode::WHITE_BOX,
        TextInBoxMode::ROUNDED_WHITE, TextInBoxMode::ROUNDED_BLACK};
      const std::uint8_t shape = c.every_style ? std::uint8_t(i % 7)
        : shared[i % 4];
      std::uint8_t style = shape;
      if (i % 3 == 0)
        style |= kBold;
      if (i % 5 != 0)
        style |= kKeepInside;
      /* a spread over the screen and past its edges, with overlaps */
      const int x = int((i * 137) % (window_size.width + 60)) - 30;
      const int y = int((i * 71) % (window_size.height + 40)) - 20;
      labels.Add(name.c_str(), x, y, style, std::nullopt, false, false,
                 true, false);
    }

    std::vector<uint32_t> images[2];
    TextAtlas::Clear();
    for (bool batched : {false, true}) {
      Surface surface(window_size);
      surface.GetCanvas().Clear(background);
      LabelBlock block;
      DrawWaypointLabels(surface.GetCanvas(), look, PixelRect{window_size},
                         labels, block, batched);
      EXPECT_NO_GL_ERROR();
      images[batched] = ReadAll(window_size);
    }

    /* boxes exactly; a text's edge may round one level apart between
       a texture of its own and the atlas */
    std::size_t drawn = 0, different = 0, apart = 0;
    const uint32_t bg = images[0][0];
    for (std::size_t i = 0; i < images[0].size(); ++i) {
      const uint32_t a = images[0][i], b = images[1][i];
      drawn += a != bg;
      different += a != b;
      for (unsigned shift : {0u, 8u, 16u, 24u})
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 2) {
          ++apart;
          break;
        }
    }
    EXPECT_GT(drawn, 2000u);
    EXPECT_EQ(apart, 0u) << "of " << drawn;
    EXPECT_LT(different, drawn / 100) << "of " << drawn;
    /* the texts went through the atlas */
    if (!c.every_style) {
      EXPECT_GT(TextAtlas::CountEntries(), 0u);
    }
  }

  /* a rounded box alone: its translucent white over the map beside its
     text, the map around it */
  WaypointLabelList labels(-2, -2, int(window_size.width) + 2,
                           int(window_size.height) + 2);
  labels.Add("ISOLATED", 100, 100, TextInBoxMode::ROUNDED_BLACK,
             std::nullopt, false, false, true, false);
  Surface surface(window_size);
  surface.GetCanvas().Clear(background);
  LabelBlock block;
  DrawWaypointLabels(surface.GetCanvas(), look, PixelRect{window_size},
                     labels, block, true);
  const int middle = 100 + int(font.GetHeight() / 2);
  EXPECT_TRUE(surface(99, middle).Near(box_over_background, 2))
    << surface(99, middle);
  EXPECT_EQ(surface(80, middle), (RGB{40, 120, 200}));
}
