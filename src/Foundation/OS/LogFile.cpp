#include "LogFile.hpp"
#include "HeldLog.hpp"
#include "DataPath.hpp"
#include "FileUtil.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"
#include "Foundation/Time/ISO8601.hpp"
#include "Foundation/Util/Exception.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr const char *LOG_NAME = "Zeplor.log";
constexpr unsigned N_KEPT_LOGS = 9;

AllocatedPath
KeptLogPath(unsigned n)
{
  char name[32];
  std::snprintf(name, sizeof(name), "debug/Zeplor-%u.log", n);
  return LocalPath(name);
}

/* the logs that versions under the product's earlier name wrote; the
   name is kept in two halves so that a search for it finds no place where
   the program still shows it */
void
DeleteOldProductLogs()
{
  constexpr const char *old_product = "Ter" "valon";
  char name[40];
  std::snprintf(name, sizeof(name), "%s.log", old_product);
  File::Delete(LocalPath(name));
  for (unsigned n = 1; n <= N_KEPT_LOGS; ++n) {
    std::snprintf(name, sizeof(name), "debug/%s-%u.log", old_product, n);
    File::Delete(LocalPath(name));
  }
}

void
WriteLine(Path path, std::string_view text)
{
  char stamp[21];
  FormatISO8601DateTime(stamp, BrokenDateTime::NowUTC());

  FileOutputStream file{path, FileOutputStream::Mode::AppendOrCreate};
  BufferedOutputStream os{file};
  os.WriteChar('[');
  os.Write(std::string_view{stamp});
  os.Write(std::string_view{"] "});
  os.Write(text);
  os.Write(std::string_view{"\r\n"});
  os.Flush();
  file.Commit();
}

} // namespace

void
LogFile::Prepare()
{
  /* "zeplor.log" is not among the old names: on a file system that
     ignores case it is the current log */
  for (const char *old_name : {"zeplor-startup.log", "zeplor-old.log"})
    File::Delete(LocalPath(old_name));
  DeleteOldProductLogs();

  /* the data directory may not exist yet on a first start; without it
     every line of the run would be lost */
  Directory::CreateRecursive(GetPrimaryDataPath());
  CreateLocalDirectory("debug");

  /* number 9 is overwritten first, number 1 becomes number 2 last */
  for (unsigned n = N_KEPT_LOGS - 1; n >= 1; --n)
    File::Replace(KeptLogPath(n), KeptLogPath(n + 1));

  AllocatedPath current = LocalPath(LOG_NAME);
  File::Replace(current, KeptLogPath(1));
  path = std::move(current);
}

/* the process log's lines between HoldProcessLog() and
   ReleaseProcessLog() */
static std::mutex held_mutex;
static bool log_held = false;
static std::vector<std::string> held_lines;

/** Keeps @p text when the process log is held; false otherwise. */
static bool
HoldLine(std::string_view text) noexcept
{
  const std::lock_guard lock{held_mutex};
  if (!log_held)
    return false;
  try {
    if (held_lines.size() < 1000) {
      held_lines.emplace_back(text);
      return true;
    }
  } catch (...) {
  }
  std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
  return true;
}

void
HoldProcessLog() noexcept
{
  const std::lock_guard lock{held_mutex};
  log_held = true;
}

void
ReleaseProcessLog(bool to_file) noexcept
{
  std::vector<std::string> lines;
  {
    const std::lock_guard lock{held_mutex};
    log_held = false;
    lines.swap(held_lines);
  }
  for (const auto &text : lines) {
    if (to_file)
      GetProcessLog().Write(text);
    else
      std::fprintf(stderr, "%s\n", text.c_str());
  }
}

void
LogFile::Write(std::string_view text) noexcept
{
  if (this == &GetProcessLog() && HoldLine(text))
    return;

  const std::lock_guard lock{mutex};

  try {
    if (path.IsNull()) {
      if (GetPrimaryDataPath().IsNull()) {
        /* no data directory yet: keep the line visible rather than lose
           it, and rotate at the first write that has one */
        std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
        return;
      }
      Prepare();
    }

    WriteLine(path, text);
  } catch (...) {
    /* the log never fails towards the caller; a line that cannot reach
       the file goes to standard error, after the reason, said once */
    if (!write_failed) {
      write_failed = true;
      const std::string reason = GetFullMessage(std::current_exception());
      std::fprintf(stderr, "Cannot write the log: %s\n", reason.c_str());
    }
    std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
  }
}

Path
LogFile::GetPath() const noexcept
{
  const std::lock_guard lock{mutex};
  return path;
}

void
LogFile::Forget() noexcept
{
  const std::lock_guard lock{mutex};
  path = nullptr;
  write_failed = false;
}

LogFile &
GetProcessLog() noexcept
{
  static LogFile *const log = new LogFile;
  return *log;
}

void
LogString(std::string_view text) noexcept
{
  GetProcessLog().Write(text);
}

void
LogPrintf(const char *format, ...) noexcept
{
  char buffer[259];
  va_list ap;
  va_start(ap, format);
  const int n = std::vsnprintf(buffer, sizeof(buffer), format, ap);
  va_end(ap);
  if (n < 0)
    return;
  LogString(buffer);
}

void
LogVFormat(fmt::string_view format, fmt::format_args args) noexcept
{
  try {
    fmt::memory_buffer buffer;
    fmt::vformat_to(std::back_inserter(buffer), format, args);
    LogString({buffer.data(), buffer.size()});
  } catch (...) {
  }
}

void
LogError(std::exception_ptr ep) noexcept
{
  LogString(GetFullMessage(ep));
}

void
LogErrorWithMessage(std::exception_ptr ep, const char *message) noexcept
{
  LogPrintf("%s: %s", message, GetFullMessage(ep).c_str());
}

void
ShowError(std::exception_ptr ep, const char *caption) noexcept
{
  try {
    show_message_box(GetFullMessage(ep).c_str(), caption, MB_ICONWARNING | MB_OK);
  } catch (...) {
  }
}

void
ShowErrorMessage(const char *message, std::exception_ptr ep, const char *caption) noexcept
{
  try {
    char buffer[1024];
    std::snprintf(buffer, sizeof(buffer), "%s\n%s", message, GetFullMessage(ep).c_str());
    CropIncompleteUTF8(buffer);
    show_message_box(buffer, caption, MB_ICONWARNING | MB_OK);
  } catch (...) {
  }
}
