#include "ListItemRenderer.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Window/Layout.hpp"

unsigned
TwoTextRowsRenderer::CalculateLayout(const Font &first,
                                     const Font &second) noexcept
{
  first_font = &first;
  second_font = &second;
  padding = Layout::GetTextPadding();
  first_y = padding;
  second_y = first_y + first.GetHeight() + padding;
  row_height = second_y + second.GetHeight() + padding;
  return row_height;
}

void
TwoTextRowsRenderer::DrawFirstRow(Canvas &canvas, const PixelRect &rc,
                                  std::string_view text) const noexcept
{
  if (first_font == nullptr)
    return;

  canvas.Select(*first_font);
  canvas.SetBackgroundTransparent();
  canvas.DrawClippedText({rc.left + int(padding), rc.top + int(first_y)},
                         {unsigned(std::max(rc.GetWidth() - 2 * int(padding),
                                            0)),
                          first_font->GetHeight()},
                         text);
}

void
TwoTextRowsRenderer::DrawSecondRow(Canvas &canvas, const PixelRect &rc,
                                   std::string_view text) const noexcept
{
  if (second_font == nullptr)
    return;

  canvas.Select(*second_font);
  canvas.SetBackgroundTransparent();
  canvas.DrawClippedText({rc.left + int(padding), rc.top + int(second_y)},
                         {unsigned(std::max(rc.GetWidth() - 2 * int(padding),
                                            0)),
                          second_font->GetHeight()},
                         text);
}

int
TwoTextRowsRenderer::DrawRightFirstRow(Canvas &canvas, const PixelRect &rc,
                                       std::string_view text) const noexcept
{
  if (first_font == nullptr)
    return rc.right;

  canvas.Select(*first_font);
  canvas.SetBackgroundTransparent();
  const int width = int(first_font->TextSize(text).width);
  const int x = rc.right - int(padding) - width;
  canvas.DrawText({x, rc.top + int(first_y)}, text);
  return x;
}
