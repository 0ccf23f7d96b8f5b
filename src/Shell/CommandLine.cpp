#include "CommandLine.hpp"
#include "Version.hpp"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <system_error>

const char *const usage_text =
  "  -h, --help          display this help on standard output and exit\n"
  "  -version, --version display version on standard output and exit\n"
  "  -datapath=PATH      path to Zeplor data files\n"
  "  -simulator          bypass startup-screen, use simulator mode directly\n"
  "  -fly                bypass startup-screen, use fly mode directly\n"
  "  -ask                show the fly/simulator prompt at startup\n"
  "  -startup-timeout=N  seconds until the profile dialog continues on its\n"
  "                      own (0 waits forever)\n"
  "  -profile=FNAME      load profile from file FNAME\n"
  "  -WIDTHxHEIGHT       use screen resolution WIDTH x HEIGHT\n"
  "  -portrait           use a 480x640 screen resolution\n"
  "  -square             use a 480x480 screen resolution\n"
  "  -small              use a 320x240 screen resolution\n"
  "  -dpi=DPI            force DPI for pixel density\n"
  "  -dpi=XDPIxYDPI      force XDPI and YDPI for pixel density\n"
  "  -touchscreen        use touch UI (larger controls); overrides detection\n"
  "  -notouchscreen      use non-touch UI; overrides touch detection\n"
  "  -fullscreen         full-screen mode\n"
  "  -console            open debug output console\n";

CommandLineOptions &
GetCommandLineOptions() noexcept
{
  static CommandLineOptions options;
  return options;
}

void
SplitCommandLine(Args &args, std::string_view command_line)
{
  args.words.clear();
  args.program_name.clear();

  bool first = true, quoted = false, in_word = false;
  std::string word;

  auto end_word = [&]{
    if (!in_word)
      return;
    if (first)
      args.program_name = std::move(word);
    else
      args.words.push_back(std::move(word));
    first = false;
    in_word = false;
    word.clear();
  };

  for (const char ch : command_line) {
    if (ch == 0)
      break;
    if (ch == '"') {
      quoted = !quoted;
    } else if (quoted || ch != ' ') {
      word.push_back(ch);
      in_word = true;
    } else {
      end_word();
    }
  }

  end_word();
}

void
ArgsFromArgv(Args &args, int argc, const char *const *argv)
{
  args.words.clear();
  args.program_name = argc > 0 && argv[0] != nullptr ? argv[0] : "";
  for (int i = 1; i < argc; ++i)
    args.words.emplace_back(argv[i]);
}

[[noreturn]] static void
Exit(int code)
{
  std::fflush(stdout);
  command_line_exit(code);
  /* a hook that returns must not let parsing go on */
  std::exit(code);
}

[[noreturn]] static void
UsageError(const Args &args)
{
  std::fprintf(stderr, "Usage: %s \n%s\n", args.program_name.c_str(),
               args.usage != nullptr ? args.usage : usage_text);
  std::fflush(stderr);
  Exit(1);
}

/**
 * A decimal number at the front of @p s; nothing on overflow or without
 * a digit.  @p s is advanced past the digits.
 */
static std::optional<std::uint32_t>
ParseDecimal(std::string_view &s) noexcept
{
  std::uint32_t value;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), value, 10);
  if (ec != std::errc{})
    return std::nullopt;
  s.remove_prefix(p - s.data());
  return value;
}

/* unknown words do not stop the program, but a typo must be seen */
static void
IgnoredWord(const std::string &word) noexcept
{
  std::fprintf(stderr, "Ignored command-line word: %s\n", word.c_str());
  std::fflush(stderr);
}

static bool
IsDigit(char ch) noexcept
{
  return ch >= '0' && ch <= '9';
}

