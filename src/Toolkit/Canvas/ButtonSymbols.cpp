#include "ButtonSymbols.hpp"
#include "Canvas.hpp"
#include "Toolkit/Text/Font.hpp"

#include <algorithm>

ButtonSymbol
GetButtonSymbol(std::string_view caption) noexcept
{
  if (caption == "||")
    return ButtonSymbol::PAUSE;
  if (caption == "<<")
    return ButtonSymbol::REWIND;
  if (caption == ">>")
    return ButtonSymbol::FAST_FORWARD;
  if (caption == "|<")
    return ButtonSymbol::SKIP_BACK;
  if (caption == ">|")
    return ButtonSymbol::SKIP_FORWARD;
  if (caption == "T/O")
    return ButtonSymbol::TAKE_OFF;

  if (caption.empty())
    return ButtonSymbol::NONE;

  switch (caption.front()) {
  case '<':
    return ButtonSymbol::ARROW_LEFT;
  case '>':
    return ButtonSymbol::ARROW_RIGHT;
  case '^':
    return ButtonSymbol::ARROW_UP;
  case 'v':
    return ButtonSymbol::ARROW_DOWN;
  case '+':
    return ButtonSymbol::PLUS;
  case '-':
    return ButtonSymbol::MINUS;
  case 'h':
    return ButtonSymbol::THREE_BARS;
  case 'q':
    return ButtonSymbol::LIGHTNING;
  }

  return ButtonSymbol::NONE;
}

unsigned
GetSymbolSize(const PixelRect &rc, unsigned size) noexcept
{
  const unsigned m = unsigned(std::max(std::min(rc.GetWidth(), rc.GetHeight()), 0));
  const unsigned automatic = m < 10 ? 1 : m / 5;
  return size > 0 && size < automatic ? size : automatic;
}

unsigned
GetSymbolSizeForFont(const Font &font) noexcept
{
  const PixelSize size = font.TextSize("+");
  const unsigned m = std::min(size.width, size.height);
  return m < 4 ? 1 : m / 2;
}

namespace {

struct SymbolPainter {
  Canvas &canvas;
  PixelPoint c;
  int s, t;

  void Bar(int x) const noexcept {
    canvas.DrawCenteredRectangle({x, c.y}, {unsigned(t), unsigned(s)});
  }

  void Triangle(PixelPoint a, PixelPoint b, PixelPoint d) const noexcept {
    const PixelPoint points[3] = {a, b, d};
    canvas.DrawTriangleFan(points, 3);
  }

  /** Tip at (tip, c.y), base from (base, c.y − s) to (base, c.y + s). */
  void HorizontalTriangle(int tip, int base) const noexcept {
    Triangle({tip, c.y}, {base, c.y - s}, {base, c.y + s});
  }

  void TakeOff() const noexcept {
    const int f = s < 8 ? 1 : s / 4;
    const PixelPoint from{c.x - s, c.y + s / 2};
    const PixelPoint to{c.x + s / 4, c.y - s / 4};
    const PixelPoint body[4] = {
      {from.x - f, from.y - f}, {to.x - f, to.y - f},
      {to.x + f, to.y + f}, {from.x + f, from.y + f},
    };
    canvas.DrawTriangleFan(body, 4);

    const int g = std::max(s / 2, f + 1);
    Triangle({c.x + s, c.y - s}, {to.x + g, to.y + g}, {to.x - g, to.y - g});

    canvas.DrawCenteredRectangle({c.x, c.y + s},
                                 {unsigned(s), unsigned(s < 8 ? 1 : s / 4)});
  }
};

void
DrawThreeBars(Canvas &canvas, PixelPoint c, unsigned m) noexcept
{
  const unsigned a = std::max(m / 5, 1u);
  const unsigned bar = a < 6 ? 1 : a / 3;
  const unsigned k = 3 * m;
  const unsigned half_width = k < 16 ? 1 : k / 8;
  for (int i = -1; i <= 1; ++i)
    canvas.DrawCenteredRectangle({c.x, c.y + i * 3 * int(bar)},
                                 {half_width, bar});
}

void
DrawLightning(Canvas &canvas, PixelPoint c, unsigned m) noexcept
{
  const int a = 3 * m < 16 ? 1 : int(3 * m / 8);
  const int e = a / 10;
  const PixelPoint points[6] = {
    {c.x + a / 5, c.y - a}, {c.x - a / 2, c.y + e}, {c.x - e, c.y + e},
    {c.x - a / 5, c.y + a}, {c.x + a / 2, c.y - e}, {c.x + e, c.y - e},
  };
  canvas.DrawPolygon(points, 6);
}

} // namespace

