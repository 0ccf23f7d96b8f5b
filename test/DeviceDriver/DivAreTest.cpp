// The DivAre remote controls: their answers, their settings commands
// and a silent control.

#include "DriverTestUtil.hpp"
#include "DeviceDriver/DivAre/DivAreDevice.hpp"
#include "DeviceDriver/DivAre/ManageDivAre.hpp"

#include <gtest/gtest.h>

#include <future>

using namespace DriverTest;
using namespace std::chrono_literals;

namespace {

DivAreDevice &
DivAre(DriverFixture &f)
{
  return dynamic_cast<DivAreDevice &>(*f.device);
}

std::string
Lines(std::initializer_list<std::string_view> bodies)
{
  std::string s;
  for (const auto b : bodies)
    s += Sentence(b) + "\r\n";
  return s;
}

} // namespace

TEST(DivAre, InfoAnswers)
{
  for (const char *driver : {"RemoteStick", "RotaryPanel"}) {
    SCOPED_TRACE(driver);
    DriverFixture f{driver};
    auto &d = DivAre(f);
    d.RequestInfo(f.env);
    EXPECT_EQ(f.TakeWritten(), Lines({"PSRCI,R,Info"}));
    EXPECT_FALSE(d.GetInfo().info_received);

    EXPECT_TRUE(f.ParseSentence("PSRCI,A,Layout,1,Glider"));
    EXPECT_TRUE(f.ParseSentence("PSRCI,A,Layout,2,Map"));
    EXPECT_TRUE(f.ParseSentence("PSRCI,A,Layout,1,Glider2"));
    EXPECT_TRUE(f.ParseSentence("PSRCI,A,Layout,255,User"));
    EXPECT_TRUE(f.ParseSentence("PSRCI,A,Layout,3,"));
    EXPECT_TRUE(f.ParseSentence("PSRCI,A,Version,1.4"));
    EXPECT_TRUE(f.ParseSentence("PSRCI,A,Device,Stick"));
    EXPECT_TRUE(f.ParseSentence("PSRCI,A,FileName,keys.cfg"));
    EXPECT_TRUE(f.ParseSentence("PSRCI,A,S/N,0042"));
    EXPECT_TRUE(f.ParseSentence("PSRCI,I,hello"));
    EXPECT_FALSE(f.ParseSentence("PSRCI,X,Ready"));
    EXPECT_FALSE(f.Parse("$PSRCI,A,Layout,4,Bad*00"));
    EXPECT_FALSE(f.ParseSentence("PSRCX,A,Ready"));
    EXPECT_FALSE(f.ParseSentence("PSRC,A,Ready"));

    EXPECT_FALSE(d.WaitInfo(10ms));
    EXPECT_TRUE(f.ParseSentence("PSRCI,A,Ready"));
    EXPECT_TRUE(d.WaitInfo(0ms));

    const auto info = d.GetInfo();
    EXPECT_TRUE(info.info_received);
    const std::vector<DivAreDevice::LayoutChoice> expected{
      {1, "Glider2"}, {2, "Map"}};
    EXPECT_EQ(info.layouts, expected);
    EXPECT_EQ(info.firmware_version, "1.4");
    EXPECT_EQ(info.device_name, "Stick");
    EXPECT_EQ(info.config_file, "keys.cfg");
    EXPECT_EQ(info.serial_number, "0042");

    /* a new request starts the list afresh */
    d.RequestInfo(f.env);
    EXPECT_TRUE(d.GetInfo().layouts.empty());
  }
}

