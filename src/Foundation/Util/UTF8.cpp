#include "UTF8.hpp"

#include <cstdint>
#include <cstring>

namespace {

/* Number of continuation bytes a lead byte announces when cropping; the
   cropping rule treats everything that is not 0xC0-0xFB as needing 5. */
constexpr std::size_t
CropNeeded(unsigned char lead) noexcept
{
  if (lead >= 0xC0 && lead <= 0xDF)
    return 1;
  if (lead >= 0xE0 && lead <= 0xEF)
    return 2;
  if (lead >= 0xF0 && lead <= 0xF7)
    return 3;
  if (lead >= 0xF8 && lead <= 0xFB)
    return 4;
  return 5;
}

} // namespace

bool
ValidateUTF8(const char *s) noexcept
{
  const auto *p = reinterpret_cast<const unsigned char *>(s);
  while (*p != 0) {
    const std::size_t n = UTF8SequenceLength(*p);
    if (n == 0)
      return false;

    ++p;
    for (std::size_t i = 1; i < n; ++i, ++p)
      /* the NUL is no continuation byte, so this also stops at the end */
      if (!IsUTF8Continuation(*p))
        return false;
  }

  return true;
}

bool
ValidateUTF8View(std::string_view s) noexcept
{
  const auto *p = reinterpret_cast<const unsigned char *>(s.data());
  const auto *const end = p + s.size();
  while (p != end) {
    /* ASCII eight bytes at a time */
    while (end - p >= 8) {
      uint64_t word;
      std::memcpy(&word, p, sizeof(word));
      if (word & 0x8080808080808080ULL)
        break;
      p += 8;
    }
    if (p == end)
      break;

    const std::size_t n = UTF8SequenceLength(*p);
    if (n == 0 || n > std::size_t(end - p))
      return false;

    ++p;
    for (std::size_t i = 1; i < n; ++i, ++p)
      if (!IsUTF8Continuation(*p))
        return false;
  }

  return true;
}

char *
CropIncompleteUTF8(char *s) noexcept
{
  char *const end = s + std::strlen(s);
  if (end == s)
    return end;

  auto *const start = reinterpret_cast<unsigned char *>(s);
  auto *const last = reinterpret_cast<unsigned char *>(end) - 1;

  if (*last < 0x80)
    return end;

  if (*last >= 0xC0) {
    /* a lead byte standing alone at the end */
    *last = 0;
    return reinterpret_cast<char *>(last);
  }

  /* walk back over the run of continuation bytes, never before the
     start */
  unsigned char *lead = last;
  while (lead > start && IsUTF8Continuation(*lead))
    --lead;

  if (IsUTF8Continuation(*lead)) {
    /* nothing but continuation bytes: no character can be complete */
    *start = 0;
    return s;
  }

  const std::size_t found = std::size_t(last - lead);
  if (found < CropNeeded(*lead)) {
    *lead = 0;
    return reinterpret_cast<char *>(lead);
  }

  return end;
}

std::size_t
UTF8ByteLengthOfCharacters(const char *s, std::size_t max_chars,
                           std::size_t max_bytes) noexcept
{
  const auto *p = reinterpret_cast<const unsigned char *>(s);
  std::size_t bytes = 0;

  for (std::size_t chars = 0; chars < max_chars && p[bytes] != 0; ++chars) {
    const std::size_t n = UTF8SequenceLength(p[bytes]);
    if (n > max_bytes - bytes)
      break;

    /* a sequence cut short by the NUL is not a whole character */
    for (std::size_t i = 1; i < n; ++i)
      if (p[bytes + i] == 0)
        return bytes;

    bytes += n;
  }

  return bytes;
}

char *
CopyTruncateCharacters(char *dest, std::size_t size, const char *src,
                       std::size_t max_chars) noexcept
{
  const std::size_t n = UTF8ByteLengthOfCharacters(src, max_chars, size - 1);
  std::memcpy(dest, src, n);
  dest[n] = 0;
  return dest + n;
}

std::u16string
UTF8ToWide(const char *s) noexcept
{
  if (s == nullptr || *s == 0)
    return {};

  return ConvertUTF8ToWide(s);
}

