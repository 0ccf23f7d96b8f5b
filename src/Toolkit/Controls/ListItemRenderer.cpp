#include "ListItemRenderer.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Look/LookUtil.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <algorithm>

/** The layout's maximum control height: larger on touch screens. */
static unsigned
MaximumControlHeight() noexcept
{
  return std::max(Layout::min_control_height, Layout::control_height);
}

unsigned
TextRowRenderer::CalculateLayout(const Font &_font) noexcept
{
  font = &_font;
  const unsigned padding = Layout::GetTextPadding();
  left_padding = int(2 * padding);
  const unsigned height = std::max(MaximumControlHeight(),
                                   _font.GetHeight() + 2 * padding);
  text_top = int(height - _font.GetHeight()) / 2;
  return height;
}

int
TextRowRenderer::TextWidth(Canvas &canvas,
                           std::string_view text) const noexcept
{
  if (font != nullptr)
    return int(font->TextSize(text).width);
  return int(canvas.CalcTextWidth(text));
}

void
TextRowRenderer::DrawTextRow(Canvas &canvas, const PixelRect &rc,
                             std::string_view text) const noexcept
{
  const int x = rc.left + left_padding;
  if (x >= rc.right)
    return;

  if (font != nullptr)
    canvas.Select(*font);
  canvas.SetBackgroundTransparent();
  canvas.DrawClippedText({x, rc.top + text_top},
                         {unsigned(rc.right - x), 0x7fff}, text);
}

int
TextRowRenderer::NextColumn(Canvas &canvas, const PixelRect &rc,
                            std::string_view text) const noexcept
{
  return std::min(rc.right, rc.left + 2 * left_padding +
                  TextWidth(canvas, text));
}

int
TextRowRenderer::DrawColumn(Canvas &canvas, const PixelRect &rc,
                            std::string_view text) const noexcept
{
  DrawTextRow(canvas, rc, text);
  return NextColumn(canvas, rc, text);
}

int
TextRowRenderer::DrawRightColumn(Canvas &canvas, const PixelRect &rc,
                                 std::string_view text) const noexcept
{
  const int x = rc.right - TextWidth(canvas, text) - left_padding;
  if (x < rc.left)
    return rc.right;

  if (font != nullptr)
    canvas.Select(*font);
  canvas.SetBackgroundTransparent();
  canvas.DrawText({x, rc.top + text_top}, text);
  return x - left_padding;
}

int
TextRowRenderer::PreviousRightColumn(Canvas &canvas, const PixelRect &rc,
                                     std::string_view text) const noexcept
{
  const int width = TextWidth(canvas, text);
  if (rc.right - width - left_padding < rc.left)
    return rc.right;
  return rc.right - width - 2 * left_padding;
}

unsigned
TwoTextRowsRenderer::CalculateLayout(const Font &first,
                                     const Font &second) noexcept
{
  first_font = &first;
  second_font = &second;
  padding = int(Layout::GetTextPadding());

  /* the focused row's frame lies inside the row: the lines keep at
     least its width from the row's edges and the padding between them */
  const int margin = std::max(padding, int(LookUtil::FocusFrameWidth()));
  const unsigned text = first.GetHeight() + second.GetHeight();
  row_height = std::max(MaximumControlHeight(),
                        text + unsigned(2 * margin + padding));
  const int d = int(row_height - text);
  first_y = std::max(d / 3, margin);
  second_y = int(first.GetHeight()) +
    std::max(first_y + padding, std::min(2 * (d / 3), d - margin));
  return row_height;
}

void
TwoTextRowsRenderer::CheckRow(const PixelRect &rc) noexcept
{
  if (rc.top != current_row_top) {
    current_row_top = rc.top;
    first_right = second_right = 0;
  }
}

int
TwoTextRowsRenderer::DrawLeft(Canvas &canvas, const PixelRect &rc,
                              const Font *font, int y,
                              std::string_view text) noexcept
{
  const int x = rc.left + padding;
  if (font == nullptr)
    return x;

  const int right = x + int(font->TextSize(text).width);
  if (x < rc.right) {
    canvas.Select(*font);
    canvas.SetBackgroundTransparent();
    canvas.DrawClippedText({x, rc.top + y},
                           {unsigned(rc.right - x), font->GetHeight()},
                           text);
  }
  return right;
}

int
TwoTextRowsRenderer::DrawFirstRow(Canvas &canvas, const PixelRect &rc,
                                  std::string_view text) noexcept
{
  CheckRow(rc);
  return first_right = DrawLeft(canvas, rc, first_font, first_y, text);
}

int
TwoTextRowsRenderer::DrawSecondRow(Canvas &canvas, const PixelRect &rc,
                                   std::string_view text) noexcept
{
  CheckRow(rc);
  return second_right = DrawLeft(canvas, rc, second_font, second_y, text);
}

int
TwoTextRowsRenderer::DrawRight(Canvas &canvas, const PixelRect &rc, int y,
                               int left_right, std::string_view text) noexcept
{
  if (second_font == nullptr)
    return rc.right;

  const int x = rc.right - padding - int(second_font->TextSize(text).width);
  if (x < rc.left || (left_right > 0 && x < left_right + padding))
    return rc.right;

  canvas.Select(*second_font);
  canvas.SetBackgroundTransparent();
  canvas.DrawText({x, rc.top + y}, text);
  return x - padding;
}

int
TwoTextRowsRenderer::DrawRightFirstRow(Canvas &canvas, const PixelRect &rc,
                                       std::string_view text) noexcept
{
  CheckRow(rc);
  return DrawRight(canvas, rc, first_y, first_right, text);
}

int
TwoTextRowsRenderer::DrawRightSecondRow(Canvas &canvas, const PixelRect &rc,
                                        std::string_view text) noexcept
{
  CheckRow(rc);
  return DrawRight(canvas, rc, second_y, second_right, text);
}
