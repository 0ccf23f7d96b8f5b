#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "Dialogs/System/ExitDialog.hpp"
#include "Shell/CommandLine.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/StartupDialogs/StartupDialog.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "RecordingLogger/Logger.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using TestUtil::ReadFile;

namespace {

const std::string cup = ZEPLOR_SHARED_DATA_DIR "/waypoints/aerofiles-simple.cup";
const std::string openair = ZEPLOR_SHARED_DATA_DIR "/airspace/sample.txt";

/** Whether a start-up dialog is open now. */
bool
DialogShown(E2E::Program &program)
{
  bool shown = false;
  return program.OnUI([&]{
    if (auto *w = GetMainWindow())
      shown = w->HasDialog();
  }) && shown;
}

/** The first-start questions answered, as the harness's own profile. */
void
WriteAnsweredProfile(const std::string &path)
{
  std::ofstream(path)
    << "DisclaimerAcknowledgedVersion=\"1.0\"\n"
    << "LastSeenNewsVersion=\"1.0\"\n"
    << "HideQuickGuideDialogOnStartup=\"1\"\n"
    << "CloudEnabled=\"0\"\n";
}

} // namespace

TEST(StartupProgram, OldLayoutIsMigratedByTheFirstStartOnly)
{
  E2E::Program program;
  const std::string data = program.DataPath();
  program.AddFile(cup, "", "home.cup");
  program.AddFile(openair, "", "alps.openair");
  TestUtil::WriteFile(data + "/notams.json", "{}");
  /* a file whose new place is taken stays, and so does the other one */
  TestUtil::WriteFile(data + "/taken.cup", "top");
  TestUtil::WriteFile(data + "/waypoints/taken.cup", "inside");
  program.Profile("WPFileList", "%LOCAL_PATH%/home.cup");

  ASSERT_TRUE(program.Start());
  for (const char *moved : {"waypoints/home.cup", "airspace/alps.openair",
                            "cache/notams.json"})
    EXPECT_TRUE(fs::exists(data + "/" + moved)) << moved;
  for (const char *gone : {"home.cup", "alps.openair", "notams.json"})
    EXPECT_FALSE(fs::exists(data + "/" + gone)) << gone;
  EXPECT_EQ(ReadFile(data + "/waypoints/home.cup"), ReadFile(cup));
  EXPECT_EQ(ReadFile(data + "/taken.cup"), "top");
  EXPECT_EQ(ReadFile(data + "/waypoints/taken.cup"), "inside");
  EXPECT_TRUE(fs::is_regular_file(data + "/.zeplor-subdir-layout-v1"));

  /* the profile followed the file: the waypoints came from the new place */
  std::size_t waypoints = 0;
  ASSERT_TRUE(program.OnUI([&]{
    waypoints = data_components->waypoints->size();
  }));
  EXPECT_GT(waypoints, 0u);
  EXPECT_EQ(program.Stop(), 0);

  /* the second start moves nothing at the top any more */
  TestUtil::WriteFile(data + "/late.cup", "late");
  ASSERT_TRUE(program.Start());
  EXPECT_EQ(ReadFile(data + "/late.cup"), "late");
  EXPECT_FALSE(fs::exists(data + "/waypoints/late.cup"));
  EXPECT_EQ(ReadFile(data + "/waypoints/home.cup"), ReadFile(cup));
  EXPECT_EQ(ReadFile(data + "/taken.cup"), "top");
  EXPECT_EQ(ReadFile(data + "/waypoints/taken.cup"), "inside");
  EXPECT_EQ(program.Stop(), 0);
}

