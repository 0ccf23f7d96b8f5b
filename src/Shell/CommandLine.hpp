#pragma once

#include "Foundation/Util/TestSeam.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/** The split command line. */
struct Args {
  /** the words after the first, in order */
  std::vector<std::string> words;

  /** the first word; empty when there is none */
  std::string program_name;

  /** the option help text, used by the usage error */
  const char *usage = nullptr;
};

/** The process-wide start-up values that the command line sets. */
struct CommandLineOptions {
  std::uint32_t width = 800, height = 480;
  bool full_screen = false;

  /** 0 detect, 1 forced on, 2 forced off */
  std::uint8_t touch_mode = 0;

  /** 0 = not forced */
  std::uint32_t dpi_x = 0, dpi_y = 0;

  bool start_mode_given = false;

  /** also the program's run-time simulator-mode flag */
  bool simulator = false;

  bool ask_start_mode = false;

  /** seconds; -1 = not given */
  std::int32_t startup_timeout = -1;

  std::optional<std::string> data_path;
  std::optional<std::string> profile_path;
};

/** The values of this process (parsed once, before the restart loop). */
CommandLineOptions &
GetCommandLineOptions() noexcept;

/** The option lines of the help. */
extern const char *const usage_text;

/**
 * Ends the process with the given code after -h, -version or a usage
 * error.  Default: std::exit().  Tests install one that throws.
 */
inline TestSeam<void(int code)> command_line_exit{[](int code) {
  std::exit(code);
}};

/**
 * Splits a command line into words: only the space separates words, a
 * double quote toggles quoting and is dropped, empty words are never
 * produced.
 */
void
SplitCommandLine(Args &args, std::string_view command_line);

/** The words of argv (argv[0] becomes the program name). */
void
ArgsFromArgv(Args &args, int argc, const char *const *argv);

/**
 * Consumes the words of @p args and sets @p options; ends the process
 * through command_line_exit for help, version and usage errors.
 */
void
ParseCommandLine(Args &args, CommandLineOptions &options);

void
PrintUsage();

void
PrintVersion(const char *name, const char *version);

/** Output is always visible here; nothing to do. */
inline void
OpenParentConsole() noexcept {}
