#include "AirspaceStatusLabel.hpp"
#include "Geodata/Airspace/AirspaceWarning.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Foundation/OS/Translation.hpp"

#include <algorithm>
#include <string_view>

const char *
GetAirspaceStatusWord(unsigned kind) noexcept
{
  switch (kind & 0xff) {
  case AIRSPACE_STATUS_INSIDE:
    return TranslateTextInContext("Status", "Inside");
  case AIRSPACE_STATUS_NEAR:
    return TranslateText("Near");
  case AIRSPACE_STATUS_CLEARED:
    return TranslateText("Cleared");
  case AIRSPACE_STATUS_COVERED_INSIDE:
    return TranslateText("(Inside)");
  case AIRSPACE_STATUS_COVERED_NEAR:
    return TranslateText("(Near)");
  case AIRSPACE_STATUS_COVERED:
    return TranslateText("Covered");
  default:
    return nullptr;
  }
}

std::uint32_t
GetAirspaceStatusColour(unsigned kind) noexcept
{
  const bool strong = (kind & 0xff00) != 0;
  switch (kind & 0xff) {
  case AIRSPACE_STATUS_INSIDE:
    return strong ? 0xfe3232 : 0xfe6464;
  case AIRSPACE_STATUS_NEAR:
    return strong ? 0xfefe32 : 0xfefe64;
  default:
    return 0x00c800;
  }
}

unsigned
GetAirspaceWarningStatusKind(const AirspaceWarning &warning) noexcept
{
  const auto state = warning.GetState();
  unsigned kind;
  if (warning.GetClearance())
    kind = AIRSPACE_STATUS_CLEARED;
  else if (warning.IsCovered())
    kind = state == AirspaceWarning::INSIDE ? AIRSPACE_STATUS_COVERED_INSIDE
      : state == AirspaceWarning::NONE ? AIRSPACE_STATUS_COVERED
      : AIRSPACE_STATUS_COVERED_NEAR;
  else
    kind = state == AirspaceWarning::INSIDE ? AIRSPACE_STATUS_INSIDE
      : state == AirspaceWarning::NONE ? AIRSPACE_STATUS_NONE
      : AIRSPACE_STATUS_NEAR;

  if (warning.IsActiveUnacknowledged())
    kind |= AIRSPACE_STATUS_STRONG;
  return kind;
}

unsigned
GetAirspaceStatusLabelWidth(const Font &font) noexcept
{
  unsigned width = 0;
  for (unsigned kind : {1u, 2u, 4u, 5u, 3u, 6u})
    if (const char *word = GetAirspaceStatusWord(kind))
      width = std::max(width, font.TextSize(word).width);
  return width + 3 * Layout::GetTextPadding();
}

void
DrawAirspaceStatusLabel(Canvas &canvas, const Font &font, const PixelRect &rc,
                        unsigned kind) noexcept
{
  const char *word = GetAirspaceStatusWord(kind);
  if (word == nullptr)
    return;

  const int padding = int(Layout::GetTextPadding());
  const std::uint32_t rgb = GetAirspaceStatusColour(kind);
  const PixelRect box{rc.left, rc.top + padding, rc.right - padding,
                      rc.bottom - padding};
  canvas.DrawFilledRectangle(box, Color(std::uint8_t(rgb >> 16),
                                        std::uint8_t(rgb >> 8),
                                        std::uint8_t(rgb)));

  canvas.Select(font);
  canvas.SetTextColor(COLOR_BLACK);
  canvas.SetBackgroundTransparent();
  const PixelSize size = canvas.CalcTextSize(word);
  canvas.DrawText({(rc.left + rc.right - padding - int(size.width)) / 2,
                   (rc.top + rc.bottom - int(size.height)) / 2},
                  word);
}