TEST(StartupProgram, CountdownStartsOnThePreselectedProfile)
{
  E2E::Program program;
  const std::string last = program.DataPath() + "/profiles/last.prf";
  fs::create_directories(program.DataPath() + "/profiles");
  WriteAnsweredProfile(last);
  program.SystemSetting("LastProfile", last);
  program.CommandLine({"-fly", "-startup-timeout=1"});

  /* nobody presses anything: the count-down continues */
  ASSERT_TRUE(program.Start());
  std::string current;
  ASSERT_TRUE(program.OnUI([&]{
    current = Profile::GetCurrentPath().c_str();
  }));
  EXPECT_EQ(current, last);
  const std::string log = program.Log();
  EXPECT_NE(log.find("Startup dialog"), log.npos);
  EXPECT_NE(log.find("Loaded profile from " + last), log.npos) << log;
  EXPECT_EQ(program.Stop(), 0);
}

TEST(StartupProgram, QuitInTheProfileDialogEndsWithZero)
{
  E2E::Program program;
  program.CommandLine({"-fly"});
  fs::create_directories(program.DataPath() + "/profiles");
  WriteAnsweredProfile(program.DataPath() + "/profiles/second.prf");

  program.Launch();
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return DialogShown(program); }));
  bool counting = true;
  ASSERT_TRUE(program.OnUI([&]{
    /* "ZeplorBehaviour" on: no count-down */
    counting = StartupWidget::GetInstance()->GetCountdown() > 0;
  }));
  EXPECT_FALSE(counting);

  /* "Quit" in the logo's top right corner */
  program.Click({797, 3});
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return program.IsFinished(); }));
  EXPECT_EQ(program.GetExitCode(), 0);
  EXPECT_NE(program.Log().find("LoadProfile: the startup dialog was cancelled"),
            std::string::npos);
}

TEST(StartupProgram, PromptChoosesTheSimulator)
{
  E2E::Program program;
  program.CommandLine({"-ask", "-profile=" + program.DataPath() +
                       "/profiles/default.prf"});

  program.Launch();
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return DialogShown(program); }));
  program.Key(SDLK_RIGHT);
  ASSERT_TRUE(program.WaitStarted());
  bool simulator = false;
  ASSERT_TRUE(program.OnUI([&]{
    simulator = GetCommandLineOptions().simulator;
  }));
  EXPECT_TRUE(simulator);
  EXPECT_EQ(program.Stop(), 0);
}

TEST(StartupProgram, QuitInThePromptEndsWithZero)
{
  E2E::Program program;
  program.CommandLine({"-ask"});

  program.Launch();
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return DialogShown(program); }));

  /* the prompt as it is painted: the gradient's top, and our logo */
  PixelSize size;
  const auto rgb = program.ReadFrame(size);
  ASSERT_EQ(rgb.size(), std::size_t(size.width) * size.height * 3);
  EXPECT_NEAR(rgb[(size.width * 2 + 2) * 3 + 0], 0, 4);
  EXPECT_NEAR(rgb[(size.width * 2 + 2) * 3 + 1], 49, 4);
  EXPECT_NEAR(rgb[(size.width * 2 + 2) * 3 + 2], 94, 4);

  program.Click({797, 3});
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return program.IsFinished(); }));
  EXPECT_EQ(program.GetExitCode(), 0);
  /* it ended before the profile */
  EXPECT_EQ(program.Log().find("Startup dialog"), std::string::npos);
}

TEST(StartupProgram, AskWithAStartModeShowsNoPrompt)
{
  E2E::Program program;
  program.CommandLine({"-ask", "-simulator", "-profile=" + program.DataPath() +
                       "/profiles/default.prf"});
  ASSERT_TRUE(program.Start());
  bool simulator = false;
  ASSERT_TRUE(program.OnUI([&]{
    simulator = GetCommandLineOptions().simulator;
  }));
  EXPECT_TRUE(simulator);
  EXPECT_EQ(program.Stop(), 0);
}

/* The "Profile" field of the start-up dialog opens the dialogs' profile
   chooser; the profile chosen there is the one the program loads. */
