#include "Shell/RunProgram.hpp"
#include "Shell/CommandLine.hpp"
#include "Shell/Components.hpp"
#include "Shell/ExitAction.hpp"
#include "Shell/Main.hpp"
#include "Shell/Startup.hpp"
#include "Toolkit/Window/EventQueue.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/SystemSettings.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

namespace {

/** Temporary HOME, XDG folders and a data directory with a profile. */
struct Fixture {
  TempDir dir;
  std::string data, config, profile;

  explicit Fixture(bool with_profile = true) {
    namespace fs = std::filesystem;
    data = dir.path + "/data";
    config = dir.path + "/config";
    fs::create_directories(data);
    fs::create_directories(config + "/Zeplor");
    fs::create_directories(dir.path + "/home");
    fs::create_directories(dir.path + "/share");
    fs::create_directories(dir.path + "/cache");
    if (with_profile) {
      std::ofstream(config + "/Zeplor/system.prf") << "ZeplorBehaviour=\"1\"\n";
      profile = data + "/pilot.prf";
      /* the welcome dialog is done, also for the default profile of a
         restarted pass */
      fs::create_directories(data + "/profiles");
      for (const auto &path : {profile, data + "/profiles/default.prf"})
        std::ofstream(path)
          << "DisclaimerAcknowledgedVersion=\"1.0\"\n"
          << "LastSeenNewsVersion=\"1.0\"\n"
          << "HideQuickGuideDialogOnStartup=\"1\"\n"
          << "CloudEnabled=\"0\"\n";
    }
  }

  std::vector<std::string> Environment() const {
    return {"HOME=" + dir.path + "/home",
            "XDG_CONFIG_HOME=" + config,
            "XDG_DATA_HOME=" + dir.path + "/share",
            "XDG_CACHE_HOME=" + dir.path + "/cache",
            "XDG_DOCUMENTS_DIR=" + dir.path + "/home/Documents"};
  }

  /** The log of a program started as a child process. */
  std::string Log() const {
    return ReadWholeFile(data + "/Zeplor.log");
  }

  /** What a run in this process logged since the fixture was made: the
      process has one log, which the test program opened in a folder of
      its own before the first test. */
  std::string InProcessLog() const {
    const std::string all = ReadProcessLog();
    return all.size() > process_log_start ? all.substr(process_log_start)
                                          : std::string{};
  }

private:
  static std::string ReadProcessLog() {
    const Path path = GetProcessLog().GetPath();
    return path.IsNull() ? std::string{} : ReadWholeFile(path.c_str());
  }

  std::size_t process_log_start = ReadProcessLog().size();
};

/** Whether @p lines appear in @p log in this order. */
::testing::AssertionResult
HasSubsequence(const std::string &log, const std::vector<std::string> &lines)
{
  std::size_t position = 0;
  for (const auto &line : lines) {
    const auto found = log.find(line, position);
    if (found == std::string::npos)
      return ::testing::AssertionFailure()
        << "\"" << line << "\" missing (in order) in:\n" << log;
    position = found + line.size();
  }
  return ::testing::AssertionSuccess();
}

unsigned
Count(const std::string &s, const std::string &what)
{
  unsigned n = 0;
  for (auto p = s.find(what); p != std::string::npos; p = s.find(what, p + 1))
    ++n;
  return n;
}

bool
WaitFor(const std::function<bool()> &condition, int timeout_ms = 60000)
{
  for (int waited = 0; waited < timeout_ms; waited += 20) {
    if (condition())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds{20});
  }
  return false;
}

const std::vector<std::string> startup_lines{
  "Starting Zeplor v",
  "OpenGL: mda=",
  "Loading profiles",
  "Display: ",
  "Device capabilities: HasIOIOLib()=no",
  "Device capabilities: IsSlowCPU()=no",
  "Loading topography",
  "Loading waypoints",
  "ProgramStarted",
};

const std::vector<std::string> shutdown_lines{
  "Entering shutdown...",
  "Stop devices",
  "Stop threads",
  "Waiting for calculation thread",
  "delete MapWindow",
  "Close Progress Dialog",
  "Close Windows - main",
  "Finished shutdown",
};

