#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "Dialogs/Config/ConfigurationDialog.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/Scroll/VScrollWidget.hpp"
#include "Forms/Widget/ArrowPagerWidget.hpp"
#include "Weather/Rasp/RaspSettingsPanel.hpp"
#include "Weather/RaspTestUtil.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Weather/ControlsWidget.hpp"
#include "Weather/Rasp/RaspMap.hpp"
#include "Weather/Rasp/RaspSelection.hpp"
#include "Weather/Rasp/RaspStore.hpp"
#include "Weather/Rasp/RaspStyle.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "MovingMap/MapItem.hpp"
#include "MovingMap/MapItemList.hpp"
#include "Look/ColorRamp.hpp"

#include <SDL_keycode.h>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace std::chrono_literals;
using WaypointTest::ZipBuilder;
using namespace RaspTest;

namespace {

/* the grids cover a degree around the aircraft */
const GeoPoint aircraft = GeoPoint::FromDegrees(7.5, 46.5);

/** W* in the grid (v × 100 + 200): 1.0 m/s at 11:00, 3.0 m/s at 11:15 */
constexpr std::int16_t GRID_1100 = 300, GRID_1115 = 500;

struct RGB {
  int r, g, b;
};

std::ostream &
operator<<(std::ostream &os, RGB c)
{
  return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

bool
Near(RGB a, RGB b, int tolerance) noexcept
{
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
    std::abs(a.b - b.b) <= tolerance;
}

/** The colour the W* ramp gives a grid value, as the renderer's table
    holds it (the column of value >> height shift). */
RGB
Predicted(std::int16_t grid) noexcept
{
  const RaspStyle &style = LookupRaspStyle("wstar");
  const RaspScaledRamp ramp = BuildScaledRamp(style);
  const int column = grid >> style.height_shift;
  const RGB8Color c = ColorRampLookup(column << style.height_shift, ramp.ramp, 5);
  return {c.red, c.green, c.blue};
}

/** A pixel of the map 60 pixels west of the aircraft symbol, redrawn. */
RGB
ReadMapPixel(E2E::Program &program)
{
  PixelPoint probe{-1, -1};
  program.OnUI([&]{
    GlueMapWindow *map = GetMainWindow()->GetMap();
    map->FullRedraw();
    const PixelRect rc = map->GetPosition();
    const PixelPoint s = map->GetRenderProjection().GeoToScreen(aircraft);
    probe = {rc.left + s.x - 60, rc.top + s.y};
  });
  /* the frame after the redraw */
  PixelSize size;
  std::vector<std::uint8_t> rgb;
  for (int i = 0; i < 2; ++i)
    rgb = program.ReadFrame(size);
  if (probe.x < 0 || probe.y < 0 || unsigned(probe.x) >= size.width ||
      unsigned(probe.y) >= size.height)
    return {-1, -1, -1};
  const std::uint8_t *q = &rgb[(std::size_t(probe.y) * size.width + probe.x) * 3];
  return {q[0], q[1], q[2]};
}

} // namespace

/* A RASP page draws the parameter's ramp colour under the aircraft fed
   over TCP, and "RIGHT" in the "weather" mode steps to the next slot. */
TEST(Program, RaspPageShowsTheForecastAndStepsItsTime)
{
  E2E::Program program;
  program.ProfileUtc();

  ZipBuilder zip;
  zip.Add(EntryName("wstar", 11, 0), MakeFlatGrid(GRID_1100, 7, 8, 46, 47),
          false);
  zip.Add(EntryName("wstar", 11, 15), MakeFlatGrid(GRID_1115, 7, 8, 46, 47),
          false);
  TestUtil::WriteFile(program.DataPath() + "/weather/rasp/zeplor-rasp.dat",
                      zip.Finish());

  /* one full-screen map page with RASP W* at a fixed 11:00 */
  program.Profile("Page0Layout", "1");
  program.Profile("Page0InfoBoxMode", "0");
  program.Profile("Page0InfoBoxPanel", "0");
  program.Profile("Page0Main", "0");
  program.Profile("Page0Bottom", "2");
  program.Profile("Page0Overlay", "1");
  program.Profile("Page0RaspField", "0");
  program.Profile("Page0RaspTime", "660");
  program.Profile("Page1Layout", "0");
  program.Profile("RaspLayerOpacity", "100");
  program.Profile("RaspContours", "0");
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();

  E2E::IgcFix storage{}, *previous = nullptr;
  ASSERT_TRUE(E2E::SendFix(program, aircraft, 1200, 11 * 3600 + 300, previous,
                           storage)) << program.Log();
  ASSERT_TRUE(E2E::SendFix(program, aircraft, 1200, 11 * 3600 + 302, previous,
                           storage)) << program.Log();

  bool bar = false;
  unsigned items = 0;
  program.OnUI([&]{
    bar = dynamic_cast<WeatherMapOverlay::ControlsWidget *>(
      GetMainWindow()->GetBottomWidget()) != nullptr;
    if (auto store = GetMapRaspStore())
      items = store->GetItemCount();
  });
  ASSERT_EQ(items, 1u) << program.Log();
  EXPECT_TRUE(bar);

  RGB seen{};
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    seen = ReadMapPixel(program);
    return Near(seen, Predicted(GRID_1100), 3);
  }, 20s)) << seen << " " << Predicted(GRID_1100) << "\n" << program.Log();

  /* a tap there lists the forecast value: W* 1.0 m/s */
  std::string item_label;
  double item_value = -99;
  program.OnUI([&]{
    MapItemList list;
    AddRaspMapItem(list, aircraft);
    if (list.size() == 1 && list[0].type == MapItem::RASP) {
      const auto &item = static_cast<const RaspMapItem &>(list[0]);
      item_label = item.label;
      item_value = item.value.valid ? item.value.value : -98;
    }
  });
  EXPECT_EQ(item_label, "wstar");
  EXPECT_NEAR(item_value, 1.0, 1e-6);

  program.OnUI([]{ InputEvents::FindEventHandler("Mode")("weather"); });
  program.Key(SDLK_RIGHT);

  int page_time = -1;
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{ page_time = GetUISettings().pages.pages[0].rasp_time; });
    return page_time == 675;
  }, 10s)) << page_time;

  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    seen = ReadMapPixel(program);
    return Near(seen, Predicted(GRID_1115), 3);
  }, 20s)) << seen << " " << Predicted(GRID_1115) << "\n" << program.Log();

  /* a second step finds no later grid: nothing changes */
  program.Key(SDLK_RIGHT);
  program.OnUI([&]{ page_time = GetUISettings().pages.pages[0].rasp_time; });
  EXPECT_EQ(page_time, 675);

  EXPECT_EQ(program.Stop(), 0);
}

