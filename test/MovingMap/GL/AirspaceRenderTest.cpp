#include "Toolkit/Canvas/GL/GLFixture.hpp"
#include "MovingMap/AirspaceRenderer.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "Geodata/Airspace/AirspaceCircle.hpp"
#include "Geodata/Airspace/AirspacePolygon.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "MovingMap/AirspaceLabelPainter.hpp"
#include "TaskGlide/AircraftState.hpp"
#include "Gauges/TextInBox.hpp"
#include "Geodata/Airspace/AirspaceWarningCopy.hpp"
#include "FlightData/Settings/AirspaceWarningConfig.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "Look/AirspaceLook.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Text/FontTestUtil.hpp"
#include "Geodata/Airspace/ReadAirspace.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/OS/Path.hpp"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

const GeoPoint kCenter(Angle::Degrees(8), Angle::Degrees(47));
constexpr AirspaceClass kClassA = AirspaceClass(3), kClassB = AirspaceClass(4);

/* pure colours make blended fills easy to recognise */
const RGB8Color kFillA{255, 0, 0}, kBorderA{0, 0, 255};
const RGB8Color kFillB{0, 255, 0}, kBorderB{0, 0, 0};

/* at 0.05 px/m, pixels from the centre to a location */
GeoPoint
At(double east_px, double north_px, double scale = 0.05)
{
  /* a negative distance would not move */
  const GeoPoint p = FindLatitudeLongitude(
    kCenter, Angle::Degrees(east_px < 0 ? 270. : 90.), std::abs(east_px) / scale);
  return FindLatitudeLongitude(p, Angle::Degrees(north_px < 0 ? 180. : 0.),
                               std::abs(north_px) / scale);
}

/** A polygon through pixel offsets from the centre. */
AirspacePtr
Polygon(AirspaceClass cls, std::initializer_list<std::pair<int, int>> px)
{
  std::vector<GeoPoint> points;
  for (auto [x, y] : px)
    points.push_back(At(x, -y));
  auto a = std::make_shared<AirspacePolygon>(points);
  a->SetProperties("P", "", cls, AirspaceClass::OTHER,
                   AirspaceAltitude::MSL(0), AirspaceAltitude::MSL(3000));
  return a;
}

AirspacePtr
Circle(AirspaceClass cls, int x, int y, double radius_px)
{
  auto a = std::make_shared<AirspaceCircle>(At(x, -y), radius_px / 0.05);
  a->SetProperties("C", "", cls, AirspaceClass::OTHER,
                   AirspaceAltitude::MSL(0), AirspaceAltitude::MSL(3000));
  return a;
}

RGB
Blend(RGB8Color c, unsigned alpha, RGB under = kWhite)
{
  auto mix = [alpha](int top, int bottom) {
    return (top * int(alpha) + bottom * (255 - int(alpha))) / 255;
  };
  return {mix(c.red, under.r), mix(c.green, under.g), mix(c.blue, under.b)};
}

RGB
Solid(RGB8Color c)
{
  return {c.red, c.green, c.blue};
}

class AirspaceRender : public GLFixture {
protected:
  AirspaceRendererSettings settings;
  AirspaceLook look;
  Font font;
  Airspaces airspaces;
  WindowProjection view;

  void SetUp() override {
    GLFixture::SetUp();
    settings.SetDefaults();
    for (auto [cls, fill, border] :
         {std::tuple{kClassA, kFillA, kBorderA},
          std::tuple{kClassB, kFillB, kBorderB}}) {
      auto &c = settings.classes[unsigned(cls)];
      c.display = true;
      c.fill_color = fill;
      c.border_color = border;
      c.border_width = 2;
      c.fill_mode = 1;
    }
    look.Initialise(settings, font);

    view.SetScreenSize(window_size);
    view.SetScreenOrigin({int(window_size.width / 2),
                          int(window_size.height / 2)});
    view.SetGeoLocation(kCenter);
    view.SetScale(0.05);
    view.UpdateScreenBounds();
  }

  void Add(AirspacePtr a) {
    airspaces.Add(std::move(a));
    airspaces.Optimise();
  }

  const AbstractAirspace *Find(const char *name) const {
    for (const auto &a : airspaces.QueryAll())
      if (a.GetAirspace().GetName() == name)
        return &a.GetAirspace();
    return nullptr;
  }

