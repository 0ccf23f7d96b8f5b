#include "UnitSymbol.hpp"
#include "Canvas.hpp"

#include <array>

namespace {

constexpr std::array<UnitSymbolStrings, unsigned(Unit::COUNT)> unit_symbols{{
  {nullptr, nullptr, false},  /* undefined */
  {nullptr, "km", false},
  {nullptr, "NM", false},
  {nullptr, "mi", false},
  {"km", "h", true},
  {nullptr, "kt", false},
  {"mp", "h", false},
  {"m", "s", true},
  {"ft", "min", true},
  {nullptr, "m", false},
  {nullptr, "ft", false},
  {nullptr, "FL", false},
  {nullptr, "K", false},
  {"°", "C", false},
  {"°", "F", false},
  {"h", "Pa", false},
  {nullptr, "mb", false},
  {"mm", "Hg", false},
  {"in", "Hg", false},
  {"kg", "m²", true},
  {"lb", "ft²", true},
  {nullptr, "kg", false},
  {nullptr, "lb", false},
  {"%", " ", false},
  {nullptr, ":1", false},
  {nullptr, "V", false},
  {nullptr, "Hz", false},
  {nullptr, "rpm", false},
  {nullptr, "l", false},
}};

} // namespace

UnitSymbolStrings
GetUnitSymbolStrings(Unit unit) noexcept
{
  const unsigned i = unsigned(unit);
  return i < unit_symbols.size() ? unit_symbols[i]
    : UnitSymbolStrings{nullptr, nullptr, false};
}

UnitSymbolLayout
LayoutUnitSymbol(PixelPoint p, PixelSize upper_size,
                 unsigned lower_width) noexcept
{
  const int wu = int(upper_size.width), hu = int(upper_size.height);
  const int wl = int(lower_width);

  if (wl < wu)
    return {p, {p.x + (wu - wl) / 2, p.y + hu},
            {p.x, p.y + hu}, {p.x + wu, p.y + hu}};

  return {{p.x + (wl - wu) / 2, p.y}, {p.x, p.y + hu},
          {p.x, p.y + hu}, {p.x + wl, p.y + hu}};
}

void
UnitSymbolRenderer::Draw(Canvas &canvas, PixelPoint position, Unit unit,
                         const Pen &pen) noexcept
{
  const UnitSymbolStrings s = GetUnitSymbolStrings(unit);

  if (s.upper == nullptr) {
    if (s.lower != nullptr)
      canvas.DrawText(position, s.lower);
    return;
  }

  const PixelSize upper_size = canvas.CalcTextSize(s.upper);
  const unsigned lower_width = canvas.CalcTextWidth(s.lower);
  const UnitSymbolLayout layout =
    LayoutUnitSymbol(position, upper_size, lower_width);

  if (s.rule) {
    canvas.Select(pen);
    canvas.DrawLine(layout.rule_from, layout.rule_to);
  }

  canvas.DrawText(layout.upper, s.upper);
  canvas.DrawText(layout.lower, s.lower);
}
