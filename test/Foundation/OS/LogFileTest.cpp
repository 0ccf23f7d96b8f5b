#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/Util/UTF8.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string
ReadFile(const fs::path &path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void
WriteFile(const fs::path &path, const std::string &content)
{
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

/* The lines of a log file, without their CR LF; fails on a line without. */
std::vector<std::string>
ReadLines(const fs::path &path)
{
  const std::string content = ReadFile(path);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    const auto end = content.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "unterminated line";
    if (end == std::string::npos)
      break;
    lines.push_back(content.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

/* "[2024-05-01T12:34:56Z] text" -> text */
std::string
LineText(const std::string &line)
{
  static constexpr std::string_view shape = "[dddd-dd-ddTdd:dd:ddZ] ";
  bool ok = line.size() >= shape.size();
  for (std::size_t i = 0; ok && i < shape.size(); ++i)
    ok = shape[i] == 'd' ? (line[i] >= '0' && line[i] <= '9') : line[i] == shape[i];
  EXPECT_TRUE(ok) << line;
  return ok ? line.substr(shape.size()) : std::string{};
}

/** A new data directory, removed at the end of the test. */
TestUtil::TempDir
FreshDataDirectory(const char *name)
{
  return TestUtil::TempDir{name};
}

/* The process-wide log, set up in a data directory of its own unless an
   earlier test of this process fixed it already. */
fs::path
ProcessLogPath()
{
  if (GetProcessLog().GetPath().IsNull()) {
    static const TestUtil::TempDir dir{"log-process"};
    SetSingleDataPath(dir.c_str());
    LogString("process log opened");
  }
  const Path path = GetProcessLog().GetPath();
  EXPECT_FALSE(path.IsNull());
  return path.c_str();
}

std::string
LastLogLine()
{
  const auto lines = ReadLines(ProcessLogPath());
  return lines.empty() ? std::string{} : LineText(lines.back());
}

} // namespace

TEST(LogFile, FirstWriteRotatesKeptLogs)
{
  const auto dir = FreshDataDirectory("log-rotation");
  WriteFile(dir / "Zeplor.log", "last run");
  for (unsigned n = 1; n <= 9; ++n)
    WriteFile(dir / "debug" / ("Zeplor-" + std::to_string(n) + ".log"), "kept " + std::to_string(n));
  for (const char *old_name : {"zeplor-startup.log", "zeplor-old.log",
                               "Tervalon.log", "debug/Tervalon-1.log",
                               "debug/Tervalon-9.log"})
    WriteFile(dir / old_name, "old");

  SetSingleDataPath(dir.c_str());
  LogFile log;
  EXPECT_TRUE(log.GetPath().IsNull());
  log.Write("first");

  EXPECT_EQ(log.GetPath(), Path((dir / "Zeplor.log").c_str()));
  EXPECT_EQ(ReadFile(dir / "debug" / "Zeplor-1.log"), "last run");
  EXPECT_EQ(ReadFile(dir / "debug" / "Zeplor-2.log"), "kept 1");
  EXPECT_EQ(ReadFile(dir / "debug" / "Zeplor-9.log"), "kept 8");
  for (const char *old_name : {"zeplor-startup.log", "zeplor-old.log",
                               "Tervalon.log", "debug/Tervalon-1.log",
                               "debug/Tervalon-9.log"})
    EXPECT_FALSE(fs::exists(dir / old_name)) << old_name;

  auto lines = ReadLines(dir / "Zeplor.log");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(LineText(lines[0]), "first");

  /* a second write appends and does not rotate again */
  log.Write("second");
  lines = ReadLines(dir / "Zeplor.log");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(LineText(lines[1]), "second");
  EXPECT_EQ(ReadFile(dir / "debug" / "Zeplor-1.log"), "last run");

  /* the path stays where it was fixed */
  const auto other = FreshDataDirectory("log-rotation-other");
  SetSingleDataPath(other.c_str());
  log.Write("third");
  EXPECT_EQ(ReadLines(dir / "Zeplor.log").size(), 3u);
  EXPECT_FALSE(fs::exists(other / "Zeplor.log"));
  DeinitialiseDataPath();
}

TEST(LogFile, FirstWriteWithoutKeptLogs)
{
  const auto dir = FreshDataDirectory("log-fresh");
  DeinitialiseDataPath();

  /* before a data directory is known nothing is fixed */
  LogFile log;
  log.Write("too early");
  EXPECT_TRUE(log.GetPath().IsNull());

  SetSingleDataPath(dir.c_str());
  log.Write("hello \xc3\xa9t\xc3\xa9");
  EXPECT_TRUE(fs::is_directory(dir / "debug"));
  EXPECT_FALSE(fs::exists(dir / "debug" / "Zeplor-1.log"));
  const auto lines = ReadLines(dir / "Zeplor.log");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(LineText(lines[0]), "hello \xc3\xa9t\xc3\xa9");
  DeinitialiseDataPath();

  /* a data directory that does not exist yet is created */
  SetSingleDataPath((dir / "new" / "ZeplorData").c_str());
  LogFile created;
  created.Write("created");
  EXPECT_EQ(ReadLines(dir / "new" / "ZeplorData" / "Zeplor.log").size(), 1u);

  /* one that cannot be created: the lines go to standard error, after
     the reason, which is said once */
  WriteFile(dir / "plain-file", "x");
  SetSingleDataPath((dir / "plain-file" / "ZeplorData").c_str());
  LogFile broken;
  testing::internal::CaptureStderr();
  broken.Write("first lost");
  broken.Write("second lost");
  const std::string stderr_text = testing::internal::GetCapturedStderr();
  DeinitialiseDataPath();
  const std::string expected_end = "\nfirst lost\nsecond lost\n";
  EXPECT_TRUE(stderr_text.starts_with("Cannot write the log: ")) << stderr_text;
  EXPECT_NE(stderr_text.find((dir / "plain-file").string()), std::string::npos) << stderr_text;
  EXPECT_TRUE(stderr_text.ends_with(expected_end)) << stderr_text;
  EXPECT_EQ(stderr_text.find("Cannot write", 1), std::string::npos) << stderr_text;
}

TEST(LogFile, ConcurrentWritersLoseNoLine)
{
  const auto dir = FreshDataDirectory("log-threads");
  WriteFile(dir / "Zeplor.log", "previous\r\n");
  SetSingleDataPath(dir.c_str());

  constexpr unsigned N_THREADS = 8, N_LINES = 1000;
  LogFile log;
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < N_THREADS; ++t)
    threads.emplace_back([&log, t] {
      for (unsigned i = 0; i < N_LINES; ++i)
        log.Write("thread " + std::to_string(t) + " line " + std::to_string(i) +
                  std::string(i % 50, 'x'));
    });
  for (auto &t : threads)
    t.join();

  /* the last run's log was rotated exactly once */
  EXPECT_EQ(ReadFile(dir / "debug" / "Zeplor-1.log"), "previous\r\n");

  const auto lines = ReadLines(dir / "Zeplor.log");
  ASSERT_EQ(lines.size(), N_THREADS * N_LINES);
  std::set<std::string> seen;
  for (const auto &line : lines)
    seen.insert(LineText(line));
  for (unsigned t = 0; t < N_THREADS; ++t)
    for (unsigned i = 0; i < N_LINES; ++i)
      EXPECT_TRUE(seen.contains("thread " + std::to_string(t) + " line " + std::to_string(i) +
                                std::string(i % 50, 'x')));
  DeinitialiseDataPath();
}

TEST(LogFile, Formatters)
{
  ProcessLogPath();

  const std::string long_text(400, 'p');
  LogPrintf("%s", long_text.c_str());
  EXPECT_EQ(LastLogLine(), std::string(258, 'p'));

  LogFormat("{}", long_text);
  EXPECT_EQ(LastLogLine(), long_text);

  LogFormat("value {} of {}", 3, "x");
  EXPECT_EQ(LastLogLine(), "value 3 of x");

  LogError(std::make_exception_ptr(42));
  EXPECT_EQ(LastLogLine(), "Unknown exception");

  try {
    try {
      throw std::runtime_error("inner");
    } catch (...) {
      std::throw_with_nested(std::runtime_error("outer"));
    }
  } catch (...) {
    LogError(std::current_exception());
    EXPECT_EQ(LastLogLine(), "outer; inner");
    LogErrorWithMessage(std::current_exception(), "Loading failed");
    EXPECT_EQ(LastLogLine(), "Loading failed: outer; inner");
  }

  /* with a message too long for the printf buffer */
  LogErrorWithMessage(std::make_exception_ptr(std::runtime_error(long_text)), "Failed");
  EXPECT_EQ(LastLogLine().size(), 258u);
}

TEST(LogFile, ErrorMessageBoxes)
{
  std::string text, caption;
  unsigned flags = 0;
  decltype(show_message_box)::Scoped fake{show_message_box,
    [&](const char *t, const char *c, unsigned f) {
      text = t;
      caption = c;
      flags = f;
      return IDOK;
    }};

  try {
    try {
      throw std::runtime_error("inner");
    } catch (...) {
      std::throw_with_nested(std::runtime_error("outer"));
    }
  } catch (...) {
    ShowError(std::current_exception(), "Error");
    EXPECT_EQ(text, "outer; inner");
    EXPECT_EQ(caption, "Error");
    EXPECT_EQ(flags, 0x30u);

    ShowErrorMessage("Could not load", std::current_exception(), "Airspace");
    EXPECT_EQ(text, "Could not load\nouter; inner");
    EXPECT_EQ(caption, "Airspace");
    EXPECT_EQ(flags, 0x30u);
  }

  /* a very long text: at most 1,023 bytes, never half a character */
  for (std::size_t pad = 0; pad < 4; ++pad) {
    SCOPED_TRACE(pad);
    std::string message(pad, 'm');
    std::string e;
    while (e.size() < 3000)
      e += "\xe2\x82\xac"; // three bytes each
    ShowErrorMessage(message.c_str(), std::make_exception_ptr(std::runtime_error(e)), "Cut");
    EXPECT_LE(text.size(), 1023u);
    EXPECT_GE(text.size(), 1020u);
    EXPECT_TRUE(ValidateUTF8View(text));
  }
}

TEST(LogFile, DefaultMessageBoxOnlyLogs)
{
  ProcessLogPath();
  EXPECT_FALSE(show_message_box.IsInstalled());
  ShowError(std::make_exception_ptr(std::runtime_error("disk full")), "Save");
  EXPECT_EQ(LastLogLine(), "Save: disk full");
}
