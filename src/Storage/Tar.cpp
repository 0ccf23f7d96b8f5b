#include "Tar.hpp"
#include "Foundation/IO/Reader.hpp"
#include "Foundation/IO/OutputStream.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <memory>
#include <set>
#include <stdexcept>

static constexpr std::size_t BLOCK = 512;
static constexpr std::size_t CHUNK = 256 * 1024;

static constexpr std::uint64_t
PaddingOf(std::uint64_t size) noexcept
{
  return (BLOCK - size % BLOCK) % BLOCK;
}

static void
WriteOctal(char *field, std::size_t digits, std::uint64_t value) noexcept
{
  /* digits with leading zeros, then NUL */
  for (std::size_t i = digits; i-- > 0;) {
    field[i] = char('0' + (value & 7));
    value >>= 3;
  }
  field[digits] = 0;
}

static unsigned
UnsignedChecksum(const char *block) noexcept
{
  unsigned sum = 0;
  for (std::size_t i = 0; i < BLOCK; ++i)
    sum += (i >= 148 && i < 156) ? unsigned(' ') : unsigned((unsigned char)block[i]);
  return sum;
}

static int
SignedChecksum(const char *block) noexcept
{
  int sum = 0;
  for (std::size_t i = 0; i < BLOCK; ++i)
    sum += (i >= 148 && i < 156) ? int(' ') : int((signed char)block[i]);
  return sum;
}

namespace TarWriter {

void
WriteHeader(OutputStream &out, std::string_view name, std::uint64_t size,
            unsigned mode)
{
  std::array<char, BLOCK> h{};
  std::memcpy(h.data(), name.data(), std::min<std::size_t>(name.size(), 100));
  WriteOctal(h.data() + 100, 7, mode & 0777);
  WriteOctal(h.data() + 108, 7, 0);
  WriteOctal(h.data() + 116, 7, 0);
  WriteOctal(h.data() + 124, 11, size);
  WriteOctal(h.data() + 136, 11, std::uint64_t(std::max<std::time_t>(std::time(nullptr), 0)));
  h[156] = 0;
  std::memcpy(h.data() + 257, "ustar", 6);
  h[263] = '0';
  h[264] = '0';

  std::memset(h.data() + 148, ' ', 8);
  WriteOctal(h.data() + 148, 6, UnsignedChecksum(h.data()));
  h[154] = ' ';
  h[155] = 0;

  out.Write(std::as_bytes(std::span{h}));
}

void
AddFile(OutputStream &out, std::string_view name, Reader &reader,
        std::uint64_t size, unsigned mode, const TarProgress &progress)
{
  if (name.size() > 100)
    throw std::invalid_argument("tar entry name too long");
  if (size > MAX_SIZE)
    throw std::invalid_argument("file too large for the archive");

  WriteHeader(out, name, size, mode);
  TarReader::ReadData(reader, out, size, progress);
  Pad(out, size);
}

void
AddFile(OutputStream &out, std::string_view name, Reader &reader,
        std::uint64_t size, const TarProgress &progress)
{
  AddFile(out, name, reader, size, 0644, progress);
}

void
Pad(OutputStream &out, std::uint64_t size)
{
  static constexpr std::array<std::byte, BLOCK> zero{};
  if (const auto n = PaddingOf(size); n > 0)
    out.Write(std::span{zero}.first(n));
}

void
Finish(OutputStream &out)
{
  static constexpr std::array<std::byte, BLOCK> zero{};
  out.Write(zero);
  out.Write(zero);
}

} // namespace TarWriter

void
TarReader::ReadData(Reader &reader, OutputStream &out, std::uint64_t count,
                    const TarProgress &progress)
{
  if (count == 0)
    return;

  const auto buffer = std::make_unique<std::byte[]>(CHUNK);
  while (count > 0) {
    const std::size_t n = reader.Read({buffer.get(),
        std::size_t(std::min<std::uint64_t>(count, CHUNK))});
    if (n == 0)
      throw std::runtime_error("short read in tar data");
    out.Write({buffer.get(), n});
    count -= n;
    if (progress)
      progress(n);
  }
}

std::uint64_t
TarReader::Skip(Reader &reader, std::uint64_t count,
                const TarProgress &progress)
{
  if (count == 0)
    return 0;

  const auto buffer = std::make_unique<std::byte[]>(CHUNK);
  std::uint64_t done = 0;
  while (done < count) {
    const std::size_t n = reader.Read({buffer.get(),
        std::size_t(std::min<std::uint64_t>(count - done, CHUNK))});
    if (n == 0)
      break;
    done += n;
    if (progress)
      progress(n);
  }
  return done;
}

std::uint64_t
TarReader::ParseOctal(const char *field, std::size_t width) noexcept
{
  char buffer[13]{};
  std::memcpy(buffer, field, std::min<std::size_t>(width, 12));
  if (buffer[0] == 0)
    return 0;

  const char *p = buffer;
  while (*p == ' ' || *p == '\t')
    ++p;
  std::uint64_t value = 0;
  for (; *p >= '0' && *p <= '7'; ++p)
    value = (value << 3) | std::uint64_t(*p - '0');
  return value;
}

/** The size field: at most 11 octal digits; a binary (base-256) or
    garbled field is refused rather than guessed. */
