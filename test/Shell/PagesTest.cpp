#include "Shell/Pages.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "FlightData/Profile/SettingsLoaders.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/InfoBoxSettings.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

void
SetPage(ProfileMap &map, unsigned i, const char *layout,
        std::initializer_list<std::pair<const char *, const char *>> more = {})
{
  const std::string p = "Page" + std::to_string(i);
  map.Set(p + "InfoBoxMode", "1");
  map.Set(p + "InfoBoxPanel", "0");
  map.Set(p + "Layout", layout);
  for (const auto &[suffix, value] : more)
    map.Set(p + suffix, value);
}

PageLayout
LoadOne(std::initializer_list<std::pair<const char *, const char *>> keys)
{
  ProfileMap map;
  SetPage(map, 0, "2", keys);
  PageSettings settings;
  settings.SetDefaults();
  Profile::LoadPages(map, settings);
  return settings.pages[0];
}

} // namespace

TEST(Pages, ProfileCompressesUnusedPages)
{
  ProfileMap map;
  for (unsigned i : {0u, 1u, 2u, 4u, 5u})
    SetPage(map, i, "2", {{"Main", std::to_string(i == 4 ? 1 : 0).c_str()}});
  SetPage(map, 3, "0");
  map.Set("Page5Bottom", "1");

  PageSettings settings;
  settings.SetDefaults();
  Profile::LoadPages(map, settings);

  EXPECT_EQ(settings.n_pages, 5u);
  EXPECT_EQ(settings.pages[3].main, 1);      /* former page 4 */
  EXPECT_EQ(settings.pages[4].bottom, 1);    /* former page 5 */
  for (unsigned i = 5; i < PageSettings::MAX_PAGES; ++i)
    EXPECT_FALSE(settings.pages[i].valid) << i;
}

TEST(Pages, ProfileFirstPageCannotBeDisabled)
{
  ProfileMap map;
  SetPage(map, 0, "0");
  SetPage(map, 1, "1");
  map.Set("Page2InfoBoxMode", "1");   /* no panel: not loaded */
  map.Set("Page2Layout", "2");

  PageSettings settings;
  settings.SetDefaults();
  Profile::LoadPages(map, settings);

  /* page 0 keeps its default; page 1 is the map without InfoBoxes */
  EXPECT_EQ(settings.n_pages, 2u);
  EXPECT_TRUE(settings.pages[0].valid);
  EXPECT_TRUE(settings.pages[0].infobox_enabled);
  EXPECT_FALSE(settings.pages[1].infobox_enabled);
}

TEST(Pages, ProfileValues)
{
  /* clamps and conversions while loading */
  auto page = LoadOne({{"Overlay", "1"}, {"RaspTime", "1441"}});
  EXPECT_EQ(page.rasp_time, -1);
  page = LoadOne({{"Overlay", "1"}, {"RaspTime", "1440"}, {"RaspField", "-7"}});
  EXPECT_EQ(page.rasp_time, 1440);
  EXPECT_EQ(page.rasp_field, -1);

  page = LoadOne({{"Overlay", "3"}, {"XCThermTime", "24"}});
  EXPECT_EQ(page.xctherm_time, -1);
  page = LoadOne({{"Overlay", "3"}, {"XCThermTime", "23"}});
  EXPECT_EQ(page.xctherm_time, 23);

  page = LoadOne({{"Overlay", "2"}, {"EdlIsobar", "-5"}, {"EdlTime", "-3"}});
  EXPECT_EQ(page.edl_isobar, 0);
  EXPECT_EQ(page.edl_time, -1);

  struct SkySightCase {
    const char *text;
    long long expected;
  };
  const SkySightCase times[] = {
    {"3600", 3600}, {"12abc", 0}, {"-60", 0}, {"", 0}, {"x", 0},
    {"9223372036854775807", 9223372036854775807LL},
    {"9223372036854775808", 0},
  };
  for (const auto &c : times) {
    page = LoadOne({{"SkysightOverlay", "wstar"}, {"SkySightTime", c.text}});
    EXPECT_EQ(page.overlay, PageLayout::OVERLAY_SKYSIGHT) << c.text;
    EXPECT_EQ(page.skysight_time, c.expected) << c.text;
  }

  /* the old map-with-EDL kind */
  page = LoadOne({{"Main", "5"}});
  EXPECT_EQ(page.main, 0);
  EXPECT_EQ(page.overlay, PageLayout::OVERLAY_EDL);
  EXPECT_EQ(page.bottom, 2);

  /* weather controls without an overlay show EDL */
  page = LoadOne({{"Bottom", "2"}});
  EXPECT_EQ(page.overlay, PageLayout::OVERLAY_EDL);
  EXPECT_EQ(page.bottom, 2);

  /* out of range: the default stays, whatever the low byte says */
  page = LoadOne({{"Bottom", "257"}, {"Main", "262"}, {"BaseMap", "4"},
                  {"SatelliteLayer", "-1"}});
  EXPECT_EQ(page.bottom, 0);
  EXPECT_EQ(page.main, 0);
  EXPECT_EQ(page.base_map, 0);
  EXPECT_EQ(page.satellite_layer, 2);

  /* a panel above 7 is not loaded */
  page = LoadOne({{"InfoBoxPanel", "8"}, {"Main", "3"}});
  EXPECT_EQ(page.main, 0);
}

