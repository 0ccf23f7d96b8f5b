#include "Shell/CommandLine.hpp"
#include "Shell/StartupDialogs/SimulatorPrompt.hpp"
#include "Shell/StartupDialogs/StartupDialog.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/SystemSettings.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/Display.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "support/TempDir.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <SDL.h>
#include <SDL_keycode.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct Pixel {
  int r, g, b;
};

Pixel
ReadPixel(const UI::SingleWindow &main, int x, int y)
{
  uint8_t p[4] = {};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, int(main.GetHeight()) - 1 - y, 1, 1, GL_RGBA,
               GL_UNSIGNED_BYTE, p);
  return {p[0], p[1], p[2]};
}

PixelPoint
Middle(const PixelRect &rc)
{
  return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

class StartupDialogs : public ::testing::Test {
protected:
  TestUtil::TempDir dir{"startup-dialogs"};
  fs::path data = dir / "data";
  std::string config_home;

  void SetUp() override {
    SetupSdl();
    Layout::Initialise({640, 480}, {96, 96}, 100, false, false);

    fs::create_directories(data / "profiles");
    fs::create_directories(dir / "config");
    if (const char *home = std::getenv("XDG_CONFIG_HOME"))
      config_home = home;
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    SetSingleDataPath(Path{data.c_str()});
    InitialiseDataPath();
    /* no profile file current yet, as at a start */
    Profile::Reset();
    GetSystemSettings() = SystemSettings{};
    GetCommandLineOptions() = CommandLineOptions{};
  }

  void TearDown() override {
    /* the dialog made its choice the current profile */
    Profile::Reset();
    GetSystemSettings() = SystemSettings{};
    GetCommandLineOptions() = CommandLineOptions{};
    DeinitialiseDataPath();
    if (config_home.empty())
      unsetenv("XDG_CONFIG_HOME");
    else
      setenv("XDG_CONFIG_HOME", config_home.c_str(), 1);
    ShutdownGL();
    SDL_Quit();
  }

  std::string AddProfile(const std::string &name, std::string_view content = "") {
    const fs::path p = data / "profiles" / name;
    TestUtil::WriteFile(p, content);
    return p.string();
  }

  static UiTest::Options DisplayOptions() {
    UiTest::Options options;
    options.display = true;
    options.size = {640, 480};
    return options;
  }

  static std::function<int()> Prompt(UiTest::Driver &ui) {
    return [&ui]{
      return dlgSimulatorPromptShowModal(ui.GetMainWindow(), ui.GetLook());
    };
  }

  /** The profile dialog; 1 to continue, 0 quit. */
  static std::function<int()> ProfileDialog(UiTest::Driver &ui) {
    return [&ui]{
      return int(ShowStartupDialog(ui.GetMainWindow(), ui.GetLook()));
    };
  }

  /** The caption of "Continue" now (empty without a dialog). */
  static std::string Caption() {
    const StartupWidget *w = StartupWidget::GetInstance();
    return w != nullptr ? w->GetContinueCaption() : std::string();
  }
};

} // namespace

TEST_F(StartupDialogs, PromptKeysAndQuit)
{
  const struct {
    unsigned key;
    int expected;
  } cases[] = {
    {SDLK_LEFT, 1},
    {SDLK_RIGHT, 2},
    {SDLK_ESCAPE, 0},
  };
  for (const auto &c : cases) {
    UiTest::Driver ui(DisplayOptions());
    ui.Key(c.key);
    EXPECT_EQ(ui.RunModal(Prompt(ui)), c.expected) << c.key;
    EXPECT_FALSE(ui.TimedOut());
  }

  /* the buttons: Fly, Simulator, and "Quit" in the top right corner */
  for (const int expected : {1, 2, 0}) {
    UiTest::Driver ui(DisplayOptions());
    ui.Then([&]{
      UI::SingleWindow &main = ui.GetMainWindow();
      const auto l = CalculateSimulatorPromptLayout(
        main.GetClientRect(), Layout::scale_1024,
        ui.GetLook().text_font.GetHeight() + Layout::GetTextPadding(),
        Layout::min_control_height);
      const PixelRect &rc = expected == 1 ? l.fly
        : expected == 2 ? l.simulator : l.quit;
      ui.Click(Middle(rc));
    });
    EXPECT_EQ(ui.RunModal(Prompt(ui)), expected);
  }
}

TEST_F(StartupDialogs, PromptPaintsGradientLogoAndTwoLaunchers)
{
  UiTest::Driver ui(DisplayOptions());
  Pixel top{}, bottom{}, fly{}, simulator{};
  unsigned white = 0;
  ui.Then([&]{
    UI::SingleWindow &main = ui.GetMainWindow();
    Canvas canvas(main.GetSize());
    main.OnPaint(canvas);

    const auto l = CalculateSimulatorPromptLayout(
      main.GetClientRect(), Layout::scale_1024,
      ui.GetLook().text_font.GetHeight() + Layout::GetTextPadding(),
      Layout::min_control_height);
    top = ReadPixel(main, 1, 1);
    bottom = ReadPixel(main, 1, int(main.GetHeight()) - 2);
    fly = ReadPixel(main, Middle(l.fly).x, Middle(l.fly).y);
    simulator = ReadPixel(main, Middle(l.simulator).x,
                          Middle(l.simulator).y);

    /* the white title over the blue: nothing else there is near white */
    for (int y = l.logo.top; y < l.logo.bottom; y += 2)
      for (int x = l.logo.left; x < l.logo.right; x += 2) {
        const Pixel p = ReadPixel(main, x, y);
        if (p.r > 220 && p.g > 220 && p.b > 220)
          ++white;
      }
  });
  ui.Key(SDLK_ESCAPE);
  EXPECT_EQ(ui.RunModal(Prompt(ui)), 0);

  EXPECT_NEAR(top.r, 0, 4);
  EXPECT_NEAR(top.g, 49, 4);
  EXPECT_NEAR(top.b, 94, 4);
  EXPECT_NEAR(bottom.r, 63, 4);
  EXPECT_NEAR(bottom.g, 118, 4);
  EXPECT_NEAR(bottom.b, 168, 4);
  EXPECT_GT(white, 50u);

  /* the two launchers are told apart */
  EXPECT_GT(std::abs(fly.r - simulator.r) + std::abs(fly.g - simulator.g) +
            std::abs(fly.b - simulator.b), 60);
}

