#include "CursorBarWidget.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/UIGlobals.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Controls/SymbolButtonRenderer.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <algorithm>

std::vector<CursorBarRowLayout>
CalculateCursorBarRows(PixelSize size, unsigned n, unsigned bar_height)
{
  n = std::clamp(n, 1u, CursorBarWidget::MAX_ROWS);
  const int W = int(size.width);
  const int u = std::max(int(std::min(bar_height, size.height)), 3);
  const int r = std::max((u - int(n - 1)) / int(n), 1);

  int b = W < 10 ? 1 : W / 5;
  b = std::max(std::min(b, 2 * int(Layout::control_height)), 1);

  std::vector<CursorBarRowLayout> result(n);
  for (unsigned i = 0; i < n; ++i) {
    const int top = int(i) * (r + 1), bottom = top + r;
    result[i].previous = {0, top, b, bottom};
    result[i].next = {W - b, top, W, bottom};
    result[i].label = {b, top, W - b, bottom};
  }

  return result;
}

/* CursorBarLabel */

void
CursorBarLabel::SetText(std::string_view value) noexcept
{
  text.Assign(value);
  Invalidate();
}

void
CursorBarLabel::SetLabelEnabled(bool value) noexcept
{
  if (value == enabled)
    return;

  enabled = value;
  Invalidate();
}

bool
CursorBarLabel::OnMouseDown(PixelPoint)
{
  if (!click)
    return false;

  click();
  return true;
}

void
CursorBarLabel::OnPaint(Canvas &canvas)
{
  canvas.Select(look.text_font);
  canvas.SetTextColor(enabled ? look.text_color : Color(128, 128, 128));
  canvas.SetBackgroundTransparent();

  const PixelSize size = canvas.CalcTextSize(text);
  int top = (int(GetHeight()) - int(size.height)) / 2;
  if (top < 1)
    top = 0;

  if (size.width <= GetWidth())
    canvas.DrawText({(int(GetWidth()) - int(size.width)) / 2, top}, text);
  else
    canvas.DrawClippedText({0, top}, {GetWidth(), GetHeight()}, text);
}

/* BarWindow */

CursorBarWidget::BarWindow::BarWindow(const DialogLook &_look,
                                      CursorBarWidget &_widget,
                                      unsigned _rows) noexcept
  :look(_look), widget(_widget), rows(_rows)
{
}

CursorBarWidget::BarWindow::~BarWindow() noexcept
{
  Destroy();
}

void
CursorBarWidget::BarWindow::CreateBar(ContainerWindow &parent,
                                      const PixelRect &rc)
{
  WindowStyle style;
  style.Hide();
  style.ControlParent();
  Create(&parent, rc, style);
  SetBackgroundColor(look.background_color);

  WindowStyle button_style;
  for (unsigned i = 0; i < rows; ++i) {
    Row &row = row_windows[i];
    row.previous = std::make_unique<Button>(
      *this, PixelRect{}, button_style,
      MakeSymbolButtonRenderer(look.button, "<"),
      [this, i]{ widget.OnStep(i, -1); });
    row.next = std::make_unique<Button>(
      *this, PixelRect{}, button_style,
      MakeSymbolButtonRenderer(look.button, ">"),
      [this, i]{ widget.OnStep(i, 1); });
    /* without a label function the press goes on to the bar */
    std::function<void()> click;
    if (widget.label)
      click = [this, i]{ widget.OnLabel(i); };
    row.label = std::make_unique<CursorBarLabel>(look, std::move(click));
    row.label->Create(this, PixelRect{});
  }

  LayoutRows();
}

void
CursorBarWidget::BarWindow::LayoutRows() noexcept
{
  const auto layout = CalculateCursorBarRows(GetSize(), rows,
                                             widget.GetBarHeight());
  for (unsigned i = 0; i < rows && i < layout.size(); ++i) {
    row_windows[i].previous->Move(layout[i].previous);
    row_windows[i].next->Move(layout[i].next);
    row_windows[i].label->Move(layout[i].label);
  }

  row_height = layout.empty() ? 0 : unsigned(layout[0].label.GetHeight());
}

void
CursorBarWidget::BarWindow::OnPaint(Canvas &canvas)
{
  SolidContainerWindow::OnPaint(canvas);

  if (rows < 2)
    return;

  for (unsigned i = 1; i < rows; ++i) {
    const int y = int(i * (row_height + 1));
    canvas.DrawFilledRectangle({0, y, int(GetWidth()), y + 1},
                               Color(128, 128, 128));
  }
}

/* CursorBarWidget */

CursorBarWidget::CursorBarWidget(unsigned _rows, StepFunction _step,
                                 LabelFunction _label) noexcept
  :rows(std::clamp(_rows, 1u, MAX_ROWS)),
   step(std::move(_step)), label(std::move(_label))
{
}

unsigned
CursorBarWidget::GetBarHeight() const noexcept
{
  const unsigned c = UIGlobals::IsTouchInputMode()
    ? Layout::min_control_height
    : Layout::control_height;
  return rows * c + (rows - 1);
}

void
CursorBarWidget::SetLabelText(unsigned row, std::string_view text) noexcept
{
  if (row < rows && IsDefined())
    GetBar().GetLabel(row).SetText(text);
}

void
CursorBarWidget::SetLabelEnabled(unsigned row, bool enabled) noexcept
{
  if (row < rows && IsDefined())
    GetBar().GetLabel(row).SetLabelEnabled(enabled);
}

PixelSize
CursorBarWidget::GetMinimumSize() const noexcept
{
  return {100, GetBarHeight()};
}

PixelSize
CursorBarWidget::GetMaximumSize() const noexcept
{
  return {4096, GetBarHeight()};
}

void
CursorBarWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  auto bar = std::make_unique<BarWindow>(UIGlobals::GetDialogLook(), *this,
                                         rows);
  bar->CreateBar(parent, rc);
  SetWindow(std::move(bar));
}

void
CursorBarWidget::Unprepare() noexcept
{
  DeleteWindow();
}

void
CursorBarWidget::Show(const PixelRect &rc)
{
  PixelRect r = rc;
  if (r.bottom <= r.top)
    r.bottom = r.top + 1;

  BarWindow &bar = GetBar();
  bar.Move(r);
  bar.LayoutRows();
  bar.Show();
}

void
CursorBarWidget::Move(const PixelRect &rc)
{
  BarWindow &bar = GetBar();
  bar.Move(rc);
  if (bar.IsVisible())
    bar.LayoutRows();
}

void
CursorBarWidget::OnStep(unsigned row, int direction) noexcept
{
  if (step)
    step(row, direction);
}

void
CursorBarWidget::OnLabel(unsigned row) noexcept
{
  if (label)
    label(row);
}