  /** Draws directly onto a white surface and runs @p check on it. */
  template<typename F>
  void Draw(AirspaceWarningCopy &copy, F &&check,
            std::optional<unsigned> bits = std::nullopt,
            const AirspaceWarningConfig *config = nullptr) {
    AirspaceRenderer renderer(look);
    renderer.SetAirspaces(&airspaces);
    renderer.ForceOffscreenStencil(false);
    renderer.ForceStencilBits(bits);
    Surface surface(window_size);
    renderer.DrawWith(surface.GetCanvas(), view, settings, copy, config);
    EXPECT_NO_GL_ERROR();
    check(surface);
  }

  PixelPoint Pixel(int x, int y) const {
    return {int(window_size.width / 2) + x, int(window_size.height / 2) + y};
  }
};

} // namespace

/* The fill modes on one concave polygon: whole fills, the inner padding
   band, no fill, and mode 5 only while warned. */
TEST_F(AirspaceRender, FillModes)
{
  /* an L: the notch at the top right stays outside */
  Add(Polygon(kClassA, {{-80, -80}, {80, -80}, {80, 0}, {0, 0}, {0, 80},
                        {-80, 80}}));
  const AbstractAirspace *a = &airspaces.QueryAll().begin()->GetAirspace();
  unsigned n = 0;
  airspaces.QueryWithinRange(view.GetGeoScreenCenter(), view.GetScreenDistanceMeters(), [&](const Airspace &){ ++n; });
  const RGB fill48 = Blend(kFillA, 48), fill90 = Blend(kFillA, 90);
  /* inside near the border (in the band), deep inside, in the notch */
  const PixelPoint band = Pixel(-77, 40), deep = Pixel(-40, 40),
    notch = Pixel(40, 40), border = Pixel(-80, 20);

  struct Case {
    unsigned mode;
    bool warned;
    RGB band, deep;
  };
  const Case cases[] = {
    {0, false, fill90, kWhite},  // entry "Only padding"
    {1, false, fill48, fill48},
    {2, false, fill90, kWhite},
    {2, true, fill90, fill90},   // warned: whole fill
    {3, false, kWhite, kWhite},
    {4, false, kWhite, kWhite},
    {5, false, kWhite, kWhite},
    {5, true, fill48, fill48},
  };
  for (const auto &c : cases) {
    settings.fill_mode = std::uint8_t(c.mode);
    AirspaceWarningCopy copy;
    if (c.warned)
      copy.warnings.push_back(a);
    Draw(copy, [&](const Surface &s) {
      EXPECT_TRUE(s(band.x, band.y).Near(c.band, 3))
        << "mode " << c.mode << " band " << s(band.x, band.y);
      EXPECT_TRUE(s(deep.x, deep.y).Near(c.deep, 3))
        << "mode " << c.mode << " deep " << s(deep.x, deep.y);
      EXPECT_EQ(s(notch.x, notch.y), kWhite) << "mode " << c.mode;
      /* the thin pen of modes 4 and 5 covers one of two pixels */
      EXPECT_TRUE(s(border.x, border.y).Near(Solid(kBorderA), 3) ||
                  s(border.x - 1, border.y).Near(Solid(kBorderA), 3))
        << "mode " << c.mode << " border " << s(border.x, border.y);
    });
  }
}

/* The same concave polygon through the triangulated fill (under 3
   stencil bits) and without any stencil. */
TEST_F(AirspaceRender, FewStencilBitsTriangulate)
{
  Add(Polygon(kClassA, {{-80, -80}, {80, -80}, {80, 0}, {0, 0}, {0, 80},
                        {-80, 80}}));
  settings.fill_mode = 1;
  for (unsigned bits : {0u, 1u, 2u}) {
    AirspaceWarningCopy copy;
    Draw(copy, [&](const Surface &s) {
      const PixelPoint deep = Pixel(-40, 40), notch = Pixel(40, 40);
      EXPECT_TRUE(s(deep.x, deep.y).Near(Blend(kFillA, 48), 3)) << bits;
      EXPECT_EQ(s(notch.x, notch.y), kWhite) << bits;
    }, bits);
  }
}