TEST(Pages, SaveAndLoadAgain)
{
  PageLayout page;
  page.SetDefaults();
  page.infobox_auto = false;
  page.infobox_panel = 4;
  page.overlay = PageLayout::OVERLAY_SKYSIGHT;
  page.skysight_overlay = "wstar_bsratio";
  page.skysight_time = 5400;
  page.bottom = 2;

  ProfileMap map;
  Profile::SavePage(map, 0, page);
  PageLayout loaded;
  loaded.SetUndefined();
  ASSERT_TRUE(Profile::LoadPage(map, 0, loaded));
  EXPECT_TRUE(loaded == page);
}

TEST(Pages, Normalise)
{
  struct Case {
    const char *name;
    std::uint8_t main, bottom, overlay, base_map;
    const char *skysight;
    std::uint8_t bottom_after, overlay_after, base_map_after;
  };
  const Case cases[] = {
    {"radar + weather controls", 1, 2, 1, 2, "", 0, 0, 0},
    {"radar + cross-section", 1, 1, 0, 0, "", 1, 0, 0},
    {"SkySight without a layer", 0, 2, 4, 0, "", 0, 0, 0},
    {"SkySight with a layer", 0, 2, 4, 1, "wstar", 2, 4, 1},
    {"rain radar: no controls", 0, 2, 5, 0, "", 0, 5, 0},
    {"RASP keeps its controls", 4, 2, 1, 0, "", 2, 1, 0},
    {"overlay above 6", 0, 0, 9, 7, "", 0, 0, 0},
    {"map 5", 5, 0, 0, 0, "wstar", 2, 2, 0},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    PageLayout page;
    page.SetDefaults();
    page.main = c.main;
    page.bottom = c.bottom;
    page.overlay = c.overlay;
    page.base_map = c.base_map;
    page.skysight_overlay = c.skysight;
    page.skysight_time = -5;
    page.rasp_field = 3;
    page.Normalise();
    EXPECT_EQ(page.bottom, c.bottom_after);
    EXPECT_EQ(page.overlay, c.overlay_after);
    EXPECT_EQ(page.base_map, c.base_map_after);
    EXPECT_GE(page.skysight_time, 0);
    if (page.overlay != PageLayout::OVERLAY_SKYSIGHT) {
      EXPECT_TRUE(page.skysight_overlay.empty());
    }
    if (page.overlay != PageLayout::OVERLAY_RASP) {
      EXPECT_EQ(page.rasp_field, -1);
    }
  }
}

TEST(Pages, Titles)
{
  InfoBoxSettings info_boxes;
  info_boxes.SetDefaults();
  info_boxes.panels[4].name = "Glide";

  PageLayout page;
  page.SetDefaults();
  char buffer[64];

  MakePageTitle(page, buffer, sizeof(buffer), false, info_boxes);
  EXPECT_STREQ(buffer, "Map and InfoBoxes (Auto)");
  MakePageTitle(page, buffer, sizeof(buffer), true, info_boxes);
  EXPECT_STREQ(buffer, "Info Auto");

  page.infobox_auto = false;
  page.infobox_panel = 4;
  MakePageTitle(page, buffer, sizeof(buffer), false, info_boxes);
  EXPECT_STREQ(buffer, "Map and InfoBoxes Glide");

  page.infobox_enabled = false;
  page.bottom = 1;
  MakePageTitle(page, buffer, sizeof(buffer), false, info_boxes);
  EXPECT_STREQ(buffer, "Map (Full screen), XS");
  MakePageTitle(page, buffer, sizeof(buffer), true, info_boxes);
  EXPECT_STREQ(buffer, "Info Hide, XS");

  page.main = 2;
  MakePageTitle(page, buffer, sizeof(buffer), false, info_boxes);
  EXPECT_STREQ(buffer, "Thermal Assistant");

  page.valid = false;
  MakePageTitle(page, buffer, sizeof(buffer), false, info_boxes);
  EXPECT_STREQ(buffer, "---");

  /* a short buffer is cut */
  page.SetDefaults();
  char small[8];
  MakePageTitle(page, small, sizeof(small), false, info_boxes);
  EXPECT_STREQ(small, "Map and");
}

