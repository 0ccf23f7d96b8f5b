#include "Cupx.hpp"
#include "CupxFile.hpp"
#include "Foundation/Util/StringCompare.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace {

constexpr uint32_t END_OF_CENTRAL_DIRECTORY = 0x06054b50;
constexpr uint32_t CENTRAL_DIRECTORY_RECORD = 0x02014b50;
constexpr uint32_t LOCAL_HEADER = 0x04034b50;

/** the largest central directory and entry we accept */
constexpr uint32_t MAX_SIZE = 0x7800000;

/** end-of-central-directory record plus the longest comment */
constexpr int64_t MAX_TAIL = 65557;

constexpr std::size_t EOCD_SIZE = 22;
constexpr std::size_t RECORD_SIZE = 46;
constexpr std::size_t LOCAL_HEADER_SIZE = 30;

uint16_t
Read16(const std::byte *p) noexcept
{
  return uint16_t(uint16_t(p[0]) | uint16_t(p[1]) << 8);
}

uint32_t
Read32(const std::byte *p) noexcept
{
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
    uint32_t(p[3]) << 24;
}

struct Archive {
  /** file position of the archive's first byte */
  int64_t start;

  int64_t central_directory;
  uint32_t central_directory_size;
};

/**
 * Locates the ZIP archive whose end-of-central-directory record ends at
 * or before @p end.
 */
std::optional<Archive>
LocateArchive(const CupxFile &file, int64_t end,
              std::optional<int64_t> expected_start) noexcept
{
  const int64_t tail_size = std::min(end, MAX_TAIL);
  if (tail_size < int64_t(EOCD_SIZE))
    return std::nullopt;

  const int64_t tail_start = end - tail_size;
  std::vector<std::byte> tail;
  try {
    tail.resize(tail_size);
  } catch (...) {
    return std::nullopt;
  }
  if (!file.ReadAt(tail_start, tail))
    return std::nullopt;

  for (int64_t i = tail_size - int64_t(EOCD_SIZE); i >= 0; --i) {
    const std::byte *p = tail.data() + i;
    if (Read32(p) != END_OF_CENTRAL_DIRECTORY)
      continue;

    const uint32_t cd_size = Read32(p + 12);
    const uint32_t cd_offset = Read32(p + 16);
    if (cd_size > MAX_SIZE)
      continue;

    const int64_t position = tail_start + i;
    const int64_t cd = position - int64_t(cd_size);
    const int64_t start = cd - int64_t(cd_offset);
    if (cd < 0 || start < 0)
      continue;

    if (expected_start && start != *expected_start)
      continue;

    std::byte signature[4];
    if (!file.ReadAt(cd, signature) || Read32(signature) != CENTRAL_DIRECTORY_RECORD)
      continue;

    return Archive{start, cd, cd_size};
  }

  return std::nullopt;
}

std::vector<std::byte>
Inflate(std::span<const std::byte> src, std::size_t size)
{
  std::vector<std::byte> dest(size);

  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
    return {};

  z.next_in = reinterpret_cast<Bytef *>(const_cast<std::byte *>(src.data()));
  z.avail_in = uInt(src.size());
  z.next_out = reinterpret_cast<Bytef *>(dest.data());
  z.avail_out = uInt(dest.size());

  const int result = inflate(&z, Z_FINISH);
  const std::size_t produced = z.total_out;
  inflateEnd(&z);

  if (result != Z_STREAM_END)
    return {};

  dest.resize(produced);
  return dest;
}

/** Extracts the named entry (ignoring case) of the archive. */
std::vector<std::byte>
ExtractEntry(const CupxFile &file, int64_t file_size, const Archive &archive,
             std::string_view name)
{
  std::vector<std::byte> cd(archive.central_directory_size);
  if (!file.ReadAt(archive.central_directory, cd))
    return {};

  for (std::size_t i = 0; i + RECORD_SIZE <= cd.size();) {
    const std::byte *r = cd.data() + i;
    if (Read32(r) != CENTRAL_DIRECTORY_RECORD)
      break;

    const uint16_t method = Read16(r + 10);
    const uint32_t cd_compressed = Read32(r + 20);
    const uint32_t cd_uncompressed = Read32(r + 24);
    const std::size_t name_length = Read16(r + 28);
    const std::size_t extra_length = Read16(r + 30);
    const std::size_t comment_length = Read16(r + 32);
    const uint32_t local_offset = Read32(r + 42);

    const std::size_t record_end = i + RECORD_SIZE + name_length +
      extra_length + comment_length;
    if (record_end > cd.size())
      break;

    const std::string_view entry_name{
      reinterpret_cast<const char *>(r + RECORD_SIZE), name_length};
    if (entry_name.size() != name.size() ||
        !StringIsEqualIgnoreCase(entry_name, name)) {
      i = record_end;
      continue;
    }

    const int64_t local = archive.start + int64_t(local_offset);
    if (local < 0 || local + int64_t(LOCAL_HEADER_SIZE) > file_size)
      return {};

    std::byte header[LOCAL_HEADER_SIZE];
    if (!file.ReadAt(local, header) || Read32(header) != LOCAL_HEADER)
      return {};

    const uint16_t flags = Read16(header + 6);
    uint32_t compressed = Read32(header + 18);
    uint32_t uncompressed = Read32(header + 22);
    if ((flags & 0x08) != 0 || (compressed == 0 && uncompressed == 0)) {
      compressed = cd_compressed;
      uncompressed = cd_uncompressed;
    }

    if (compressed > MAX_SIZE || uncompressed > MAX_SIZE)
      return {};

    const int64_t data = local + int64_t(LOCAL_HEADER_SIZE) +
      Read16(header + 26) + Read16(header + 28);

    std::vector<std::byte> raw(compressed);
    if (!file.ReadAt(data, raw))
      return {};

    switch (method) {
    case 0:
      return raw;

    case 8:
      return Inflate(raw, uncompressed);

    default:
      return {};
    }
  }

  return {};
}

} // namespace

std::vector<std::byte>
ReadCupxPoints(Path path) noexcept
try {
  const CupxFile file = CupxFile::TryOpen(path);
  if (!file.IsOpen())
    return {};

  const int64_t size = file.GetSize();
  if (size < 0)
    return {};

  const auto archive = LocateArchive(file, size, std::nullopt);
  if (!archive)
    return {};

  return ExtractEntry(file, size, *archive, "POINTS.CUP");
} catch (...) {
  return {};
}

std::vector<std::byte>
ReadCupxPicture(Path path, std::string_view name) noexcept
try {
  if (name.size() >= 515)
    return {};

  const CupxFile file = CupxFile::TryOpen(path);
  if (!file.IsOpen())
    return {};

  const int64_t size = file.GetSize();
  if (size < 0)
    return {};

  std::byte magic[4];
  const int64_t first_start =
    file.ReadAt(0, magic) && std::memcmp(magic, "CUPX", 4) == 0 ? 256 : 0;

  const auto points = LocateArchive(file, size, std::nullopt);
  if (!points)
    return {};

  const auto pictures = LocateArchive(file, points->start, first_start);
  if (!pictures)
    return {};

  std::string entry = "Pics/";
  entry.append(name);
  return ExtractEntry(file, size, *pictures, entry);
} catch (...) {
  return {};
}
