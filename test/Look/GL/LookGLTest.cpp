#include "Toolkit/Canvas/GL/GLFixture.hpp"
#include "Look/LookSettings.hpp"
#include "Toolkit/Look/LookTestUtil.hpp"
#include "Look/Look.hpp"
#include "Toolkit/Look/LookUtil.hpp"
#include "Look/VarioLook.hpp"

#include <memory>

namespace {

/** The two shared fonts of the shell. */
struct SharedFonts {
  Font regular, bold;

  SharedFonts() {
    SetUpFonts();
    LookUtil::LoadPointFont(regular, 12);
    LookUtil::LoadPointFont(bold, 12, true);
  }
};

} // namespace

TEST_F(GLFixture, LookLightUntilInitialised)
{
  ScopedLayout layout({800, 480}, 96);
  SharedFonts fonts;
  auto look = std::make_unique<Look>();

  look->Reinitialise(fonts.regular);
  EXPECT_FALSE(look->dialog.dark_mode);
  EXPECT_EQ(look->dialog.text_color, COLOR_BLACK);
  EXPECT_EQ(look->chart.background_color, COLOR_WHITE);
  EXPECT_TRUE(look->dialog.text_font.IsDefined());
  EXPECT_EQ(look->dialog.button.font, &look->dialog.bold_font);
  EXPECT_TRUE(look->traffic.teammate_icon.IsDefined());
  EXPECT_EQ(look->traffic.font, &fonts.regular);
  EXPECT_GT(look->gesture.line.width, 0u);
  /* the rest waits for the settings */
  EXPECT_FALSE(look->info_box.value_font.IsDefined());
  EXPECT_FALSE(look->map.waypoint.turn_point_icon.IsDefined());

  UISettings settings = MakeLookSettings();
  settings.dark_mode = 1;
  look->Initialise(settings, fonts.regular, fonts.bold, 100);
  EXPECT_TRUE(look->dialog.dark_mode);
  EXPECT_EQ(look->dialog.text_color, COLOR_WHITE);
  EXPECT_NE(look->chart.background_color, COLOR_WHITE);
  EXPECT_TRUE(look->thermal_band.dark_mode);
  EXPECT_TRUE(look->flarm_dialog.dark_mode);
  /* theme 0 follows dark mode */
  EXPECT_TRUE(look->info_box.inverse);
  EXPECT_TRUE(look->vario.inverse);

  /* "follow the system" is not dark; theme 2 is inverse anyway */
  settings.dark_mode = 2;
  settings.info_boxes.theme = 2;
  look->Initialise(settings, fonts.regular, fonts.bold, 100);
  EXPECT_FALSE(look->dialog.dark_mode);
  EXPECT_EQ(look->chart.background_color, COLOR_WHITE);
  EXPECT_TRUE(look->info_box.inverse);

  /* theme 1 is never inverse */
  settings.dark_mode = 1;
  settings.info_boxes.theme = 1;
  look->Initialise(settings, fonts.regular, fonts.bold, 100);
  EXPECT_TRUE(look->dialog.dark_mode);
  EXPECT_FALSE(look->info_box.inverse);
  EXPECT_NO_GL_ERROR();
}

/* the inverse (dark) gauge takes the brighter colours */
TEST_F(GLFixture, VarioLookColoursFollowInverse)
{
  ScopedLayout layout({800, 480}, 96);
  SharedFonts fonts;
  const struct {
    bool inverse;
    Color background, dimmed, sink, lift;
  } cases[] = {
    {false, COLOR_WHITE, Color(95, 95, 95), Color(163, 105, 13), Color(25, 148, 3)},
    {true, COLOR_BLACK, Color(160, 160, 160), Color(196, 128, 30), Color(30, 241, 115)},
  };
  for (const auto &c : cases) {
    VarioLook look;
    look.Initialise(c.inverse, true, 200, fonts.regular);
    EXPECT_EQ(look.background_color, c.background) << c.inverse;
    EXPECT_EQ(look.dimmed_color, c.dimmed) << c.inverse;
    EXPECT_EQ(look.sink_color, c.sink) << c.inverse;
    EXPECT_EQ(look.climb_color, c.lift) << c.inverse;
  }
}

