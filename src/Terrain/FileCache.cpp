#include "FileCache.hpp"
#include "Foundation/IO/FileReader.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/OS/FileUtil.hpp"

#include <bit>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include <sys/stat.h>

static_assert(std::endian::native == std::endian::little);

static constexpr uint32_t FILE_CACHE_MAGIC = 0xab352f8b;

namespace {

struct StampRecord {
  uint32_t magic;
  uint8_t time[8];
  uint8_t size[8];
};

static_assert(sizeof(StampRecord) == 20);

StampRecord
MakeRecord(const FileCache::Stamp &stamp) noexcept
{
  StampRecord r;
  r.magic = FILE_CACHE_MAGIC;
  std::memcpy(r.time, &stamp.time, 8);
  std::memcpy(r.size, &stamp.size, 8);
  return r;
}

int64_t
NowNanoseconds() noexcept
{
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

/** @return false when the file is shorter */
bool
ReadFull(FileReader &reader, std::span<std::byte> dest)
{
  while (!dest.empty()) {
    const std::size_t n = reader.Read(dest);
    if (n == 0)
      return false;
    dest = dest.subspan(n);
  }
  return true;
}

} // namespace

std::optional<FileCache::Stamp>
FileCache::GetStamp(Path path) noexcept
{
  if (path.IsNull())
    return std::nullopt;

  struct stat st;
  if (stat(path.c_str(), &st) < 0 || S_ISDIR(st.st_mode))
    return std::nullopt;

  return Stamp{int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
               uint64_t(st.st_size)};
}

std::unique_ptr<FileReader>
FileCache::Load(const char *name, Path source) const noexcept
{
  const auto source_stamp = GetStamp(source);
  if (!source_stamp)
    return nullptr;

  try {
    const auto path = AllocatedPath::Build(directory, name);
    const auto cache_stamp = GetStamp(path);
    if (!cache_stamp)
      return nullptr;

    if (source_stamp->time > cache_stamp->time &&
        source_stamp->time <= NowNanoseconds()) {
      /* the source was changed after the cache was written */
      File::Delete(path);
      return nullptr;
    }

    auto reader = std::make_unique<FileReader>(path);
    StampRecord stored;
    const StampRecord expected = MakeRecord(*source_stamp);
    if (!ReadFull(*reader, std::as_writable_bytes(std::span{&stored, 1})) ||
        std::memcmp(&stored, &expected, sizeof(stored)) != 0) {
      reader.reset();
      File::Delete(path);
      return nullptr;
    }

    return reader;
  } catch (...) {
    return nullptr;
  }
}

std::unique_ptr<FileOutputStream>
FileCache::Create(const char *name, Path source) const
{
  const auto stamp = GetStamp(source);
  if (!stamp)
    throw std::runtime_error("Cannot access cached file");

  Directory::Create(directory);

  const auto path = AllocatedPath::Build(directory, name);
  File::Delete(path);

  auto os = std::make_unique<FileOutputStream>(path);
  const StampRecord record = MakeRecord(*stamp);
  os->Write(std::as_bytes(std::span{&record, 1}));
  return os;
}
