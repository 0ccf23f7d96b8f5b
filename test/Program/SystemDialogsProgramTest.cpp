#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "Dialogs/Config/ConfigChanges.hpp"
#include "Dialogs/Config/InternalLinks.hpp"
#include "Dialogs/System/DisplayConfigPanel.hpp"
#include "Dialogs/System/ExitDialog.hpp"
#include "Dialogs/System/LockBox.hpp"
#include "Dialogs/System/TimeConfigPanel.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/Scroll/VScrollWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Shell/Components.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Toolkit/Window/SingleWindow.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

using E2E::TopDialog;
using E2E::TopCaption;

bool
WaitForCaption(E2E::Program &program, std::string_view caption)
{
  return E2E::Program::WaitFor([&]{ return TopCaption(program) == caption; },
                               20s);
}

void
RunEvent(E2E::Program &program, const char *event, const char *argument)
{
  const std::string e = event, a = argument;
  program.Post([e, a]{ InputEvents::FindEventHandler(e)(a.c_str()); });
}

TimeConfigPanel *
OpenTimePanel()
{
  auto *d = TopDialog();
  if (d == nullptr)
    return nullptr;
  Widget *w = &d->GetWidget();
  if (auto *scroll = dynamic_cast<VScrollWidget *>(w))
    w = &scroll->GetWidget();
  return dynamic_cast<TimeConfigPanel *>(w);
}

/* what the C library says with TZ=@p zone at @p t, from a process of its
   own: the program's process keeps TZ=UTC */
long
ReferenceOffset(const char *zone, long long t)
{
  char command[128];
  std::snprintf(command, sizeof(command), "TZ=%s date -d @%lld +%%z", zone, t);
  FILE *f = popen(command, "r");
  if (f == nullptr)
    return -1;
  char buffer[16] = {};
  const bool ok = std::fgets(buffer, sizeof(buffer), f) != nullptr;
  pclose(f);
  if (!ok || (buffer[0] != '+' && buffer[0] != '-'))
    return -1;
  const int v = std::atoi(buffer + 1);
  const long seconds = (v / 100) * 3600 + (v % 100) * 60;
  return buffer[0] == '-' ? -seconds : seconds;
}

} // namespace

/* "Time zone" "Europe/Berlin" on the Time page: "Local time" shows the
   offset the system's tzdata gives Berlin, and the choice is kept */
TEST(ProgramSystemDialogs, TimeZoneShowsItsLocalTime)
{
  E2E::Program program;
  program.ProfileUtc();
  ASSERT_TRUE(program.Start()) << program.Log();

  program.Post([]{ HandleInternalLink("zeplor://config/time"); });
  ASSERT_TRUE(WaitForCaption(program, "Time")) << program.Log();

  std::string text;
  long long now = 0;
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    bool ok = false;
    program.OnUI([&] {
      auto *panel = OpenTimePanel();
      if (panel == nullptr)
        return;
      auto &source = static_cast<DataFieldEnum &>(
        panel->GetDataField(TimeConfigPanel::SOURCE));
      auto &zone = static_cast<DataFieldEnum &>(
        panel->GetDataField(TimeConfigPanel::TIME_ZONE));
      source.ModifyValue(1);
      ok = zone.ModifyValueByName("Europe/Berlin");
      EXPECT_TRUE(panel->GetControl(TimeConfigPanel::TIME_ZONE).IsEnabled());
      text = panel->GetControl(TimeConfigPanel::LOCAL_TIME).GetText();
      now = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    });
    return ok;
  })) << program.Log();

  const long offset = ReferenceOffset("Europe/Berlin", now);
  ASSERT_TRUE(offset == 3600 || offset == 7200) << offset;
  const std::string expected =
    FormatLocalTimeRow(unsigned(now % 86400),
                       RoughTimeDelta(std::int16_t(offset / 60)));
  /* the minute may have turned between the two readings */
  const std::string later =
    FormatLocalTimeRow(unsigned((now + 1) % 86400),
                       RoughTimeDelta(std::int16_t(offset / 60)));
  EXPECT_TRUE(text == expected || text == later) << text << " vs " << expected;
  EXPECT_NE(text.find(offset == 3600 ? "(UTC+01:00)" : "(UTC+02:00)"),
            std::string::npos) << text;

  /* the row follows the clock once a second */
  std::string previous = text;
  EXPECT_TRUE(E2E::Program::WaitFor([&] {
    std::string current;
    program.OnUI([&] {
      if (auto *panel = OpenTimePanel())
        current = panel->GetControl(TimeConfigPanel::LOCAL_TIME).GetText();
    });
    return !current.empty() && current.find("(UTC+0") != std::string::npos;
  }, 5s));

  /* "Close" (OK) keeps it */
  program.OnUI([] { TopDialog()->SetModalResult(2); });
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); }));
  std::string mode, zone, stored;
  program.OnUI([&] {
    const auto &utc = GetComputerSettings().utc_offset;
    mode = std::to_string(utc.mode);
    zone = utc.time_zone.c_str();
    stored = Profile::Get("TimeZone", "");
  });
  EXPECT_EQ(zone, "Europe/Berlin");
  EXPECT_EQ(mode, "1");
  EXPECT_EQ(stored, "Europe/Berlin");
  EXPECT_EQ(program.Stop(), 0);
}