TEST(Pages, DisplayModeFromState)
{
  using M = DisplayMode;
  struct Case {
    M forced;
    bool circling, final_glide, use_final_glide;
    M expected;
  };
  const Case cases[] = {
    {M::NONE, false, false, false, M::CRUISE},
    {M::NONE, true, true, true, M::CIRCLING},
    {M::NONE, false, true, true, M::FINAL_GLIDE},
    {M::NONE, false, true, false, M::CRUISE},
    {M::CRUISE, true, false, false, M::CRUISE},
    {M::CIRCLING, false, true, true, M::CIRCLING},
  };
  for (const auto &c : cases) {
    UIState state;
    state.force_display_mode = c.forced;
    EXPECT_EQ(GetDisplayModeFromState(state, c.circling, c.final_glide,
                                      c.use_final_glide), c.expected);
  }
}

TEST(Pages, DisplayModeFromSwitches)
{
  using M = DisplayMode;
  using F = SwitchState::FlightMode;
  constexpr auto on = SpeedCommandSwitch::SPEED_COMMAND;
  constexpr auto off = SpeedCommandSwitch::AUTOMATIC;
  struct Case {
    M before;
    SpeedCommandSwitch setting;
    bool replay;
    std::uint32_t bits;
    F flight_mode;
    M after;
    bool changed;
  };
  const Case cases[] = {
    {M::NONE, on, false, 8, F::UNKNOWN, M::CRUISE, true},
    {M::NONE, on, false, 1, F::CRUISE, M::CIRCLING, true},   /* bits win */
    {M::CIRCLING, on, false, 1, F::UNKNOWN, M::CIRCLING, false},
    {M::NONE, on, false, 0, F::CIRCLING, M::CIRCLING, true},
    {M::NONE, on, false, 0, F::CRUISE, M::CRUISE, true},
    {M::CRUISE, on, false, 0, F::UNKNOWN, M::NONE, true},
    {M::NONE, on, false, 0, F::UNKNOWN, M::NONE, false},
    /* a replay or another setting removes a forced mode */
    {M::CRUISE, on, true, 8, F::CRUISE, M::NONE, true},
    {M::NONE, on, true, 8, F::CRUISE, M::NONE, false},
    {M::CIRCLING, off, false, 8, F::CRUISE, M::NONE, true},
    {M::NONE, off, false, 8, F::CRUISE, M::NONE, false},
  };

  for (const auto &c : cases) {
    UIState state;
    state.force_display_mode = c.before;
    EXPECT_EQ(CheckDisplayModeFromSwitches(state, c.setting, c.replay, c.bits,
                                           c.flight_mode), c.changed)
      << unsigned(c.before) << ' ' << c.bits << ' ' << c.replay;
    EXPECT_EQ(state.force_display_mode, c.after);
  }
}

namespace {

/** Records what the pages ask of the main window. */
struct FakeHost : PageHost {
  int suspend = 0, max_suspend = 0, resumes = 0;
  std::vector<std::string> calls;
  bool full_screen = false;
  bool throw_on_gauge = false;

  bool HasMap() const noexcept override { return true; }
  void Suspend() noexcept override {
    ++suspend;
    max_suspend = std::max(max_suspend, suspend);
  }
  void Resume() noexcept override {
    --suspend;
    ++resumes;
  }
  void SetFullScreen(bool value) override { full_screen = value; }
  void ActivateMap() override { calls.emplace_back("map"); }
  void ShowGaugePage(std::uint8_t main) override {
    if (throw_on_gauge)
      throw std::runtime_error("gauge");
    calls.push_back("gauge " + std::to_string(main));
  }
  void CreatePageBottomWidget(const PageLayout &layout) override {
    calls.push_back("bottom " + std::to_string(layout.bottom));
  }
  void CheckInfoBoxGeometry() override {}
  void PostRefreshInfoBoxes() noexcept override {}
  void UpdateGaugesAndButtons() override {}
};

PageSettings
ThreePages()
{
  PageSettings settings;
  settings.SetDefaults();
  settings.pages[2].SetDefaults();
  settings.pages[2].infobox_auto = false;
  settings.pages[2].infobox_panel = 5;
  settings.pages[2].bottom = 1;
  settings.n_pages = 3;
  return settings;
}

} // namespace

