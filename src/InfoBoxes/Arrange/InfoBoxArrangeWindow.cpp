#include "InfoBoxArrangeWindow.hpp"
#include "InfoBoxes/HapticFeedback.hpp"
#include "InfoBoxes/InfoBoxesHooks.hpp"
#include "InfoBoxes/InfoBoxFactory.hpp"
#include "InfoBoxes/InfoBoxGroups.hpp"
#include "InfoBoxes/InfoBoxManager.hpp"
#include "InfoBoxes/InfoBoxWindow.hpp"

#include "Forms/Info/HelpDialog.hpp"
#include "Foundation/OS/DisplayCapabilities.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Text/FormattedText.hpp"
#include "Toolkit/Window/ContainerWindow.hpp"
#include "Toolkit/Window/EventQueue.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <SDL_keycode.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

static int
Scaled(int n) noexcept
{
  return int(n * int(Layout::scale_1024) / 1024);
}

static bool
Animate() noexcept
{
  return EnableAnimations(HasEPaper(), IsSlowCPU());
}

UI::TimePoint
InfoBoxArrangeWindow::Now() const noexcept
{
  return EventQueue::CurrentTime();
}

bool
InfoBoxArrangeWindow::Columns() const noexcept
{
  return IsVerticalInfoBoxArrangement(layout);
}

void
InfoBoxArrangeWindow::SetSet(InfoBoxSettings::Panel &_set) noexcept
{
  set = &_set;
  labels = MakeInfoBoxLabels();
  Invalidate();
}

void
InfoBoxArrangeWindow::SetLayout(const InfoBoxLayout::Layout &_layout,
                                const PixelRect &_info_rect) noexcept
{
  layout = _layout;
  info_rect = _info_rect;
  if (cursor >= int(layout.count))
    cursor = -1;
  Invalidate();
}

void
InfoBoxArrangeWindow::UpdateFraction() noexcept
{
  if (cursor >= 0)
    keyboard_fraction = GetKeyboardFraction(layout, Columns(),
                                            unsigned(cursor));
}

void
InfoBoxArrangeWindow::Select(int box, KeyMode mode) noexcept
{
  cursor = box >= 0 && box < int(layout.count) ? box : -1;
  key_mode = mode;
  UpdateFraction();
  Invalidate();
}

PixelPoint
InfoBoxArrangeWindow::GetSlideOffset(unsigned i) const noexcept
{
  if (i >= slides.size())
    return {0, 0};
  return ::GetSlideOffset(slides[i].offset, Now() - slides[i].start);
}

void
InfoBoxArrangeWindow::StartSlide(unsigned i, PixelPoint old_top_left) noexcept
{
  if (!Animate() || i >= layout.count)
    return;

  const PixelRect &rc = layout.positions[i];
  slides[i].offset = {old_top_left.x - rc.left, old_top_left.y - rc.top};
  slides[i].start = Now();
  if (!animation_timer.IsActive())
    animation_timer.Schedule(FRAME);
}

void
InfoBoxArrangeWindow::OnAnimationTimer() noexcept
{
  Invalidate();
  for (unsigned i = 0; i < slides.size(); ++i) {
    const PixelPoint o = GetSlideOffset(i);
    if (o.x != 0 || o.y != 0)
      return;
  }
  slides.fill({});
  animation_timer.Cancel();
}

void
InfoBoxArrangeWindow::StopPressTimers() noexcept
{
  long_press_timer.Cancel();
  hold_timer.Cancel();
  progress_timer.Cancel();
}

void
InfoBoxArrangeWindow::DropEnterHold() noexcept
{
  if (!enter_held)
    return;
  enter_held = false;
  StopPressTimers();
}

void
InfoBoxArrangeWindow::Begin(unsigned index, PixelPoint p, bool by_key) noexcept
{
  taken = Taken{index, layout.positions[index], p, p, false};
  if (set != nullptr)
    backup = *set;
  labels = MakeInfoBoxLabels();
  cursor = int(index);
  key_mode = POINTER;

  if (!by_key) {
    HapticFeedback(1);
    long_press_fired = false;
    press_time = Now();
    long_press_timer.Schedule(LONG_PRESS);
    hold_timer.Schedule(HOLD);
  }

  SetCapture();
  OnActivity();
  Invalidate();
}

void
InfoBoxArrangeWindow::Finish() noexcept
{
  StopPressTimers();
  taken.reset();
  labels = MakeInfoBoxLabels();
  UpdateFraction();
  ReleaseCapture();
  OnActivity();
  Invalidate();
}

void
InfoBoxArrangeWindow::Cancel() noexcept
{
  if (!taken)
    return;

  Finish();
  if (set != nullptr)
    *set = backup;
  cursor = -1;
  slides.fill({});
  animation_timer.Cancel();
  OnSetChanged();
  Invalidate();
}