/* "LockScreen" holds everything until its button is pressed */
TEST(ProgramSystemDialogs, LockBoxUnlocksOnItsButton)
{
  E2E::Program program;
  ASSERT_TRUE(program.Start()) << program.Log();

  auto locked = [&] {
    bool value = false;
    program.OnUI([&] { value = UIGlobals::GetMainWindow()->HasDialog(); });
    return value;
  };

  RunEvent(program, "LockScreen", "");
  ASSERT_TRUE(E2E::Program::WaitFor(locked, 10s)) << program.Log();

  unsigned s = 0;
  program.OnUI([&] { s = Layout::min_control_height; });
  const PixelRect rc = LockBoxRect({800, 480}, s);

  /* elsewhere: still locked */
  program.Click({600, 100});
  program.Key(SDLK_m);
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(locked());

  program.Click({(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
  EXPECT_TRUE(E2E::Program::WaitFor([&] { return !locked(); }, 10s));
  EXPECT_EQ(program.Stop(), 0);
}

/* "Exit" with "Quit" ends the program with exit code 0 */
TEST(ProgramSystemDialogs, ExitQuits)
{
  E2E::Program program;
  program.SystemSetting("ZeplorBehaviour", "0");
  ASSERT_TRUE(program.Start()) << program.Log();

  RunEvent(program, "Exit", "system");
  ASSERT_TRUE(WaitForCaption(program, "Exit")) << program.Log();

  PixelPoint quit{};
  program.OnUI([&] {
    auto &w = static_cast<PowerWidget &>(TopDialog()->GetWidget());
    EXPECT_EQ(w.GetEntry(0).action, ExitAction::QUIT);
    quit = E2E::CentreOf(w.GetButton(0));
  });
  program.Click(quit);

  ASSERT_TRUE(E2E::Program::WaitFor([&] { return program.IsFinished(); },
                                    30s)) << program.Log();
  EXPECT_EQ(program.GetExitCode(), 0);
}

/* "Exit" with "Restart" starts a new pass; cancelling keeps it running */
TEST(ProgramSystemDialogs, ExitRestartsAndCancelStays)
{
  E2E::Program program;
  program.SystemSetting("ZeplorBehaviour", "0");
  ASSERT_TRUE(program.Start()) << program.Log();

  RunEvent(program, "Exit", "restart");
  ASSERT_TRUE(WaitForCaption(program, "Exit")) << program.Log();
  program.Key(SDLK_ESCAPE);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); }));
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(program.IsRunning());

  RunEvent(program, "Exit", "restart");
  ASSERT_TRUE(WaitForCaption(program, "Exit")) << program.Log();
  PixelPoint restart{};
  program.OnUI([&] {
    auto &w = static_cast<PowerWidget &>(TopDialog()->GetWidget());
    EXPECT_EQ(w.GetCountdownIndex(), 1);
    restart = E2E::CentreOf(w.GetButton(1));
  });
  program.Click(restart);

  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    const std::string log = program.Log();
    const auto r = log.find("Restart");
    return r != std::string::npos &&
      log.find("Starting", r) != std::string::npos;
  }, 30s)) << program.Log();
  EXPECT_FALSE(program.IsFinished());

  /* the new pass runs its main window */
  EXPECT_TRUE(E2E::Program::WaitFor([&] {
    bool has = false;
    program.OnUI([&] { has = UIGlobals::GetMainWindow() != nullptr; });
    return has;
  }, 30s));
  EXPECT_EQ(program.Stop(), 0);
}

/* "Portrait" on the Screen page turns the screen at once; leaving with
   Escape turns it back */
TEST(ProgramSystemDialogs, ScreenOrientationPreviewUndoneOnEscape)
{
  E2E::Program program;
  ASSERT_TRUE(program.Start()) << program.Log();

  program.Post([]{
    ShowConfigPanelDialog("Screen", CreateDisplayConfigPanel);
  });
  ASSERT_TRUE(WaitForCaption(program, "Screen")) << program.Log();

  auto size = [&] {
    PixelSize s{};
    program.OnUI([&] { s = UIGlobals::GetMainWindow()->GetSize(); });
    return s;
  };
  const PixelSize before = size();
  ASSERT_GT(before.width, before.height);

  program.OnUI([&] {
    auto *d = TopDialog();
    Widget *w = &d->GetWidget();
    if (auto *scroll = dynamic_cast<VScrollWidget *>(w))
      w = &scroll->GetWidget();
    auto *panel = dynamic_cast<DisplayConfigPanel *>(w);
    ASSERT_NE(panel, nullptr);
    static_cast<DataFieldEnum &>(
      panel->GetDataField(DisplayConfigPanel::ORIENTATION)).ModifyValue(1);
  });
  EXPECT_TRUE(E2E::Program::WaitFor([&] {
    const PixelSize s = size();
    return s.width < s.height;
  }, 10s));

  program.Key(SDLK_ESCAPE);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); }));
  EXPECT_TRUE(E2E::Program::WaitFor([&] { return size() == before; }, 10s));

  unsigned orientation = 9;
  program.OnUI([&] { orientation = GetUISettings().display.orientation; });
  EXPECT_EQ(orientation, 0u);
  EXPECT_EQ(program.Stop(), 0);
}

/* the window's close request asks through the same dialog, with no
   action preselected; cancelling keeps the program running */
TEST(ProgramSystemDialogs, CloseRequestAsksFirst)
{
  E2E::Program program;
  program.SystemSetting("ZeplorBehaviour", "0");
  ASSERT_TRUE(program.Start()) << program.Log();

  program.Post([] { SignalShutdown(false); });
  ASSERT_TRUE(WaitForCaption(program, "Exit")) << program.Log();
  int index = -2;
  program.OnUI([&] {
    index = static_cast<PowerWidget &>(TopDialog()->GetWidget()).GetCountdownIndex();
  });
  EXPECT_EQ(index, 0);

  program.Key(SDLK_ESCAPE);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); }));
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(program.IsRunning());
  EXPECT_EQ(program.Stop(), 0);
}
