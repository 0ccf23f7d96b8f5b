#pragma once

/*
 * Helpers shared by the fuzz targets: the input as a file (for the
 * readers that open a path), stored ZIP archives built in memory, and a
 * splitter that cuts one input into several files.
 */

#include <zlib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Fuzz {

inline std::string_view
AsText(const uint8_t *data, std::size_t size) noexcept
{
  return {reinterpret_cast<const char *>(data), size};
}

/** A private folder, made once per process and removed at exit. */
inline const std::string &
TempDirectory()
{
  /* never destroyed: the clean-up at exit still needs it */
  static const std::string &path = *[] {
    const char *base = std::getenv("TMPDIR");
    auto *p = new std::string{std::string{base != nullptr && *base != 0 ? base : "/tmp"} +
                              "/zeplor-fuzz-XXXXXX"};
    if (mkdtemp(p->data()) == nullptr)
      std::abort();
    std::atexit([] {
      const std::string command = "rm -rf '" + TempDirectory() + "'";
      [[maybe_unused]] int result = std::system(command.c_str());
    });
    return p;
  }();
  return path;
}

/** Writes @p data to @p name in the private folder; returns the path. */
inline std::string
WriteFile(std::string_view name, const void *data, std::size_t size)
{
  std::string path = TempDirectory() + "/" + std::string{name};
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0)
    std::abort();
  const auto *p = static_cast<const uint8_t *>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n <= 0)
      std::abort();
    p += n;
    size -= std::size_t(n);
  }
  close(fd);
  return path;
}

inline std::string
WriteFile(std::string_view name, std::string_view data)
{
  return WriteFile(name, data.data(), data.size());
}

inline void
RemoveFile(std::string_view name)
{
  unlink((TempDirectory() + "/" + std::string{name}).c_str());
}

/**
 * Cuts the input into @p n parts at the separator line "\n--8<--\n";
 * missing parts are empty.  Seeds are easy to write by hand this way.
 */
inline std::vector<std::string_view>
SplitParts(std::string_view input, std::size_t n)
{
  static constexpr std::string_view separator = "\n--8<--\n";
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < n) {
    const auto i = input.find(separator);
    if (i == input.npos)
      break;
    parts.push_back(input.substr(0, i));
    input.remove_prefix(i + separator.size());
  }
  parts.push_back(input);
  parts.resize(n);
  return parts;
}

/** A ZIP archive of stored (uncompressed) members. */
class ZipBuilder {
  std::string data, directory;
  unsigned count = 0;

  static void Put16(std::string &s, unsigned v) {
    s.push_back(char(v & 0xff));
    s.push_back(char((v >> 8) & 0xff));
  }

  static void Put32(std::string &s, uint32_t v) {
    Put16(s, v & 0xffff);
    Put16(s, v >> 16);
  }

public:
  void Add(std::string_view name, std::string_view content) {
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef *>(content.data()),
                                        uInt(content.size())));
    const uint32_t offset = uint32_t(data.size());

    Put32(data, 0x04034b50);
    Put16(data, 10); Put16(data, 0); Put16(data, 0);
    Put16(data, 0); Put16(data, 0x21);
    Put32(data, crc); Put32(data, uint32_t(content.size()));
    Put32(data, uint32_t(content.size()));
    Put16(data, unsigned(name.size())); Put16(data, 0);
    data.append(name);
    data.append(content);

    Put32(directory, 0x02014b50);
    Put16(directory, 20); Put16(directory, 10); Put16(directory, 0);
    Put16(directory, 0); Put16(directory, 0); Put16(directory, 0x21);
    Put32(directory, crc); Put32(directory, uint32_t(content.size()));
    Put32(directory, uint32_t(content.size()));
    Put16(directory, unsigned(name.size()));
    Put16(directory, 0); Put16(directory, 0); Put16(directory, 0);
    Put16(directory, 0); Put32(directory, 0); Put32(directory, offset);
    directory.append(name);
    ++count;
  }

  std::string Finish() const {
    std::string out = data + directory;
    Put32(out, 0x06054b50);
    Put16(out, 0); Put16(out, 0);
    Put16(out, count); Put16(out, count);
    Put32(out, uint32_t(directory.size()));
    Put32(out, uint32_t(data.size()));
    Put16(out, 0);
    return out;
  }
};

/** Reads @p reader to its end, or to 16 MiB of output (a bomb's limit). */
template<typename Reader>
inline void
Drain(Reader &reader)
{
  std::array<std::byte, 4096> buffer;
  std::size_t total = 0;
  while (total < (16u << 20)) {
    const std::size_t n = reader.Read(buffer);
    if (n == 0)
      break;
    total += n;
  }
}

} // namespace Fuzz
