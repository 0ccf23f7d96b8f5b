#include "InfoBoxWindow.hpp"
#include "InfoBoxes/HapticFeedback.hpp"
#include "InfoBoxLayout.hpp"
#include "InfoBoxTextFit.hpp"
#include "InfoBoxManager.hpp"
#include "InfoBoxesHooks.hpp"
#include "Content/Base.hpp"
#include "FlightData/Settings/InfoBoxSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Foundation/OS/DisplayCapabilities.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/UnitSymbol.hpp"
#include "Look/InfoBoxLook.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Window/ContainerWindow.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <SDL_keycode.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

using namespace InfoBoxLayout;

/* reference pixels in screen pixels */
static unsigned
Scaled(unsigned n) noexcept
{
  return unsigned(std::uint64_t(n) * ::Layout::scale_1024 / 1024);
}

InfoBoxWindow::InfoBoxWindow(ContainerWindow &parent, const PixelRect &rc,
                             unsigned _border_flags,
                             const InfoBoxSettings &_settings,
                             const InfoBoxLook &_look, unsigned _id,
                             WindowStyle style)
  :border_flags(_border_flags), settings(_settings), look(_look), id(_id)
{
  data.ClearAll();
  Create(&parent, rc, style);
}

InfoBoxWindow::~InfoBoxWindow() noexcept
{
  if (destroyed_flag != nullptr)
    *destroyed_flag = true;
  Destroy();
}

void
InfoBoxWindow::SetTitle(std::string_view title) noexcept
{
  data.SetTitle(title);
  Invalidate();
}

void
InfoBoxWindow::SetContentProvider(std::unique_ptr<InfoBoxContent> _content) noexcept
{
  content = std::move(_content);
  if (content)
    content->id = id;
  ++content_serial;
  data.Clear();
  Invalidate();
}

void
InfoBoxWindow::UpdateContent() noexcept
{
  if (!content)
    return;

  const InfoBoxData old = data;
  content->Update(data);
  data.content_serial = content_serial;

  if (old.custom != 0 || data.custom != 0) {
    /* graphics: the texts say nothing about the picture */
    if (old.content_serial != data.content_serial || old.custom != data.custom)
      Invalidate();
  } else if (!old.CompareTitle(data) || !old.CompareValue(data) ||
             !old.CompareComment(data)) {
    Invalidate();
    unit_width = GetUnitWidth(look, data.value_unit);
  }
}

void
InfoBoxWindow::ShowDialog() noexcept
{
  const InfoBoxPanel *panels = content ? content->GetDialogContent() : nullptr;

  dialog_open = true;
  Invalidate();

  /* the dialog may rebuild the boxes, this object included */
  bool destroyed = false;
  destroyed_flag = &destroyed;
  InfoBoxHooks::show_access_dialog(id, panels);
  if (destroyed)
    return;
  destroyed_flag = nullptr;

  dialog_open = false;
  Invalidate();
  FocusParent();
}

bool
InfoBoxWindow::HandleClick() noexcept
{
  if (!content)
    return false;

  if (content->HandleClick())
    return true;

  if (content->GetDialogContent() != nullptr) {
    ShowDialog();
    return true;
  }

  return false;
}

void
InfoBoxWindow::FocusParent() noexcept
{
  focus_timer.Cancel();
  if (ContainerWindow *parent = GetParent(); parent != nullptr && HasFocus())
    parent->SetFocus();
}

unsigned
InfoBoxWindow::GetUnitWidth(const InfoBoxLook &look, Unit unit) noexcept
{
  if (unit == Unit::UNDEFINED || look.value.unit_font == nullptr)
    return 0;

  const Font &font = *look.value.unit_font;
  const UnitSymbolStrings s = GetUnitSymbolStrings(unit);
  unsigned width = 0;
  if (s.upper != nullptr)
    width = font.TextSize(s.upper).width;
  if (s.lower != nullptr)
    width = std::max(width, font.TextSize(s.lower).width);
  return width;
}

unsigned
InfoBoxWindow::GetProgressFraction(UI::Duration t) noexcept
{
  if (t < HOLD_DELAY)
    return 0;
  if (t >= LONG_PRESS_DELAY)
    return 256;
  return unsigned((t - HOLD_DELAY) * 256 / (LONG_PRESS_DELAY - HOLD_DELAY));
}

