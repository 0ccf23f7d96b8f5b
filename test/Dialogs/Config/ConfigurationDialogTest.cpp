#include "Dialogs/Config/ConfigurationDialog.hpp"
#include "Dialogs/Config/Pages.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Controls/CheckBoxControl.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Forms/Scroll/VScrollWidget.hpp"
#include "RecordingLogger/LoggerConfigPanel.hpp"
#include "Forms/Widget/ArrowPagerWidget.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Shell/Components.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"
#include "support/UiTestDriver.hpp"

#include <SDL_keycode.h>
#include "Weather/Rasp/RaspSettingsPanel.hpp"
#include "WeatherForecasts/SkySight/SkySightWidgets.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::unique_ptr<Widget>
UnknownPage()
{
  return nullptr;
}

/** The pager's index of the "Logger" page (0 is the menu). */
unsigned
LoggerPageIndex()
{
  return FindConfigurationPage(CreateLoggerConfigPage) + 1;
}

std::string
CloseCaption(ArrowPagerWidget &pager)
{
  return std::string(static_cast<TextButtonRenderer &>(
    pager.GetCloseButton().GetRenderer()).GetCaption());
}

struct DialogFixture {
  UiTest::Driver ui;
  std::vector<std::string> restart_questions;
  decltype(confirm_restart)::Scoped restart_hook{
    confirm_restart, [this](const char *text) {
      restart_questions.emplace_back(text);
      return false;
    }};

  /* the rows read Expert mode as the program's do */
  decltype(get_dialog_settings)::Scoped settings_hook{
    get_dialog_settings, []() -> const DialogSettings & {
      return GetUISettings().dialog;
    }};

  DialogFixture() {
    Profile::Clear();
    GetUISettings().dialog.expert = false;
    ResetChangeFlags();
  }

  ~DialogFixture() {
    Profile::Clear();
    GetUISettings().dialog.expert = false;
  }

  WidgetDialog &Top() {
    return *dynamic_cast<WidgetDialog *>(ui.GetMainWindow().GetTopDialog());
  }

  ArrowPagerWidget &Pager() {
    return static_cast<ArrowPagerWidget &>(Top().GetWidget());
  }

  void ExpectCaption(const char *caption) {
    ui.Then([this, caption] { EXPECT_EQ(Top().GetCaption(), caption); });
  }

  void ClickClose() {
    ui.Then([this] { ui.ClickOn(Pager().GetCloseButton()); });
  }

  /* what a click on the check box does (the end-to-end tests click) */
  void ToggleExpert() {
    ui.Then([] {
      auto &box = static_cast<CheckBoxControl &>(*GetExpertCheckBoxWindow());
      box.SetState(!box.GetState());
      box.OnClicked();
    });
  }

  int Run() {
    return ui.RunModal([] { dlgConfigurationShowModal(); return 0; });
  }
};

} // namespace