bool
DrawButtonSymbol(Canvas &canvas, const PixelRect &rc, std::string_view caption,
                 const Color &color, unsigned size) noexcept
{
  const ButtonSymbol symbol = GetButtonSymbol(caption);
  if (symbol == ButtonSymbol::NONE)
    return false;

  canvas.SelectNullPen();
  canvas.Select(Brush(color));

  const PixelPoint c{int((int64_t(rc.left) + rc.right) / 2),
                     int((int64_t(rc.top) + rc.bottom) / 2)};
  const int s = int(GetSymbolSize(rc, size));
  const int t = s < 6 ? 1 : s / 3;
  const SymbolPainter p{canvas, c, s, t};
  const unsigned m =
    unsigned(std::max(std::min(rc.GetWidth(), rc.GetHeight()), 0));

  switch (symbol) {
  case ButtonSymbol::NONE:
    break;

  case ButtonSymbol::ARROW_LEFT:
    p.Triangle({c.x - s, c.y}, {c.x + s, c.y - s}, {c.x + s, c.y + s});
    break;

  case ButtonSymbol::ARROW_RIGHT:
    p.Triangle({c.x + s, c.y}, {c.x - s, c.y - s}, {c.x - s, c.y + s});
    break;

  case ButtonSymbol::ARROW_UP:
    p.Triangle({c.x, c.y - s}, {c.x - s, c.y + s}, {c.x + s, c.y + s});
    break;

  case ButtonSymbol::ARROW_DOWN:
    p.Triangle({c.x, c.y + s}, {c.x - s, c.y - s}, {c.x + s, c.y - s});
    break;

  case ButtonSymbol::PLUS:
    canvas.DrawCenteredRectangle(c, {unsigned(t), unsigned(s)});
    [[fallthrough]];
  case ButtonSymbol::MINUS:
    canvas.DrawCenteredRectangle(c, {unsigned(s), unsigned(t)});
    break;

  case ButtonSymbol::PAUSE:
    p.Bar(c.x - 2 * t);
    p.Bar(c.x + 2 * t);
    break;

  case ButtonSymbol::REWIND:
    p.HorizontalTriangle(c.x - s, c.x);
    p.HorizontalTriangle(c.x, c.x + s);
    break;

  case ButtonSymbol::FAST_FORWARD:
    p.HorizontalTriangle(c.x + s, c.x);
    p.HorizontalTriangle(c.x, c.x - s);
    break;

  case ButtonSymbol::SKIP_BACK:
    p.Bar(c.x - s);
    p.HorizontalTriangle(c.x - s + 2 * t, c.x + s);
    break;

  case ButtonSymbol::SKIP_FORWARD:
    p.HorizontalTriangle(c.x + s - 2 * t, c.x - s);
    p.Bar(c.x + s);
    break;

  case ButtonSymbol::TAKE_OFF:
    p.TakeOff();
    break;

  case ButtonSymbol::THREE_BARS:
    DrawThreeBars(canvas, c, m);
    break;

  case ButtonSymbol::LIGHTNING:
    DrawLightning(canvas, c, m);
    break;
  }

  return true;
}
