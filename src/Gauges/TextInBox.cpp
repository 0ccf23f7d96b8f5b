#include "Gauges/TextInBox.hpp"
#include "Foundation/Util/UTF8.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

static constexpr bool
Overlap(const PixelRect &r, const PixelRect &n) noexcept
{
  return r.left < n.right && r.right >= n.left && r.top <= n.bottom &&
         r.bottom >= n.top;
}

bool
LabelBlock::Band::Overlaps(const PixelRect &rc) const noexcept
{
  for (unsigned i = 0; i < count; ++i)
    if (Overlap(boxes[i], rc))
      return true;
  return false;
}

bool
LabelBlock::Check(const PixelRect &rc) noexcept
{
  /* a box starting above the screen lands in the last band */
  const unsigned top = std::min(unsigned(rc.top >> 7), BANDS - 1);
  const unsigned bottom = unsigned(rc.bottom >> 7);

  if (bottom < BANDS && bands[bottom].Overlaps(rc))
    return false;

  if ((top < bottom || bottom >= BANDS) && bands[top].Overlaps(rc))
    return false;

  bands[top].Add(rc);
  if (bottom < BANDS && bottom != top)
    bands[bottom].Add(rc);
  return true;
}

TextInBoxPlacement
PlaceTextInBox(PixelSize size, PixelPoint p, TextInBoxMode mode,
               const PixelRect &rc, unsigned padding) noexcept
{
  const int w = size.width, h = size.height;

  if (mode.align == TextInBoxMode::RIGHT)
    p.x -= w;
  else if (mode.align == TextInBoxMode::CENTER)
    p.x -= int(unsigned(w) / 2);

  if (mode.vertical == TextInBoxMode::ABOVE)
    p.y -= h;
  else if (mode.vertical == TextInBoxMode::MIDDLE)
    p.y -= h / 2;

  const int pad = padding;
  const int q = mode.shape == TextInBoxMode::PILL ? (h + 2 * pad) / 2 : pad;

  PixelRect box{p.x - q - 1, p.y - pad, p.x + w + q, p.y + h + pad};

  if (mode.move_in_view) {
    /* in this order: a label taller than the screen ends at its top */
    const auto shift = [&](int dx, int dy) {
      box.left += dx;
      box.right += dx;
      box.top += dy;
      box.bottom += dy;
      p.x += dx;
      p.y += dy;
    };
    if (box.top < rc.top)
      shift(0, rc.top - box.top);
    if (box.right > rc.right)
      shift(rc.right - box.right, 0);
    if (box.bottom > rc.bottom)
      shift(0, rc.bottom - box.bottom);
    if (box.left < rc.left)
      shift(rc.left - box.left, 0);
  }

  return {box, p};
}

std::string_view
TextInBoxText(const char *text) noexcept
{
  if (text == nullptr || *text == 0 || !ValidateUTF8(text))
    return "?";
  return text;
}

unsigned
OutlineRadius(unsigned font_height, bool epaper) noexcept
{
  if (epaper)
    return font_height < 32 ? 1 : font_height / 16;
  return font_height < 24 ? 1 : font_height / 12;
}

void
DrawOutlinedText(Canvas &canvas, std::string_view text, PixelPoint p,
                 bool inverse) noexcept
{
  if (text.empty())
    return;

  const Color halo = inverse ? COLOR_BLACK : COLOR_WHITE;
  const Color ink = inverse ? COLOR_WHITE : COLOR_BLACK;

  const Font *font = canvas.GetFont();
  const unsigned d = font != nullptr ? OutlineRadius(font->GetHeight(), false)
                                     : 1;
  const unsigned n = std::clamp(4 * d, 8u, 16u);

  canvas.SetBackgroundTransparent();
  canvas.SetTextColor(halo);
  for (unsigned i = 0; i < n; ++i) {
    const double a = 6.28318530718 * i / n;
    canvas.DrawText({p.x + int(std::lround(d * std::cos(a))),
                     p.y + int(std::lround(d * std::sin(a)))}, text);
  }
  canvas.SetTextColor(ink);
  canvas.DrawText(p, text);
}

bool
TextInBox(Canvas &canvas, const char *_text, PixelPoint p, TextInBoxMode mode,
          const PixelRect &map_rect, LabelBlock *label_block) noexcept
{
  const std::string_view text = TextInBoxText(_text);
  const PixelSize size = canvas.CalcTextSize(text);
  const auto [box, point] = PlaceTextInBox(size, p, mode, map_rect,
                                           Layout::text_padding);

  if (label_block != nullptr && !label_block->Check(box))
    return false;

  switch (mode.shape) {
  case TextInBoxMode::WHITE_BOX:
    canvas.DrawFilledRectangle(box, COLOR_WHITE);
    canvas.SetBackgroundTransparent();
    canvas.SetTextColor(COLOR_BLACK);
    canvas.DrawText(point, text);
    break;

  case TextInBoxMode::OUTLINED:
  case TextInBoxMode::OUTLINED_INVERTED:
    DrawOutlinedText(canvas, text, point,
                     mode.shape == TextInBoxMode::OUTLINED_INVERTED);
    break;

  case TextInBoxMode::ROUNDED_WHITE:
  case TextInBoxMode::ROUNDED_BLACK: {
    OpenGL::EnableAlphaBlend();
    const int height = box.bottom - box.top;
    int radius = height > 5 ? height / 2 : 2;
    radius = std::min(radius, int(8 * Layout::pt_scale / 1024));
    canvas.Select(Brush(Color(255, 255, 255, 160)));
    canvas.Select(Pen(1, mode.shape == TextInBoxMode::ROUNDED_WHITE
                      ? Color(255, 255, 255, 160)
                      : Color(0, 0, 0, 160)));
    canvas.DrawRoundRectangle(box, {unsigned(radius), unsigned(radius)});
    glDisable(GL_BLEND);
    canvas.SetBackgroundTransparent();
    canvas.SetTextColor(COLOR_BLACK);
    canvas.DrawText(point, text);
    break;
  }

  case TextInBoxMode::PILL:
    canvas.DrawShadowedPill(box, 255);
    canvas.SetBackgroundTransparent();
    canvas.SetTextColor(COLOR_BLACK);
    canvas.DrawText(point, text);
    break;

  default:
    canvas.SetBackgroundTransparent();
    canvas.SetTextColor(COLOR_BLACK);
    canvas.DrawText(point, text);
    break;
  }

  return true;
}