void
InfoBoxWindow::OnResize(PixelSize new_size)
{
  LazyPaintWindow::OnResize(new_size);

  PixelRect rc{new_size};
  const int bw = int(look.border_width);
  if (border_flags & BORDER_LEFT)
    rc.left += bw;
  if (border_flags & BORDER_RIGHT)
    rc.right -= bw;
  if (border_flags & BORDER_TOP)
    rc.top += bw;
  if (border_flags & BORDER_BOTTOM)
    rc.bottom -= bw;

  /* a tiny box must not get inverted rectangles */
  rc.right = std::max(rc.right, rc.left);
  rc.bottom = std::max(rc.bottom, rc.top);

  const int th = look.title.font != nullptr
    ? int(look.title.font->GetHeight()) : 0;
  const int title_bottom = std::min(rc.top + th, rc.bottom);
  const int comment_top = std::max(rc.bottom - th, title_bottom);

  title_rect = {rc.left, rc.top, rc.right, title_bottom};
  comment_rect = {rc.left, comment_top, rc.right, rc.bottom};
  value_rect = {rc.left, title_bottom, rc.right, comment_top};
  value_and_comment_rect = {rc.left, title_bottom, rc.right, rc.bottom};
}

UI::TimePoint
InfoBoxWindow::Now() const noexcept
{
  return EventQueue::CurrentTime();
}

unsigned
InfoBoxWindow::DragDistance() const noexcept
{
  return Scaled(GetCommandLineTouchScreen() == CommandLineTouchScreen::FORCE_ON
                ? 20 : 10);
}

bool
InfoBoxWindow::IsPastDragThreshold(PixelPoint press, PixelPoint p) noexcept
{
  const std::int64_t dx = p.x - press.x;
  const std::int64_t dy = p.y - press.y;
  const std::int64_t d = Scaled(
    GetCommandLineTouchScreen() == CommandLineTouchScreen::FORCE_ON ? 20 : 10);
  return dx * dx + dy * dy >= d * d;
}

bool
InfoBoxWindow::IsSelected() const noexcept
{
  return HasFocus() || pointer_captured || dialog_open;
}

void
InfoBoxWindow::StartPress() noexcept
{
  press_time = Now();
  click_pending = true;
  long_press_timer.Schedule(LONG_PRESS_DELAY);
  hold_timer.Schedule(HOLD_DELAY);
}

void
InfoBoxWindow::DropKeyPress() noexcept
{
  pressed = false;
  pressed_by_key = false;
  CancelClick();
}

bool
InfoBoxWindow::OnMouseDown(PixelPoint p)
{
  if (pressed_by_key)
    DropKeyPress();
  long_press_timer.Cancel();

  if (pointer_captured)
    return true;

  SetCapture();
  pointer_captured = true;
  HapticFeedback(1);
  pressed = true;
  Invalidate();
  press_position = p;
  StartPress();
  return true;
}

bool
InfoBoxWindow::OnMouseMove(PixelPoint p, unsigned)
{
  if (!pointer_captured)
    return false;

  const bool inside = p.x >= 0 && p.y >= 0 &&
    unsigned(p.x) < GetWidth() && unsigned(p.y) < GetHeight();
  if (inside != pressed) {
    pressed = inside;
    Invalidate();
  }

  bool cancel = !inside;
  if (!cancel && click_pending && !long_press_fired) {
    const std::int64_t dx = p.x - press_position.x;
    const std::int64_t dy = p.y - press_position.y;
    const std::int64_t d = DragDistance();
    cancel = dx * dx + dy * dy >= d * d;
  }

  if (cancel) {
    long_press_timer.Cancel();
    CancelClick();
  }

  return true;
}

bool
InfoBoxWindow::OnMouseUp(PixelPoint)
{
  if (!pointer_captured)
    return false;

  pointer_captured = false;
  ReleaseCapture();
  OnRelease();
  return true;
}

bool
InfoBoxWindow::OnMouseDouble(PixelPoint)
{
  long_press_timer.Cancel();
  CancelClick();
  return true;
}

