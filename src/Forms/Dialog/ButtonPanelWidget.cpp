#include "ButtonPanelWidget.hpp"
#include "ButtonPanel.hpp"
#include "Forms/UIGlobals.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"

ButtonPanelWidget::ButtonPanelWidget(std::unique_ptr<Widget> _widget,
                                     Alignment _alignment) noexcept
  :widget(std::move(_widget)), alignment(_alignment)
{
}

ButtonPanelWidget::~ButtonPanelWidget() noexcept
{
  buttons.reset();
  widget.reset();
}

PixelSize
ButtonPanelWidget::GetMinimumSize() const noexcept
{
  PixelSize s = widget->GetMinimumSize();
  if (s.height != 0)
    s.height += Layout::control_height;
  return s;
}

PixelSize
ButtonPanelWidget::GetMaximumSize() const noexcept
{
  PixelSize s = widget->GetMaximumSize();
  if (s.height != 0)
    s.height += Layout::min_control_height;
  return s;
}

void
ButtonPanelWidget::Initialise(ContainerWindow &parent, const PixelRect &rc)
{
  buttons.reset();
  buttons = std::make_unique<ButtonPanel>(parent,
                                          UIGlobals::GetDialogLook().button);
  buttons->SetDefaultHidden();
  widget->Initialise(parent, rc);
}

void
ButtonPanelWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  widget->Prepare(parent, rc);
}

void
ButtonPanelWidget::Unprepare() noexcept
{
  widget->Unprepare();
}

bool
ButtonPanelWidget::Save(bool &changed) noexcept
{
  return widget->Save(changed);
}

bool
ButtonPanelWidget::Activate() noexcept
{
  return widget->Activate();
}

void
ButtonPanelWidget::Reactivate() noexcept
{
  widget->Reactivate();
}

bool
ButtonPanelWidget::CanLeave() noexcept
{
  return widget->CanLeave();
}

PixelRect
ButtonPanelWidget::UpdateLayout(const PixelRect &rc) noexcept
{
  if (hide_in_landscape) {
    if (Layout::landscape) {
      buttons->HideAll();
      return rc;
    }

    buttons->ShowAll();
  }

  switch (alignment) {
  case Alignment::BOTTOM:
    return buttons->BottomLayout(rc);
  case Alignment::LEFT:
    return buttons->LeftLayout(rc);
  case Alignment::AUTO:
    break;
  }

  return buttons->UpdateLayout(rc);
}

void
ButtonPanelWidget::Show(const PixelRect &rc)
{
  if (!hide_in_landscape)
    buttons->ShowAll();
  widget->Show(UpdateLayout(rc));
}

void
ButtonPanelWidget::Hide() noexcept
{
  buttons->HideAll();
  widget->Hide();
}

void
ButtonPanelWidget::Move(const PixelRect &rc)
{
  widget->Move(UpdateLayout(rc));
}

bool
ButtonPanelWidget::SetFocus() noexcept
{
  return widget->SetFocus();
}

bool
ButtonPanelWidget::HasFocus() const noexcept
{
  return widget->HasFocus() || (buttons != nullptr && buttons->HasFocus());
}

bool
ButtonPanelWidget::KeyPress(unsigned key_code) noexcept
{
  if (HasFocus() && buttons->KeyPress(key_code))
    return true;

  return widget->KeyPress(key_code);
}
