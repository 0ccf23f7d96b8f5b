#include "RaspTestUtil.hpp"
#include "Weather/ControlsWidget.hpp"
#include "Weather/OverlayRegistry.hpp"
#include "Weather/Selection.hpp"
#include "Weather/Rasp/RaspControls.hpp"
#include "Weather/Rasp/RaspMap.hpp"
#include "Weather/Rasp/RaspSelection.hpp"
#include "Weather/Rasp/RaspStore.hpp"
#include "FlightData/Settings/PageSettings.hpp"
#include "Foundation/IO/ZipArchive.hpp"

#include <gtest/gtest.h>

#include <string>

using WaypointTest::ZipBuilder;
using RaspTest::EntryName;
using namespace WeatherMapOverlay;

namespace {

/**
 * A store on the map and one RASP page, with the hooks the shell
 * installs: wstar at 10:00, 10:15 and 14:00; mytest at 12:00 and
 * 12:15.
 */
struct SelectionFixture : ::testing::Test {
  TestUtil::TempDir dir{"rasp-selection"};
  PageSettings pages;
  unsigned saves = 0, applies = 0;
  Widget *bottom = nullptr;

  decltype(get_current_page)::Scoped current_hook{get_current_page, [this] {
    return &pages.pages[0];
  }};
  decltype(get_effective_layout)::Scoped effective_hook{
    get_effective_layout,
    [this]() -> const PageLayout * { return &pages.pages[0]; }};
  decltype(save_pages)::Scoped save_hook{save_pages, [this] { ++saves; }};
  decltype(apply_selection)::Scoped apply_hook{apply_selection,
                                               [this](bool) { ++applies; }};
  decltype(get_bottom_widget)::Scoped bottom_hook{get_bottom_widget,
                                                  [this] { return bottom; }};

  SelectionFixture() {
    ZipBuilder zip;
    for (auto [h, m] : {std::pair{10u, 0u}, {10u, 15u}, {14u, 0u}})
      zip.Add(EntryName("wstar", h, m), "x");
    zip.Add(EntryName("mytest", 12, 0), "x");
    zip.Add(EntryName("mytest", 12, 15), "x");
    const auto path = dir.Get() / "rasp.dat";
    TestUtil::WriteFile(path, zip.Finish());
    auto store = std::make_shared<RaspStore>(AllocatedPath::FromUTF8(path.string()));
    store->Scan();
    SetMapOverlay(std::move(store));

    pages.SetDefaults();
    PageLayout &p = pages.pages[0];
    p.overlay = PageLayout::OVERLAY_RASP;
    p.bottom = 2;
    p.rasp_field = 0;
    p.rasp_time = 600;
    p.Normalise();

    ResetRaspSelection();
    auto &s = GetRaspSelection();
    s.field = 0;
    s.time_auto = false;
    s.time = {10, 0};
  }

  std::shared_ptr<RaspStore> OneSlotStore() {
    ZipBuilder zip;
    zip.Add(EntryName("hbl", 12, 0), "x");
    const auto path = dir.Get() / "one.dat";
    TestUtil::WriteFile(path, zip.Finish());
    auto store = std::make_shared<RaspStore>(AllocatedPath::FromUTF8(path.string()));
    store->Scan();
    return store;
  }

  ~SelectionFixture() noexcept override {
    ClearRaspMap();
    ResetRaspSelection();
  }
};

} // namespace

TEST_F(SelectionFixture, TimeStepsSkipGapsAndStopAtTheEnds)
{
  ASSERT_EQ(GetMapRaspStore()->GetItemCount(), 2u);
  ASSERT_TRUE(RaspSelection::HasTimeChoice());

  const struct {
    int delta;
    bool changed;
    int minutes;   /* the page's time after the step */
  } steps[] = {
    {+1, true, 615},   /* 10:15 */
    {+1, true, 840},   /* over the gap to 14:00 */
    {+1, false, 840},  /* past the last grid: nothing */
    {-2, true, 600},   /* back over the gap, two grids */
    {-1, false, 600},
    {0, false, 600},
  };
  for (const auto &c : steps) {
    EXPECT_EQ(RaspSelection::StepTimeSlots(c.delta), c.changed) << c.delta;
    EXPECT_EQ(pages.pages[0].rasp_time, c.minutes) << c.delta;
    EXPECT_FALSE(GetRaspSelection().time_auto);
  }
  EXPECT_TRUE(GetRaspSelection().touched);
}