/* An acknowledged airspace keeps its border only. */
TEST_F(AirspaceRender, AcknowledgedKeepsItsBorder)
{
  Add(Polygon(kClassA, {{-80, -80}, {80, -80}, {80, 80}, {-80, 80}}));
  const AbstractAirspace *a = &airspaces.QueryAll().begin()->GetAirspace();
  for (unsigned mode : {0u, 1u}) {
    settings.fill_mode = std::uint8_t(mode);
    AirspaceWarningCopy copy;
    copy.warnings.push_back(a);
    copy.acknowledged.push_back(a);
    Draw(copy, [&](const Surface &s) {
      const PixelPoint in = Pixel(-76, 0), border = Pixel(-80, 0);
      EXPECT_EQ(s(in.x, in.y), kWhite) << mode;
      EXPECT_TRUE(s(border.x, border.y).Near(Solid(kBorderA), 3)) << mode;
    });
  }
}

/* Where two airspaces overlap, the later fill leaves the earlier border
   alone with 2 or more stencil bits, and covers it with fewer. */
TEST_F(AirspaceRender, BordersProtectedFromLaterFills)
{
  settings.fill_mode = 1;
  Add(Polygon(kClassA, {{-80, -60}, {20, -60}, {20, 60}, {-80, 60}}));
  Add(Polygon(kClassB, {{-20, -40}, {80, -40}, {80, 40}, {-20, 40}}));

  for (unsigned bits : {1u, 8u}) {
    AirspaceWarningCopy copy;
    Draw(copy, [&](const Surface &s) {
      /* on each square's vertical border inside the other square */
      unsigned covered = 0;
      for (int x : {20, -20}) {
        const RGB c = s(Pixel(x, 0).x, Pixel(x, 0).y);
        if (!c.Near(Solid(kBorderA), 3) && !c.Near(Solid(kBorderB), 3))
          ++covered;
      }
      /* the query order decides which one comes first: one border lies
         under the other fill */
      if (bits >= 2)
        EXPECT_EQ(covered, 0u);
      else
        EXPECT_EQ(covered, 1u);
    }, bits);
  }
}

/* Modes 0 and 2 keep the inside of a cleared airspace free of fill. */
TEST_F(AirspaceRender, ClearedAirspaceStaysFree)
{
  settings.classes[unsigned(kClassA)].fill_mode = 0;
  Add(Polygon(kClassA, {{-100, -100}, {100, -100}, {100, 100}, {-100, 100}}));
  auto cleared = Circle(kClassB, 0, 0, 40);
  Add(cleared);

  for (unsigned mode : {0u, 2u}) {
    settings.fill_mode = std::uint8_t(mode);
    AirspaceWarningCopy copy;
    copy.cleared.push_back(cleared.get());
    /* whole fill in mode 2 for the warned big one */
    copy.warnings.push_back(Find("P"));
    Draw(copy, [&](const Surface &s) {
      const PixelPoint free = Pixel(0, 10), filled = Pixel(70, 70);
      EXPECT_EQ(s(free.x, free.y), kWhite) << mode;
      EXPECT_TRUE(s(filled.x, filled.y).Near(Blend(kFillA, 90), 3))
        << mode << s(filled.x, filled.y);
    });
  }
}

/* A circle inside its padding band is filled whole; a large one only
   along its rim. */
TEST_F(AirspaceRender, CirclePadding)
{
  settings.fill_mode = 0;
  Add(Circle(kClassA, -100, 0, 4));
  Add(Circle(kClassB, 60, 0, 80));
  AirspaceWarningCopy copy;
  Draw(copy, [&](const Surface &s) {
    const PixelPoint small = Pixel(-100, 0), big = Pixel(60, 0),
      rim = Pixel(60 + 80 - 3, 0);
    EXPECT_TRUE(s(small.x, small.y).Near(Blend(kFillA, 90), 3))
      << s(small.x, small.y);
    EXPECT_EQ(s(big.x, big.y), kWhite);
    EXPECT_TRUE(s(rim.x, rim.y).Near(Blend(kFillB, 90), 3))
      << s(rim.x, rim.y);
  });
}

/* Without stencil buffers every frame is drawn directly; with them a
   steady view renders the layer once and then reuses it. */