TEST(ConfigurationDialog, PagesInTableOrder)
{
  /* the pages that exist so far, group by group */
  std::vector<std::string> pages;
  for (const auto &g : GetConfigurationGroups())
    for (const TabMenuPage *p = g.pages; p->load != nullptr; ++p)
      pages.push_back(std::string(g.caption) + " > " + p->menu_caption);
  EXPECT_EQ(pages, (std::vector<std::string>{"System > Site Files",
                                             "System > System",
                                             "System > Data Management",
                                             "System > File Manager",
                                             "Map Display > Airspace",
                                             "Map Display > Elements",
                                             "Map Display > NOTAM",
                                             "Map Display > Orientation",
                                             "Map Display > Overlays",
                                             "Map Display > Terrain",
                                             "Map Display > Waypoints",
                                             "Glide Computer > Glide Computer",
                                             "Glide Computer > Route",
                                             "Glide Computer > Safety Factors",
                                             "Glide Computer > Wind",
                                             "Gauges > Thermal Assistant",
                                             "Gauges > Traffic",
                                             "Task > Scoring",
                                             "Task > Task Rules",
                                             "Task > Turnpoint Types",
                                             "Look > InfoBox Sets",
                                             "Look > Layout",
                                             "Look > Pages",
                                             "Look > Vario Display",
                                             "Look > Vario",
                                             "Weather > Flugwetter (pc_met)",
                                             "Weather > RASP",
                                             "Weather > SkySight",
                                             "Weather > Thermal Information Map",
                                             "Weather > XC Therm",
                                             "Services > LiveTrack24",
                                             "Services > SkyLines",
                                             "Services > WeGlide",
                                             "Services > Zeplor Cloud",
                                             "Setup > Audio",
                                             "Setup > Language, Input",
                                             "Setup > Logger",
                                             "Setup > Units",
                                             "Setup > Network",
                                             "Setup > Screen",
                                             "Setup > Time"}));
  EXPECT_EQ(GetConfigurationGroups().size(), 9u);
  EXPECT_STREQ(GetConfigurationGroups().front().caption, "System");

  EXPECT_EQ(FindConfigurationPage(CreateLoggerConfigPage), 36u);
  EXPECT_EQ(FindConfigurationPage(CreateRaspSettingsPanel), 26u);
  EXPECT_EQ(FindConfigurationPage(CreateSkySightConfigPanel), 27u);
  EXPECT_EQ(FindConfigurationPage(UnknownPage), 0u);
}

TEST(ConfigurationDialog, KeysAndClose)
{
  DialogFixture f;

  /* a page: Escape goes back to the menu, the dialog stays */
  f.ExpectCaption("Configuration");
  f.ui.Then([&] {
    EXPECT_TRUE(IsConfigurationDialogOpen());
    f.Pager().SetCurrent(LoggerPageIndex(), true);
  });
  f.ExpectCaption("Setup > Logger");
  f.ui.Then([&] {
    EXPECT_EQ(CloseCaption(f.Pager()), "Back");
  });
  f.ui.Key(SDLK_ESCAPE);
  f.ExpectCaption("Configuration");
  f.ui.Then([&] {
    EXPECT_EQ(f.Pager().GetCurrentIndex(), 0u);
    EXPECT_EQ(CloseCaption(f.Pager()), "Close");
  });

  /* Expert on, then Escape on the menu: cancelled, nothing stored */
  f.ToggleExpert();
  f.ui.Key(SDLK_ESCAPE);
  f.Run();
  EXPECT_FALSE(IsConfigurationDialogOpen());
  EXPECT_TRUE(GetUISettings().dialog.expert);
  EXPECT_FALSE(Profile::Exists("UserLevel"));

  /* "Close" on the menu saves: "UserLevel" follows Expert mode */
  f.ClickClose();
  f.Run();
  EXPECT_STREQ(Profile::Get("UserLevel"), "1");

  f.ToggleExpert();
  f.ClickClose();
  f.Run();
  EXPECT_FALSE(GetUISettings().dialog.expert);
  EXPECT_FALSE(Profile::Exists("UserLevel"));
}

TEST(ConfigurationDialog, ExpertRowsFollowTheCheckBoxWithoutARebuild)
{
  DialogFixture f;
  const WndProperty *cruise = nullptr;
  auto page = [&]() -> LoggerConfigPanel & {
    auto &scroll = static_cast<VScrollWidget &>(f.Pager().GetWidget(LoggerPageIndex()));
    return static_cast<LoggerConfigPanel &>(scroll.GetWidget());
  };

  f.ui.Then([&] {
    f.Pager().SetCurrent(LoggerPageIndex(), true);
    cruise = &page().GetControl(LoggerConfigPanel::TIME_STEP_CRUISE);
    EXPECT_FALSE(cruise->IsVisible());
  });
  f.ToggleExpert();
  f.ui.Then([&] {
    /* the same row, now shown */
    EXPECT_EQ(&page().GetControl(LoggerConfigPanel::TIME_STEP_CRUISE), cruise);
    EXPECT_TRUE(cruise->IsVisible());
  });
  f.ToggleExpert();
  f.ui.Then([&] { EXPECT_FALSE(cruise->IsVisible()); });
  f.ui.Key(SDLK_ESCAPE);
  f.ui.Key(SDLK_ESCAPE);
  f.Run();
}

