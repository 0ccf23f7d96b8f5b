#pragma once

#include "Path.hpp"
#include "Foundation/Util/Hook.hpp"

#include <fmt/format.h>

#include <exception>
#include <mutex>
#include <string_view>

/*
 * The program's log: "Zeplor.log" in the primary data directory, one
 * line per call, "[YYYY-MM-DDThh:mm:ssZ] text" (UTC) ended by CR LF.  At
 * the first write of a process the logs of earlier runs move into
 * "debug/Zeplor-1.log" (the last run) to "-9.log" (the oldest).  Every
 * line is on disk when the call returns.  Writing never fails towards the
 * caller; lines written before a data directory is known, and lines that
 * cannot be written to the file, go to standard error instead.
 */

/**
 * One log file; the program writes to the process-wide one through the
 * functions below.  All writes of one object are serialised, the
 * rotation of the first write included, so concurrent lines are neither
 * lost nor mixed.
 */
class LogFile {
  mutable std::mutex mutex;

  /* fixed at the first write that finds a data directory */
  AllocatedPath path;

  /* a write to the file failed; the reason has been reported */
  bool write_failed = false;

public:
  LogFile() noexcept = default;
  LogFile(const LogFile &) = delete;
  LogFile &operator=(const LogFile &) = delete;

  /** Writes one line; never fails towards the caller. */
  void Write(std::string_view text) noexcept;

  /** The log's path; null before the first write. */
  Path GetPath() const noexcept;

  /** Forgets the path: the next write finds the data directory anew
      (for a harness that runs several programs in one process). */
  void Forget() noexcept;

private:
  /** Rotates the logs of earlier runs and fixes the path. */
  void Prepare();
};

/** The process-wide log (never destroyed, so threads may log at exit). */
LogFile &
GetProcessLog() noexcept;

/** Writes one line to the log; never fails towards the caller. */
void
LogString(std::string_view text) noexcept;

/** printf-style; the line is cut after 258 characters. */
[[gnu::format(printf, 1, 2)]]
void
LogPrintf(const char *format, ...) noexcept;

void
LogVFormat(fmt::string_view format, fmt::format_args args) noexcept;

/** {}-style; no length limit. */
template<typename... Args>
void
LogFormat(fmt::format_string<Args...> format, Args &&...args) noexcept
{
  LogVFormat(format, fmt::make_format_args(args...));
}

/** Logs the exception with all its nested messages joined by "; ". */
void
LogError(std::exception_ptr ep) noexcept;

/** "message: full text", cut like LogPrintf(). */
void
LogErrorWithMessage(std::exception_ptr ep, const char *message) noexcept;

/* Message box styles, as the dialog layer understands them. */
constexpr unsigned MB_OK = 0x00;
constexpr unsigned MB_YESNO = 0x04;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;
constexpr int IDYES = 6;

/**
 * Shows a modal message box (text, caption, style flags) and returns the
 * pressed button.  The dialog layer installs the real one; the default
 * only logs "caption: text" and returns 0 (no button).
 */
inline Hook<int(const char *text, const char *caption, unsigned flags)> show_message_box{
  [](const char *text, const char *caption, unsigned) {
    if (caption != nullptr && *caption != 0)
      LogFormat("{}: {}", caption, text != nullptr ? text : "");
    else
      LogString(text != nullptr ? text : "");
    return 0;
  }};

/** Shows the exception's full text in a warning box; not logged. */
void
ShowError(std::exception_ptr ep, const char *caption) noexcept;

/** Shows "message\nfull text" (at most 1,023 bytes, cut at a whole UTF-8
    character) in a warning box. */
void
ShowErrorMessage(const char *message, std::exception_ptr ep, const char *caption) noexcept;
