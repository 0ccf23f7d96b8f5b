#include "Shell/StartupDialogs/SimulatorPrompt.hpp"
#include "Shell/StartupDialogs/StartupDialog.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

using namespace std::chrono;

TEST(SimulatorPromptLayout, FollowsTheUIScale)
{
  const struct {
    PixelRect area;
    unsigned scale_1024, line, button;
    PixelRect fly, simulator, logo, quit;
    PixelPoint text;
  } cases[] = {
    /* 800 x 480 at 1.0: buttons 112 wide each side of x = 400, their
       bottom 15 above the area's, 30 high */
    {{0, 0, 800, 480}, 1024, 20, 40,
     {288, 435, 400, 465}, {400, 435, 512, 465}, {0, 0, 800, 410},
     {725, 0, 800, 40}, {288, 415}},
    /* at 2.0 and with an offset area */
    {{100, 50, 900, 650}, 2048, 30, 60,
     {276, 560, 500, 620}, {500, 560, 724, 620}, {100, 50, 900, 520},
     {750, 50, 900, 110}, {276, 530}},
    /* too small for the logo: an empty logo area, never upside down */
    {{0, 0, 300, 60}, 1024, 20, 30,
     {38, 15, 150, 45}, {150, 15, 262, 45}, {0, 0, 300, 0},
     {225, 0, 300, 30}, {38, -5}},
  };

  for (const auto &c : cases) {
    const auto l = CalculateSimulatorPromptLayout(c.area, c.scale_1024,
                                                  c.line, c.button);
    EXPECT_EQ(l.fly, c.fly);
    EXPECT_EQ(l.simulator, c.simulator);
    EXPECT_EQ(l.logo, c.logo);
    EXPECT_EQ(l.quit, c.quit);
    EXPECT_EQ(l.text, c.text);
  }
}

TEST(StartupDialog, Preselection)
{
  const auto t = system_clock::time_point{} + hours(1000);
  const std::vector<StartupProfileFile> files{
    {"/d/profiles/a.prf", t},
    {"/d/profiles/b.prf", t + seconds(5)},
    {"/d/profiles/c.prf", t + seconds(5)},
    {"/d/profiles/last.prf", t},
  };

  const struct {
    const char *current, *last;
    const char *expected;
  } cases[] = {
    /* the file set first, also when it is not in the list */
    {"/d/profiles/a.prf", "/d/profiles/last.prf", "/d/profiles/a.prf"},
    {"/elsewhere/x.prf", "", "/elsewhere/x.prf"},
    /* then "LastProfile", as a path or a name */
    {"", "/d/profiles/last.prf", "/d/profiles/last.prf"},
    {"", "last.prf", "/d/profiles/last.prf"},
    /* then the newest, the first of equal times */
    {"", "/d/profiles/gone.prf", "/d/profiles/b.prf"},
    {"", "", "/d/profiles/b.prf"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(PreselectStartupProfile(files, c.current, c.last), c.expected)
      << c.current << " " << c.last;

  EXPECT_EQ(PreselectStartupProfile({}, "", "x.prf"), "");
}

TEST(StartupDialog, Countdown)
{
  TestUtil::TempDir dir{"countdown"};
  const auto with_key = dir / "seven.prf";
  const auto without_key = dir / "plain.prf";
  TestUtil::WriteFile(with_key, "StartupTimeout=\"7\"\n");
  TestUtil::WriteFile(without_key, "PilotName=\"A\"\n");
  const auto missing = dir / "missing.prf";

  const struct {
    int command_line;
    bool zeplor_behaviour;
    const char *selected;
    unsigned expected;
  } cases[] = {
    {3, false, with_key.c_str(), 3},
    {0, false, with_key.c_str(), 0},
    {5, true, "", 5},
    {-1, true, with_key.c_str(), 0},
    {-1, false, "", 4},
    {-1, false, with_key.c_str(), 7},
    {-1, false, without_key.c_str(), 4},
    /* a profile that cannot be read counts from 4 */
    {-1, false, missing.c_str(), 4},
    {-1, false, dir.c_str(), 4},
  };
  for (const auto &c : cases)
    EXPECT_EQ(GetStartupCountdown(c.command_line, c.zeplor_behaviour,
                                  Path{c.selected}), c.expected)
      << c.command_line << " " << c.zeplor_behaviour << " " << c.selected;
}

TEST(StartupDialog, ContinueCaption)
{
  EXPECT_EQ(FormatContinueCaption(0), "Continue");
  EXPECT_EQ(FormatContinueCaption(3), "Continue (3)");
  EXPECT_EQ(FormatContinueCaption(4294967295u), "Continue (4294967295)");
}
