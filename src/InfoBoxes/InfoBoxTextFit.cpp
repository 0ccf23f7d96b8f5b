#include "InfoBoxTextFit.hpp"
#include "Toolkit/Canvas/UnitSymbol.hpp"
#include "Look/InfoBoxLook.hpp"
#include "Toolkit/Text/Font.hpp"

#include <algorithm>

namespace {

/** The look's title font, then its smaller faces; undefined ones are
    skipped. */
template<typename F>
void
ForEachTitleFont(const InfoBoxLook &look, F &&f) noexcept
{
  if (look.title.font == nullptr)
    return;
  if (f(*look.title.font))
    return;
  for (const Font &font : look.smaller_title_fonts)
    if (font.IsDefined() && f(font))
      return;
}

struct ValueBlock {
  PixelSize text, unit;
  /** how far the symbol's top lies below the text's */
  int unit_dy;

  int GetWidth() const noexcept {
    return int(text.width + unit.width);
  }

  int GetHeight() const noexcept {
    return std::max(int(text.height), unit_dy + int(unit.height));
  }
};

ValueBlock
MeasureValue(const Font &font, const Font *unit_font, std::string_view value,
             Unit unit) noexcept
{
  ValueBlock b{font.TextSize(value), {0, 0}, 0};
  if (unit_font != nullptr && unit_font->IsDefined()) {
    b.unit = GetUnitSymbolSize(*unit_font, unit);
    if (b.unit.width > 0)
      b.unit_dy = std::max(0, int(font.GetAscentHeight()) -
                           int(unit_font->GetAscentHeight()));
  }
  return b;
}

} // namespace

PixelRect
InfoBoxValueFit::GetExtent() const noexcept
{
  PixelRect r{position, size};
  if (unit_size.width > 0) {
    const PixelRect u{unit_position, unit_size};
    r.left = std::min(r.left, u.left);
    r.top = std::min(r.top, u.top);
    r.right = std::max(r.right, u.right);
    r.bottom = std::max(r.bottom, u.bottom);
  }
  return r;
}

PixelSize
GetUnitSymbolSize(const Font &font, Unit unit) noexcept
{
  const UnitSymbolStrings s = GetUnitSymbolStrings(unit);
  if (s.lower == nullptr)
    return {0, 0};

  PixelSize size = font.TextSize(s.lower);
  if (s.upper != nullptr) {
    const PixelSize upper = font.TextSize(s.upper);
    size.width = std::max(size.width, upper.width);
    size.height += upper.height;
  }
  return size;
}

InfoBoxLineFit
FitInfoBoxLine(const InfoBoxLook &look, std::string_view text,
               const PixelRect &rc) noexcept
{
  /* the text keeps a pixel from the window's left edge */
  const int min_left = std::max(1, rc.left);
  InfoBoxLineFit fit{nullptr, {rc.left, rc.top}, {0, 0}};
  ForEachTitleFont(look, [&](const Font &font) {
    fit.font = &font;
    fit.size = font.TextSize(text);
    return min_left + int(fit.size.width) <= rc.right;
  });

  fit.position.x = std::max(1, (rc.left + rc.right - int(fit.size.width)) / 2);
  return fit;
}

InfoBoxValueFit
FitInfoBoxValue(const InfoBoxLook &look, std::string_view value, Unit unit,
                const PixelRect &rc) noexcept
{
  InfoBoxValueFit fit{};
  if (look.value.font == nullptr)
    return fit;

  ValueBlock block{};
  const auto fits = [&](const Font &font, const Font *unit_font) {
    fit.font = &font;
    fit.unit_font = unit_font;
    block = MeasureValue(font, unit_font, value, unit);
    return block.GetWidth() <= rc.GetWidth() &&
      block.GetHeight() <= rc.GetHeight();
  };

  if (!fits(*look.value.font, look.value.unit_font))
    for (unsigned i = 0; i < InfoBoxLook::N_SMALLER; ++i)
      if (look.smaller_value_fonts[i].IsDefined() &&
          fits(look.smaller_value_fonts[i], &look.smaller_unit_fonts[i]))
        break;

  if (block.unit.width == 0)
    fit.unit_font = nullptr;

  /* the block is centred; one that fits nowhere starts at the left */
  const int x = rc.left + std::max(0, (rc.GetWidth() - block.GetWidth()) / 2);
  const int y = rc.top + (rc.GetHeight() - block.GetHeight()) / 2;
  fit.size = block.text;
  fit.unit_size = block.unit;
  fit.position = {x, y};
  fit.unit_position = {x + int(block.text.width), y + block.unit_dy};
  return fit;
}