std::vector<std::string>
Concat(std::vector<std::string> a, const std::vector<std::string> &b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

/**
 * A run of the program in the test's own process: the fixture's folders
 * in the environment and on the command line.  What the run leaves in the
 * process (the environment, the options, the profile and its files, the
 * system settings, the data path) is put back at the end, so that the
 * next test of this program starts as in a process of its own.
 */
class InProcessRun {
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;

public:
  explicit InProcessRun(const Fixture &f) {
    for (const auto &e : f.Environment()) {
      const auto eq = e.find('=');
      std::string name = e.substr(0, eq);
      const char *old = std::getenv(name.c_str());
      environment.emplace_back(name, old != nullptr
                               ? std::optional<std::string>{old}
                               : std::nullopt);
      setenv(name.c_str(), e.substr(eq + 1).c_str(), 1);
    }

    auto &o = GetCommandLineOptions();
    o = CommandLineOptions{};
    o.data_path = f.data;
    if (!f.profile.empty())
      o.profile_path = f.profile;
    o.start_mode_given = true;
  }

  ~InProcessRun() noexcept {
    for (const auto &[name, value] : environment)
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    GetCommandLineOptions() = CommandLineOptions{};
    Profile::Reset();
    GetSystemSettings() = SystemSettings{};
    DeinitialiseDataPath();
    SetStartupCancelled(false);
  }

  InProcessRun(const InProcessRun &) = delete;
  InProcessRun &operator=(const InProcessRun &) = delete;
};

} // namespace

TEST(ProgramRun, SigtermEndsCleanly)
{
  Fixture f;
  ChildProcess child;
  StartProgram(child, f.dir.path,
               {"-fly", "-profile=" + f.profile, "-datapath=" + f.data},
               f.Environment());
  ASSERT_TRUE(WaitFor([&]{ return f.Log().find("ProgramStarted") != std::string::npos; }))
    << ReadWholeFile(child.err_path) << f.Log();

  ASSERT_EQ(kill(child.pid, SIGTERM), 0);
  EXPECT_EQ(child.Wait(60000), 0) << ReadWholeFile(child.err_path);

  const std::string log = f.Log();
  EXPECT_TRUE(HasSubsequence(log, Concat(startup_lines, shutdown_lines)));
  /* the profile given on the command line was the one loaded */
  EXPECT_NE(log.find("pilot.prf"), std::string::npos) << log;
  /* the task is saved with the profile, before the threads stop */
  EXPECT_TRUE(std::filesystem::exists(f.data + "/tasks/Default.tsk"));
  EXPECT_TRUE(HasSubsequence(log, {"Save default task", "Stop threads"}));
}

TEST(ProgramRun, UnusableDataPathIsSaidOnStandardError)
{
  /* "-datapath=" naming a regular file: no log can be written there */
  Fixture f;
  const std::string file = f.dir.path + "/not-a-folder";
  std::ofstream(file) << "x\n";
  ChildProcess child;
  StartProgram(child, f.dir.path,
               {"-fly", "-profile=" + f.profile, "-datapath=" + file},
               f.Environment());
  const auto err = [&]{ return ReadWholeFile(child.err_path); };
  ASSERT_TRUE(WaitFor([&]{ return err().find("ProgramStarted") != std::string::npos; }))
    << err();

  ASSERT_EQ(kill(child.pid, SIGTERM), 0);
  EXPECT_EQ(child.Wait(60000), 0) << err();

  const std::string text = err();
  EXPECT_NE(text.find("Data path " + file + " is not a folder"), std::string::npos) << text;
  EXPECT_NE(text.find("Cannot write the log: "), std::string::npos) << text;
  EXPECT_TRUE(HasSubsequence(text, Concat(startup_lines, shutdown_lines)));
}

TEST(ProgramRun, SigintDuringStartupStopsAndShutsDown)
{
  Fixture f;
  ChildProcess child;
  StartProgram(child, f.dir.path,
               {"-fly", "-profile=" + f.profile, "-datapath=" + f.data},
               f.Environment());
  /* as early as the log shows the process */
  ASSERT_TRUE(WaitFor([&]{ return f.Log().find("Starting Zeplor") != std::string::npos; }));
  ASSERT_EQ(kill(child.pid, SIGINT), 0);
  EXPECT_EQ(child.Wait(60000), 0) << ReadWholeFile(child.err_path);
  EXPECT_TRUE(HasSubsequence(f.Log(), {"Entering shutdown...", "Finished shutdown"}));
}