void
InfoBoxArrangeWindow::Swap(unsigned a, unsigned b) noexcept
{
  if (set == nullptr)
    return;
  SwapInfoBoxes(*set, labels, a, b);
  OnSetChanged();
}

void
InfoBoxArrangeWindow::Drag(PixelPoint p) noexcept
{
  if (!taken)
    return;

  taken->current = p;
  if (!taken->dragging) {
    if (!InfoBoxWindow::IsPastDragThreshold(taken->press, p))
      return;
    taken->dragging = true;
    StopPressTimers();
  }

  const int d = FindInfoBoxAt(layout, p);
  if (d >= 0 && unsigned(d) != taken->index) {
    const unsigned old = taken->index;
    Swap(old, unsigned(d));
    /* the box that was at d now stands where the taken one was */
    StartSlide(old, {layout.positions[d].left, layout.positions[d].top});
    taken->index = unsigned(d);
    cursor = d;
  }

  Invalidate();
  if (dialog_mode)
    if (ContainerWindow *parent = GetParent())
      parent->Invalidate();
}

void
InfoBoxArrangeWindow::Release(PixelPoint p) noexcept
{
  if (!taken)
    return;

  if (taken->dragging) {
    Finish();
    return;
  }

  const unsigned b = taken->index;
  const int d = FindInfoBoxAt(layout, p);
  const bool fired = long_press_fired;
  Finish();

  if (d == int(b) && fired) {
    ChooseType(b);
  } else if (d >= 0 && d != int(b) && !fired) {
    Select(d, POINTER);
    SetFocus();
  }
}

void
InfoBoxArrangeWindow::ChooseType(unsigned i) noexcept
{
  OnModalStart();
  if (set != nullptr && InfoBoxManager::PickType(*set, i)) {
    Invalidate();
    OnSetChanged();
  }
  OnActivity();
  SetFocus();
}

void
InfoBoxArrangeWindow::ToggleCarry(bool short_press) noexcept
{
  OnActivity();
  if (cursor < 0)
    return;

  if (key_mode == CARRIED) {
    key_mode = SELECTED;
    labels = MakeInfoBoxLabels();
    Invalidate();
    if (cursor == carry_start && short_press) {
      HapticFeedback(1);
      ChooseType(unsigned(cursor));
    }
  } else {
    carry_start = cursor;
    key_mode = CARRIED;
    Invalidate();
  }
}

void
InfoBoxArrangeWindow::LeaveFocus(int direction) noexcept
{
  ContainerWindow *parent = GetParent();
  if (parent == nullptr)
    return;
  if (direction > 0)
    parent->FocusNextControl();
  else
    parent->FocusPreviousControl();
}

void
InfoBoxArrangeWindow::MoveCursor(int dx, int dy) noexcept
{
  OnActivity();

  if (cursor < 0) {
    cursor = 0;
    UpdateFraction();
    key_mode = SELECTED;
    Invalidate();
    return;
  }

  if (key_mode == CARRIED) {
    const PixelRect &rc = layout.positions[cursor];
    const int target = FindInfoBoxInDirection(layout.positions.data(),
                                              layout.count, GetBoxCentre(rc),
                                              dx, dy);
    if (target < 0)
      return;
    const PixelPoint old_cursor{rc.left, rc.top};
    const PixelRect &t = layout.positions[target];
    const PixelPoint old_target{t.left, t.top};
    Swap(unsigned(cursor), unsigned(target));
    StartSlide(unsigned(cursor), old_target);
    StartSlide(unsigned(target), old_cursor);
    cursor = target;
    UpdateFraction();
    Invalidate();
    return;
  }

  const bool leave_left = dialog_mode
    ? GetPosition().left > 0
    : info_rect.left > layout.remaining.left;
  const ArrangeMove move = MoveArrangeCursor(layout, Columns(),
                                             unsigned(cursor), dx, dy,
                                             keyboard_fraction, leave_left);
  if (move.target >= 0) {
    cursor = move.target;
    if (move.update_fraction)
      UpdateFraction();
    key_mode = SELECTED;
  } else if (move.leave != 0) {
    LeaveFocus(move.leave);
  }
  Invalidate();
}

void
InfoBoxArrangeWindow::OnLongPressTimer() noexcept
{
  if ((taken && !taken->dragging) || enter_held) {
    long_press_fired = true;
    progress_timer.Cancel();
    HapticFeedback(2);
    Invalidate();
  }
}

void
InfoBoxArrangeWindow::OnHoldTimer() noexcept
{
  if (((taken && !taken->dragging) || enter_held) && Animate())
    progress_timer.Schedule(FRAME);
  Invalidate();
}