TEST_F(AirspaceRender, CachedLayerOrDirect)
{
  settings.fill_mode = 1;
  Add(Polygon(kClassA, {{-80, -80}, {80, -80}, {80, 80}, {-80, 80}}));

  for (bool offscreen : {false, true}) {
    AirspaceRenderer renderer(look);
    renderer.SetAirspaces(&airspaces);
    renderer.ForceOffscreenStencil(offscreen);
    for (unsigned frame = 0; frame < 4; ++frame) {
      Surface surface(window_size);
      renderer.Draw(surface.GetCanvas(), view, settings);
      const PixelPoint in = Pixel(-40, 40), border = Pixel(-80, 0);
      EXPECT_TRUE(surface(in.x, in.y).Near(Blend(kFillA, 48), 4))
        << offscreen << " " << frame << surface(in.x, in.y);
      EXPECT_TRUE(surface(border.x, border.y).Near(Solid(kBorderA), 40))
        << offscreen << " " << frame << surface(border.x, border.y);
    }
    const auto &c = renderer.GetCounters();
    if (offscreen) {
      EXPECT_EQ(c.directs, 1u);
      EXPECT_EQ(c.renders, 1u);
      EXPECT_EQ(c.reuses, 2u);
    } else
      EXPECT_EQ(c.directs, 4u);
  }
}

/* With no airspace near the screen the cached layer is neither rendered
   nor drawn: a transparent texture over the whole map costs a software
   renderer as much as a full one. */
TEST_F(AirspaceRender, NothingNearTheScreenDrawsNoLayer)
{
  settings.fill_mode = 1;
  Add(Polygon(kClassA, {{4000, 4000}, {4200, 4000}, {4200, 4200}, {4000, 4200}}));

  AirspaceRenderer renderer(look);
  renderer.SetAirspaces(&airspaces);
  renderer.ForceOffscreenStencil(true);
  for (unsigned frame = 0; frame < 3; ++frame) {
    Surface surface(window_size);
    renderer.Draw(surface.GetCanvas(), view, settings);
    const PixelPoint centre = Pixel(0, 0);
    EXPECT_EQ(surface(centre.x, centre.y), kWhite) << frame;
  }
  const auto &c = renderer.GetCounters();
  EXPECT_EQ(c.empty, 3u);
  EXPECT_EQ(c.renders + c.reuses + c.directs + c.scrolls, 0u);
}

namespace {

const std::string kGermany =
  ZEPLOR_SHARED_DATA_DIR "/airspace/germany_2026_03.txt";

} // namespace

/* The German file in every fill mode, with a warned, an inside, an
   acknowledged and a cleared airspace: the cached layer shows what the
   direct drawing shows. */
TEST_F(AirspaceRender, GermanFileInEveryFillMode)
{
  NullOperationEnvironment env;
  ReadAirspaceFileWithProgress(airspaces, Path(kGermany.c_str()), env);
  airspaces.Optimise();
  ASSERT_GT(airspaces.GetSize(), 500u);

  /* Frankfurt at 60 km across */
  view.SetGeoLocation(GeoPoint(Angle::Degrees(8.68), Angle::Degrees(50.11)));
  view.SetScaleToRadius(60000);
  view.UpdateScreenBounds();

  std::vector<const AbstractAirspace *> near;
  airspaces.QueryWithinRange(view.GetGeoScreenCenter(),
                             view.GetScreenDistanceMeters(),
                             [&](const Airspace &a) {
                               if (a.GetAirspace().IsActive())
                                 near.push_back(&a.GetAirspace());
                             });
  ASSERT_GE(near.size(), 4u);
  AirspaceWarningConfig config;
  config.SetDefaults();

  for (unsigned mode = 0; mode <= 5; ++mode) {
    SCOPED_TRACE(mode);
    settings = AirspaceRendererSettings{};
    settings.SetDefaults();
    settings.fill_mode = std::uint8_t(mode);
    look.Initialise(settings, font);

    auto make_copy = [&] {
      AirspaceWarningCopy copy;
      copy.warnings.push_back(near[0]);
      copy.inside.push_back(near[1]);
      copy.acknowledged.push_back(near[2]);
      copy.cleared.push_back(near[3]);
      return copy;
    };

    std::vector<RGB> direct, cached;
    for (bool offscreen : {false, true}) {
      AirspaceRenderer renderer(look);
      renderer.SetAirspaces(&airspaces);
      renderer.ForceOffscreenStencil(offscreen);
      Surface surface(window_size);
      /* the cached path renders its layer at the second steady frame */
      for (unsigned frame = 0; frame < 3; ++frame) {
        surface.GetCanvas().Clear(COLOR_WHITE);
        auto copy = make_copy();
        renderer.DrawWith(surface.GetCanvas(), view, settings, copy, &config);
      }
      EXPECT_NO_GL_ERROR();
      if (offscreen) {
        EXPECT_EQ(renderer.GetCounters().renders, 1u);
      }
      auto &out = offscreen ? cached : direct;
      for (unsigned y = 0; y < window_size.height; y += 3)
        for (unsigned x = 0; x < window_size.width; x += 3)
          out.push_back(surface(int(x), int(y)));
    }

    unsigned coloured = 0, differ = 0;
    for (std::size_t i = 0; i < direct.size(); ++i) {
      if (direct[i] != kWhite)
        ++coloured;
      if (!direct[i].Near(cached[i], 12))
        ++differ;
    }
    EXPECT_GT(coloured, direct.size() / 50);
    /* texture filtering at the edges only */
    EXPECT_LT(differ, direct.size() / 50) << coloured;
  }
}

