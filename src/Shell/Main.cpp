#include "Main.hpp"
#include "CommandLine.hpp"
#include "ExitAction.hpp"
#include "MainLoop.hpp"
#include "MainWindow.hpp"
#include "Startup.hpp"
#include "Version.hpp"
#include "OS/Priority.hpp"
#include "OS/Signals.hpp"
#include "Shell/Audio/Install.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/SystemSettings.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/HeldLog.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Event/AsioThread.hpp"
#include "NetClient/Curl/Global.hpp"
#include "RecordingReplay/IgcMetaCache.hpp"
#include "Toolkit/Canvas/Display.hpp"

#include <SDL_hints.h>

#include <clocale>
#include <cstdio>
#include <stdexcept>

void
PrintException(std::exception_ptr ep) noexcept
{
  try {
    std::rethrow_exception(ep);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "%s\n", e.what());
    try {
      std::rethrow_if_nested(e);
    } catch (...) {
      try {
        std::rethrow_exception(std::current_exception());
      } catch (const std::exception &) {
        PrintException(std::current_exception());
      } catch (...) {
        std::fprintf(stderr, "Unrecognized nested exception\n");
      }
    }
  } catch (const char *s) {
    std::fprintf(stderr, "%s\n", s);
  } catch (...) {
    std::fprintf(stderr, "Unrecognized exception\n");
  }
}

/** Tears the I/O thread down at the end of a pass, on all paths. */
struct AsioThreadGuard {
  AsioThreadGuard() { InitialiseAsioThread(); }
  ~AsioThreadGuard() noexcept { DeinitialiseAsioThread(); }
};

/** The HTTP client on the I/O loop for one pass; drained before the I/O
    thread stops, on all paths. */
struct CurlGlobalGuard {
  CurlGlobalGuard() { CreateCurlGlobal(asio_thread->GetEventLoop()); }
  ~CurlGlobalGuard() noexcept { DrainCurl(); }
};

/** One pass of the restart loop; its exit code. */
static int
RunPass()
{
  auto &options = GetCommandLineOptions();

  /* a start that cannot open its window leaves no data folder behind:
     the log keeps its lines until the display is open */
  HoldProcessLog();
  struct HeldLog {
    bool display_open = false;
    ~HeldLog() noexcept {
      ReleaseProcessLog(display_open);
    }
  } held_log;

  /* the data path */
  if (options.data_path)
    SetSingleDataPath(Path{options.data_path->c_str()});
  InitialiseDataPath();

  /* the command-line profile counts for the first pass only */
  if (options.profile_path) {
    Profile::SetFiles(options.profile_path->c_str());
    options.profile_path.reset();
  }

  LoadSystemSettings();
  LogFormat("Starting {}", zeplor_full_version);

  int exit_code = 0;
  {
    /* the display (the last one torn down) */
    UI::Display display;
    if (options.dpi_x > 0 && options.dpi_y > 0)
      display.ForceDPI(options.dpi_x, options.dpi_y);
    if (options.touch_mode != 0)
      display.SetTouchScreen(options.touch_mode == 1);

    /* a folder named on the command line is created when missing, and
       said so, so that a typo is seen */
    if (options.data_path) {
      const Path path{options.data_path->c_str()};
      if (!path.empty() && !Directory::Exists(path) && !File::Exists(path)) {
        Directory::CreateRecursive(path);
        if (Directory::Exists(path)) {
          std::fprintf(stderr, "Created data folder %s\n", path.c_str());
          std::fflush(stderr);
          LogFormat("Created data folder {}", path.c_str());
        }
      }
    }
    held_log.display_open = true;
    ReleaseProcessLog(true);

    SetCurrentThreadNice(UI_THREAD_NICE);

    /* the I/O thread with the DNS channel */
    AsioThreadGuard asio;

    /* the HTTP client on the I/O thread's loop */
    CurlGlobalGuard curl;

    /* the PCM mixer over the SDL output, the resource player;
       the master volume reaches the mixer through its hook */
    AudioPass audio;

    try {
      if (Startup(display)) {
        if (auto *w = GetMainWindow())
          RunMainLoop(*w);
        exit_code = 0;
      } else {
        exit_code = IsStartupCancelled() ? 0 : 1;
      }
    } catch (...) {
      Shutdown();
      DeinitialiseDataPath();
      throw;
    }

    /* the flight lists' background reader */
    GetIgcMetaCache().Cancel();

    Shutdown();
    DeinitialiseDataPath();

    /* the guards above end in reverse: audio, DrainCurl, the I/O
       thread, the display */
  }

  return exit_code;
}

int
RunRestartLoop()
{
  try {
    /* no forced close left over from an earlier run in this process:
       it would stop every script at once */
    ResetPassFlags();
    int exit_code;
    while (true) {
      exit_code = RunPass();

      /* a termination signal outranks a restart asked for before it */
      if (!ConsumeRestartRequest() || IsTerminationRequested())
        break;
      LogString("Restart");
      SetStartupCancelled(false);
      Profile::Clear();
      Profile::SetFiles(nullptr);
      ResetPassFlags();
      exit_code = 0;
    }
    return ResetExitAction(exit_code);
  } catch (...) {
    PrintException(std::current_exception());
    ResetExitAction(1);
    return 1;
  }
}

int
ZeplorMain(int argc, char **argv)
{
  /* before any thread: signals are ours to wait for, not SDL's */
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  BlockTerminationSignals();

  /* sorted lists follow the user's language; numbers stay in the C
     locale, their parsers never read it */
  std::setlocale(LC_COLLATE, "");

  {
    Args args;
    args.usage = usage_text;
    ArgsFromArgv(args, argc, argv);
    ParseCommandLine(args, GetCommandLineOptions());
  }

  InstallProgramHooks();

  StartTerminationSignalThread();
  const int code = RunRestartLoop();
  StopTerminationSignalThread();
  return code;
}
