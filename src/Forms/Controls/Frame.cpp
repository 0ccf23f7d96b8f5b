#include "Frame.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Text/FormattedText.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <algorithm>
#include <vector>

unsigned
CalcWrappedTextHeight(const Font &font, std::string_view text,
                      unsigned width) noexcept
{
  if (text.empty() || !font.IsDefined())
    return 0;

  try {
    std::vector<char> buffer;
    const auto lines = WrapText(text, std::max(width, 1u), 0,
                                [&font](std::string_view s) {
                                  return font.TextSize(s).width;
                                }, buffer);
    return unsigned(lines.size()) * font.GetHeight();
  } catch (...) {
    /* out of memory: one line is the best guess */
    return font.GetHeight();
  }
}

WndFrame::WndFrame(const DialogLook &_look) noexcept
  :look(_look), text_color(_look.text_color), font(&_look.text_font)
{
}

WndFrame::WndFrame(ContainerWindow &parent, const DialogLook &_look,
                   const PixelRect &rc, WindowStyle style)
  :WndFrame(_look)
{
  Create(&parent, rc, style);
}

WndFrame::~WndFrame() noexcept
{
  Destroy();
}

unsigned
WndFrame::GetTextHeight() const noexcept
{
  const int padding = int(Layout::text_padding);
  const int width = std::max(1, int(GetWidth()) - 2 * padding);
  return CalcWrappedTextHeight(*font, text, unsigned(width));
}

void
WndFrame::OnPaint(Canvas &canvas)
{
  if (has_background)
    canvas.Clear(background_color);

  if (top_rule) {
    const int h = std::max(1, int(Layout::dpi_scale_160 / 1024));
    const Color c = look.dark_mode ? Color(128, 128, 128) : COLOR_BLACK;
    canvas.DrawFilledRectangle({0, 0, int(GetWidth()), h}, c);
  }

  canvas.Select(*font);
  canvas.SetTextColor(text_color);
  canvas.SetBackgroundTransparent();

  PixelRect rc = GetClientRect();
  rc.Grow(-int(Layout::text_padding));
  text_renderer.Draw(canvas, rc, text);
}
