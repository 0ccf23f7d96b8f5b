#include "MovingMap/MapItem.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <algorithm>
#include <cstring>

namespace {

/* copies @p text into @p dest (with its null) without splitting a UTF-8
   character */
template<std::size_t N>
void
CopyCut(char (&dest)[N], std::string_view text) noexcept
{
  std::size_t n = std::min(text.size(), N - 1);
  if (n < text.size())
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
      --n;
  std::memcpy(dest, text.data(), n);
  dest[n] = 0;
}

} // namespace

OverlayMapItem::OverlayMapItem(std::string_view _label,
                               std::string_view _info) noexcept
  :MapItem(OVERLAY)
{
  if (ValidateUTF8View(_label))
    CopyCut(label, _label);
  else
    CopyCut(label, TranslateTextInContext("Status", "Map overlay"));

  if (ValidateUTF8View(_info))
    CopyCut(info, _info);
  else
    info[0] = 0;
}

RaspMapItem::RaspMapItem(std::string_view _label, Value _value) noexcept
  :MapItem(RASP), value(_value)
{
  CopyCut(label, _label);
}
