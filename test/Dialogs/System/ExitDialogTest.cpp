#include "Dialogs/System/ExitDialog.hpp"
#include "Dialogs/System/LockBox.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "Shell/Components.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Foundation/OS/DisplayCapabilities.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "support/UiTestDriver.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <string>

using namespace std::chrono_literals;

namespace {

PowerWidget *
OpenPowerWidget(UiTest::Driver &ui)
{
  auto *dialog = dynamic_cast<WidgetDialog *>(ui.GetMainWindow().GetTopDialog());
  return dialog != nullptr ? dynamic_cast<PowerWidget *>(&dialog->GetWidget())
                           : nullptr;
}

std::string
ProgressText(UiTest::Driver &ui)
{
  auto *w = OpenPowerWidget(ui);
  return w != nullptr ? std::string(w->GetProgressText()) : "(closed)";
}

struct ExitFixture {
  UiTest::Driver ui;

  ExitFixture() {
    SetExitAction(ExitAction::NONE);
  }

  ~ExitFixture() {
    SetExitAction(ExitAction::NONE);
    SetDisplayMode(0);
  }

  void Ticks(unsigned n, std::chrono::milliseconds period = 250ms) {
    for (unsigned i = 0; i < n; ++i)
      ui.Advance(period);
  }

  void ExpectText(const char *text) {
    ui.Then([this, text]{ EXPECT_EQ(ProgressText(ui), text); });
  }

  bool Run(ExitAction default_action) {
    bool chosen = false;
    ui.RunModal([&]{
      chosen = ShowExitDialog(default_action);
      return 0;
    }, 60s);
    EXPECT_FALSE(ui.TimedOut());
    return chosen;
  }
};

/** The flight state says flying until the end of the scope. */
struct Flying {
  const DerivedInfo saved = GetUIBlackboard().Calculated();

  Flying() noexcept {
    GetUIBlackboard().SetCalculated().flight.flying = true;
  }

  ~Flying() noexcept {
    GetUIBlackboard().SetCalculated() = saved;
  }
};

} // namespace

TEST(ExitDialog, TwoButtonsOnThisPlatform)
{
  ExitFixture f;
  f.ui.Then([&]{
    auto *w = OpenPowerWidget(f.ui);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->GetActionCount(), 2u);
    EXPECT_EQ(w->GetEntry(0).action, ExitAction::QUIT);
    EXPECT_EQ(w->GetEntry(1).action, ExitAction::RESTART);
    EXPECT_TRUE(w->GetButton(0).HasFocus());
    f.ui.Key(SDLK_ESCAPE);
  });
  EXPECT_FALSE(f.Run(ExitAction::NONE));
  EXPECT_EQ(GetExitAction(), ExitAction::NONE);
}

/* without a default the count-down runs on "Quit": 40 ticks of 250 ms */
TEST(ExitDialog, QuitsAfterTenSeconds)
{
  ExitFixture f;
  f.ExpectText("Quit in 10 s");
  /* the seconds are rounded up */
  f.Ticks(3);
  f.ExpectText("Quit in 10 s");
  f.Ticks(1);
  f.ExpectText("Quit in 9 s");
  f.Ticks(35);
  f.ExpectText("Quit in 1 s");
  f.Ticks(1);
  f.ui.Then([&]{ EXPECT_EQ(ProgressText(f.ui), "(closed)"); });

  EXPECT_TRUE(f.Run(ExitAction::NONE));
  EXPECT_EQ(GetExitAction(), ExitAction::QUIT);
}

/* in flight one stray press must not end the recording: whatever is
   pre-selected or focused, the count-down ends in "Cancel" */
TEST(ExitDialog, InFlightCountsDownToCancel)
{
  struct Case {
    const char *name;
    ExitAction preselected;
    int focus;  /* the action button the pilot moves to, -1 for none */
  };
  for (const Case c : {
         Case{"no default", ExitAction::NONE, -1},
         Case{"restart", ExitAction::RESTART, -1},
         Case{"focus on Quit", ExitAction::NONE, 0},
         Case{"focus on Restart", ExitAction::RESTART, 1},
       }) {
    SCOPED_TRACE(c.name);
    ExitFixture f;
    Flying flying;

    f.ExpectText("Flying: Cancel in 10 s");
    f.ui.Then([&]{
      auto *w = OpenPowerWidget(f.ui);
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(w->GetCountdownIndex(), -1);
      EXPECT_FALSE(w->HasFocus());  /* "Cancel" has it */
      if (c.focus >= 0)
        w->GetButton(std::size_t(c.focus)).SetFocus();
    });
    f.Ticks(8);
    f.ExpectText("Flying: Cancel in 8 s");
    f.ui.Then([&]{ EXPECT_EQ(OpenPowerWidget(f.ui)->GetCountdownIndex(), -1); });
    f.Ticks(32);

    EXPECT_FALSE(f.Run(c.preselected));
    EXPECT_EQ(GetExitAction(), ExitAction::NONE);
  }
}