static std::uint64_t
ParseSizeField(const char *field)
{
  std::size_t i = 0;
  while (i < 12 && field[i] == ' ')
    ++i;
  std::size_t digits = 0;
  std::uint64_t value = 0;
  for (; i < 12 && field[i] >= '0' && field[i] <= '7'; ++i, ++digits)
    value = (value << 3) | std::uint64_t(field[i] - '0');
  for (; i < 12; ++i)
    if (field[i] != ' ' && field[i] != 0)
      throw std::runtime_error("bad size field in tar header");
  if (digits > 11)
    throw std::runtime_error("bad size field in tar header");
  return value;
}

std::size_t
TarReader::ReadBlock(char *block)
{
  std::size_t n = 0;
  while (n < BLOCK) {
    const std::size_t r = reader.Read({(std::byte *)block + n, BLOCK - n});
    if (r == 0)
      break;
    n += r;
  }
  position += n;
  return n;
}

void
TarReader::Consume(std::uint64_t size, const TarProgress &progress)
{
  position += Skip(reader, size, progress);
  position += Skip(reader, PaddingOf(size), {});
  remaining = 0;
}

void
TarReader::SkipEntry(const TarProgress &progress)
{
  Consume(remaining, progress);
}

void
TarReader::ExtractEntry(OutputStream &out, const TarProgress &progress)
{
  const std::uint64_t size = remaining;
  remaining = 0;
  ReadData(reader, out, size, [this, &progress](std::uint64_t n){
    position += n;
    if (progress)
      progress(n);
  });
  position += Skip(reader, PaddingOf(size), {});
}

namespace {

class StringSink final : public OutputStream {
public:
  std::string data;
  void Write(std::span<const std::byte> src) override {
    data.append((const char *)src.data(), src.size());
  }
};

/** The keys of the "length key=value\n" records of a pax header. */
std::set<std::string>
PaxKeys(std::string_view text)
{
  std::set<std::string> keys;
  while (!text.empty()) {
    std::size_t length = 0, i = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
      length = length * 10 + std::size_t(text[i++] - '0');
    if (length == 0 || length > text.size() || i >= length || text[i] != ' ')
      break;
    const std::string_view record = text.substr(i + 1, length - i - 1);
    if (const auto eq = record.find('='); eq != record.npos)
      keys.emplace(record.substr(0, eq));
    text.remove_prefix(length);
  }
  return keys;
}

} // namespace

static bool
HasDotDot(std::string_view name) noexcept
{
  while (!name.empty()) {
    const auto slash = name.find('/');
    const auto part = name.substr(0, slash);
    if (part == "..")
      return true;
    if (slash == name.npos)
      break;
    name.remove_prefix(slash + 1);
  }
  return false;
}

bool
TarReader::Next(Entry &entry)
{
  /* the entry that a long-name or pax header describes is skipped too:
     its header name is not its real name */
  bool skip_described = false;

  if (remaining > 0)
    SkipEntry();

  while (true) {
    char block[BLOCK];
    if (ReadBlock(block) != BLOCK)
      return false;
    if (std::all_of(block, block + BLOCK, [](char c){ return c == 0; }))
      return false;

    const std::uint64_t stored = ParseOctal(block + 148, 8);
    if (stored != UnsignedChecksum(block) &&
        std::int64_t(stored) != SignedChecksum(block))
      throw std::runtime_error("tar header checksum mismatch");

    const std::uint64_t size = ParseSizeField(block + 124);
    const unsigned mode = unsigned(ParseOctal(block + 100, 8));
    const char flag = block[156];

    std::string name{block, strnlen(block, 100)};
    if (std::memcmp(block + 257, "ustar", 5) == 0 && block[345] != 0)
      name = std::string{block + 345, strnlen(block + 345, 155)} + "/" + name;
    std::replace(name.begin(), name.end(), '\\', '/');
    name.erase(0, name.find_first_not_of('/'));

    if (const std::uint64_t total = reader.GetSize();
        total > 0 && size > total - std::min(total, position))
      throw std::runtime_error(fmt::format("tar entry larger than the archive: {}",
                                           name));

    remaining = size;

    if (flag == 'x' && size <= 65536) {
      /* a pax header: only a name or size of its own makes the header
         that follows wrong; times and the like are harmless */
      StringSink records;
      ExtractEntry(records);
      const auto keys = PaxKeys(records.data);
      if (keys.contains("size"))
        throw std::runtime_error(fmt::format("unsupported pax size record: {}",
                                             name));
      if (keys.contains("path") || keys.contains("linkpath")) {
        LogFormat("tar: skipped pax header with a name of its own '{}'", name);
        skip_described = true;
      }
      continue;
    }

    if (flag == 'L' || flag == 'K' || flag == 'x' || flag == 'g') {
      LogFormat("tar: skipped extended header '{}' (type {})", name, flag);
      SkipEntry();
      /* a global pax header describes no single entry */
      if (flag != 'g')
        skip_described = true;
      continue;
    }

    if (skip_described) {
      LogFormat("tar: skipped entry with an extended name: {}", name);
      ++skipped;
      SkipEntry();
      skip_described = false;
      continue;
    }

    /* a name that would leave the folder it is restored into */
    if (name.empty() || HasDotDot(name)) {
      LogFormat("tar: skipped entry with an unusable name '{}'", name);
      ++skipped;
      SkipEntry();
      continue;
    }

    entry.size = size;
    entry.mode = mode;
    entry.type_flag = flag == 0 ? '0' : flag;
    if (flag == '5' || name.ends_with('/')) {
      entry.type = Type::DIRECTORY;
      while (name.ends_with('/'))
        name.pop_back();
    } else if (flag == '0' || flag == 0 || flag == '7')
      entry.type = Type::FILE;
    else
      entry.type = Type::OTHER;
    entry.name = std::move(name);
    return true;
  }
}
