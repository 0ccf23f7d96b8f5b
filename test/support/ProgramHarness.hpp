#pragma once

#include "Foundation/Geo/GeoPoint.hpp"

#include "Toolkit/Canvas/PixelTypes.hpp"
#include "support/LogWatch.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class CurlGlobal;
class Replay;

/*
 * The whole program in the test's process, under the test display: the
 * same hooks, restart loop, start-up, main loop and shutdown as zeplor,
 * run on a UI thread of its own.  A temporary HOME and data folder hold a
 * profile that the test adds to; device A is a TCP client of a server
 * that the harness listens with on 127.0.0.1, so the test feeds NMEA as an
 * instrument would.
 *
 *   E2E::Program program;
 *   program.Profile("HomeWaypoint", "3");
 *   program.Start();
 *   program.SendNMEA("$GPRMC,...");
 *   program.WaitFor([&]{ return program.OnUI([]{ ... }); });
 */
namespace E2E {

class Program {
  std::string root, data;

  /* the process log stays where the test program opened it (in a folder
     of its own, PrivateHome.cpp); each program reads its own lines */
  TestUtil::LogWatch log;

  std::vector<std::pair<std::string, std::string>> profile;
  std::vector<std::pair<std::string, std::string>> system{
    {"ZeplorBehaviour", "1"}};

  /* set: parsed in place of the harness's start mode and profile */
  std::optional<std::vector<std::string>> command_line;

  PixelSize size{800, 480};

  int listen_fd = -1;
  unsigned port = 0;
  int peer_fd = -1;

  std::thread ui_thread;
  std::atomic_bool started{false}, finished{false};
  int exit_code = -1;

  /* what Post() queued: kept until the program object goes, since the
     UI thread may run it any time before it ends */
  std::mutex posted_mutex;
  std::list<std::function<void()>> posted;

public:
  Program();

  /** Stops a running program and removes the temporary folders. */
  ~Program() noexcept;

  Program(const Program &) = delete;
  Program &operator=(const Program &) = delete;

  /** The data folder; files put there before Start() are read. */
  const std::string &DataPath() const noexcept {
    return data;
  }

  /** Copies @p source into the data folder's @p subfolder. */
  std::string AddFile(const std::string &source, const std::string &subfolder,
                      const std::string &name = {});

  /** Adds or replaces a profile line key="value" (before Start()). */
  void Profile(std::string_view key, std::string_view value);

  /** Local time is UTC, so that the times a test sends are the times
      the program shows (before Start()). */
  void ProfileUtc() {
    Profile("UTCOffsetSigned", "0");
    Profile("LocalTimeSource", "0");
  }

  /** Adds or replaces a line of "system.prf" (before Start()); it
      holds "ZeplorBehaviour" on unless a test changes it. */
  void SystemSetting(std::string_view key, std::string_view value);

  /**
   * Starts with these command-line words, parsed as the program parses
   * its own, in place of the harness's profile and start mode, so that
   * the start-up dialogs may show (before Start()).  The data folder
   * stays the harness's unless a word names another.  Each start
   * begins without a current profile file, as a new process does.
   */
  void CommandLine(std::vector<std::string> words) {
    command_line = std::move(words);
  }

  void SetWindowSize(PixelSize s) noexcept {
    size = s;
  }

  /** The port the program's device A connects to. */
  unsigned GetDevicePort() const noexcept {
    return port;
  }

  /**
   * Writes the profile, starts the program and waits until its start-up
   * has finished; false when it ended or did not finish within
   * @p timeout.
   */
  bool Start(std::chrono::milliseconds timeout = std::chrono::seconds{60});

  /**
   * Writes the profile and starts the program without waiting: for a
   * start that stops in a start-up dialog.  After Stop(), the same
   * program (with its data folder) may start again.
   */
  void Launch();

  /** Waits until start-up has finished; false when the program ended or
      did not get there within @p timeout. */
  bool WaitStarted(std::chrono::milliseconds timeout = std::chrono::seconds{60});

  /** Whether the program ended (after Launch()). */
  bool IsFinished() const noexcept {
    return finished;
  }

  /** The exit code once the program ended by itself; -1 before. */
  int GetExitCode() const noexcept {
    return finished ? exit_code : -1;
  }

  /** Shuts down as SIGTERM does and waits for the end; the exit code. */
  int Stop(std::chrono::milliseconds timeout = std::chrono::seconds{60});

  bool IsRunning() const noexcept {
    return started && !finished;
  }

  /**
   * Runs @p f on the UI thread and waits for it; false when the program
   * is not running or the call did not come back within 20 s.
   */
  bool OnUI(const std::function<void()> &f);

  /**
   * Runs @p f on the program's I/O thread with the program's own
   * CurlGlobal and waits for it; false when the program has none (not
   * running, or shut down).
   */
  bool OnCurl(const std::function<void(CurlGlobal &)> &f);