/* a button still quits in flight, and after the landing the count-down
   is the ground's again */
TEST(ExitDialog, InFlightAButtonQuitsAndLandingRestoresTheCountdown)
{
  Flying flying;
  {
    ExitFixture f;
    f.ui.Then([&]{ f.ui.ClickOn(OpenPowerWidget(f.ui)->GetButton(0)); });
    EXPECT_TRUE(f.Run(ExitAction::NONE));
    EXPECT_EQ(GetExitAction(), ExitAction::QUIT);
  }
  {
    ExitFixture f;
    GetUIBlackboard().SetCalculated().flight.flying = true;
    f.ExpectText("Flying: Cancel in 10 s");
    f.Ticks(4);
    f.ui.Then([&]{
      GetUIBlackboard().SetCalculated().flight.flying = false;
      OpenPowerWidget(f.ui)->GetButton(1).SetFocus();
    });
    f.Ticks(1);
    f.ExpectText("Restart in 10 s");
    f.Ticks(40);
    EXPECT_TRUE(f.Run(ExitAction::NONE));
    EXPECT_EQ(GetExitAction(), ExitAction::RESTART);
  }
}

TEST(ExitDialog, DefaultAction)
{
  struct Case {
    ExitAction preselected, expected;
    const char *text;
  };
  for (const Case c : {
         Case{ExitAction::RESTART, ExitAction::RESTART, "Restart in 10 s"},
         /* no button for these here: the first one counts down */
         Case{ExitAction::REBOOT, ExitAction::QUIT, "Quit in 10 s"},
         Case{ExitAction::POWEROFF, ExitAction::QUIT, "Quit in 10 s"},
       }) {
    SCOPED_TRACE(int(c.preselected));
    ExitFixture f;
    f.ExpectText(c.text);
    f.Ticks(40);
    EXPECT_TRUE(f.Run(c.preselected));
    EXPECT_EQ(GetExitAction(), c.expected);
  }
}

TEST(ExitDialog, ButtonChoosesAtOnce)
{
  ExitFixture f;
  f.ui.Then([&]{
    auto *w = OpenPowerWidget(f.ui);
    ASSERT_NE(w, nullptr);
    f.ui.ClickOn(w->GetButton(1));
  });
  EXPECT_TRUE(f.Run(ExitAction::NONE));
  EXPECT_EQ(GetExitAction(), ExitAction::RESTART);
}

/* the focus picks what the count-down runs for; on "Cancel" it ends the
   dialog with nothing chosen */
TEST(ExitDialog, FocusMovesTheCountdown)
{
  ExitFixture f;
  f.Ticks(20);
  f.ExpectText("Quit in 5 s");

  f.ui.Key(SDLK_RIGHT);
  f.Ticks(1);
  f.ExpectText("Restart in 10 s");
  f.ui.Then([&]{ EXPECT_EQ(OpenPowerWidget(f.ui)->GetCountdownIndex(), 1); });
  f.Ticks(4);
  f.ExpectText("Restart in 9 s");

  /* from the right button down to "Cancel" */
  f.ui.Key(SDLK_DOWN);
  f.Ticks(1);
  f.ExpectText("Cancel in 10 s");
  f.ui.Then([&]{ EXPECT_EQ(OpenPowerWidget(f.ui)->GetCountdownIndex(), -1); });
  f.Ticks(39);
  f.ExpectText("Cancel in 1 s");
  f.Ticks(1);

  EXPECT_FALSE(f.Run(ExitAction::NONE));
  EXPECT_EQ(GetExitAction(), ExitAction::NONE);
}

TEST(ExitDialog, Keys)
{
  ExitFixture f;
  f.ui.Then([&]{
    auto *w = OpenPowerWidget(f.ui);
    ASSERT_NE(w, nullptr);
    /* Left and Right are taken even where the focus cannot move */
    EXPECT_TRUE(w->KeyPress(SDLK_LEFT));
    EXPECT_TRUE(w->GetButton(0).HasFocus());
    EXPECT_FALSE(w->KeyPress(SDLK_UP));
    EXPECT_TRUE(w->KeyPress(SDLK_RIGHT));
    EXPECT_TRUE(w->GetButton(1).HasFocus());
    EXPECT_TRUE(w->KeyPress(SDLK_RIGHT));
    EXPECT_TRUE(w->GetButton(1).HasFocus());
    EXPECT_TRUE(w->KeyPress(SDLK_LEFT));
    EXPECT_TRUE(w->GetButton(0).HasFocus());
    EXPECT_TRUE(w->HasFocus());
    EXPECT_TRUE(w->KeyPress(SDLK_DOWN));
    EXPECT_FALSE(w->HasFocus());
    /* the widget takes keys only while an action button has the focus */
    EXPECT_FALSE(w->KeyPress(SDLK_UP));
    f.ui.Key(SDLK_ESCAPE);
  });
  EXPECT_FALSE(f.Run(ExitAction::NONE));
}