void
InfoBoxArrangeWindow::ShowHelp()
{
  std::string text = TranslateText("Drag an InfoBox onto another one to exchange the two.  Hold an InfoBox and lift to choose a different InfoBox for that position.");
  text += "\n\n";
  text += TranslateText("Press Enter to take the selected InfoBox, move it with the cursor keys and press Enter again to put it down.  Hold Enter, or press it twice without moving, to choose a different InfoBox for that position.");
  if (!hint.empty()) {
    text += "\n\n";
    text += hint;
  }
  if (text.size() > 767)
    text.resize(767);

  OnModalStart();
  HelpDialog(TranslateText("Arrange InfoBoxes"), text.c_str());
  OnActivity();
  SetFocus();
}

/* input */

bool
InfoBoxArrangeWindow::OnMouseDown(PixelPoint p)
{
  DropEnterHold();
  OnActivity();
  const int i = FindInfoBoxAt(layout, p);
  if (i >= 0)
    Begin(unsigned(i), p, false);
  return true;
}

bool
InfoBoxArrangeWindow::OnMouseMove(PixelPoint p, unsigned)
{
  if (!taken)
    return false;
  Drag(p);
  return true;
}

bool
InfoBoxArrangeWindow::OnMouseUp(PixelPoint p)
{
  if (!taken)
    return false;
  Release(p);
  return true;
}

bool
InfoBoxArrangeWindow::OnMouseDouble(PixelPoint)
{
  return true;
}

bool
InfoBoxArrangeWindow::OnMultiTouchDown()
{
  Cancel();
  return true;
}

void
InfoBoxArrangeWindow::OnCancelMode() noexcept
{
  PaintWindow::OnCancelMode();
  Cancel();
}

bool
InfoBoxArrangeWindow::OnKeyCheck(unsigned key_code) const
{
  switch (key_code) {
  case SDLK_TAB:
  case SDLK_RETURN:
  case SDLK_ESCAPE:
  case SDLK_LEFT:
  case SDLK_RIGHT:
  case SDLK_UP:
  case SDLK_DOWN:
    return true;
  default:
    return PaintWindow::OnKeyCheck(key_code);
  }
}

bool
InfoBoxArrangeWindow::OnKeyDown(unsigned key_code)
{
  if (key_code != SDLK_RETURN)
    DropEnterHold();

  switch (key_code) {
  case SDLK_TAB:
    LeaveFocus((SDL_GetModState() & KMOD_SHIFT) != 0 ? -1 : 1);
    return true;

  case SDLK_RETURN:
    if (enter_held)
      return true;
    enter_held = true;
    long_press_fired = false;
    OnActivity();
    if (cursor >= 0) {
      press_time = Now();
      long_press_timer.Schedule(LONG_PRESS);
      hold_timer.Schedule(HOLD);
      Invalidate();
    }
    return true;

  case SDLK_ESCAPE:
    return OnEscape();

  case SDLK_RIGHT:
    MoveCursor(1, 0);
    return true;
  case SDLK_LEFT:
    MoveCursor(-1, 0);
    return true;
  case SDLK_DOWN:
    MoveCursor(0, 1);
    return true;
  case SDLK_UP:
    MoveCursor(0, -1);
    return true;
  }

  return PaintWindow::OnKeyDown(key_code);
}

bool
InfoBoxArrangeWindow::OnKeyUp(unsigned key_code)
{
  if (key_code != SDLK_RETURN || !enter_held)
    return PaintWindow::OnKeyUp(key_code);

  enter_held = false;
  StopPressTimers();
  const bool fired = long_press_fired;
  long_press_fired = false;
  if (key_mode != CARRIED && fired && cursor >= 0)
    ChooseType(unsigned(cursor));
  else
    ToggleCarry(!fired);
  Invalidate();
  return true;
}

void
InfoBoxArrangeWindow::OnSetFocus() noexcept
{
  PaintWindow::OnSetFocus();
  Invalidate();
}

void
InfoBoxArrangeWindow::OnKillFocus() noexcept
{
  DropEnterHold();
  PaintWindow::OnKillFocus();
  Invalidate();
}

/* painting */

static const char *
TypeName(unsigned type) noexcept
{
  const char *name = InfoBoxFactory::GetName(type);
  return name != nullptr ? TranslateText(name) : "";
}

