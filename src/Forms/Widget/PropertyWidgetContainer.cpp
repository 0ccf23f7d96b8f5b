#include "PropertyWidgetContainer.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/UIGlobals.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <algorithm>

PropertyWidgetContainer::~PropertyWidgetContainer() noexcept = default;

void
PropertyWidgetContainer::UpdateLayout(const PixelRect &rc) noexcept
{
  const int h = int(Layout::control_height);
  header_rc = rc;
  header_rc.bottom = rc.top + h;
  body_rc = rc;
  body_rc.top = std::min(rc.top + h + int(Layout::GetTextPadding()),
                         rc.bottom);
}

void
PropertyWidgetContainer::PrepareHeader(ContainerWindow &parent,
                                       const PixelRect &rc)
{
  UpdateLayout(rc);

  WindowStyle style;
  style.Hide();
  header = std::make_unique<WndProperty>(parent, UIGlobals::GetDialogLook(),
                                         caption.c_str(), header_rc, 0,
                                         style);
  header->SetReadOnly(true);

  GetWidget().Initialise(parent, body_rc);
  GetWidget().Prepare(parent, body_rc);
}

void
PropertyWidgetContainer::SetHeaderText(const char *text) noexcept
{
  if (header)
    header->SetText(text);
}

PixelSize
PropertyWidgetContainer::GetMinimumSize() const noexcept
{
  return GetWidget().GetMinimumSize();
}

PixelSize
PropertyWidgetContainer::GetMaximumSize() const noexcept
{
  return GetWidget().GetMaximumSize();
}

void
PropertyWidgetContainer::Unprepare() noexcept
{
  GetWidget().Unprepare();
  header.reset();
}

bool
PropertyWidgetContainer::Save(bool &changed) noexcept
{
  return GetWidget().Save(changed);
}

bool
PropertyWidgetContainer::Activate() noexcept
{
  return GetWidget().Activate();
}

void
PropertyWidgetContainer::Reactivate() noexcept
{
  GetWidget().Reactivate();
}

void
PropertyWidgetContainer::Show(const PixelRect &rc)
{
  UpdateLayout(rc);
  if (header) {
    header->Move(header_rc);
    header->Show();
  }
  GetWidget().Show(body_rc);
}

bool
PropertyWidgetContainer::CanLeave() noexcept
{
  return GetWidget().CanLeave();
}

void
PropertyWidgetContainer::Hide() noexcept
{
  if (header)
    header->Hide();
  GetWidget().Hide();
}

void
PropertyWidgetContainer::Move(const PixelRect &rc)
{
  UpdateLayout(rc);
  if (header && header->IsDefined())
    header->Move(header_rc);
  GetWidget().Move(body_rc);
}

bool
PropertyWidgetContainer::SetFocus() noexcept
{
  return GetWidget().SetFocus();
}

bool
PropertyWidgetContainer::HasFocus() const noexcept
{
  return GetWidget().HasFocus();
}

bool
PropertyWidgetContainer::KeyPress(unsigned key_code) noexcept
{
  return GetWidget().KeyPress(key_code);
}