/* The "RASP" page of the configuration's weather group shows the file's
   layers, and its opacity reaches the map settings and the profile when
   the dialog closes. */
TEST(Program, RaspSettingsPageStoresTheOpacity)
{
  E2E::Program program;
  ZipBuilder zip;
  zip.Add(EntryName("wstar", 11, 0), "x");
  zip.Add(EntryName("hbl", 11, 0), "x");
  TestUtil::WriteFile(program.DataPath() + "/weather/rasp/zeplor-rasp.dat",
                      zip.Finish());
  ASSERT_TRUE(program.Start()) << program.Log();

  program.Post([] { InputEvents::FindEventHandler("Setup")("System"); });
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    return E2E::TopCaption(program) == "Configuration";
  })) << E2E::TopCaption(program);

  program.OnUI([] {
    auto &pager = static_cast<ArrowPagerWidget &>(E2E::TopDialog()->GetWidget());
    pager.SetCurrent(FindConfigurationPage(CreateRaspSettingsPanel) + 1, true);
  });
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    return E2E::TopCaption(program) == "Weather > RASP";
  })) << E2E::TopCaption(program);

  unsigned layers = 0;
  program.OnUI([&] {
    auto &pager = static_cast<ArrowPagerWidget &>(E2E::TopDialog()->GetWidget());
    Widget *w = &pager.GetWidget(FindConfigurationPage(CreateRaspSettingsPanel) + 1);
    if (auto *scroll = dynamic_cast<VScrollWidget *>(w))
      w = &scroll->GetWidget();
    auto *form = dynamic_cast<RowFormWidget *>(w);
    ASSERT_NE(form, nullptr);
    /* "None" and the two layers */
    layers = unsigned(static_cast<DataFieldEnum *>(
      form->GetControl(8).GetDataField())->Count());
    form->LoadValue(4, 40);
  });
  EXPECT_EQ(layers, 3u);

  /* "Back" to the menu, then "Close", as the pilot leaves the dialog */
  auto click_close = [&] {
    PixelPoint close;
    program.OnUI([&] {
      auto &pager = static_cast<ArrowPagerWidget &>(E2E::TopDialog()->GetWidget());
      close = E2E::CentreOf(pager.GetCloseButton());
    });
    program.Click(close);
  };
  click_close();
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    return E2E::TopCaption(program) == "Configuration";
  })) << E2E::TopCaption(program);
  click_close();
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    return E2E::TopCaption(program).empty();
  })) << E2E::TopCaption(program);

  unsigned opacity = 0;
  program.OnUI([&] { opacity = GetUISettings().map.rasp_layer_opacity; });
  EXPECT_EQ(opacity, 40u);
  EXPECT_EQ(E2E::ReadProfile(program.DataPath() + "/profiles/default.prf")
            ["RaspLayerOpacity"], "40");
  EXPECT_EQ(program.Stop(), 0);
}