void
InfoBoxArrangeWindow::PaintInfo(Canvas &canvas) noexcept
{
  if (set == nullptr || cursor < 0)
    return;

  PixelRect rc = info_rect;
  const int m = Scaled(8);
  rc.left += m;
  rc.top += m;
  rc.right -= m;
  rc.bottom -= m;
  if (!dialog_mode)
    rc.bottom -= int(look.text_font.GetHeight()) + m;
  if (rc.right <= rc.left || rc.bottom <= rc.top)
    return;

  const unsigned type = set->contents[cursor];
  canvas.SetBackgroundTransparent();
  canvas.SetTextColor(look.text_color);
  canvas.Select(look.bold_font);
  const unsigned h = canvas.DrawFormattedText(rc, TypeName(type), 0);

  rc.top += int(h) + Scaled(4);
  if (rc.bottom <= rc.top)
    return;

  const char *description = InfoBoxFactory::GetDescription(type);
  if (description == nullptr)
    return;
  description = TranslateText(description);

  canvas.Select(look.text_font);
  const unsigned need = canvas.DrawFormattedText(rc, description,
                                                 TextFormat::MEASURE_ONLY);
  if (need > unsigned(rc.bottom - rc.top))
    canvas.Select(look.small_font);
  canvas.DrawFormattedText(rc, description, 0);
}

void
InfoBoxArrangeWindow::PaintBox(Canvas &canvas, unsigned i, PixelRect rc,
                               bool selected, bool taken_face) noexcept
{
  const Color highlight = look.focused.background_color;
  if (taken_face)
    canvas.DrawFilledRectangle(rc, highlight);
  canvas.DrawOutlineRectangle(rc, look.text_color);
  if (selected && !taken_face) {
    PixelRect ring = rc;
    for (int k = 0; k < Scaled(3) + 1; ++k) {
      canvas.DrawOutlineRectangle(ring, highlight);
      ring.left++; ring.top++; ring.right--; ring.bottom--;
    }
  }

  if (int(i) == cursor && (taken || enter_held) && !long_press_fired &&
      Animate()) {
    const unsigned f = InfoBoxWindow::GetProgressFraction(Now() - press_time);
    const int h = int(std::int64_t(f) * (rc.bottom - rc.top) / 256);
    if (h > 0)
      canvas.DrawFilledRectangle({rc.left, rc.bottom - h, rc.right, rc.bottom},
                                 highlight.WithAlpha(128));
  }

  canvas.SetBackgroundTransparent();
  canvas.SetTextColor(taken_face ? COLOR_WHITE : look.text_color);

  char label[8];
  std::snprintf(label, sizeof(label), "#%u", labels[i]);
  const char *caption = set != nullptr
    ? InfoBoxFactory::GetCaption(set->contents[i]) : nullptr;
  caption = caption != nullptr ? TranslateText(caption) : "";

  const int lh = int(look.small_font.GetHeight());
  const int ch = int(look.text_font.GetHeight());
  const PixelPoint c = GetBoxCentre(rc);
  const int top = c.y - (lh + ch) / 2;

  canvas.Select(look.small_font);
  canvas.DrawText({c.x - int(canvas.CalcTextWidth(label)) / 2, top}, label);
  canvas.Select(look.text_font);
  const int w = int(canvas.CalcTextWidth(caption));
  const int x = std::max(rc.left + 1, c.x - w / 2);
  canvas.DrawClippedText({x, top + lh},
                         {unsigned(std::max(rc.right - 1 - x, 0)), unsigned(ch)},
                         caption);
}

void
InfoBoxArrangeWindow::OnPaint(Canvas &canvas)
{
  const PixelRect client = GetClientRect();
  if (dialog_mode)
    canvas.DrawFilledRectangle(client, look.background_color);
  else
    canvas.DrawFilledRectangle(client, look.background_color.WithAlpha(230));

  PaintInfo(canvas);

  if (!dialog_mode && set != nullptr) {
    const int m = Scaled(8);
    const int bottom = info_rect.bottom - m;
    const char *name = TranslateText(set->name.c_str());
    canvas.Select(look.text_font);
    canvas.SetBackgroundTransparent();
    canvas.SetTextColor(look.text_color);
    const int w = int(canvas.CalcTextWidth(name));
    canvas.DrawText({(info_rect.left + info_rect.right - w) / 2,
                     bottom - int(look.text_font.GetHeight())}, name);
  }

  const bool dragging = taken && taken->dragging;
  for (unsigned i = 0; i < layout.count; ++i) {
    if (int(i) == cursor)
      continue;
    PixelRect rc = layout.positions[i];
    const PixelPoint o = GetSlideOffset(i);
    rc.Offset(o);
    PaintBox(canvas, i, rc, false, false);
  }

  if (cursor >= 0 && cursor < int(layout.count) && !dragging) {
    PixelRect rc = layout.positions[cursor];
    const PixelPoint o = GetSlideOffset(unsigned(cursor));
    rc.Offset(o);
    PaintBox(canvas, unsigned(cursor), rc, true, key_mode != SELECTED);
  }

  if (dragging) {
    PixelRect rc = taken->rect;
    rc.Offset({taken->current.x - taken->press.x,
               taken->current.y - taken->press.y});
    PaintBox(canvas, taken->index, rc, true, true);
  }
}
