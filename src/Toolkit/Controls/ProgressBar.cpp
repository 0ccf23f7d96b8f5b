#include "ProgressBar.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Look/LookUtil.hpp"

#include <algorithm>

/* an empty view may have no data pointer, which the copy into the
   buffer must not see */
static constexpr std::string_view
NonNull(std::string_view s) noexcept
{
  return s.empty() ? std::string_view("") : s;
}

void
ProgressBar::SetRange(std::uint32_t _min_value,
                      std::uint32_t _max_value) noexcept
{
  value = 0;
  step_size = 1;
  min_value = _min_value;
  max_value = _max_value;
  Invalidate();
}

void
ProgressBar::SetValue(std::uint32_t _value) noexcept
{
  if (_value == value)
    return;

  value = _value;
  Invalidate();
}

void
ProgressBar::SetStep(std::uint32_t size) noexcept
{
  step_size = size;
  Invalidate();
}

void
ProgressBar::Step() noexcept
{
  value += step_size;
  Invalidate();
}

void
ProgressBar::SetText(std::string_view new_text)
{
  if (new_text == std::string_view(text))
    return;

  text = NonNull(new_text);

  if (!font.IsDefined())
    LookUtil::LoadPointFont(font, 10);

  Invalidate();
}

unsigned
ProgressBar::ScaleValue(std::uint32_t v, std::uint32_t min_value,
                        std::uint32_t max_value, unsigned length) noexcept
{
  if (min_value >= max_value)
    return 0;

  v = std::clamp(v, min_value, max_value);
  /* 64 bits: a range of bytes times a length in pixels overflows 32 */
  return unsigned(std::uint64_t(v - min_value) * length /
                  (max_value - min_value));
}

int
ProgressBar::DrawFramed(Canvas &canvas, const PixelRect &rc,
                        std::uint32_t v, std::uint32_t min_value,
                        std::uint32_t max_value,
                        std::optional<Color> background) noexcept
{
  const int width = rc.GetWidth(), height = rc.GetHeight();
  const PixelSize corner(unsigned(std::max(height, 0)),
                         unsigned(std::max(height, 0)));

  canvas.Select(Pen(0, COLOR_BLACK));
  canvas.Select(Brush(background.value_or(COLOR_WHITE)));
  canvas.DrawRoundRectangle(rc, corner);

  const int margin = height / 9;
  if (2 * margin >= width)
    return rc.left;

  const int fill = int(ScaleValue(v, min_value, max_value,
                                  unsigned(width - 2 * margin)));
  if (fill > 0) {
    const int inner_height = height - 2 * margin;
    PixelRect filled{rc.left + margin, rc.top + margin,
                     rc.left + margin + fill, rc.bottom - margin};
    if (fill < inner_height) {
      /* a small fill is a circle growing into the capsule */
      filled.top = rc.top + (height - fill) / 2;
      filled.bottom = filled.top + fill;
    }

    canvas.Select(Brush(Color(63, 118, 168)));
    canvas.DrawRoundRectangle(filled, corner);
  }

  return rc.left + margin + fill;
}

int
ProgressBar::DrawBar(Canvas &canvas, const PixelRect &rc, std::uint32_t v,
                     std::uint32_t min_value, std::uint32_t max_value,
                     std::optional<Color> done,
                     std::optional<Color> rest) noexcept
{
  const int x = rc.left + int(ScaleValue(v, min_value, max_value,
                                         unsigned(std::max(rc.GetWidth(),
                                                           0))));

  if (x > rc.left)
    canvas.DrawFilledRectangle({rc.left, rc.top, x, rc.bottom},
                               done.value_or(Color(0, 255, 0)));
  if (x < rc.right)
    canvas.DrawFilledRectangle({x, rc.top, rc.right, rc.bottom},
                               rest.value_or(COLOR_WHITE));
  return x;
}

void
ProgressBar::OnPaint(Canvas &canvas)
{
  const PixelRect rc = canvas.GetRect();
  const int fill_x = DrawFramed(canvas, rc, value, min_value, max_value);

  if (text.empty() || !font.IsDefined())
    return;

  canvas.Select(font);
  canvas.SetBackgroundTransparent();

  const PixelSize size = canvas.CalcTextSize(text);
  const int width = rc.GetWidth(), height = rc.GetHeight();
  const int x = std::max((width - int(size.width)) / 2,
                         int(size.height) / 2);
  const int y = (height - int(size.height)) / 2;

  canvas.SetTextColor(COLOR_BLACK);
  canvas.DrawClippedText({x, y}, text);

  /* the part over the fill again in white, readable on the blue */
  if (fill_x > x) {
    canvas.SetTextColor(COLOR_WHITE);
    canvas.DrawClippedText({x, y},
                           {unsigned(fill_x - x),
                            unsigned(std::max(height - y, 0))},
                           text);
  }
}