std::u16string
ConvertUTF8ToWide(std::string_view s) noexcept
try {
  if (s.empty() || !ValidateUTF8View(s))
    return {};

  std::u16string result;
  result.reserve(s.size());

  const auto *p = reinterpret_cast<const unsigned char *>(s.data());
  const auto *const end = p + s.size();
  while (p != end) {
    const unsigned char lead = *p++;
    const std::size_t n = UTF8SequenceLength(lead);

    char32_t ch;
    char32_t min;
    switch (n) {
    case 1:
      result.push_back(char16_t(lead));
      continue;
    case 2:
      ch = lead & 0x1F;
      min = 0x80;
      break;
    case 3:
      ch = lead & 0x0F;
      min = 0x800;
      break;
    case 4:
      ch = lead & 0x07;
      min = 0x10000;
      break;
    default:
      /* five- and six-byte forms have no UTF-16 equivalent */
      return {};
    }

    for (std::size_t i = 1; i < n; ++i)
      ch = (ch << 6) | (*p++ & 0x3F);

    if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
      return {};

    if (ch >= 0x10000) {
      ch -= 0x10000;
      result.push_back(char16_t(0xD800 | (ch >> 10)));
      result.push_back(char16_t(0xDC00 | (ch & 0x3FF)));
    } else
      result.push_back(char16_t(ch));
  }

  return result;
} catch (...) {
  return {};
}

void
CopyASCIIString(char *dest, const char *src) noexcept
{
  do {
    if ((unsigned char)*src < 0x80)
      *dest++ = *src;
  } while (*src++ != 0);
}

char *
CopyASCII(char *dest, std::size_t dest_size, std::string_view src) noexcept
{
  char *const end = dest + dest_size;
  for (const char ch : src) {
    if (dest == end)
      break;
    if ((unsigned char)ch < 0x80)
      *dest++ = ch;
  }
  return dest;
}

std::size_t
CheckedUTF8SequenceLength(std::string_view s) noexcept
{
  if (s.empty())
    return 0;

  const std::size_t n = UTF8SequenceLength(static_cast<unsigned char>(s[0]));
  if (n == 0 || n > s.size())
    return 0;

  for (std::size_t i = 1; i < n; ++i)
    if (!IsUTF8Continuation(static_cast<unsigned char>(s[i])))
      return 0;

  return n;
}

std::size_t
CheckedUTF8SequenceLength(const char *s) noexcept
{
  /* a NUL is no continuation byte, so this never reads past the end */
  const std::size_t n = UTF8SequenceLength(static_cast<unsigned char>(*s));
  for (std::size_t i = 1; i < n; ++i)
    if (!IsUTF8Continuation(static_cast<unsigned char>(s[i])))
      return 0;
  return n;
}

std::string_view
UTF8LastCharacters(std::string_view s, std::size_t n) noexcept
{
  std::size_t count = 0;
  for (std::string_view rest = s; !rest.empty(); ++count) {
    const std::size_t length = CheckedUTF8SequenceLength(rest);
    if (length == 0)
      break;
    rest.remove_prefix(length);
  }

  if (count <= n)
    return s;

  std::size_t skip = count - n;
  std::string_view rest = s;
  while (skip-- > 0) {
    const std::size_t length = CheckedUTF8SequenceLength(rest);
    if (length == 0)
      break;
    rest.remove_prefix(length);
  }
  return rest;
}

char *
EncodeUTF8(char32_t ch, char *out) noexcept
{
  const std::uint_least32_t c = ch;
  std::size_t length;
  unsigned char lead;
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
    return out;
  } else if (c < 0x800) {
    length = 2;
    lead = 0xC0;
  } else if (c < 0x10000) {
    length = 3;
    lead = 0xE0;
  } else if (c < 0x200000) {
    length = 4;
    lead = 0xF0;
  } else if (c < 0x4000000) {
    length = 5;
    lead = 0xF8;
  } else if (c < 0x80000000) {
    length = 6;
    lead = 0xFC;
  } else
    return out;

  const unsigned shift = 6 * (length - 1);
  *out++ = static_cast<char>(lead | (c >> shift));
  for (unsigned i = shift; i > 0; i -= 6)
    *out++ = static_cast<char>(0x80 | ((c >> (i - 6)) & 0x3F));
  return out;
}

std::size_t
RemoveLastUTF8Character(char *s, std::size_t length) noexcept
{
  if (length == 0)
    return 0;

  const std::string_view text{s, length};
  std::size_t last = 0;
  for (std::size_t i = 0; i < length;) {
    last = i;
    const std::size_t n = CheckedUTF8SequenceLength(text.substr(i));
    i += n > 0 ? n : 1;
  }

  s[last] = '\0';
  return last;
}