TEST(StartupProgram, TheProfileFieldOpensTheChooser)
{
  E2E::Program program;
  program.CommandLine({"-fly"});
  fs::create_directories(program.DataPath() + "/profiles");
  const std::string second = program.DataPath() + "/profiles/second.prf";
  WriteAnsweredProfile(second);

  program.Launch();
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return DialogShown(program); }));
  program.Post([]{
    if (auto *w = StartupWidget::GetInstance())
      w->GetControl(0).BeginEditing();
  });

  auto chooser = []() -> WidgetDialog * {
    auto *main = GetMainWindow();
    auto *d = main != nullptr
      ? dynamic_cast<WidgetDialog *>(main->GetTopDialog()) : nullptr;
    return d != nullptr && d->GetCaption() == "Select profile" ? d : nullptr;
  };
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    bool open = false;
    program.OnUI([&]{ open = chooser() != nullptr; });
    return open;
  })) << program.Log();

  program.Post([&]{
    auto *d = chooser();
    auto &list = static_cast<ListWidget &>(d->GetWidget()).GetList();
    /* "second.prf" sorts after the harness's "default.prf" */
    list.SetCursorIndex(list.GetLength() - 1);
    d->GetButtonPanel().GetButton(0).Click();
  });
  /* back in the start-up dialog: "Continue" */
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    bool back = false;
    program.OnUI([&]{
      back = chooser() == nullptr && StartupWidget::GetInstance() != nullptr;
    });
    return back;
  }));
  program.Post([]{
    if (auto *main = GetMainWindow())
      if (auto *form = dynamic_cast<WndForm *>(main->GetTopDialog()))
        form->SetModalResult(2);
  });

  ASSERT_TRUE(program.WaitStarted()) << program.Log();
  std::string current;
  ASSERT_TRUE(program.OnUI([&]{
    current = Profile::GetCurrentPath().c_str();
  }));
  EXPECT_EQ(current, second);
  EXPECT_EQ(program.Stop(), 0);
}

namespace {

/** The GPS feed of one flight, dated @p days_ago before today (0: today,
    so that the flight log's take-off counts as one of this day). */
struct Feed {
  std::string date;
  unsigned time;
  double north = 0;
  int altitude = 500;
  E2E::IgcFix last{};
  bool have_last = false;

  explicit Feed(unsigned days_ago = 0) {
    /* ten minutes ago, and early enough that the fixes of the test
       stay on that day */
    std::time_t t = std::time(nullptr) - 600 - std::time_t(days_ago) * 86400;
    if (t % 86400 > 86400 - 1000)
      t -= 1000;
    std::tm tm;
    gmtime_r(&t, &tm);
    char buffer[8];
    std::strftime(buffer, sizeof(buffer), "%d%m%y", &tm);
    date = buffer;
    time = tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
  }

  /** Sends the next fix two seconds on and waits until it is
      calculated; @p moving: 50 m north and 2 m up. */
  bool Next(E2E::Program &program, bool moving) {
    constexpr double metres_per_degree = 6371000 * M_PI / 180;
    time += 2;
    if (moving) {
      north += 50;
      altitude += 2;
    }
    const E2E::IgcFix fix{time, 47 + north / metres_per_degree, 8,
                          altitude, altitude, true};
    for (const auto &s : E2E::FixSentences(fix, have_last ? &last : nullptr,
                                           date))
      if (!program.SendNMEA(s))
        return false;
    last = fix;
    have_last = true;
    return E2E::WaitForCalculatedTime(program, time);
  }
};

/** Whether the welcome guide is open now (a job dialog of the start-up
    is not). */
bool
GuideShown(E2E::Program &program)
{
  return E2E::TopCaption(program).starts_with("Welcome (1/");
}

bool
LoggerActive(E2E::Program &program)
{
  bool active = false;
  return program.OnUI([&]{
    active = backend_components->igc_logger->IsLoggerActive();
  }) && active;
}

/** The newest IGC file cut off after its last fix, as a kill leaves it. */
void
CutOffSignature(const std::string &folder)
{
  fs::path newest;
  for (const auto &e : fs::directory_iterator(folder))
    if (e.path().extension() == ".igc" &&
        (newest.empty() || e.last_write_time() > fs::last_write_time(newest)))
      newest = e.path();
  ASSERT_FALSE(newest.empty());
  std::ifstream in(newest);
  std::string text, line;
  while (std::getline(in, line))
    if (!line.starts_with('G'))
      text += line + "\n";
  ASSERT_NE(text.size(), ReadFile(newest.string()).size()) << "not signed";
  in.close();
  std::ofstream(newest, std::ios::trunc) << text;
}

/** Presses @p button ("Quit" 0, "Restart" 1) of the exit dialog. */
void
ExitWith(E2E::Program &program, unsigned button)
{
  program.Post([]{ InputEvents::FindEventHandler("Exit")("system"); });
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return E2E::TopCaption(program) == "Exit";
  })) << program.Log();
  PixelPoint p{};
  program.OnUI([&]{
    auto *d = dynamic_cast<WidgetDialog *>(GetMainWindow()->GetTopDialog());
    auto *w = d != nullptr ? dynamic_cast<PowerWidget *>(&d->GetWidget()) : nullptr;
    if (w != nullptr)
      p = E2E::CentreOf(w->GetButton(button));
  });
  program.Click(p);
}

} // namespace