void
InfoBoxWindow::OnRelease() noexcept
{
  long_press_timer.Cancel();
  const bool was_pressed = pressed;
  pressed = false;
  Invalidate();
  hold_timer.Cancel();
  progress_timer.Cancel();

  if (!was_pressed)
    return;

  if (long_press_fired) {
    click_pending = false;
    long_press_fired = false;
    InfoBoxHooks::open_arrange_overlay(id);
  } else if (click_pending) {
    click_pending = false;
    InfoBoxManager::DropFocusExcept(id);
    SetFocus();
    HandleClick();
  }
}

void
InfoBoxWindow::CancelClick() noexcept
{
  if (click_pending || long_press_fired || progress_timer.IsActive()) {
    click_pending = false;
    long_press_fired = false;
    hold_timer.Cancel();
    progress_timer.Cancel();
    Invalidate();
  }
}

void
InfoBoxWindow::OnHoldTimer() noexcept
{
  if (click_pending && EnableAnimations(HasEPaper(), IsSlowCPU()))
    progress_timer.Schedule(PROGRESS_INTERVAL);
  Invalidate();
}

void
InfoBoxWindow::OnLongPressTimer() noexcept
{
  if (!click_pending)
    return;

  hold_timer.Cancel();
  progress_timer.Cancel();
  long_press_fired = true;
  HapticFeedback(2);
  Invalidate();
}

bool
InfoBoxWindow::OnKeyCheck(unsigned key_code) const
{
  switch (key_code) {
  case SDLK_RETURN:
  case SDLK_ESCAPE:
  case SDLK_LEFT:
  case SDLK_RIGHT:
  case SDLK_UP:
  case SDLK_DOWN:
    return true;
  default:
    return false;
  }
}

bool
InfoBoxWindow::OnKeyDown(unsigned key_code)
{
  switch (key_code) {
  case SDLK_RETURN:
    if (!pressed_by_key && !pointer_captured) {
      pressed = true;
      pressed_by_key = true;
      Invalidate();
      StartPress();
      HapticFeedback(1);
      focus_timer.Schedule(FOCUS_TIMEOUT);
    }
    return true;

  case SDLK_ESCAPE:
    FocusParent();
    return true;

  case SDLK_RIGHT:
    focus_timer.Schedule(FOCUS_TIMEOUT);
    MoveFocus(1, 0);
    return true;

  case SDLK_LEFT:
    focus_timer.Schedule(FOCUS_TIMEOUT);
    MoveFocus(-1, 0);
    return true;

  case SDLK_DOWN:
    focus_timer.Schedule(FOCUS_TIMEOUT);
    MoveFocus(0, 1);
    return true;

  case SDLK_UP:
    focus_timer.Schedule(FOCUS_TIMEOUT);
    MoveFocus(0, -1);
    return true;
  }

  return InfoBoxHooks::process_key(key_code);
}

bool
InfoBoxWindow::OnKeyUp(unsigned key_code)
{
  if (key_code == SDLK_RETURN && pressed_by_key) {
    pressed_by_key = false;
    OnRelease();
    return true;
  }

  return false;
}

void
InfoBoxWindow::OnCancelMode() noexcept
{
  if (pointer_captured) {
    pointer_captured = false;
    pressed = false;
    Invalidate();
    ReleaseCapture();
  }

  if (pressed_by_key) {
    pressed = false;
    pressed_by_key = false;
  }

  long_press_timer.Cancel();
  CancelClick();
  LazyPaintWindow::OnCancelMode();
}

void
InfoBoxWindow::OnSetFocus() noexcept
{
  LazyPaintWindow::OnSetFocus();
  InfoBoxManager::DropFocusExcept(id);
  focus_timer.Schedule(FOCUS_TIMEOUT);
  Invalidate();
}

void
InfoBoxWindow::OnKillFocus() noexcept
{
  focus_timer.Cancel();
  if (pressed_by_key) {
    pressed = false;
    pressed_by_key = false;
    long_press_timer.Cancel();
    CancelClick();
  }
  Invalidate();
  LazyPaintWindow::OnKillFocus();
}

void
InfoBoxWindow::OnDestroy() noexcept
{
  focus_timer.Cancel();
  long_press_timer.Cancel();
  hold_timer.Cancel();
  progress_timer.Cancel();
  LazyPaintWindow::OnDestroy();
}

