#include "BitReader.hpp"
#include "Stream.hpp"

#include <algorithm>

bool
J2kBitReader::Fill() noexcept
{
  if (flags & FLAG_ERROR)
    return false;

  if (!(flags & FLAG_EOF)) {
    const int c = stream != nullptr ? stream->ReadByte() : -1;
    if (c >= 0) {
      /* after 0xFF the top bit of the next byte is a stuffed 0 */
      count = (buffer & 0xff) == 0xff ? 7 : 8;
      buffer = ((buffer << 8) | unsigned(c)) & 0xffff;
      return true;
    }

    if (stream != nullptr && stream->IsError()) {
      flags |= FLAG_ERROR;
      return false;
    }

    flags |= FLAG_EOF;
  }

  /* past the end: ones for ever */
  buffer = 0x7f;
  count = 7;
  return true;
}

int64_t
J2kBitReader::ReadBits(unsigned n) noexcept
{
  int64_t value = 0;
  for (unsigned i = 0; i < n; ++i) {
    const int bit = ReadBit();
    if (bit < 0)
      return -1;
    value = (value << 1) | bit;
  }
  return value;
}

int
J2kBitReader::Align(bool check, unsigned mask, unsigned pattern) noexcept
{
  unsigned n = count;
  uint32_t bits = buffer & ((1u << n) - 1);
  count = 0;

  if ((buffer & 0xff) == 0xff) {
    /* the byte after 0xFF still belongs to this bit stream */
    if (!Fill())
      return -1;
    bits = (bits << count) | (buffer & ((1u << count) - 1));
    n += count;
    count = 0;
  }

  if (check && n > 0) {
    const unsigned k = std::min(n, 7u);
    const unsigned leading = bits >> (n - k);
    const unsigned m = (mask & 0x7f) >> (7 - k);
    const unsigned p = (pattern & 0x7f) >> (7 - k);
    if ((leading & m) != (p & m))
      return 1;
  }

  return 0;
}