TEST(Pages, NextAndPrevious)
{
  const auto settings = ThreePages();
  UIState state;
  FakeHost host;
  const std::chrono::steady_clock::time_point t{std::chrono::seconds{5}};

  PageActions::Next(state, settings, host, t);
  EXPECT_EQ(state.pages.current_index, 1u);
  EXPECT_TRUE(host.full_screen);
  EXPECT_EQ(state.page_switched, t);
  EXPECT_EQ(state.page_count_at_switch, 3u);

  PageActions::Next(state, settings, host, t);
  EXPECT_EQ(state.pages.current_index, 2u);
  EXPECT_FALSE(host.full_screen);
  EXPECT_TRUE(state.auxiliary_enabled);
  EXPECT_EQ(PageActions::GetPanelInEffect(state), 5u);
  EXPECT_EQ(host.calls.back(), "bottom 1");

  PageActions::Next(state, settings, host, t);
  EXPECT_EQ(state.pages.current_index, 0u);
  PageActions::Prev(state, settings, host, t);
  EXPECT_EQ(state.pages.current_index, 2u);
  EXPECT_EQ(host.suspend, 0);
}

TEST(Pages, TemporaryRadarPage)
{
  const auto settings = ThreePages();
  UIState state;
  FakeHost host;
  const std::chrono::steady_clock::time_point t0{}, t1{std::chrono::seconds{9}};

  state.pages.current_index = 2;
  PageActions::ShowTrafficRadar(state, settings, host);
  ASSERT_TRUE(state.pages.special_page.valid);
  EXPECT_EQ(PageActions::GetCurrentLayout(state, settings).main, 1);
  EXPECT_EQ(PageActions::GetCurrentLayout(state, settings).bottom, 0);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"gauge 1", "bottom 0"}));

  /* again: nothing */
  host.calls.clear();
  PageActions::ShowTrafficRadar(state, settings, host);
  EXPECT_TRUE(host.calls.empty());

  /* next page keeps the index, ends the temporary page, re-applies */
  state.page_switched = t0;
  PageActions::Next(state, settings, host, t1);
  EXPECT_EQ(state.pages.current_index, 2u);
  EXPECT_FALSE(state.pages.special_page.valid);
  EXPECT_EQ(state.page_switched, t0);   /* no page indicator */
  EXPECT_EQ(host.calls, (std::vector<std::string>{"map", "bottom 1"}));
}

TEST(Pages, FullScreenMapIsUndoneByUpdate)
{
  const auto settings = ThreePages();
  UIState state;
  FakeHost host;

  PageActions::ShowFullScreenMap(state, host);
  EXPECT_TRUE(state.pages.special_page.valid);
  EXPECT_TRUE(host.full_screen);

  PageActions::Update(state, settings, host);
  EXPECT_FALSE(state.pages.special_page.valid);
  EXPECT_FALSE(host.full_screen);

  /* on page 1, which is the full-screen map, it stays */
  state.pages.current_index = 1;
  PageActions::ShowFullScreenMap(state, host);
  PageActions::Update(state, settings, host);
  EXPECT_TRUE(state.pages.special_page.valid);
}

TEST(Pages, ExceptionStillResumes)
{
  const auto settings = ThreePages();
  UIState state;
  FakeHost host;
  host.throw_on_gauge = true;

  EXPECT_THROW(PageActions::ShowThermalAssistant(state, settings, host),
               std::runtime_error);
  EXPECT_EQ(host.suspend, 0);
  EXPECT_EQ(host.resumes, 1);
}

TEST(Pages, CustomBottomRestored)
{
  const auto settings = ThreePages();
  UIState state;
  FakeHost host;
  state.pages.current_index = 2;

  PageActions::SetCustomBottom(state, settings);
  EXPECT_EQ(PageActions::GetCurrentLayout(state, settings).bottom, 3);

  PageActions::RestoreBottom(state, settings, host);
  EXPECT_FALSE(state.pages.special_page.valid);
  EXPECT_EQ(host.calls, std::vector<std::string>{"bottom 1"});
}
