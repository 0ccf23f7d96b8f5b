#include "Checksum.hpp"
#include "Foundation/Util/NumberParser.hpp"

#include <cstring>

std::uint8_t
NmeaChecksum(std::string_view text) noexcept
{
  if (!text.empty() && (text.front() == '$' || text.front() == '!'))
    text.remove_prefix(1);

  std::uint8_t checksum = 0;
  for (const char ch : text)
    checksum ^= static_cast<std::uint8_t>(ch);
  return checksum;
}

bool
VerifyNmeaChecksum(std::string_view line) noexcept
{
  const auto asterisk = line.rfind('*');
  if (asterisk == line.npos || line.size() - asterisk != 3)
    return false;

  const int high = HexDigitValue(line[asterisk + 1]);
  const int low = HexDigitValue(line[asterisk + 2]);
  if (high < 0 || low < 0)
    return false;

  return NmeaChecksum(line.substr(0, asterisk)) == ((high << 4) | low);
}

void
AppendNmeaChecksum(char *buffer) noexcept
{
  static constexpr char digits[] = "0123456789ABCDEF";

  const std::size_t length = std::strlen(buffer);
  const std::uint8_t checksum = NmeaChecksum({buffer, length});

  char *p = buffer + length;
  *p++ = '*';
  *p++ = digits[checksum >> 4];
  *p++ = digits[checksum & 0xf];
  *p = 0;
}
