#include "ExitDialog.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "Shell/Components.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/DisplayCapabilities.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Toolkit/Window/ModalForm.hpp"
#include "Toolkit/Window/SingleWindow.hpp"

#include <SDL_keycode.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr PowerWidget::Entry all_actions[] = {
  {ExitAction::QUIT, N_("Quit")},
  {ExitAction::RESTART, N_("Restart")},
  {ExitAction::REBOOT, N_("Reboot")},
  {ExitAction::POWEROFF, N_("Shutdown")},
};

/* one stray press must not end the recording in the air: in flight the
   count-down ends in "Cancel", and only a pressed button quits */
bool
IsFlying() noexcept
{
  return GetUIBlackboard().Calculated().flight.flying;
}

unsigned
Scaled(unsigned pixels) noexcept
{
  return unsigned(std::uint64_t(pixels) * Layout::scale_1024 / 1024);
}

} // namespace

PowerWidget::PowerWidget(WidgetDialog &_dialog, const DialogLook &_look,
                         ExitAction &_result,
                         ExitAction _default_action) noexcept
  :dialog(_dialog), look(_look), result(_result),
   default_action(_default_action)
{
  for (const auto &e : all_actions) {
    if (!IsQuitOrRestartAction(e.action) || n_entries >= MAX_ACTIONS)
      continue;
    if (e.action == default_action)
      countdown_index = int(n_entries);
    entries[n_entries++] = e;
  }
}

std::chrono::milliseconds
PowerWidget::TickPeriod() noexcept
{
  return std::chrono::milliseconds(HasEPaper() ? 1000 : 250);
}

unsigned
PowerWidget::CountdownTicks() noexcept
{
  return unsigned(10 * (1000 / TickPeriod().count()));
}

PixelSize
PowerWidget::GetMinimumSize() const noexcept
{
  const unsigned rows = unsigned(n_entries + 1) / 2;
  return {2 * Scaled(80),
          (Layout::min_control_height + Layout::text_padding) * (rows + 1)};
}

PixelSize
PowerWidget::GetMaximumSize() const noexcept
{
  const unsigned rows = unsigned(n_entries + 1) / 2;
  const unsigned height = std::max(Layout::control_height,
                                   Layout::min_control_height);
  return {2 * Scaled(160), (height + Layout::text_padding) * (rows + 1)};
}

PowerWidget::LayoutResult
PowerWidget::CalculateLayout(const PixelRect &rc, std::size_t n,
                             unsigned p, unsigned m) noexcept
{
  LayoutResult l{};
  const int height = int(rc.GetHeight());
  l.progress = {rc.left, rc.bottom - int(m), rc.right, rc.bottom};

  const unsigned rows = unsigned(n + 1) / 2;
  if (rows == 0)
    return l;

  const int available = height > int(p + m) ? height - int(p + m) : height;
  const int h = available / int(rows);
  const int middle = (rc.left + rc.right) / 2;

  for (std::size_t i = 0; i < n; ++i) {
    PixelRect &b = l.buttons[i];
    b.top = rc.top + h * int(i / 2);
    b.bottom = b.top + h - int(p);
    if (i % 2 == 0 && i + 1 == n) {
      /* alone in the last row */
      b.left = rc.left;
      b.right = rc.right;
    } else if (i % 2 == 0) {
      b.left = rc.left;
      b.right = middle - int(p / 2);
    } else {
      b.left = middle + int(p / 2);
      b.right = rc.right;
    }
  }
  return l;
}

void
PowerWidget::DoLayout(const PixelRect &rc) noexcept
{
  const auto l = CalculateLayout(rc, n_entries, Layout::text_padding,
                                 Layout::min_control_height);
  for (std::size_t i = 0; i < n_entries; ++i)
    buttons[i].Move(l.buttons[i]);
  progress.Move(l.progress);
}

void
PowerWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  WindowStyle style;
  style.Hide();
  style.TabStop();

  for (std::size_t i = 0; i < n_entries; ++i) {
    buttons[i].Create(parent, look.button, TranslateText(entries[i].caption),
                      rc, style);
    buttons[i].SetCallback([this, i]{ Choose(i); });
  }

  WindowStyle progress_style;
  progress_style.Hide();
  progress.Create(&parent, rc, progress_style);
}

void
PowerWidget::Unprepare() noexcept
{
  timer.Cancel();
  for (auto &b : buttons)
    if (b.IsDefined())
      b.Destroy();
  if (progress.IsDefined())
    progress.Destroy();
}

void
PowerWidget::Show(const PixelRect &rc)
{
  DoLayout(rc);
  for (std::size_t i = 0; i < n_entries; ++i)
    buttons[i].Show();
  progress.Show();

  flying = IsFlying();
  if (flying)
    countdown_index = -1;
  StartCountdown();
  timer.Schedule(TickPeriod());
}

void
PowerWidget::Hide() noexcept
{
  timer.Cancel();
  for (std::size_t i = 0; i < n_entries; ++i)
    buttons[i].Hide();
  progress.Hide();
}

