#include "Dialogs/Config/InternalLinks.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "FlightData/NMEAInfo.hpp"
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
  EXPECT_EQ(config, std::vector<std::string>{"config/logger"});
  EXPECT_EQ(dialogs, (std::vector<std::string>{"dialog/checklist",
                                                "dialog/gestures",
                                                "dialog/replay"}));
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