TEST(ProgramRun, WindowCloseEndsCleanly)
{
  Fixture f;
  const InProcessRun run{f};

  std::atomic_bool stop{false};
  std::thread closer([&]{
    WaitFor([&]{ return program_started || stop.load(); });
    /* what the window manager's close turns into */
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
  });

  const int code = RunRestartLoop();
  stop = true;
  closer.join();

  EXPECT_EQ(code, 0);
  EXPECT_TRUE(HasSubsequence(f.InProcessLog(), Concat(startup_lines, shutdown_lines)));
}

TEST(ProgramRun, EmptyDataDirectoryRunsOnDefaultProfile)
{
  Fixture f(false);
  const InProcessRun run{f};
  GetCommandLineOptions().width = 320;
  GetCommandLineOptions().height = 240;

  /* a first start stops at the welcome dialog: close the window there */
  std::atomic_bool welcome{false};
  const auto note_welcome = [&welcome](StartupPhase phase) {
    if (phase == StartupPhase::DISCLAIMER)
      welcome = true;
    return true;
  };
  decltype(startup_step_hook)::Scoped hook{startup_step_hook, note_welcome};

  std::thread closer([&]{
    WaitFor([&]{ return program_started.load() || welcome.load(); });
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
  });
  const int code = RunRestartLoop();
  closer.join();

  EXPECT_EQ(code, 0);
  const std::string log = f.InProcessLog();
  EXPECT_NE(log.find("default.prf"), std::string::npos) << log;
  /* 320 × 240 at Xvfb's 96 dpi */
  EXPECT_NE(log.find("Display: 320x240 dpi=96,96"), std::string::npos) << log;
}

TEST(ProgramRun, RestartInProcess)
{
  Fixture f;
  const InProcessRun run{f};
  /* the restarted pass has forgotten the profile: its profile dialog
     continues by itself */
  GetCommandLineOptions().startup_timeout = 1;

  std::thread driver([&]{
    WaitFor([&]{ return program_started.load(); });
    EventQueue::PushUserEvent([](void *) {
      SetExitAction(ExitAction::RESTART);
      SignalShutdown(true);
    }, nullptr);
    /* the second pass */
    WaitFor([&]{ return !program_started.load(); });
    WaitFor([&]{ return program_started.load(); });
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
  });
  const int code = RunRestartLoop();
  driver.join();

  EXPECT_EQ(code, 0);
  const std::string log = f.InProcessLog();
  EXPECT_EQ(Count(log, "Starting Zeplor"), 2u) << log;
  EXPECT_TRUE(HasSubsequence(log, {"ProgramStarted", "Finished shutdown",
                                   "Restart", "Starting Zeplor",
                                   "ProgramStarted", "Finished shutdown"}));
  /* the command-line profile counts for the first pass only */
  EXPECT_FALSE(GetCommandLineOptions().profile_path);
}

TEST(ProgramRun, StoppedStartShutsDown)
{
  for (const StartupPhase stop_at :
       {StartupPhase::MAIN_WINDOW, StartupPhase::SETTINGS_DEFAULTS,
        StartupPhase::TOPOGRAPHY, StartupPhase::PROGRAM_STARTED}) {
    SCOPED_TRACE(StartupPhaseName(stop_at));
    Fixture f;
    const InProcessRun run{f};

    /* stops at the first phase not before the named one, which must be
       the named one: the start asks no further once stopped */
    std::optional<StartupPhase> last;
    const auto stop = [stop_at, &last](StartupPhase phase) {
      last = phase;
      return phase < stop_at;
    };
    decltype(startup_step_hook)::Scoped hook{startup_step_hook, stop};
    EXPECT_EQ(RunRestartLoop(), 0);
    SetStartupCancelled(false);
    EXPECT_STREQ(last ? StartupPhaseName(*last) : "none",
                 StartupPhaseName(stop_at));
    const std::string log = f.InProcessLog();
    EXPECT_TRUE(HasSubsequence(log, {"Finished shutdown"}));
    EXPECT_EQ(log.find("ProgramStarted"), std::string::npos) << log;
  }
}