namespace {

/** Every pixel of one direct draw, batched or one call per shape. */
std::vector<RGB>
DrawPixels(const AirspaceLook &look, const Airspaces &airspaces,
           const WindowProjection &view,
           const AirspaceRendererSettings &settings,
           const AirspaceWarningCopy &warnings,
           const AirspaceWarningConfig &config, PixelSize size,
           bool per_shape, std::optional<unsigned> bits = std::nullopt)
{
  AirspaceRenderer renderer(look);
  renderer.SetAirspaces(&airspaces);
  renderer.ForceOffscreenStencil(false);
  renderer.ForceOneCallPerShape(per_shape);
  renderer.ForceStencilBits(bits);
  Surface surface(size);
  AirspaceWarningCopy copy = warnings;
  renderer.DrawWith(surface.GetCanvas(), view, settings, copy, &config);
  EXPECT_NO_GL_ERROR();
  std::vector<RGB> out;
  for (unsigned y = 0; y < size.height; ++y)
    for (unsigned x = 0; x < size.width; ++x)
      out.push_back(surface(int(x), int(y)));
  return out;
}

/** The first pixels where @p a and @p b differ, for the failure text. */
std::string
Differences(const std::vector<RGB> &a, const std::vector<RGB> &b,
            unsigned width)
{
  std::string s;
  unsigned n = 0;
  for (std::size_t i = 0; i < a.size() && n < 5; ++i)
    if (a[i] != b[i]) {
      std::ostringstream o;
      o << " (" << i % width << "," << i / width << ") " << a[i] << " vs "
        << b[i];
      s += o.str();
      ++n;
    }
  return s;
}

} // namespace

/* A pan beyond half the layer's margin moves the layer and renders only
   the strips that came in, stencil fills and padding bands included:
   each frame shows what the direct drawing shows there. */