/* Nothing waits for the welcome guide: with the guide due, the device
   opens and the recorder starts at the take-off, which closes the guide
   (its answers kept).  However the run ended in the air, whatever the
   fixes' dates, the next start shows no guide and records. */
TEST(StartupProgram, WelcomeGuideHoldsNothingBack)
{
  enum class End { KILL, TERMINATE, QUIT, RESTART };
  const struct {
    const char *name;
    End end;
    bool flight_log;
    unsigned days_ago;
    const char *line;
  } cases[] = {
    {"killed: the flight log knows", End::KILL, true, 0,
     "The last run ended in flight (flight log): no welcome dialog"},
    {"killed: the recorder knows", End::KILL, false, 0,
     "The last run ended in flight (IGC file): no welcome dialog"},
    {"SIGTERM, fixes of another year", End::TERMINATE, true, 400,
     "The last run ended in flight: no welcome dialog"},
    {"quit", End::QUIT, false, 400,
     "The last run ended in flight: no welcome dialog"},
    {"restart in the process", End::RESTART, true, 400,
     "The last run ended in flight: no welcome dialog"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    E2E::Program program;
    program.ProfileUtc();
    program.Profile("HideQuickGuideDialogOnStartup", "0");
    program.Profile("EnableFlightLogger", c.flight_log ? "1" : "0");
    if (c.end == End::QUIT || c.end == End::RESTART)
      /* "Exit" opens the exit dialog */
      program.SystemSetting("ZeplorBehaviour", "0");
    Feed feed{c.days_ago};

    /* on the ground: the guide opens after start-up; the take-off
       closes it */
    ASSERT_TRUE(program.Start()) << program.Log();
    ASSERT_TRUE(E2E::Program::WaitFor([&]{ return GuideShown(program); }));
    ASSERT_TRUE(program.WaitForDevice()) << program.Log();
    for (unsigned i = 0; i < 10; ++i)
      ASSERT_TRUE(feed.Next(program, false));
    for (unsigned i = 0; i < 100 && !LoggerActive(program); ++i)
      ASSERT_TRUE(feed.Next(program, true));
    ASSERT_TRUE(LoggerActive(program)) << program.Log();
    ASSERT_TRUE(E2E::Program::WaitFor([&]{
      return !GuideShown(program) && feed.Next(program, true);
    })) << program.Log();
    EXPECT_NE(program.Log().find("Flying: welcome dialog closed"),
              std::string::npos);
    if (c.flight_log) {
      ASSERT_TRUE(E2E::Program::WaitFor([&]{
        return ReadFile(program.DataPath() + "/logs/flights.log")
          .ends_with(" start\n");
      }));
    }
    /* a few fixes more in the file */
    for (unsigned i = 0; i < 5; ++i)
      ASSERT_TRUE(feed.Next(program, true));

    const std::size_t before = program.Log().size();
    switch (c.end) {
    case End::KILL:
      ASSERT_EQ(program.Stop(), 0);
      /* a kill writes no note at the end */
      fs::remove(program.DataPath() + "/logs/run-end");
      if (!c.flight_log) {
        EXPECT_FALSE(fs::exists(program.DataPath() + "/logs/flights.log"));
        CutOffSignature(program.DataPath() + "/igc");
      }
      program.Launch();
      break;
    case End::TERMINATE:
      ASSERT_EQ(program.Stop(), 0);
      program.Launch();
      break;
    case End::QUIT:
      ExitWith(program, 0);
      ASSERT_TRUE(E2E::Program::WaitFor([&]{ return program.IsFinished(); }))
        << program.Log();
      program.Launch();
      break;
    case End::RESTART:
      ExitWith(program, 1);
      ASSERT_TRUE(E2E::Program::WaitFor([&]{
        return program.Log().find("Starting", before) != std::string::npos;
      })) << program.Log();
      program.ForgetDevice();
      break;
    }

    /* the restart in the air: no guide, and the logger starts with the
       first fixes */
    ASSERT_TRUE(program.WaitStarted()) << program.Log();
    ASSERT_TRUE(program.WaitForDevice()) << program.Log();
    bool guide = false;
    for (unsigned i = 0; i < 100 && !LoggerActive(program); ++i) {
      ASSERT_TRUE(feed.Next(program, true));
      guide = guide || GuideShown(program);
    }
    EXPECT_TRUE(LoggerActive(program)) << program.Log();
    EXPECT_FALSE(guide || GuideShown(program));
    const std::string log = program.Log().substr(before);
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
    EXPECT_EQ(log.find("Flying: no welcome dialog"), std::string::npos) << log;
    EXPECT_EQ(program.Stop(), 0);
  }
}

/* A run that ended on the ground: a start while the fixes already say
   flying shows no guide (or closes it at once), and the safety
   disclaimer of a first start still comes first after an end in the
   air. */
TEST(StartupProgram, WelcomeGuideNotWhileFlying)
{
  {
    SCOPED_TRACE("fixes flying from the start");
    E2E::Program program;
    program.ProfileUtc();
    program.Profile("HideQuickGuideDialogOnStartup", "0");
    Feed feed;
    program.Launch();
    ASSERT_TRUE(program.WaitForDevice()) << program.Log();
    for (unsigned i = 0; i < 3; ++i)
      ASSERT_TRUE(feed.Next(program, true));
    ASSERT_TRUE(program.WaitStarted()) << program.Log();
    ASSERT_TRUE(E2E::Program::WaitFor([&]{
      return !GuideShown(program) && feed.Next(program, true);
    }, 10s)) << program.Log();
    for (unsigned i = 0; i < 5; ++i) {
      ASSERT_TRUE(feed.Next(program, true));
      EXPECT_FALSE(GuideShown(program));
    }
    const std::string log = program.Log();
    EXPECT_TRUE(log.find("Flying: no welcome dialog") != std::string::npos ||
                log.find("Flying: welcome dialog closed") != std::string::npos)
      << log;
    EXPECT_EQ(program.Stop(), 0);
  }
  {
    SCOPED_TRACE("disclaimer first");
    E2E::Program program;
    program.ProfileUtc();
    Feed feed;
    ASSERT_TRUE(program.Start()) << program.Log();
    ASSERT_TRUE(program.WaitForDevice()) << program.Log();
    for (unsigned i = 0; i < 10; ++i)
      ASSERT_TRUE(feed.Next(program, false));
    for (unsigned i = 0; i < 100 && !LoggerActive(program); ++i)
      ASSERT_TRUE(feed.Next(program, true));
    ASSERT_EQ(program.Stop(), 0);
    ASSERT_TRUE(fs::exists(program.DataPath() + "/logs/run-end"));

    /* a new version to acknowledge: the disclaimer, though in flight */
    program.Profile("DisclaimerAcknowledgedVersion", "0.9");
    program.Launch();
    ASSERT_TRUE(E2E::Program::WaitFor([&]{
      return E2E::TopCaption(program).starts_with("Safety Disclaimer");
    })) << program.Log();
    program.Stop();
  }
}