TEST_F(StartupDialogs, CountdownContinuesOnThePreselectedProfile)
{
  AddProfile("a.prf");
  const std::string last = AddProfile("last.prf");
  GetSystemSettings().last_profile = last;
  GetCommandLineOptions().startup_timeout = 3;

  UiTest::Driver ui(DisplayOptions());
  ui.Then([&]{ EXPECT_EQ(Caption(), "Continue (3)"); });
  ui.Advance(1s);
  ui.Then([&]{ EXPECT_EQ(Caption(), "Continue (2)"); });
  ui.Advance(1s);
  ui.Then([&]{ EXPECT_EQ(Caption(), "Continue (1)"); });
  ui.Advance(1s);

  EXPECT_EQ(ui.RunModal(ProfileDialog(ui)), 1);
  EXPECT_FALSE(ui.TimedOut());
  EXPECT_EQ(Profile::GetCurrentPath().ToStringView(), last);
  EXPECT_EQ(GetSystemSettings().last_profile, last);
  EXPECT_EQ(StartupWidget::GetInstance(), nullptr);
}

TEST_F(StartupDialogs, KeyStopsTheCountdown)
{
  AddProfile("a.prf", "StartupTimeout=\"2\"\n");
  AddProfile("b.prf", "StartupTimeout=\"2\"\n");

  UiTest::Driver ui(DisplayOptions());
  ui.Then([&]{ EXPECT_EQ(Caption(), "Continue (2)"); });
  ui.Key(SDLK_a);
  ui.Then([&]{ EXPECT_EQ(Caption(), "Continue"); });
  ui.Advance(5s);
  ui.Then([&]{
    EXPECT_EQ(Caption(), "Continue");
    EXPECT_TRUE(ui.GetMainWindow().HasDialog());
  });
  /* "Quit" */
  ui.Key(SDLK_ESCAPE);

  EXPECT_EQ(ui.RunModal(ProfileDialog(ui)), 0);
  EXPECT_FALSE(ui.TimedOut());
}

TEST_F(StartupDialogs, NoCountdownWithZeroOrZeplorBehaviour)
{
  AddProfile("a.prf", "StartupTimeout=\"3\"\n");
  AddProfile("b.prf", "StartupTimeout=\"3\"\n");

  for (const bool zeplor_behaviour : {false, true}) {
    GetSystemSettings().zeplor_behaviour = zeplor_behaviour;
    GetCommandLineOptions().startup_timeout = zeplor_behaviour ? -1 : 0;

    UiTest::Driver ui(DisplayOptions());
    ui.Then([&]{ EXPECT_EQ(Caption(), "Continue"); });
    ui.Advance(10s);
    ui.Then([&]{ EXPECT_TRUE(ui.GetMainWindow().HasDialog()); });
    ui.Key(SDLK_RETURN);  // on "Continue"
    EXPECT_EQ(ui.RunModal(ProfileDialog(ui)), 1);
    EXPECT_FALSE(ui.TimedOut());
  }
}

TEST_F(StartupDialogs, RefusedProfileKeepsTheDialogOpen)
{
  /* the newest; the password prompt is not installed, so it is refused */
  AddProfile("open.prf");
  const std::string locked = AddProfile("locked.prf", "Password=\"secret\"\n");
  fs::last_write_time(locked, fs::last_write_time(locked) + 1h);
  GetCommandLineOptions().startup_timeout = 1;

  UiTest::Driver ui(DisplayOptions());
  ui.Advance(1s);
  ui.Then([&]{
    EXPECT_TRUE(ui.GetMainWindow().HasDialog());
    EXPECT_EQ(Caption(), "Continue");
  });
  ui.Key(SDLK_ESCAPE);
  EXPECT_EQ(ui.RunModal(ProfileDialog(ui)), 0);
  EXPECT_FALSE(ui.TimedOut());
  EXPECT_NE(Profile::GetCurrentPath().ToStringView(), locked);
}

TEST_F(StartupDialogs, OneProfileWithZeplorBehaviourNeedsNoDialog)
{
  const std::string only = AddProfile("only.prf");
  GetSystemSettings().zeplor_behaviour = true;

  UiTest::Driver ui(DisplayOptions());
  EXPECT_EQ(ui.RunModal(ProfileDialog(ui), 5s), 1);
  EXPECT_FALSE(ui.TimedOut());
  EXPECT_EQ(Profile::GetCurrentPath().ToStringView(), only);
}