void
ParseCommandLine(Args &args, CommandLineOptions &o)
{
  if (args.usage == nullptr)
    args.usage = usage_text;

  while (!args.words.empty()) {
    const std::string word = std::move(args.words.front());
    args.words.erase(args.words.begin());

    std::string_view s = word;
    if (!s.starts_with('-')) {
      IgnoredWord(word);
      continue;
    }
    if (s.starts_with("--"))
      s.remove_prefix(1);

    if (s == "-h" || s == "-help") {
      PrintUsage();
      Exit(0);
    } else if (s == "-version") {
      OpenParentConsole();
      PrintVersion("zeplor", zeplor_version);
      Exit(0);
    } else if (s.starts_with("-profile=")) {
      s.remove_prefix(9);
      if (s.empty())
        UsageError(args);
      o.profile_path = std::string(s);
    } else if (s.starts_with("-datapath=")) {
      s.remove_prefix(10);
      o.data_path = std::string(s);
    } else if (s == "-simulator") {
      o.simulator = true;
      o.start_mode_given = true;
    } else if (s == "-fly") {
      o.simulator = false;
      o.start_mode_given = true;
    } else if (s == "-ask") {
      o.ask_start_mode = true;
    } else if (s.starts_with("-startup-timeout=")) {
      s.remove_prefix(17);
      const auto n = ParseDecimal(s);
      /* a value that does not fit is an error, not "not given" */
      if (!n || !s.empty() || *n > 0x7fffffffu)
        UsageError(args);
      o.startup_timeout = std::int32_t(*n);
    } else if (s.size() >= 2 && IsDigit(s[1])) {
      s.remove_prefix(1);
      const auto w = ParseDecimal(s);
      if (!w || s.empty() || (s.front() != 'x' && s.front() != 'X'))
        UsageError(args);
      s.remove_prefix(1);
      const auto h = ParseDecimal(s);
      if (!h || !s.empty())
        UsageError(args);
      o.width = *w;
      o.height = *h;
    } else if (s == "-portrait") {
      o.width = 480;
      o.height = 640;
    } else if (s == "-square") {
      o.width = 480;
      o.height = 480;
    } else if (s == "-small") {
      o.width = 320;
      o.height = 240;
    } else if (s == "-touchscreen") {
      o.touch_mode = 1;
    } else if (s == "-notouchscreen") {
      o.touch_mode = 2;
    } else if (s == "-fullscreen") {
      o.full_screen = true;
    } else if (s == "-console") {
      /* standard output is already the terminal's or redirected */
    } else if (s.starts_with("-dpi=")) {
      s.remove_prefix(5);
      const auto x = ParseDecimal(s);
      if (!x)
        UsageError(args);
      auto y = x;
      if (!s.empty() && (s.front() == 'x' || s.front() == 'X')) {
        s.remove_prefix(1);
        y = ParseDecimal(s);
      }
      if (!y || !s.empty() || *x < 32 || *x > 512 || *y < 32 || *y > 512)
        UsageError(args);
      o.dpi_x = *x;
      o.dpi_y = *y;
    } else
      IgnoredWord(word);
  }

  if (o.width < 240 || o.width > 4096 || o.height < 240 || o.height > 4096)
    UsageError(args);
}

void
PrintUsage()
{
  OpenParentConsole();
  std::printf("Usage: %s [OPTION]...\n\nOptions:\n", "zeplor");
  std::fputs(usage_text, stdout);
  std::printf("\nReport bugs to: <%s>\n%s home page: <%s>\n",
              "https://github.com/zeplor/zeplor/issues", "Zeplor",
              "https://zeplor.org/");
}

void
PrintVersion(const char *name, const char *version)
{
  std::printf("%s (%s) %s\n", name, "Zeplor", version);
  std::fputs("Copyright (C) 2026 The Zeplor Project\n"
             "License GPLv2+: GNU GPL version 2 or later <https://gnu.org/licenses/gpl-2.0.html>\n"
             "This is free software: you are free to change and redistribute it.\n"
             "There is NO WARRANTY, to the extent permitted by law.\n",
             stdout);
}