TEST_F(AirspaceRender, ScrolledLayerMatchesTheDirectDrawing)
{
  NullOperationEnvironment env;
  ReadAirspaceFileWithProgress(airspaces, Path(kGermany.c_str()), env);
  airspaces.Optimise();

  const GeoPoint start(Angle::Degrees(8.68), Angle::Degrees(50.11));
  view.SetGeoLocation(start);
  view.SetScaleToRadius(30000);
  view.UpdateScreenBounds();
  const WindowProjection base = view;

  for (unsigned mode : {0u, 1u}) {
    SCOPED_TRACE(mode);
    settings = AirspaceRendererSettings{};
    settings.SetDefaults();
    settings.fill_mode = std::uint8_t(mode);
    look.Initialise(settings, font);

    AirspaceRenderer cached(look), direct(look);
    for (auto *r : {&cached, &direct}) {
      r->SetAirspaces(&airspaces);
      r->ForceOffscreenStencil(r == &cached);
    }

    /* 320 × 240: a margin of 24 pixels, reused within 12; then moved
       five times and reused once */
    const PixelPoint pans[] = {{0, 0}, {0, 0}, {20, 0}, {40, 0}, {60, 6},
                               {85, 10}, {85, 10}, {60, -4}};
    unsigned coloured = 0;
    for (const PixelPoint d : pans) {
      SCOPED_TRACE(d.x);
      view = base;
      view.SetGeoLocation(base.ScreenToGeo(160 + d.x, 120 + d.y));
      view.UpdateScreenBounds();

      std::vector<RGB> out[2];
      for (auto *r : {&cached, &direct}) {
        Surface surface(window_size);
        surface.GetCanvas().Clear(COLOR_WHITE);
        AirspaceWarningCopy copy;
        r->DrawWith(surface.GetCanvas(), view, settings, copy, nullptr);
        auto &o = out[r == &direct];
        for (unsigned y = 0; y < window_size.height; ++y)
          for (unsigned x = 0; x < window_size.width; ++x)
            o.push_back(surface(int(x), int(y)));
      }
      EXPECT_NO_GL_ERROR();

      unsigned differ = 0;
      for (std::size_t i = 0; i < out[0].size(); ++i) {
        coloured += out[1][i] != kWhite;
        differ += !out[0][i].Near(out[1][i], 12);
      }
      /* lines a pixel off where the view moved north and its scale by
         a fraction of a pixel (the layer's tolerance) */
      EXPECT_LT(differ, out[0].size() / 50) << differ;
    }
    EXPECT_GT(coloured, window_size.width * window_size.height);
    const auto &c = cached.GetCounters();
    EXPECT_EQ(c.renders, 1u);
    EXPECT_EQ(c.scrolls, 5u);
    EXPECT_EQ(c.reuses, 1u);
  }
}

/* The batched pass draws the pixels of one call per shape: overlapping
   translucent fills in their order, borders kept free of later fills, a
   concave padding band, a circle among polygons, a wide pen, a warned
   airspace's second band, a cleared and an acknowledged one. */