TEST(DivAre, Settings)
{
  DriverFixture f{"RemoteStick"};
  auto &d = DivAre(f);
  d.RequestSettings(f.env);
  EXPECT_EQ(f.TakeWritten(), Lines({"PSRCI,R,Settings"}));
  EXPECT_FALSE(d.GetGenericSettings().valid);
  EXPECT_EQ(d.GetGenericSettings().double_click_ms, 350u);

  EXPECT_TRUE(f.ParseSentence("PSRCS,A,DblClick,400"));
  EXPECT_TRUE(f.ParseSentence("PSRCS,A,LongPress,x"));
  EXPECT_TRUE(f.ParseSentence("PSRCS,A,Layout,7"));
  EXPECT_FALSE(f.ParseSentence("PSRCS,R,Layout,8"));
  EXPECT_TRUE(f.ParseSentence("PSRCS,A,Ready"));
  EXPECT_TRUE(d.WaitSettings(0ms));

  auto s = d.GetGenericSettings();
  EXPECT_TRUE(s.valid);
  EXPECT_EQ(s.double_click_ms, 400u);
  EXPECT_EQ(s.long_press_ms, 900u);
  EXPECT_EQ(d.GetLayout(), 7u);

  /* unchanged values are not sent */
  d.SetLayout(7, f.env);
  d.WriteGenericSettings(s, f.env);
  EXPECT_EQ(f.TakeWritten(), "");

  s.long_press_ms = 1200;
  s.mouse_step = 2;
  d.WriteGenericSettings(s, f.env);
  d.SetLayout(2, f.env);
  d.SetLayout(255, f.env);
  EXPECT_EQ(f.TakeWritten(), Lines({"PSRCS,S,LongPress,1200",
                                    "PSRCS,S,MouseStep,2",
                                    "PSRCS,S,Layout,2"}));
  EXPECT_EQ(d.GetLayout(), 255u);
  EXPECT_TRUE(d.GetGenericSettings().valid);

  d.Reboot(f.env);
  EXPECT_EQ(f.TakeWritten(), Lines({"PSRCC,S,Reboot"}));
}

TEST(DivAre, LinkTimeoutReleasesWaiters)
{
  DriverFixture f{"RotaryPanel"};
  auto &d = DivAre(f);
  d.RequestInfo(f.env);
  d.RequestSettings(f.env);
  auto info = std::async(std::launch::async, [&]{ return d.WaitInfo(5s); });
  auto settings = std::async(std::launch::async,
                             [&]{ return d.WaitSettings(5s); });
  std::this_thread::sleep_for(50ms);
  const auto start = std::chrono::steady_clock::now();
  d.LinkTimeout();
  EXPECT_TRUE(info.get());
  EXPECT_TRUE(settings.get());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST(DivAre, WaitForReconnect)
{
  using S = PortStatus;
  struct Case {
    const char *name;
    std::vector<S> states;
    bool cancel;
    bool disconnect, reconnect;
  } cases[] = {
    {"drop and return", {S::Ready, S::Ready, S::Failed, S::Connecting,
                         S::Ready}, false, true, true},
    {"never drops", {S::Ready}, false, false, false},
    {"never returns", {S::Ready, S::Failed}, false, true, false},
    {"cancelled", {S::Ready}, true, false, false},
  };

  struct CancellingEnvironment final : QuietOperationEnvironment {
    bool cancel = false;
    std::vector<std::string> texts;
    bool IsCancelled() const noexcept override { return cancel; }
    void SetText(const char *text) noexcept override { texts.emplace_back(text); }
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t i = 0;
    WaitForReconnectJob job{[&]{
      const S s = c.states[std::min(i, c.states.size() - 1)];
      ++i;
      return s;
    }, 1500ms, "reboot", "reconnect"};
    CancellingEnvironment env;
    env.cancel = c.cancel;
    const auto start = std::chrono::steady_clock::now();
    job.Run(env);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(job.SawDisconnect(), c.disconnect);
    EXPECT_EQ(job.HasReconnected(), c.reconnect);
    ASSERT_FALSE(env.texts.empty());
    EXPECT_EQ(env.texts[0], "reboot");
    EXPECT_EQ(env.texts.size(), c.disconnect ? 2u : 1u);
    if (c.reconnect || c.cancel)
      EXPECT_LT(took, 1400ms);
    else
      EXPECT_GE(took, 1500ms);
  }
}

TEST(DivAre, ProductTexts)
{
  const auto &stick = GetDivAreProductTexts("RemoteStick");
  EXPECT_STREQ(stick.title, "DivAre Remote Stick");
  EXPECT_STREQ(stick.waiting_for_reconnect, "Waiting for stick to reconnect…");
  const auto &panel = GetDivAreProductTexts("RotaryPanel");
  EXPECT_STREQ(panel.reboot_button, "Reboot Rotary Panel");
  EXPECT_STREQ(panel.waiting_for_reboot, "Waiting for the panel to reboot…");
}