TEST_F(SelectionFixture, FieldStepsWrapAndMoveTheTimeToAGrid)
{
  /* "field -" on the first item wraps to the last item with grids */
  ASSERT_TRUE(RaspSelection::StepFieldIndex(-1));
  EXPECT_EQ(pages.pages[0].rasp_field, 1);
  EXPECT_EQ(GetRaspSelection().field, 1);
  /* mytest has no grid at 10:00: the time moves to its 12:00 */
  EXPECT_EQ(pages.pages[0].rasp_time, 720);

  ASSERT_TRUE(RaspSelection::StepFieldIndex(+1));
  EXPECT_EQ(pages.pages[0].rasp_field, 0);
  /* wstar at 12:00 has none either: the nearest later, 14:00 */
  EXPECT_EQ(pages.pages[0].rasp_time, 840);

  /* a page without RASP takes no field */
  pages.pages[0].overlay = 0;
  EXPECT_FALSE(RaspSelection::SelectField(1));
  EXPECT_FALSE(RaspSelection::SelectNoField());
}

TEST_F(SelectionFixture, ChoosingAFieldRecomputesTheDisplayModeBeforeTheMap)
{
  /* the map must see the page's new field with the mode it now has */
  std::string calls;
  decltype(update_display_mode)::Scoped mode_hook{update_display_mode,
                                                  [&] { calls += 'M'; }};
  decltype(apply_selection)::Scoped map_hook{apply_selection, [&](bool redraw) {
    calls += redraw ? 'A' : 'a';
  }};

  const struct {
    const char *what;
    unsigned overlay;
    bool (*action)();
    bool acted;
    const char *calls;
  } cases[] = {
    {"field", PageLayout::OVERLAY_RASP, [] { return RaspSelection::SelectField(1); },
     true, "MA"},
    {"none", PageLayout::OVERLAY_RASP, [] { return RaspSelection::SelectNoField(); },
     true, "MA"},
    {"field, other page", 0, [] { return RaspSelection::SelectField(1); },
     false, ""},
    {"none, other page", 0, [] { return RaspSelection::SelectNoField(); },
     false, ""},
  };
  for (const auto &c : cases) {
    calls.clear();
    pages.pages[0].overlay = c.overlay;
    GetRaspSelection().touched = false;
    EXPECT_EQ(c.action(), c.acted) << c.what;
    EXPECT_EQ(calls, c.calls) << c.what;
    EXPECT_EQ(GetRaspSelection().touched, c.acted) << c.what;
  }
}

TEST_F(SelectionFixture, WeatherOverlayEventNeedsTheBarAndAForecastPage)
{
  ControlsWidget widget{std::make_unique<RaspControlsModel>()};

  /* no bar: nothing */
  HandleWeatherOverlayEvent("time +");
  EXPECT_EQ(pages.pages[0].rasp_time, 600);

  bottom = &widget;
  HandleWeatherOverlayEvent("time+");      /* not a command */
  HandleWeatherOverlayEvent("");
  HandleWeatherOverlayEvent(nullptr);
  EXPECT_EQ(pages.pages[0].rasp_time, 600);

  /* a page whose main area is no map, or without a forecast overlay */
  pages.pages[0].main = 1;
  HandleWeatherOverlayEvent("time +");
  EXPECT_EQ(pages.pages[0].rasp_time, 600);
  pages.pages[0].main = 4;

  HandleWeatherOverlayEvent("time +");
  EXPECT_EQ(pages.pages[0].rasp_time, 615);
  EXPECT_GT(applies, 0u);

  /* RASP has no field auto: "altitude auto on" does nothing, the toggle
     toggles the automatic time */
  HandleWeatherOverlayEvent("altitude auto on");
  EXPECT_FALSE(GetRaspSelection().time_auto);
  HandleWeatherOverlayEvent("altitude auto toggle");
  EXPECT_TRUE(GetRaspSelection().time_auto);
  EXPECT_EQ(pages.pages[0].rasp_time, -1);
  HandleWeatherOverlayEvent("time auto off");
  EXPECT_FALSE(GetRaspSelection().time_auto);
}