TEST_F(AirspaceRender, BatchedDrawsThePixelsOfOneCallPerShape)
{
  for (auto [cls, name, square] :
       {std::tuple{kClassA, "A", std::array{-120, -90, 10, 30}},
        std::tuple{kClassB, "B", std::array{-40, -50, 90, 70}}}) {
    auto a = Polygon(cls, {{square[0], square[1]}, {square[2], square[1]},
                           {square[2], square[3]}, {square[0], square[3]}});
    a->SetProperties(name, "", cls, AirspaceClass::OTHER,
                     AirspaceAltitude::MSL(0), AirspaceAltitude::MSL(3000));
    Add(a);
  }
  /* an L with its notch, apart from the others */
  Add(Polygon(kClassA, {{100, -110}, {150, -110}, {150, -60}, {125, -60},
                        {125, -20}, {100, -20}}));
  Add(Circle(kClassB, -60, 70, 30));
  Add(Polygon(kClassB, {{-150, 60}, {-100, 60}, {-100, 110}, {-150, 110}}));
  auto warned = Polygon(kClassA, {{20, 80}, {140, 80}, {140, 115},
                                  {20, 115}});
  warned->SetProperties("W", "", kClassA, AirspaceClass::OTHER,
                        AirspaceAltitude::MSL(0), AirspaceAltitude::MSL(3000));
  Add(warned);
  auto cleared = Polygon(kClassB, {{-20, -20}, {30, -20}, {30, 20},
                                   {-20, 20}});
  cleared->SetProperties("X", "", kClassB, AirspaceClass::OTHER,
                         AirspaceAltitude::MSL(0), AirspaceAltitude::MSL(3000));
  Add(cleared);

  AirspaceWarningConfig config;
  config.SetDefaults();
  AirspaceWarningCopy copy;
  copy.warnings.push_back(Find("W"));
  copy.cleared.push_back(Find("X"));
  copy.acknowledged.push_back(Find("C"));

  struct Case {
    unsigned mode, entry_mode, border_width;
    bool black_outline;
  };
  for (const Case &c : {Case{0, 0, 2, false}, Case{0, 1, 2, false},
                        Case{0, 1, 7, false}, Case{1, 1, 2, false},
                        Case{1, 1, 5, false}, Case{2, 1, 1, false},
                        Case{2, 0, 2, true}, Case{0, 1, 0, false}}) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " entry "
                 << c.entry_mode << " width " << c.border_width);
    settings.fill_mode = std::uint8_t(c.mode);
    settings.black_outline = c.black_outline;
    for (AirspaceClass cls : {kClassA, kClassB}) {
      settings.classes[unsigned(cls)].fill_mode = std::uint8_t(c.entry_mode);
      settings.classes[unsigned(cls)].border_width =
        std::uint8_t(c.border_width);
    }
    look.Initialise(settings, font);
    for (unsigned bits : {8u, 3u}) {
      SCOPED_TRACE(bits);
      const auto one = DrawPixels(look, airspaces, view, settings, copy,
                                  config, window_size, true, bits);
      const auto batched = DrawPixels(look, airspaces, view, settings, copy,
                                      config, window_size, false, bits);
      EXPECT_TRUE(one == batched)
        << Differences(one, batched, window_size.width);
    }
  }

  /* the overlap of the first two blends the second over the first */
  settings.fill_mode = 1;
  settings.black_outline = false;
  for (AirspaceClass cls : {kClassA, kClassB})
    settings.classes[unsigned(cls)].border_width = 2;
  look.Initialise(settings, font);
  const auto batched = DrawPixels(look, airspaces, view, settings, {},
                                  config, window_size, false);
  const PixelPoint overlap = Pixel(-30, -35);
  const RGB seen = batched[std::size_t(overlap.y) * window_size.width +
                           std::size_t(overlap.x)];
  /* the range query's order is the drawing order */
  std::vector<std::string> order;
  airspaces.QueryWithinRange(view.GetGeoScreenCenter(),
                             view.GetScreenDistanceMeters(),
                             [&](const Airspace &a) {
    const AbstractAirspace &as = a.GetAirspace();
    if (as.GetName() == "A" || as.GetName() == "B")
      order.push_back(as.GetName());
  });
  ASSERT_FALSE(order.empty());
  const bool a_first = order.front() == "A";
  const RGB expected = a_first
    ? Blend(kFillB, 48, Blend(kFillA, 48))
    : Blend(kFillA, 48, Blend(kFillB, 48));
  EXPECT_TRUE(seen.Near(expected, 3)) << seen << " " << expected;
}

/* The German file over Frankfurt at a close and a far scale, with
   warned, inside, acknowledged and cleared airspaces: batched and one
   call per shape give the same pixels in every stencil fill mode. */
TEST_F(AirspaceRender, GermanFileBatchedAsPerShape)
{
  NullOperationEnvironment env;
  ReadAirspaceFileWithProgress(airspaces, Path(kGermany.c_str()), env);
  airspaces.Optimise();
  ASSERT_GT(airspaces.GetSize(), 500u);
  AirspaceWarningConfig config;
  config.SetDefaults();

  const PixelSize size{480, 320};
  view.SetScreenSize(size);
  view.SetScreenOrigin({int(size.width / 2), int(size.height / 2)});
  view.SetGeoLocation(GeoPoint(Angle::Degrees(8.68), Angle::Degrees(50.11)));
  for (double scale : {30000., 300000.}) {
    view.SetScaleToRadius(scale);
    view.UpdateScreenBounds();
    std::vector<const AbstractAirspace *> near;
    airspaces.QueryWithinRange(view.GetGeoScreenCenter(),
                               view.GetScreenDistanceMeters(),
                               [&](const Airspace &a) {
                                 if (a.GetAirspace().IsActive())
                                   near.push_back(&a.GetAirspace());
                               });
    ASSERT_GE(near.size(), 8u);
    AirspaceWarningCopy copy;
    copy.warnings.push_back(near[0]);
    copy.inside.push_back(near[1]);
    copy.acknowledged.push_back(near[2]);
    copy.cleared.push_back(near[3]);
    copy.warnings.push_back(near[near.size() / 2]);

    for (unsigned mode : {0u, 1u, 2u}) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << " mode " << mode);
      settings = AirspaceRendererSettings{};
      settings.SetDefaults();
      settings.fill_mode = std::uint8_t(mode);
      look.Initialise(settings, font);
      const auto one = DrawPixels(look, airspaces, view, settings, copy,
                                  config, size, true);
      const auto batched = DrawPixels(look, airspaces, view, settings, copy,
                                      config, size, false);
      unsigned coloured = 0;
      for (const RGB &c : one)
        coloured += c != kWhite;
      EXPECT_GT(coloured, one.size() / 20);
      EXPECT_TRUE(one == batched) << Differences(one, batched, size.width);
    }
  }
}