/* a slow display counts whole seconds: 10 ticks of 1000 ms */
TEST(ExitDialog, EPaperTicksOncePerSecond)
{
  ExitFixture f;
  SetDisplayMode(1);
  EXPECT_EQ(PowerWidget::TickPeriod(), 1000ms);
  EXPECT_EQ(PowerWidget::CountdownTicks(), 10u);
  f.ExpectText("Quit in 10 s");
  f.Ticks(1, 1000ms);
  f.ExpectText("Quit in 9 s");
  f.Ticks(8, 1000ms);
  f.ExpectText("Quit in 1 s");
  f.Ticks(1, 1000ms);
  EXPECT_TRUE(f.Run(ExitAction::NONE));
  EXPECT_EQ(GetExitAction(), ExitAction::QUIT);

  SetDisplayMode(0);
  EXPECT_EQ(PowerWidget::TickPeriod(), 250ms);
  EXPECT_EQ(PowerWidget::CountdownTicks(), 40u);
}

TEST(ExitDialog, Layout)
{
  const PixelRect rc{0, 0, 200, 110};
  /* p = 4, m = 30: the bar at the bottom, rows of (110 - 34) / rows */
  auto l = PowerWidget::CalculateLayout(rc, 2, 4, 30);
  EXPECT_EQ(l.progress, (PixelRect{0, 80, 200, 110}));
  EXPECT_EQ(l.buttons[0], (PixelRect{0, 0, 98, 72}));
  EXPECT_EQ(l.buttons[1], (PixelRect{102, 0, 200, 72}));

  /* three: the last one alone spans the width */
  l = PowerWidget::CalculateLayout(rc, 3, 4, 30);
  EXPECT_EQ(l.buttons[0], (PixelRect{0, 0, 98, 34}));
  EXPECT_EQ(l.buttons[1], (PixelRect{102, 0, 200, 34}));
  EXPECT_EQ(l.buttons[2], (PixelRect{0, 38, 200, 72}));
}

TEST(ExitDialog, ExitArguments)
{
  EXPECT_EQ(ParseExitArgument("system"), ExitAction::QUIT);
  EXPECT_EQ(ParseExitArgument("quit"), ExitAction::QUIT);
  EXPECT_EQ(ParseExitArgument("restart"), ExitAction::RESTART);
  EXPECT_EQ(ParseExitArgument("reboot"), ExitAction::REBOOT);
  EXPECT_EQ(ParseExitArgument("shutdown"), ExitAction::POWEROFF);
  EXPECT_EQ(ParseExitArgument(""), ExitAction::NONE);
  EXPECT_EQ(ParseExitArgument("Quit"), ExitAction::NONE);
}

TEST(LockBox, Placement)
{
  /* on 480 x 272 the button's corner is at (120 - s, 204 - s) */
  for (unsigned s : {20u, 35u, 50u})
    EXPECT_EQ(LockBoxRect({480, 272}, s),
              (PixelRect{120 - int(s), 204 - int(s), 120, 204})) << s;
  EXPECT_EQ(LockBoxRect({801, 481}, 30), (PixelRect{170, 330, 200, 360}));
}

/* only its button (or Escape) unlocks it */
TEST(LockBox, UnlocksOnItsButton)
{
  UiTest::Driver ui({.size = {480, 272}});
  const unsigned s = Layout::min_control_height;
  const PixelRect rc = LockBoxRect({480, 272}, s);

  bool still_open = false;
  ui.Click({400, 40});
  ui.Key(SDLK_n);
  ui.Then([&]{ still_open = ui.GetMainWindow().HasDialog(); });
  ui.Click({(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
  EXPECT_EQ(ui.RunModal([]{ ShowLockBox(); return 0; }), 0);
  EXPECT_FALSE(ui.TimedOut());
  EXPECT_TRUE(still_open);

  ui.Key(SDLK_ESCAPE);
  ui.RunModal([]{ ShowLockBox(); return 0; });
  EXPECT_FALSE(ui.TimedOut());
}