  /**
   * Queues @p f to run on the UI thread and returns at once: for what
   * does not come back soon there, such as a modal dialog with its own
   * event loop.  False when the program is not running.
   */
  bool Post(std::function<void()> f);

  /**
   * Runs @p f on the UI thread with the program's replay (which plays
   * into its device blackboard) and waits for it; false when the
   * program is not running or has no replay.
   */
  bool OnReplay(const std::function<void(Replay &)> &f);

  /** Polls @p condition (on the test's thread) until true or time-out. */
  static bool WaitFor(const std::function<bool()> &condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds{30});

  /** Forgets the device's connection, for a program that opens it anew
      in the same process (a restart): the next WaitForDevice() waits for
      the new one. */
  void ForgetDevice() noexcept;

  /** Waits for the device's connection (see GetDevicePort()). */
  bool WaitForDevice(std::chrono::milliseconds timeout = std::chrono::seconds{30});

  /** Sends one sentence to device A; "$" and "*hh" are added when absent. */
  bool SendNMEA(std::string_view sentence);

  /** The program's log so far: what the process logged since this
      object was made, every run of it. */
  std::string Log() const;

  /**
   * The main window's frame, painted as the program paints it, read
   * back top row first as RGB triples; empty without a window.
   */
  std::vector<std::uint8_t> ReadFrame(PixelSize &frame_size);

  /* input as SDL events to the main window */
  void Key(unsigned key_code);
  void Click(PixelPoint p);
  /** a press held, moved and released in steps of the test's own */
  void MouseDown(PixelPoint p);
  void MouseMove(PixelPoint p);
  void MouseUp(PixelPoint p);

private:
  void Run() noexcept;
};

/** "$<body>*hh" with the NMEA checksum of @p body. */
std::string
WithChecksum(std::string_view body);

} // namespace E2E

namespace E2E {

/** One B record of an IGC file. */
struct IgcFix {
  unsigned time;  /**< seconds of the UTC day */
  double latitude, longitude;  /**< degrees */
  int pressure_altitude, gps_altitude;  /**< metres */
  bool valid;  /**< 'A': 3D fix */
  unsigned milliseconds = 0;  /**< past #time: fixes faster than 1 Hz */
};

/** The B records of an IGC file; throws when it cannot be read. */
std::vector<IgcFix>
ReadIgcFixes(const std::string &path);

/**
 * Program::ReadFrame() on the UI thread, inside an OnUI() call: the frame
 * painted now, so that what the test reads of the program in the same
 * call (a projection, a cache) belongs to this very frame.
 */
std::vector<std::uint8_t>
PaintFrame(PixelSize &frame_size);

/**
 * What a GPS sending every @p step_ms would report along the flight, from
 * the record @p first on: positions and altitudes linear between the B
 * records.  At most @p count fixes; fewer where the records end (or the
 * UTC day wraps).
 */
std::vector<IgcFix>
ResampleFixes(const std::vector<IgcFix> &fixes, std::size_t first,
              unsigned step_ms, std::size_t count);

/**
 * What a GPS with a barometer would send for @p fix: GPRMC (ground speed
 * and track from @p previous), GPGGA and PGRMZ; @p date is "ddmmyy".
 */
std::vector<std::string>
FixSentences(const IgcFix &fix, const IgcFix *previous, std::string_view date);

/**
 * Waits until the calculated record's local time of day is @p time
 * (seconds): the fix sent for that second has been calculated.
 */
bool
WaitForCalculatedTime(Program &program, unsigned time);

/**
 * Sends the fix at @p location, @p altitude and @p time (seconds of the
 * day, date 18.05.26) and waits until it is calculated.  @p previous
 * (kept in @p storage) gives the ground speed and track; false when the
 * program did not take or calculate it.
 */
bool
SendFix(Program &program, GeoPoint location, double altitude, unsigned time,
        IgcFix *&previous, IgcFix &storage);

/**
 * A loop-back port of @p socket_type (SOCK_STREAM or SOCK_DGRAM) that was
 * free a moment ago and that nobody listens on now.
 */
unsigned
FreeLoopbackPort(int socket_type);

} // namespace E2E

class Window;

namespace E2E {

/** The point @p p of window @p w in the main window's coordinates
    (UI thread). */
PixelPoint
InMainWindow(const Window &w, PixelPoint p);

/** The centre of @p w in the main window's coordinates (UI thread). */
PixelPoint
CentreOf(const Window &w);

/** The middle of @p rc (in @p w's coordinates) in the main window's
    coordinates (UI thread). */
PixelPoint
MiddleOf(const Window &w, const PixelRect &rc);

/** The text the status pop-up shows now, empty without one. */
std::string
PopupText(Program &program);

} // namespace E2E
