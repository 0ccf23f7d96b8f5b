#include "TransponderCode.hpp"

unsigned
ParseTransponderCode(std::string_view text) noexcept
{
  if (text.size() < 4 ||
      (text.size() > 4 && static_cast<unsigned char>(text[4]) > 0x20))
    return NO_TRANSPONDER_CODE_VALUE;

  unsigned value = 0;
  for (unsigned i = 0; i < 4; ++i) {
    const char ch = text[i];
    if (ch < '0' || ch > '7')
      return NO_TRANSPONDER_CODE_VALUE;

    value = value * 8 + (ch - '0');
  }

  return value;
}
