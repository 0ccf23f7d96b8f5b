#include "Latin1Decoder.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <cstring>
#include <stdexcept>

namespace {

constexpr char BOM[] = "\xef\xbb\xbf";

/* writes the two-byte UTF-8 form of one Latin-1 byte of 0x80 or above */
inline char *
PutLatin1(char *p, unsigned char ch) noexcept
{
  *p++ = char(0xc0 | (ch >> 6));
  *p++ = char(0x80 | (ch & 0x3f));
  return p;
}

} // namespace

const char *
Latin1ToUTF8(const char *src, std::span<char> buffer) noexcept
{
  const char *p = src;
  while (*p != 0 && (unsigned char)*p < 0x80)
    ++p;

  if (*p == 0)
    return src;

  const std::size_t prefix = p - src;
  if (prefix >= buffer.size())
    return nullptr;

  char *out = buffer.data();
  char *const end = out + buffer.size();
  std::memcpy(out, src, prefix);
  out += prefix;

  for (; *p != 0; ++p) {
    const unsigned char ch = *p;
    if (ch < 0x80) {
      if (end - out < 2)
        return nullptr;
      *out++ = ch;
    } else {
      if (end - out < 3)
        return nullptr;
      out = PutLatin1(out, ch);
    }
  }

  *out = 0;
  return buffer.data();
}

std::string_view
Latin1ToUTF8(std::string_view src, std::span<char> buffer) noexcept
{
  std::size_t prefix = 0;
  while (prefix < src.size() && (unsigned char)src[prefix] < 0x80)
    ++prefix;

  if (prefix == src.size())
    return src;

  if (prefix > buffer.size())
    return {};

  char *out = buffer.data();
  char *const end = out + buffer.size();
  std::memcpy(out, src.data(), prefix);
  out += prefix;

  for (const char c : src.substr(prefix)) {
    const unsigned char ch = c;
    if (ch < 0x80) {
      if (out == end)
        return {};
      *out++ = ch;
    } else {
      if (end - out < 2)
        return {};
      out = PutLatin1(out, ch);
    }
  }

  return {buffer.data(), std::size_t(out - buffer.data())};
}

std::span<char>
Latin1Decoder::GetBuffer(std::size_t size)
{
  if (size > buffer_size) {
    buffer.reset(new char[size]);
    buffer_size = size;
  }

  return {buffer.get(), buffer_size};
}

const char *
Latin1Decoder::Decode(const char *line)
{
  /* strncmp stops at the NUL of a shorter line */
  if (mode != Mode::LATIN1 && std::strncmp(line, BOM, 3) == 0) {
    mode = Mode::UTF8;
    line += 3;
  }

  if (mode == Mode::UNDECIDED && !ValidateUTF8(line))
    mode = Mode::LATIN1;

  switch (mode) {
  case Mode::UNDECIDED:
    break;

  case Mode::UTF8:
    if (!ValidateUTF8(line))
      throw std::runtime_error("Invalid UTF-8");
    break;

  case Mode::LATIN1:
    {
      const std::size_t length = std::strlen(line);
      const char *result = Latin1ToUTF8(line, GetBuffer(2 * length + 1));
      if (result == nullptr)
        throw std::runtime_error("Latin-1 to UTF-8 conversion failed");
      return result;
    }
  }

  return line;
}

std::string_view
Latin1Decoder::Decode(std::string_view line)
{
  if (mode != Mode::LATIN1 && line.starts_with(std::string_view{BOM, 3})) {
    mode = Mode::UTF8;
    line.remove_prefix(3);
  }

  if (line.empty())
    return {};

  if (mode == Mode::UNDECIDED && !ValidateUTF8View(line))
    mode = Mode::LATIN1;

  switch (mode) {
  case Mode::UNDECIDED:
    break;

  case Mode::UTF8:
    if (!ValidateUTF8View(line))
      throw std::runtime_error("Invalid UTF-8");
    break;

  case Mode::LATIN1:
    {
      const auto result = Latin1ToUTF8(line, GetBuffer(2 * line.size()));
      if (result.data() == nullptr)
        throw std::runtime_error("Latin-1 to UTF-8 conversion failed");
      return result;
    }
  }

  return line;
}