TEST(ConfigurationDialog, RecorderIdFromAnIGCFile)
{
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() /
    ("zeplor-config-igc-" + std::to_string(::getpid()));
  fs::create_directories(root / "igc");
  std::ofstream(root / "igc/2024-05-01-XCS-ABC-01.igc", std::ios::binary)
    << "AXCSABCflight\r\nHFDTE010524\r\n";
  SetSingleDataPath(root.c_str());

  DialogFixture f;
  std::string caption, recorder;
  auto page = [&]() -> LoggerConfigPanel & {
    auto &scroll = static_cast<VScrollWidget &>(f.Pager().GetWidget(LoggerPageIndex()));
    return static_cast<LoggerConfigPanel &>(scroll.GetWidget());
  };

  f.ui.Then([&] {
    f.Pager().SetCurrent(LoggerPageIndex(), true);
    static_cast<Button &>(*page().GetRow(LoggerConfigPanel::RECORDER1_FROM_FILE)
                          .window).Click();
  });
  /* the picker lists the recorder's flights; the pilot takes the last */
  f.ui.Then([&] {
    caption = f.Top().GetCaption();
    auto *list = dynamic_cast<ListWidget *>(&f.Top().GetWidget());
    ASSERT_NE(list, nullptr);
    list->GetList().SetCursorIndex(list->GetList().GetLength() - 1);
    list->ActivateCursor();
  });
  f.ui.Then([&] {
    recorder = page().GetControl(LoggerConfigPanel::RECORDER1).GetText();
  });
  f.ui.Key(SDLK_ESCAPE);
  f.ui.Key(SDLK_ESCAPE);
  f.Run();

  EXPECT_FALSE(f.ui.TimedOut());
  EXPECT_EQ(caption, "IGC file");
  EXPECT_EQ(recorder, "XCSABC");

  std::error_code ec;
  fs::remove_all(root, ec);
}

TEST(ConfigurationDialog, RestartIsAskedOnlyAfterAChange)
{
  DialogFixture f;

  /* a raised flag without any change asks nothing */
  f.ui.Then([] { GetConfigChanges().restart_required = true; });
  f.ClickClose();
  f.Run();
  EXPECT_TRUE(f.restart_questions.empty());

  f.ui.Then([] { GetConfigChanges().restart_required = true; });
  f.ToggleExpert();
  f.ClickClose();
  f.Run();
  EXPECT_EQ(f.restart_questions,
            std::vector<std::string>{"Changes to configuration saved."});
}

TEST(ConfigurationDialog, ReopenKeepsThePageAndEarlierChanges)
{
  DialogFixture f;
  unsigned passes = 0;

  f.ui.Then([&] { f.Pager().SetCurrent(LoggerPageIndex(), true); });
  f.ToggleExpert();
  f.ui.Then([&] { ++passes; RequestConfigurationReopen(); });
  /* the second pass opens on the same page */
  f.ExpectCaption("Setup > Logger");
  f.ui.Then([&] { ++passes; EXPECT_TRUE(IsConfigurationDialogOpen()); });
  f.ui.Key(SDLK_ESCAPE);
  f.ui.Key(SDLK_ESCAPE);
  f.Run();

  EXPECT_EQ(passes, 2u);
  /* the first pass was saved although the second was cancelled */
  EXPECT_STREQ(Profile::Get("UserLevel"), "1");
}