int
FindInfoBoxInDirection(const PixelRect *boxes, unsigned count,
                       PixelPoint origin, int dx, int dy) noexcept
{
  int best = -1;
  std::int64_t best_score = std::numeric_limits<std::int64_t>::max();

  for (unsigned i = 0; i < count; ++i) {
    const PixelRect &rc = boxes[i];
    const std::int64_t ex = (std::int64_t(rc.left) + rc.right) / 2 - origin.x;
    const std::int64_t ey = (std::int64_t(rc.top) + rc.bottom) / 2 - origin.y;
    const std::int64_t along = ex * dx + ey * dy;
    if (along <= 0)
      continue;

    const std::int64_t score = along + 4 * std::abs(ex * dy - ey * dx);
    if (score < best_score) {
      best_score = score;
      best = int(i);
    }
  }

  return best;
}

void
InfoBoxWindow::MoveFocus(int dx, int dy) noexcept
{
  const auto &layout = InfoBoxManager::GetLayout();
  if (id >= layout.count)
    return;

  const PixelRect &own = layout.positions[id];
  const PixelPoint origin{(own.left + own.right) / 2,
                          (own.top + own.bottom) / 2};
  const int i = FindInfoBoxInDirection(layout.positions.data(), layout.count,
                                       origin, dx, dy);
  if (i < 0)
    return;

  if (InfoBoxWindow *w = InfoBoxManager::GetInfoBox(unsigned(i)))
    w->SetFocus();
}

/* painting */

/* the highlight of the glass style: a band beside the diagonal through
   the centre, fading from light grey to white */
static void
DrawGlass(Canvas &canvas, const PixelRect &rc, Color color) noexcept
{
  canvas.DrawFilledRectangle(rc, color);

  if (!(color.Red() == 1 && color.Green() == 1 && color.Blue() == 1))
    return;

  const int width = rc.GetWidth(), height = rc.GetHeight();
  const int d = std::min(width, height) / 4;
  if (d <= 0)
    return;

  /* the diagonal from lower left to upper right, long enough to cross
     the whole rectangle after any shift */
  const PixelPoint a{rc.left - width, rc.bottom + height};
  const PixelPoint b{rc.right + width, rc.top - height};

  constexpr int steps = 8;
  canvas.SelectNullPen();
  for (int k = 0; k < steps; ++k) {
    const int s0 = d * k / steps, s1 = d * (k + 1) / steps;
    if (s1 <= s0)
      continue;

    const float grey = 0.9375f + 0.0625f * (k + 0.5f) / steps;
    canvas.Select(Brush(Color::FromFloats(grey, grey, grey, color.Alpha())));
    const PixelPoint points[4] = {
      {a.x + s0, a.y + s0}, {b.x + s0, b.y + s0},
      {b.x + s1, b.y + s1}, {a.x + s1, a.y + s1},
    };
    canvas.DrawPolygon(points, 4);
  }
}

/* a colour index 1..6 from the look's table, else the default colour */
static Color
GetColor(const InfoBoxLook &look, unsigned index, Color default_color) noexcept
{
  if (index >= 1 && index <= 6)
    return look.colors_table[index - 1];
  return default_color;
}

void
InfoBoxWindow::PaintProgress(Canvas &canvas) noexcept
{
  if (!click_pending && !long_press_fired)
    return;

  unsigned f;
  if (long_press_fired || !EnableAnimations(HasEPaper(), IsSlowCPU()))
    f = long_press_fired ? 256 : 0;
  else
    f = GetProgressFraction(Now() - press_time);

  const std::int64_t h =
    std::int64_t(f) * (comment_rect.bottom - title_rect.top);
  if (h < 256)
    return;

  const PixelRect bar{title_rect.left, comment_rect.bottom - int(h / 256),
                      title_rect.right, comment_rect.bottom};
  canvas.DrawFilledRectangle(bar, look.selected_color.WithAlpha(128));
}

