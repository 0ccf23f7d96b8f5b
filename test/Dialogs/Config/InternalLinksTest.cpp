#include "Dialogs/Config/InternalLinks.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "InfoBoxes/Content/Dialogs.hpp"
#include "Shell/Input/EventSeams.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "support/UiTestDriver.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(InternalLinks, OnlyExactNamesWithThePrefixAreHandled)
{
  UiTest::Driver ui;
  const char *refused[] = {
    "zeplor://Config/logger",   // case
    "zeplor:/config/logger",    // one slash less
    "zeplor://config/logger/",  // trailing slash
    "zeplor://config/unknown",
    "zeplor://",
    "http://config/logger",
    "config/logger",
    "",
  };
  for (const char *link : refused) {
    SCOPED_TRACE(link);
    EXPECT_FALSE(HandleInternalLink(link));
  }
  /* no dialog was opened by any of them */
  EXPECT_EQ(ui.GetMainWindow().GetTopDialog(), nullptr);
}

TEST(InternalLinks, ConfigLinkShowsThePageAloneWithClose)
{
  UiTest::Driver ui;
  Profile::Clear();
  std::string caption;
  ui.Then([&] {
    auto *d = dynamic_cast<WidgetDialog *>(ui.GetMainWindow().GetTopDialog());
    ASSERT_NE(d, nullptr);
    caption = d->GetCaption();
  });
  ui.Key(SDLK_ESCAPE);
  bool handled = false;
  ui.RunModal([&] {
    handled = HandleInternalLink("zeplor://config/logger");
    return 0;
  });
  EXPECT_TRUE(handled);
  EXPECT_EQ(caption, "Logger");
}

TEST(InternalLinks, TablesInOrder)
{
  std::vector<std::string> config, dialogs;
  for (const auto &l : GetConfigPageLinks())
    config.emplace_back(l.link);
  for (const auto &l : GetDialogLinks())
    dialogs.emplace_back(l.link);
  EXPECT_EQ(config, (std::vector<std::string>{"config/site-files",
                                              "config/system",
                                              "config/logger",
                                              "config/time",
                                              "config/network",
                                              "config/wind",
                                              "config/infoboxes",
                                              "config/weglide",
                                              "config/safety",
                                              "config/tracking",
                                              "config/skylines",
                                              "config/livetrack24",
                                              "config/cloud",
                                              "config/terrain"}));
  EXPECT_EQ(dialogs, (std::vector<std::string>{"dialog/checklist",
                                                "dialog/flight",
                                                "dialog/wind",
                                                "dialog/task",
                                                "dialog/gestures"}));
}

TEST(InternalLinks, SoundTestIsSilentDuringARealAlarm)
{
  std::vector<std::string> played;
  decltype(play_resource)::Scoped hook{
    play_resource, [&](const char *name) { played.emplace_back(name); }};

  NMEAInfo basic{};
  basic.Reset();
  PlayTrafficAlarmTest(basic);
  EXPECT_EQ(played, (std::vector<std::string>{
    "IDR_WAV_TRAFFIC_URGENT", "IDR_WAV_OCLOCK_12", "IDR_WAV_ABOVE"}));

  played.clear();
  auto &status = basic.flarm.status;
  status.available.Update(10.0);
  status.alarm_type = 2;
  status.alarm_level = 3;
  PlayTrafficAlarmTest(basic);
  EXPECT_TRUE(played.empty());
}

TEST(InternalLinks, DialogsNeedTheirComponents)
{
  /* without a glide computer, airspaces or a replay the links are
     known (true) and open nothing */
  struct Analysis final : InfoBoxDialogs::AnalysisDialog {
    unsigned opened = 0;
    bool ShowPage(unsigned) override { ++opened; return true; }
  } analysis;
  InfoBoxDialogs::SetAnalysisDialog(&analysis);
  std::vector<std::string> setup;
  InputEvents::InstallEventSeam("Setup", [&](std::string_view a) {
    setup.emplace_back(a);
  });

  EXPECT_TRUE(HandleInternalLink("zeplor://dialog/analysis"));
  EXPECT_TRUE(HandleInternalLink("zeplor://dialog/replay"));
  EXPECT_EQ(analysis.opened, 0u);
  EXPECT_TRUE(setup.empty());

  InputEvents::InstallEventSeam("Setup", {});
  InfoBoxDialogs::SetAnalysisDialog(nullptr);
}

TEST(InternalLinks, MovementKeepsTheReplayClosed)
{
  struct Case {
    const char *name;
    bool speed_known;
    double speed;
    bool flying;
    bool moving;
  };
  const Case cases[] = {
    {"standing, no speed", false, 0, false, false},
    {"standing, GPS noise", true, 1.5, false, false},
    {"rolling", true, 10, false, true},
    {"flying, speed lost", false, 0, true, true},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    NMEAInfo basic{};
    basic.Reset();
    if (c.speed_known) {
      basic.ground_speed_available.Update(10.0);
      basic.ground_speed = c.speed;
    }
    DerivedInfo calculated{};
    calculated.Reset();
    calculated.flight.flying = c.flying;
    EXPECT_EQ(AircraftMoving(basic, calculated), c.moving);
  }
}
