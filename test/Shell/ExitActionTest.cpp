#include "Shell/ExitAction.hpp"
#include "Shell/OS/Signals.hpp"
#include "FlightData/Profile/SystemSettings.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <gtest/gtest.h>

#include <string>

TEST(ExitAction, ConfirmQuitBranches)
{
  auto &system = GetSystemSettings();
  const SystemSettings saved = system;
  ResetPassFlags();

  /* nothing installed: quitting is confirmed in both modes */
  for (const bool behaviour : {false, true}) {
    system.zeplor_behaviour = behaviour;
    EXPECT_TRUE(ConfirmQuit());
  }

  /* "ZeplorBehaviour" on: the question, Yes or No */
  system.zeplor_behaviour = true;
  for (const int answer : {IDYES, 7 /* No */}) {
    std::string asked;
    Hook<int(const char *, const char *, unsigned)>::Scoped box{
      show_message_box, [&](const char *text, const char *caption, unsigned) {
        asked = std::string(caption) + ": " + text;
        return answer;
      }};
    EXPECT_EQ(ConfirmQuit(), answer == IDYES);
    EXPECT_EQ(asked, "Zeplor: Quit program?");
  }

  /* off: the exit dialog decides and its action is stored */
  system.zeplor_behaviour = false;
  {
    Hook<std::optional<ExitAction>()>::Scoped dialog{show_exit_dialog,
      []() -> std::optional<ExitAction> { return ExitAction::RESTART; }};
    EXPECT_TRUE(ConfirmQuit());
    EXPECT_EQ(GetExitAction(), ExitAction::RESTART);
  }
  {
    Hook<std::optional<ExitAction>()>::Scoped dialog{show_exit_dialog,
      []() -> std::optional<ExitAction> { return std::nullopt; }};
    EXPECT_FALSE(ConfirmQuit());
  }

  /* a forced close asks nothing */
  SignalShutdown(true);
  {
    Hook<std::optional<ExitAction>()>::Scoped dialog{show_exit_dialog,
      []() -> std::optional<ExitAction> { ADD_FAILURE(); return {}; }};
    EXPECT_TRUE(ConfirmQuit());
  }

  ResetPassFlags();
  ResetExitAction(0);
  system = saved;
}

TEST(ExitAction, RestartRequestAndSignal)
{
  ClearTerminationRequest();
  SetExitAction(ExitAction::RESTART);
  EXPECT_TRUE(ConsumeRestartRequest());
  /* consumed once */
  EXPECT_FALSE(ConsumeRestartRequest());

  SetExitAction(ExitAction::QUIT);
  EXPECT_FALSE(ConsumeRestartRequest());
  EXPECT_EQ(ResetExitAction(3), 3);
  EXPECT_EQ(GetExitAction(), ExitAction::NONE);

  /* a termination signal drops a pending restart */
  SetExitAction(ExitAction::RESTART);
  OnTerminationSignal(15);
  EXPECT_TRUE(IsTerminationRequested());
  EXPECT_EQ(GetExitAction(), ExitAction::QUIT);
  EXPECT_FALSE(ConsumeRestartRequest());
  ClearTerminationRequest();
  ResetExitAction(0);

  EXPECT_TRUE(IsQuitOrRestartAction(ExitAction::QUIT));
  EXPECT_TRUE(IsQuitOrRestartAction(ExitAction::RESTART));
  EXPECT_FALSE(IsQuitOrRestartAction(ExitAction::REBOOT));
  EXPECT_FALSE(IsQuitOrRestartAction(ExitAction::POWEROFF));
}

TEST(ExitAction, ConfirmRestartText)
{
  std::string shown;
  Hook<int(const char *, const char *, unsigned)>::Scoped box{
    show_message_box, [&](const char *text, const char *, unsigned) {
      shown = text;
      return 7; /* No */
    }};

  EXPECT_FALSE(ConfirmRestart("Units changed."));
  EXPECT_EQ(shown, "Units changed.\nRestart now?");
  EXPECT_EQ(GetExitAction(), ExitAction::NONE);

  /* cut to 255 bytes, never inside a character */
  std::string long_text(253, 'a');
  long_text += "\xc3\xa4\xc3\xa4";
  ConfirmRestart(long_text.c_str());
  EXPECT_LE(shown.size(), 255u);
  EXPECT_EQ(shown, std::string(253, 'a') + "\xc3\xa4");
}