void
InfoBoxWindow::PaintTitle(Canvas &canvas) noexcept
{
  if (data.title.empty() || look.title.font == nullptr)
    return;

  if (settings.border_style == STYLE_SHADED)
    canvas.DrawFilledRectangle(title_rect, look.caption_background_color);

  const InfoBoxLineFit fit = FitInfoBoxLine(look, data.title, title_rect);
  const Font &font = *fit.font;
  canvas.Select(font);
  canvas.SetTextColor(IsSelected()
                      ? look.title.fg_color
                      : GetColor(look, data.title_color, look.title.fg_color));
  canvas.SetBackgroundTransparent();

  const int text_width = int(fit.size.width);
  const int x = fit.position.x;
  canvas.DrawText(fit.position, data.title);

  if (settings.border_style == STYLE_TAB && x - title_rect.left > int(Scaled(3))) {
    const int pen_width = std::max<int>(1, look.border_pen.width);
    const int middle = title_rect.top + int(font.GetHeight()) / 2;
    const int bottom = title_rect.top + int(Scaled(6)) + int(font.GetHeight());
    const int left = title_rect.left, right = title_rect.right - 1;

    canvas.Select(look.border_pen);
    const PixelPoint left_line[] = {
      {left, bottom},
      {left, middle + int(Scaled(2))},
      {left + int(Scaled(2)), middle},
      {x - 2 * pen_width, middle},
    };
    canvas.DrawPolyline(left_line, 4);

    const int after = x + text_width + 2 * pen_width;
    const PixelPoint right_line[] = {
      {right, bottom},
      {right, middle + int(Scaled(2))},
      {right - int(Scaled(2)), middle},
      {after, middle},
    };
    canvas.DrawPolyline(right_line, 4);
  }
}

void
InfoBoxWindow::PaintComment(Canvas &canvas) noexcept
{
  if (data.comment.empty() || look.comment.font == nullptr)
    return;

  /* the comment uses the title's font */
  const InfoBoxLineFit fit = FitInfoBoxLine(look, data.comment, comment_rect);
  canvas.Select(fit.font != nullptr ? *fit.font : *look.comment.font);
  canvas.SetTextColor(GetColor(look, data.comment_color, look.comment.fg_color));
  canvas.SetBackgroundTransparent();
  canvas.DrawText(fit.position, data.comment);
}

void
InfoBoxWindow::PaintValue(Canvas &canvas) noexcept
{
  if (data.value.empty() || look.value.font == nullptr)
    return;

  const Color color = GetColor(look, data.value_color, look.value.fg_color);
  const InfoBoxValueFit fit = FitInfoBoxValue(look, data.value,
                                              data.value_unit, value_rect);
  canvas.Select(*fit.font);
  canvas.SetTextColor(color);
  canvas.SetBackgroundTransparent();
  canvas.DrawText(fit.position, data.value);

  if (fit.unit_font != nullptr) {
    canvas.Select(*fit.unit_font);
    UnitSymbolRenderer::Draw(canvas, fit.unit_position, data.value_unit,
                             Pen(1, color));
  }
}

void
InfoBoxWindow::OnPaintBuffer(Canvas &canvas)
{
  const PixelRect rc = GetClientRect();
  const Color background = pressed ? look.pressed_background_color
    : IsSelected() ? look.focused_background_color
    : look.background_color;

  if (settings.border_style == STYLE_GLASS)
    DrawGlass(canvas, rc, background);
  else
    canvas.DrawFilledRectangle(rc, background);

  PaintProgress(canvas);

  if (data.custom != 0 && content)
    content->OnCustomPaint(canvas, data.comment.empty()
                           ? value_and_comment_rect : value_rect);

  PaintTitle(canvas);
  PaintComment(canvas);
  PaintValue(canvas);

  if (border_flags != 0) {
    /* filled strips along the edges: a line exactly on a pixel edge
       may miss its pixels */
    const int w = int(GetWidth()), h = int(GetHeight());
    const int pw = std::max<int>(1, look.border_pen.width);
    const Color color = look.border_pen.color;
    if (border_flags & BORDER_TOP)
      canvas.DrawFilledRectangle({0, 0, w, pw}, color);
    if (border_flags & BORDER_RIGHT)
      canvas.DrawFilledRectangle({w - pw, 0, w, h}, color);
    if (border_flags & BORDER_BOTTOM)
      canvas.DrawFilledRectangle({0, h - pw, w, h}, color);
    if (border_flags & BORDER_LEFT)
      canvas.DrawFilledRectangle({0, 0, pw, h}, color);
  }
}