TEST(ConfigurationDialog, OpenConfigurationPageShowsThePage)
{
  struct Case {
    PageFactory factory;
    const char *caption;
  };
  /* an unknown factory opens the first listed page */
  const Case cases[] = {
    {CreateLoggerConfigPage, "Setup > Logger"},
    {UnknownPage, "System > Site Files"},
  };

  for (const auto &c : cases) {
    DialogFixture f;
    f.ExpectCaption(c.caption);
    f.ui.Key(SDLK_ESCAPE);
    f.ExpectCaption("Configuration");
    f.ui.Key(SDLK_ESCAPE);
    f.ui.RunModal([&] { OpenConfigurationPage(c.factory); return 0; });
    EXPECT_FALSE(IsConfigurationDialogOpen());
  }
}

TEST(ConfigurationDialog, ExtraButtonsLayout)
{
  const unsigned h = 30;

  /* one row: check box left, button 2 middle, button 1 right third */
  {
    const bool in_use[4] = {true, true, false, false};
    const auto l = LayoutExtraButtons({0, 0, 300, 30}, h, in_use);
    EXPECT_EQ(l.check_box, (PixelRect{0, 0, 100, 30}));
    EXPECT_EQ(l.buttons[0], (PixelRect{200, 0, 300, 30}));
    EXPECT_EQ(l.buttons[1], (PixelRect{100, 0, 200, 30}));
  }

  /* vertical: the check box on top, buttons in use from the bottom up */
  {
    const bool in_use[4] = {true, false, true, false};
    const auto l = LayoutExtraButtons({0, 0, 100, 200}, h, in_use);
    EXPECT_EQ(l.check_box, (PixelRect{0, 0, 100, 30}));
    EXPECT_EQ(l.buttons[0], (PixelRect{0, 170, 100, 200}));
    EXPECT_TRUE(l.buttons[1].IsEmpty());
    EXPECT_EQ(l.buttons[2], (PixelRect{0, 140, 100, 170}));
  }

  /* too little room below the check box: the space is shared */
  {
    const bool in_use[4] = {true, true, true, true};
    const auto l = LayoutExtraButtons({0, 0, 100, 90}, h, in_use);
    EXPECT_EQ(l.buttons[0], (PixelRect{0, 75, 100, 90}));
    EXPECT_EQ(l.buttons[3], (PixelRect{0, 30, 100, 45}));
  }

  /* an empty rectangle places nothing */
  {
    const bool in_use[4] = {true, true, true, true};
    const auto l = LayoutExtraButtons({0, 0, 0, 0}, h, in_use);
    EXPECT_TRUE(l.check_box.IsEmpty());
    EXPECT_TRUE(l.buttons[0].IsEmpty());
  }
}

/* The "Expert" caption ends a clear margin left of the group list that
   the arrow pager puts beside (landscape) or above (portrait) it, at a
   small, a large and a portrait screen. */
TEST(ConfigurationDialog, ExpertCaptionClearOfTheGroupList)
{
  const PixelSize screens[] = {{800, 480}, {1280, 800}, {480, 800}};
  const bool in_use[4] = {false, false, false, false};
  /* "Expert" in a 12- to 20-pixel font */
  for (const unsigned text : {40u, 64u}) {
    for (const PixelSize screen : screens) {
      Layout::Initialise(screen, {96, 96}, 100, false, false);
      const unsigned ch = Layout::control_height;
      const PixelRect rc{0, 0, int(screen.width), int(screen.height)};
      const auto pager = CalculateArrowPagerLayout(
        rc, Layout::min_control_height, 2 * Layout::min_control_height, true,
        CheckBoxControl::GetMinimumWidth(ch, text));
      const auto l = LayoutExtraButtons(pager.extra, ch, in_use);
      const int caption_right = l.check_box.left +
        int(CheckBoxControl::GetCaptionLeft(l.check_box.GetHeight()) + text);
      const auto where = testing::Message() << screen.width << "x"
                                            << screen.height << " " << text;
      EXPECT_GE(l.check_box.right - caption_right,
                int(2 * Layout::text_padding)) << where;
      if (screen.width > screen.height)
        EXPECT_GE(pager.pager.left, l.check_box.right) << where;
      else
        EXPECT_GE(pager.extra.top, pager.pager.bottom) << where;
    }
  }
}