void
PowerWidget::Move(const PixelRect &rc)
{
  DoLayout(rc);
}

bool
PowerWidget::FocusButton(std::size_t i) noexcept
{
  if (i >= n_entries)
    return false;
  buttons[i].SetFocus();
  return true;
}

bool
PowerWidget::SetFocus() noexcept
{
  if (countdown_index < 0 && cancel_button != nullptr &&
      cancel_button->IsDefined()) {
    cancel_button->SetFocus();
    return true;
  }
  return FocusButton(countdown_index >= 0 ? std::size_t(countdown_index) : 0);
}

bool
PowerWidget::HasFocus() const noexcept
{
  return FocusedIndex() >= 0;
}

int
PowerWidget::FocusedIndex() const noexcept
{
  for (std::size_t i = 0; i < n_entries; ++i)
    if (buttons[i].IsDefined() && buttons[i].HasFocus())
      return int(i);
  return -1;
}

bool
PowerWidget::KeyPress(unsigned key_code) noexcept
{
  const int focused = FocusedIndex();
  if (focused < 0)
    return false;

  const std::size_t c = std::size_t(focused), n = n_entries;
  switch (key_code) {
  case SDLK_RIGHT:
    if (c % 2 == 0 && c + 1 < n)
      FocusButton(c + 1);
    return true;

  case SDLK_LEFT:
    if (c % 2 == 1)
      FocusButton(c - 1);
    return true;

  case SDLK_DOWN:
    if (c + 2 < n)
      return FocusButton(c + 2);
    if (c % 2 == 1 && c + 1 < n)
      /* the full-width button alone in the last row */
      return FocusButton(c + 1);
    if (cancel_button != nullptr && cancel_button->IsDefined()) {
      cancel_button->SetFocus();
      return true;
    }
    return false;

  case SDLK_UP:
    if (c > 1)
      return FocusButton(c - 2);
    return false;
  }

  return false;
}

void
PowerWidget::StartCountdown() noexcept
{
  remaining = CountdownTicks();
  progress.SetRange(0, remaining);
  UpdateTickDisplay();
}

void
PowerWidget::UpdateTickDisplay() noexcept
{
  progress.SetValue(remaining);

  const char *caption = countdown_index >= 0
    ? TranslateText(entries[std::size_t(countdown_index)].caption)
    : TranslateText("Cancel");
  const unsigned per_second = unsigned(1000 / TickPeriod().count());
  const unsigned seconds = (remaining + per_second - 1) / per_second;

  char buffer[64];
  std::snprintf(buffer, sizeof(buffer),
                flying ? TranslateText("Flying: %s in %u s")
                       : TranslateText("%s in %u s"),
                caption, seconds);
  try {
    progress.SetText(buffer);
  } catch (...) {
    /* no font: the bar still counts */
  }
}

void
PowerWidget::OnTimer() noexcept
{
  int focused = FocusedIndex();
  if (focused < 0)
    focused = cancel_button != nullptr && cancel_button->IsDefined() &&
      cancel_button->HasFocus()
      ? -1
      : countdown_index;

  const bool was_flying = flying;
  flying = IsFlying();
  if (flying)
    focused = -1;

  if (focused != countdown_index || flying != was_flying) {
    countdown_index = focused;
    StartCountdown();
  } else if (remaining > 1) {
    --remaining;
    UpdateTickDisplay();
  } else {
    timer.Cancel();
    if (countdown_index >= 0)
      Choose(std::size_t(countdown_index));
    else
      dialog.SetModalResult(UI::ModalForm::RESULT_CANCEL);
  }
}

void
PowerWidget::Choose(std::size_t i) noexcept
{
  if (i >= n_entries)
    return;
  result = entries[i].action;
  timer.Cancel();
  dialog.SetModalResult(2);
}

ExitAction
ParseExitArgument(std::string_view argument) noexcept
{
  if (argument == "system" || argument == "quit")
    return ExitAction::QUIT;
  if (argument == "restart")
    return ExitAction::RESTART;
  if (argument == "reboot")
    return ExitAction::REBOOT;
  if (argument == "shutdown")
    return ExitAction::POWEROFF;
  return ExitAction::NONE;
}

bool
ShowExitDialog(ExitAction default_action)
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return false;

  const DialogLook &look = UIGlobals::GetDialogLook();
  ExitAction chosen = ExitAction::NONE;

  TWidgetDialog<PowerWidget> dialog(WidgetDialog::Auto{}, *parent, look,
                                    TranslateText("Exit"));
  PowerWidget &widget =
    dialog.CreateWidget(dialog, look, chosen, default_action);
  widget.SetCancelButton(dialog.AddButton(TranslateText("Cancel"),
                                          UI::ModalForm::RESULT_CANCEL));

  if (dialog.ShowModal() != 2 || chosen == ExitAction::NONE)
    return false;

  SetExitAction(chosen);
  ShowExitProgress(chosen);
  return true;
}
