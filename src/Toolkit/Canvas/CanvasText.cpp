/* The text operations of Canvas: textures from the text cache drawn in
   the text colour with the alpha program. */

#include "Canvas.hpp"
#include "GLTexture.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Text/FormattedText.hpp"
#include "Toolkit/Text/TextCache.hpp"
#include "Toolkit/Text/TextClip.hpp"

#include <algorithm>

PixelSize
Canvas::CalcTextSize(std::string_view text) const noexcept
{
  if (font == nullptr)
    return {0, 0};

  /* a rendered label is measured by its texture: one lookup for both */
  if (const auto size = TextCache::LookupSize(*font, text);
      size && size->height != 0)
    return *size;

  return TextCache::GetSize(*font, text);
}

void
Canvas::DrawText(PixelPoint p, std::string_view text) noexcept
{
  if (font == nullptr)
    return;

  text = ClipTextForWidth(*font, text, p.x, int(size.width));
  const GLTexture *texture = TextCache::Get(*font, text);
  if (texture == nullptr)
    return;

  const PixelSize texture_size = texture->GetSize();
  if (!background_transparent)
    DrawFilledRectangle(PixelRect{p, texture_size}, background_color);

  DrawAlphaMask(p, texture_size, *texture, {0, 0}, texture_size, text_color);
}

void
Canvas::DrawTransparentText(PixelPoint p, std::string_view text) noexcept
{
  if (font == nullptr)
    return;

  text = ClipTextForWidth(*font, text, p.x, int(size.width));
  const GLTexture *texture = TextCache::Get(*font, text);
  if (texture == nullptr)
    return;

  const PixelSize texture_size = texture->GetSize();
  DrawAlphaMask(p, texture_size, *texture, {0, 0}, texture_size, text_color);
}

void
Canvas::DrawOpaqueText(PixelPoint p, const PixelRect &rc,
                       std::string_view text) noexcept
{
  DrawFilledRectangle(rc, background_color);
  DrawTransparentText(p, text);
}

void
Canvas::DrawClippedText(PixelPoint p, PixelSize clip_size,
                        std::string_view text) noexcept
{
  if (font == nullptr)
    return;

  text = ClipTextForWidth(*font, text, 0, int(clip_size.width));
  const GLTexture *texture = TextCache::Get(*font, text);
  if (texture == nullptr)
    return;

  const PixelSize part{std::min(texture->GetWidth(), clip_size.width),
                       std::min(texture->GetHeight(), clip_size.height)};
  DrawAlphaMask(p, part, *texture, {0, 0}, part, text_color);
}

void
Canvas::DrawClippedText(PixelPoint p, std::string_view text) noexcept
{
  if (p.x >= int(size.width) || p.y >= int(size.height))
    return;

  DrawClippedText(p, {unsigned(int64_t(size.width) - p.x),
                      unsigned(int64_t(size.height) - p.y)}, text);
}

void
Canvas::DrawTextWithColor(PixelPoint p, std::string_view text,
                          const Color &color) noexcept
{
  if (text.empty())
    return;

  SetTextColor(color);
  SetBackgroundTransparent();
  DrawText(p, text);
}

void
Canvas::DrawCenteredText(PixelPoint p, std::string_view text) noexcept
{
  const PixelSize s = CalcTextSize(text);
  DrawText({p.x - int(s.width / 2), p.y - int(s.height / 2)}, text);
}

void
Canvas::DrawTextAbovePoint(PixelPoint p, std::string_view text) noexcept
{
  const PixelSize s = CalcTextSize(text);
  DrawText({p.x - int(s.width / 2), p.y - int(s.height * 3 / 4)}, text);
}

unsigned
Canvas::DrawFormattedText(const PixelRect &rc, std::string_view text,
                          unsigned format) noexcept
{
  if (font == nullptr)
    return 0;

  const unsigned h = font->GetHeight();
  const bool measure_only = format & TextFormat::MEASURE_ONLY;
  const unsigned rect_height = unsigned(std::max(rc.GetHeight(), 0));
  const unsigned max_lines = measure_only || h == 0
    ? 0
    : std::max((rect_height + h - 1) / h, 1u);

  /* the work buffer is reused by all calls (UI thread only) */
  static std::vector<char> buffer;
  std::vector<std::string_view> lines;
  try {
    lines = WrapText(text, unsigned(std::max(rc.GetWidth(), 0)), max_lines,
                     [this](std::string_view line) {
                       return CalcTextWidth(line);
                     }, buffer);
  } catch (...) {
    /* out of memory: nothing to draw */
    return 0;
  }

  const unsigned n = unsigned(lines.size());
  if (measure_only)
    return n * h;

  int y = rc.top;
  if ((format & TextFormat::VCENTER) && n < max_lines)
    y = int((int64_t(rc.top) + rc.bottom - int64_t(n) * h) / 2);

  for (const std::string_view line : lines) {
    if (!line.empty()) {
      int x = rc.left;
      const unsigned width = CalcTextWidth(line);
      if (format & TextFormat::CENTER)
        x = int((int64_t(rc.left) + rc.right - width) / 2);
      else if (format & TextFormat::RIGHT)
        x = rc.right - int(width);

      if (x < int(size.width) && y < int(size.height))
        DrawClippedText({x, y}, line);

      if (format & TextFormat::UNDERLINE)
        DrawHLine(x, x + int(width), y + int(font->GetAscentHeight()) + 1,
                  text_color);
    }

    y += int(h);
    if (y >= rc.bottom)
      break;
  }

  return n * h;
}
