#include "NMEALogger.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"

#include <fmt/format.h>

#include <cstring>
#include <sys/stat.h>

NMEALogger::NMEALogger() noexcept = default;
NMEALogger::~NMEALogger() noexcept = default;

void
NMEALogger::SetDirectory(Path path) noexcept
{
  const std::lock_guard lock{mutex};
  directory = AllocatedPath(path);
}

AllocatedPath
NMEALogger::GetPath() noexcept
{
  const std::lock_guard lock{mutex};
  return file_path.IsNull() ? AllocatedPath{} : AllocatedPath(Path(file_path));
}

void
NMEALogger::Start()
{
  if (stream != nullptr)
    return;

  const auto now = BrokenDateTime::NowUTC();
  AllocatedPath dir = directory.IsNull() ? CreateLocalDirectory("logs") : AllocatedPath(Path(directory));
  ::mkdir(dir.c_str(), 0777);

  AllocatedPath path = AllocatedPath::Build(dir,
    fmt::format("{:04}-{:02}-{:02}_{:02}-{:02}.nmea",
                now.year, now.month, now.day, now.hour, now.minute));
  stream = std::make_unique<FileOutputStream>(path,
    FileOutputStream::Mode::AppendOrCreate);
  file_path = std::move(path);
}

void
NMEALogger::Log(const char *line) noexcept
{
  if (!enabled)
    return;

  const std::lock_guard lock{mutex};
  try {
    Start();
  } catch (...) {
    return;
  }

  try {
    std::string text{line};
    text.push_back('\n');
    stream->Write(std::as_bytes(std::span{text}));
  } catch (...) {
  }
}