/* A vertex 500 km off a 100 m map lies 1.6 million pixels away, beyond
   the 16-bit range: the fill keeps its true shape on the screen. */
TEST_F(AirspaceRender, FarVertexDrawsNoStrayFill)
{
  const GeoPoint west = FindLatitudeLongitude(kCenter, Angle::Degrees(270.), 30.);
  const GeoPoint east = FindLatitudeLongitude(kCenter, Angle::Degrees(90.), 30.);
  const GeoPoint north = FindLatitudeLongitude(kCenter, Angle::Zero(), 500000.);
  auto a = std::make_shared<AirspacePolygon>(std::vector<GeoPoint>{west, east,
                                                                    north});
  a->SetProperties("T", "", kClassA, AirspaceClass::OTHER,
                   AirspaceAltitude::MSL(0), AirspaceAltitude::MSL(3000));
  Add(a);

  view.SetScale(3.2);
  view.UpdateScreenBounds();
  for (unsigned mode : {0u, 1u}) {
    settings.fill_mode = std::uint8_t(mode);
    settings.classes[unsigned(kClassA)].fill_mode = 0;
    AirspaceWarningCopy copy;
    Draw(copy, [&](const Surface &s) {
      /* 30 m = 96 pixels each side of the centre, the apex far north */
      const RGB fill = Blend(kFillA, mode == 1 ? 48 : 90);
      for (int y : {-100, -50, -10}) {
        EXPECT_TRUE(s(Pixel(0, y).x, Pixel(0, y).y).Near(fill, 3))
          << mode << " " << y;
        EXPECT_EQ(s(Pixel(-140, y).x, Pixel(-140, y).y), kWhite);
        EXPECT_EQ(s(Pixel(140, y).x, Pixel(140, y).y), kWhite);
      }
      for (int y : {10, 50, 100})
        EXPECT_EQ(s(Pixel(0, y).x, Pixel(0, y).y), kWhite) << mode << " " << y;
    });
  }
}

/* The altitude box at the airspace's centre, through the frame's label
   block: a label already placed everywhere wins; without the selection
   no label at all. */
TEST_F(AirspaceRender, Labels)
{
  Add(Polygon(kClassA, {{-80, -80}, {80, -80}, {80, 80}, {-80, 80}}));
  Font name_font;
  LoadTestFont(name_font, 14);
  look.name_font = &name_font;
  const AbstractAirspace *a = &airspaces.QueryAll().front().GetAirspace();
  const std::array<bool, AIRSPACECLASSCOUNT> ordering{};
  const auto all = [](const AbstractAirspace &) noexcept { return true; };

  AirspaceLabelPainter painter(look);
  painter.SetAirspaces(&airspaces);
  const PixelPoint centre = view.GeoToScreen(a->GetCenter());
  const auto frame = [&](bool wanted, LabelBlock &block) {
    Surface surface(window_size);
    painter.Draw(surface.GetCanvas(), view, all, ordering, wanted, false,
                 block);
    /* dark text just below the centre */
    bool ink = false;
    for (int dy = 2; dy <= 30 && !ink; ++dy)
      for (int dx = -20; dx <= 20 && !ink; ++dx)
        ink = surface(centre.x + dx, centre.y + dy).Near(kBlue, 100);
    return ink;
  };

  LabelBlock block;
  EXPECT_FALSE(frame(false, block));
  EXPECT_FALSE(painter.FindMemory(a));
  EXPECT_TRUE(frame(true, block));
  EXPECT_TRUE(painter.FindMemory(a));

  /* the whole screen taken */
  LabelBlock full;
  for (unsigned y = 0; y < window_size.height; y += 100)
    full.Check({0, int(y), int(window_size.width), int(y) + 99});
  EXPECT_FALSE(frame(true, full));
  LabelBlock empty;
  EXPECT_TRUE(frame(true, empty));
}
