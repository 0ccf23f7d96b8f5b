#include "OffsetButtonsWidget.hpp"

#include "Toolkit/Window/Layout.hpp"

#include <algorithm>
#include <cstdio>

std::string
FormatOffsetLabel(const char *format, double offset)
{
  char buffer[16];
  const int n = std::snprintf(buffer, sizeof(buffer), format, offset);
  if (n < 0 || std::size_t(n) >= sizeof(buffer))
    return "?";
  return buffer;
}

std::array<PixelRect, 4>
SplitIntoFourColumns(const PixelRect &rc) noexcept
{
  const int width = rc.right - rc.left;
  std::array<PixelRect, 4> columns;
  for (int k = 0; k < 4; ++k)
    columns[k] = PixelRect{rc.left + k * width / 4, rc.top,
                           rc.left + (k + 1) * width / 4, rc.bottom};
  return columns;
}

OffsetButtonsWidget::OffsetButtonsWidget(const ButtonLook &_look,
                                         const char *format,
                                         std::array<double, 4> _offsets)
  :look(_look), offsets(_offsets)
{
  for (unsigned k = 0; k < 4; ++k)
    labels[k] = FormatOffsetLabel(format, offsets[k]);
}

static unsigned
ListRowHeight() noexcept
{
  return std::max(Layout::min_control_height, Layout::control_height);
}

PixelSize
OffsetButtonsWidget::GetMinimumSize() const noexcept
{
  return {4 * Layout::control_height, Layout::control_height};
}

PixelSize
OffsetButtonsWidget::GetMaximumSize() const noexcept
{
  return {4 * ListRowHeight(), ListRowHeight()};
}

void
OffsetButtonsWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  WindowStyle style;
  style.Hide();
  style.TabStop();

  const auto columns = SplitIntoFourColumns(rc);
  for (unsigned k = 0; k < 4; ++k) {
    buttons[k].Create(parent, look, labels[k], columns[k], style);
    buttons[k].SetCallback([this, k]{ OnButton(k); });
  }
}

void
OffsetButtonsWidget::Show(const PixelRect &rc)
{
  const auto columns = SplitIntoFourColumns(rc);
  for (unsigned k = 0; k < 4; ++k)
    buttons[k].MoveAndShow(columns[k]);
}

void
OffsetButtonsWidget::Hide() noexcept
{
  for (auto &b : buttons)
    b.Hide();
}

void
OffsetButtonsWidget::Move(const PixelRect &rc)
{
  const auto columns = SplitIntoFourColumns(rc);
  for (unsigned k = 0; k < 4; ++k)
    buttons[k].Move(columns[k]);
}

bool
OffsetButtonsWidget::SetFocus() noexcept
{
  buttons[0].SetFocus();
  return true;
}

bool
OffsetButtonsWidget::HasFocus() const noexcept
{
  return std::any_of(buttons.begin(), buttons.end(),
                     [](const Button &b){ return b.HasFocus(); });
}
