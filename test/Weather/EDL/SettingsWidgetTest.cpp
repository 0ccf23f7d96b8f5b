#include "Weather/EDL/SettingsWidget.hpp"
#include "Weather/EDL/EDLState.hpp"
#include "Weather/Selection.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/DataField/Boolean.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/FormsTestUtil.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/Event/AsioThread.hpp"
#include "NetClient/Curl/Global.hpp"
#include "support/UiTestDriver.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {

struct EdlSettings : ::testing::Test {
  TestUtil::TempDir dir{"edl-settings"};
  UiTest::Driver ui;
  LayoutValues layout{20, 30};
  DialogSettings settings{};
  decltype(get_dialog_settings)::Scoped settings_hook{
    get_dialog_settings, [this]() -> const DialogSettings & { return settings; }};
  UIBlackboard blackboard;
  Hook<UIBlackboard *()>::Scoped bb_hook{WeatherMapOverlay::get_ui_blackboard,
                                          [this] { return &blackboard; }};
  TestSeam<BrokenDateTime()>::Scoped clock_hook{EDL::get_system_utc, [] {
    return BrokenDateTime{2024, 5, 1, 9, 30, 0};
  }};

  void SetUp() override {
    settings.SetDefaults();
    SetSingleDataPath(Path{dir.Get().c_str()});
    blackboard.SetComputerSettings().SetDefaults();
    blackboard.SetBasic().Reset();
    EDL::GetSelection() = {};
  }

  void MakeDay(BrokenDate date, unsigned n) {
    const auto folder = EDL::GetCacheFolder();
    for (unsigned i = 0; i < n; ++i) {
      const EDL::Request r{BrokenDateTime{date.year, date.month, date.day,
                                          i / 5, 0, 0}, EDL::LEVELS[i % 5]};
      TestUtil::WriteFile(std::filesystem::path{folder.c_str()} /
                          EDL::MakeCacheFileName(r), "x");
    }
  }

  static DataFieldEnum &Days(EdlSettingsWidget &w) {
    return static_cast<DataFieldEnum &>(w.GetDataField(EdlSettingsWidget::CACHED_DAY));
  }
};

TEST_F(EdlSettings, TheCachedDaysNewestFirstWithTheirState)
{
  MakeDay({2024, 5, 1}, 120);
  MakeDay({2024, 4, 30}, 7);
  MakeDay({2024, 5, 2}, 119);

  EdlSettingsWidget w{ui.GetLook()};
  w.Initialise(ui.GetMainWindow(), {0, 0, 400, 300});
  w.Prepare(ui.GetMainWindow(), {0, 0, 400, 300});

  auto &days = Days(w);
  ASSERT_EQ(days.Count(), 3u);
  EXPECT_EQ(days[0].name, "2024-05-02 (Partial, 119)");
  EXPECT_EQ(days[1].name, "2024-05-01 (Complete, 120)");
  EXPECT_EQ(days[2].name, "2024-04-30 (Partial, 7)");
  /* the day of the EDL time (10:00 on 1 May) is selected */
  EXPECT_EQ(days.GetValue(), 1u);
  EXPECT_TRUE(w.GetControl(EdlSettingsWidget::CACHED_DAY).IsEnabled());
  w.Unprepare();
}

TEST_F(EdlSettings, WithoutDaysTheListAndTheCleanUpAreOff)
{
  EdlSettingsWidget w{ui.GetLook()};
  w.Initialise(ui.GetMainWindow(), {0, 0, 400, 300});
  w.Prepare(ui.GetMainWindow(), {0, 0, 400, 300});

  auto &days = Days(w);
  ASSERT_EQ(days.Count(), 1u);
  EXPECT_EQ(days[0].name, "None");
  EXPECT_FALSE(w.GetControl(EdlSettingsWidget::CACHED_DAY).IsEnabled());
  w.Unprepare();
}

TEST_F(EdlSettings, AutoUpdateDisablesThePrecache)
{
  /* a download glue is there: the button follows "Auto update" */
  InitialiseAsioThread();
  CreateCurlGlobal(asio_thread->GetEventLoop());
  std::optional<EDL::DownloadGlue> glue{std::in_place, *global_curl,
                                        "http://127.0.0.1:9/"};
  Hook<EDL::DownloadGlue *()>::Scoped glue_hook{EDL::get_download_glue, [&] {
    return &*glue;
  }};

  blackboard.SetComputerSettings().weather.edl_auto_update = false;
  EdlSettingsWidget w{ui.GetLook()};
  w.Initialise(ui.GetMainWindow(), {0, 0, 400, 300});
  w.Prepare(ui.GetMainWindow(), {0, 0, 400, 300});

  const auto precache = [&]{
    const auto &row = w.GetRow(EdlSettingsWidget::PRECACHE);
    return row.window != nullptr && row.window->IsEnabled();
  };
  EXPECT_TRUE(precache());

  auto &df = static_cast<DataFieldBoolean &>(w.GetDataField(EdlSettingsWidget::AUTO_UPDATE));
  df.ModifyValue(true);
  EXPECT_FALSE(precache());
  EXPECT_TRUE(blackboard.GetComputerSettings().weather.edl_auto_update);

  df.ModifyValue(false);
  EXPECT_FALSE(df.GetValue());
  EXPECT_FALSE(blackboard.GetComputerSettings().weather.edl_auto_update);
  EXPECT_TRUE(precache());
  w.Unprepare();

  glue.reset();
  DrainCurl();
  DeinitialiseAsioThread();
}

} // namespace
