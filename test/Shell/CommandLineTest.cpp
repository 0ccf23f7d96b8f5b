#include "Shell/CommandLine.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct ExitCalled {
  int code;
};

/** Parses @p words; the exit code when the parser ended the process. */
std::optional<int>
Parse(const std::vector<std::string> &words, CommandLineOptions &o)
{
  TestSeam<void(int)>::Scoped exit{command_line_exit, [](int code) {
    throw ExitCalled{code};
  }};
  Args args;
  args.program_name = "zeplor";
  args.words = words;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  std::optional<int> result;
  try {
    ParseCommandLine(args, o);
  } catch (const ExitCalled &e) {
    result = e.code;
  }
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  return result;
}

} // namespace

TEST(CommandLine, ParseTable)
{
  struct Row {
    std::vector<std::string> words;
    std::optional<int> exit;
    /* the size the manual speaks of */
    unsigned width = 800, height = 480;
    unsigned dpi_x = 0, dpi_y = 0;
    int timeout = -1;
  };

  const Row rows[] = {
    {{}, {}},
    {{"--portrait"}, {}, 480, 640},
    {{"-portrait", "-small"}, {}, 320, 240},
    {{"-square"}, {}, 480, 480},
    {{"-800x600x"}, 1},
    {{"-800X600"}, {}, 800, 600},
    {{"-800"}, 1},
    {{"-800x"}, 1},
    {{"-100x480"}, 1},
    {{"-5000x480"}, 1},
    /* numbers that do not fit must not wrap into a valid size */
    {{"-4294967936x480"}, 1},
    {{"-640x4294967776"}, 1},
    {{"-dpi=96"}, {}, 800, 480, 96, 96},
    {{"-dpi=96x120"}, {}, 800, 480, 96, 120},
    {{"-dpi=31"}, 1},
    {{"-dpi=513"}, 1},
    {{"-dpi=96y"}, 1},
    {{"-dpi=96x"}, 1},
    {{"-dpi=4294967392"}, 1},
    {{"-startup-timeout=0"}, {}, 800, 480, 0, 0, 0},
    {{"-startup-timeout=2147483647"}, {}, 800, 480, 0, 0, 2147483647},
    {{"-startup-timeout=5s"}, 1},
    {{"-startup-timeout="}, 1},
    /* would wrap to -1 ("not given") in a signed value */
    {{"-startup-timeout=4294967295"}, 1},
    {{"-startup-timeout=2147483648"}, 1},
    {{"-startup-timeout=99999999999999999999"}, 1},
    {{"-profile="}, 1},
    {{"-foo", "bar", "-console"}, {}},
    {{"-h"}, 0},
    {{"--help"}, 0},
    {{"-version"}, 0},
    {{"--version"}, 0},
  };

  for (const auto &row : rows) {
    std::string name;
    for (const auto &w : row.words)
      name += w + " ";
    SCOPED_TRACE(name);

    CommandLineOptions o;
    EXPECT_EQ(Parse(row.words, o), row.exit);
    if (row.exit)
      continue;
    EXPECT_EQ(o.width, row.width);
    EXPECT_EQ(o.height, row.height);
    EXPECT_EQ(o.dpi_x, row.dpi_x);
    EXPECT_EQ(o.dpi_y, row.dpi_y);
    EXPECT_EQ(o.startup_timeout, row.timeout);
  }
}

TEST(CommandLine, Values)
{
  CommandLineOptions o;
  ASSERT_EQ(Parse({}, o), std::nullopt);
  EXPECT_FALSE(o.full_screen);
  EXPECT_EQ(o.touch_mode, 0);
  EXPECT_FALSE(o.start_mode_given);
  EXPECT_FALSE(o.data_path);
  EXPECT_FALSE(o.profile_path);

  ASSERT_EQ(Parse({"-simulator", "-fly", "-datapath=", "-profile=a.prf",
                   "-profile=b.prf", "-touchscreen", "-fullscreen", "-ask"},
                  o), std::nullopt);
  EXPECT_FALSE(o.simulator);
  EXPECT_TRUE(o.start_mode_given);
  EXPECT_TRUE(o.ask_start_mode);
  ASSERT_TRUE(o.data_path);
  EXPECT_EQ(*o.data_path, "");
  ASSERT_TRUE(o.profile_path);
  EXPECT_EQ(*o.profile_path, "b.prf");
  EXPECT_EQ(o.touch_mode, 1);
  EXPECT_TRUE(o.full_screen);

  ASSERT_EQ(Parse({"-notouchscreen", "--simulator"}, o), std::nullopt);
  EXPECT_EQ(o.touch_mode, 2);
  EXPECT_TRUE(o.simulator);
}

TEST(CommandLine, UsageErrorText)
{
  TestSeam<void(int)>::Scoped exit{command_line_exit, [](int code) {
    throw ExitCalled{code};
  }};
  Args args;
  args.program_name = "/opt/zeplor";
  args.words = {"-800x600x"};
  CommandLineOptions o;
  testing::internal::CaptureStderr();
  try {
    ParseCommandLine(args, o);
    ADD_FAILURE();
  } catch (const ExitCalled &e) {
    EXPECT_EQ(e.code, 1);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, std::string("Usage: /opt/zeplor \n") + usage_text + "\n");
}

TEST(CommandLine, SplitTable)
{
  struct Row {
    const char *line;
    const char *program;
    std::vector<std::string> words;
  };

  const Row rows[] = {
    {"", "", {}},
    {"   ", "", {}},
    {"zeplor", "zeplor", {}},
    {"\"C:\\Program Files\\zeplor.exe\" -fly", "C:\\Program Files\\zeplor.exe", {"-fly"}},
    {"zeplor a  b", "zeplor", {"a", "b"}},
    {"zeplor \"\" x", "zeplor", {"x"}},
    {"zeplor a\tb", "zeplor", {"a\tb"}},
    {"zeplor -profile=\"my file.prf\"", "zeplor", {"-profile=my file.prf"}},
    {"zeplor \"unterminated quote", "zeplor", {"unterminated quote"}},
    {" lead  trail ", "lead", {"trail"}},
  };

  for (const auto &row : rows) {
    SCOPED_TRACE(row.line);
    Args args;
    SplitCommandLine(args, row.line);
    EXPECT_EQ(args.program_name, row.program);
    EXPECT_EQ(args.words, row.words);
  }
}