TEST_F(GLFixture, LookAtThreeScreenSizes)
{
  const struct {
    PixelSize screen;
    unsigned dpi;
    bool small;
  } screens[] = {
    {{320, 240}, 96, true},
    {{800, 480}, 96, false},
    {{480, 800}, 160, false},
  };

  for (const auto &s : screens) {
    SCOPED_TRACE(std::to_string(s.screen.width) + "x" +
                 std::to_string(s.screen.height));
    ScopedLayout layout(s.screen, s.dpi, s.small);
    SharedFonts fonts;
    auto look = std::make_unique<Look>();
    const unsigned infobox_width = s.screen.width / 6;

    look->Reinitialise(fonts.regular);
    ASSERT_NO_THROW(look->Initialise(MakeLookSettings(), fonts.regular,
                                     fonts.bold, infobox_width));

    for (const Font *f : {&look->dialog.text_font, &look->dialog.caption.font,
                          &look->chart.label_font, &look->monitor_font,
                          &look->horizon.font, &look->info_box.value_font,
                          &look->info_box.small_font, &look->vario.label_font,
                          &look->flarm_gauge.info_labels_font,
                          &look->thermal_assistant_gauge.overlay_font,
                          &look->map.overlay_bold_font})
      EXPECT_TRUE(f->IsDefined());

    for (const MaskedIcon *i : {&look->icon.task, &look->icon.clock,
                                &look->vario.climb_icon,
                                &look->map.waypoint.turn_point_icon,
                                &look->map.waypoint.airport_reachable_icon,
                                &look->map.task.target_icon,
                                &look->map.gps_status_icon_2,
                                &look->map.airspace.intercept_icon,
                                &look->map.overlay.contour_spacing_icon})
      EXPECT_TRUE(i->IsDefined());

    EXPECT_TRUE(look->dialog.caption.background_bitmap.IsDefined());
    EXPECT_EQ(look->vario.text_font, &look->info_box.value_font);
    EXPECT_EQ(look->cross_section.grid_font, &fonts.regular);
    EXPECT_EQ(look->map.airspace.name_font, &look->map.overlay_bold_font);

    /* the dialog text is m = min(short side / 20, 12 points) high */
    EXPECT_LE(look->dialog.text_font.GetHeight(),
              2 * DialogLook::GetTextHeight());

    /* a new layout rebuilds the fonts in place */
    const Font *value_font = &look->info_box.value_font;
    const unsigned value_height = value_font->GetHeight();
    look->ReinitialiseLayout(2 * infobox_width);
    EXPECT_EQ(look->vario.text_font, value_font);
    EXPECT_GT(value_font->GetHeight(), value_height);
    EXPECT_EQ(look->vario.layout_size, 2 * infobox_width);
    EXPECT_TRUE(look->dialog.text_font.IsDefined());
    EXPECT_NO_GL_ERROR();
  }
}

TEST_F(GLFixture, MapLookLandablesAndAirspaces)
{
  ScopedLayout layout({800, 480}, 160);
  SharedFonts fonts;
  auto look = std::make_unique<MapLook>();
  UISettings settings = MakeLookSettings();

  const auto landing_icons = [&look] {
    const auto &w = look->waypoint;
    return std::array{&w.airport_reachable_icon, &w.airport_marginal_icon,
                      &w.airport_unreachable_icon, &w.field_reachable_icon,
                      &w.field_marginal_icon, &w.field_unreachable_icon};
  };

  for (std::uint8_t style : {0, 1, 2, 3, 0, 255}) {
    settings.map.waypoint.landable_style = style;
    look->Initialise(settings.map, fonts.regular, fonts.bold);
    for (const MaskedIcon *icon : landing_icons())
      EXPECT_EQ(icon->IsDefined(), style <= 2) << int(style);
    /* the other waypoint icons do not depend on the style */
    EXPECT_TRUE(look->waypoint.small_icon.IsDefined());
  }

  /* class 3 without border: no border pens, but its fill */
  settings.map.airspace.classes[3].border_width = 0;
  settings.map.airspace.classes[4].border_width = 3;
  look->Initialise(settings.map, fonts.regular, fonts.bold);

  const auto &none = look->airspace.classes[3];
  EXPECT_FALSE(none.border_pen.IsDefined());
  EXPECT_FALSE(none.thin_border_pen.IsDefined());
  EXPECT_EQ(none.fill_color, Color(0, 12, 64));
  EXPECT_EQ(none.fill_brush.color, none.fill_color);

  const auto &wide = look->airspace.classes[4];
  EXPECT_EQ(wide.border_pen.width, 3 * 160 / 80);
  EXPECT_EQ(wide.border_pen.color, Color(16, 0, 128));
  EXPECT_EQ(wide.thin_border_pen.width, 1);
  EXPECT_EQ(wide.fill_color, Color(0, 16, 64));

  const auto &normal = look->airspace.classes[5];
  EXPECT_EQ(normal.border_pen.width, 2 * 160 / 80);

  /* a border switched off later loses its pens */
  settings.map.airspace.classes[4].border_width = 0;
  look->Initialise(settings.map, fonts.regular, fonts.bold);
  EXPECT_FALSE(look->airspace.classes[4].border_pen.IsDefined());

  /* the trail follows the trail settings */
  EXPECT_EQ(look->trail.colors.front(), Color(0, 0, 255));
  settings.map.trail.type = 0;
  look->Initialise(settings.map, fonts.regular, fonts.bold);
  EXPECT_EQ(look->trail.colors.front(), Color(196, 128, 30));
  EXPECT_NO_GL_ERROR();
}
