#include "ManagedWidget.hpp"

#include <cassert>

void
ManagedWidget::Set(std::unique_ptr<Widget> w) noexcept
{
  Clear();
  widget = std::move(w);
  state = State::NONE;
}

std::unique_ptr<Widget>
ManagedWidget::Steal() noexcept
{
  Unprepare();
  state = State::NONE;
  return std::move(widget);
}

void
ManagedWidget::Prepare()
{
  if (widget == nullptr)
    return;

  assert(parent != nullptr);

  if (state == State::NONE) {
    state = State::INITIALISED;
    widget->Initialise(*parent, position);
  }

  if (state < State::PREPARED) {
    state = State::PREPARED;
    widget->Prepare(*parent, position);
  }
}

void
ManagedWidget::Show()
{
  if (widget == nullptr)
    return;

  Prepare();

  if (state <= State::PREPARED) {
    state = State::VISIBLE;
    widget->Show(position);
  }
}

void
ManagedWidget::Hide() noexcept
{
  if (widget == nullptr || state != State::VISIBLE)
    return;

  /* the holder decides; the answer only gives the page its chance */
  (void)widget->CanLeave();
  state = State::PREPARED;
  widget->Hide();
}

void
ManagedWidget::Move(const PixelRect &rc)
{
  position = rc;
  if (IsVisible())
    widget->Move(rc);
}

void
ManagedWidget::Unprepare() noexcept
{
  Hide();

  if (widget != nullptr && state >= State::PREPARED) {
    state = State::INITIALISED;
    widget->Unprepare();
  }
}

void
ManagedWidget::Clear() noexcept
{
  Unprepare();
  widget.reset();
  state = State::NONE;
}

bool
ManagedWidget::Save(bool &changed) noexcept
{
  if (widget == nullptr || state < State::PREPARED)
    return true;

  return widget->Save(changed);
}

bool
ManagedWidget::SetFocus() noexcept
{
  return IsVisible() && widget->SetFocus();
}

bool
ManagedWidget::KeyPress(unsigned key_code) noexcept
{
  return IsVisible() && widget->KeyPress(key_code);
}