TEST_F(SelectionFixture, ModelLabelsAndActions)
{
  RaspControlsModel model;
  char buffer[64];
  model.FormatFieldLabel(buffer);
  EXPECT_STREQ(buffer, "W*");
  EXPECT_EQ(model.GetTimeClickAction(), 2);
  EXPECT_TRUE(model.IsTimeStepEnabled());
  /* no clock: the fixed time without a relative part, with its grid */
  model.FormatTimeLabel(buffer);
  EXPECT_STREQ(buffer, "10:00 ()");
  EXPECT_TRUE(model.IsTimeLabelHighlighted());

  GetRaspSelection().time = {11, 0};
  model.FormatTimeLabel(buffer);
  EXPECT_STREQ(buffer, "11:00 ()  [no data]");
  EXPECT_FALSE(model.IsTimeLabelHighlighted());

  /* a parameter with one slot has no time choice */
  SetMapOverlay(OneSlotStore());
  pages.pages[0].rasp_field = 0;
  model.FormatTimeLabel(buffer);
  EXPECT_STREQ(buffer, "");
  EXPECT_FALSE(model.IsTimeStepEnabled());
  EXPECT_FALSE(model.StepTime(1));
  EXPECT_EQ(model.GetTimeClickAction(), 0);

  /* no field at all: the weather dialog */
  pages.pages[0].rasp_field = -1;
  GetRaspSelection().field = -1;
  model.FormatFieldLabel(buffer);
  EXPECT_STREQ(buffer, "No layer");
  EXPECT_EQ(model.GetTimeClickAction(), 3);
  EXPECT_EQ(model.ShowFieldPicker(), 1);
}

TEST_F(SelectionFixture, ANewStoreResetsAFieldBeyondItsItems)
{
  GetRaspSelection().field = 1;
  SetMapOverlay(std::make_shared<RaspStore>(nullptr));
  EXPECT_EQ(GetRaspSelection().field, -1);
  EXPECT_EQ(RaspSelection::GetPageField(pages.pages[0]), -1);
  EXPECT_FALSE(RaspSelection::HasField());
}

TEST_F(SelectionFixture, RegisteredKindGivesModelTitleAndTab)
{
  RegisterRaspOverlay();

  PageLayout &page = pages.pages[0];
  EXPECT_NE(dynamic_cast<RaspControlsModel *>(CreateControlsModel(page).get()),
            nullptr);

  std::string title = "Map";
  AppendWeatherOverlayTitle(page, title);
  EXPECT_EQ(title, "Map, RASP W*");

  /* a field beyond the store's items: the kind alone */
  page.rasp_field = 7;
  title = "Map";
  AppendWeatherOverlayTitle(page, title);
  EXPECT_EQ(title, "Map, RASP");

  const DialogTab *tab = FindDialogTab(WeatherOverlayKind::RASP);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->name, "rasp");

  /* applying a RASP page brings its field and time; another page leaves
     them */
  page.rasp_field = 1;
  page.rasp_time = -1;
  ApplyPageWeather(page);
  EXPECT_EQ(GetRaspSelection().field, 1);
  EXPECT_TRUE(GetRaspSelection().time_auto);
  PageLayout other = page;
  other.overlay = 0;
  other.rasp_field = -1;
  ApplyPageWeather(other);
  EXPECT_EQ(GetRaspSelection().field, 1);

  ClearRegistry();
}
