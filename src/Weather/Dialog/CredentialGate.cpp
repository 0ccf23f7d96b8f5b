#include "CredentialGate.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Forms/Dialog/ButtonPanelWidget.hpp"
#include "Forms/Scroll/VScrollWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"

#include <algorithm>

WeatherCredentialGateWidget::WeatherCredentialGateWidget(CredentialsTest _has_credentials,
                                                         const Factory &make_login,
                                                         Factory _make_content)
  :has_credentials(std::move(_has_credentials)),
   make_content(std::move(_make_content)),
   login(std::make_unique<ButtonPanelWidget>(
     std::make_unique<VScrollWidget>(UIGlobals::GetDialogLook(), make_login(),
                                     false))),
   content(make_content())
{
}

WeatherCredentialGateWidget::~WeatherCredentialGateWidget() noexcept = default;

Widget &
WeatherCredentialGateWidget::GetLogin() const noexcept
{
  return *login;
}

Widget &
WeatherCredentialGateWidget::Current() const noexcept
{
  return showing_content ? *content : static_cast<Widget &>(*login);
}

void
WeatherCredentialGateWidget::EnsureContinueButton()
{
  if (continue_added)
    return;
  continue_added = true;
  login->GetButtonPanel().Add(TranslateText("Continue"), [this]{
    OnContinue();
  });
}

void
WeatherCredentialGateWidget::OnContinue()
{
  if (showing_content)
    return;

  bool changed = false;
  if (!login->Save(changed))
    /* the panel said why, or refuses silently */
    return;

  if (!has_credentials()) {
    show_message_box(TranslateText("Enter your account details."),
                     TranslateText("Error"), MB_OK | MB_ICONERROR);
    return;
  }

  if (changed)
    Profile::Save();

  if (prepared) {
    if (visible)
      login->Hide();
    login->Unprepare();
  }
  showing_content = true;
  if (prepared) {
    content->Prepare(*parent, rect);
    if (visible) {
      content->Show(rect);
      content->SetFocus();
    }
  }
}

PixelSize
WeatherCredentialGateWidget::GetMinimumSize() const noexcept
{
  const PixelSize a = login->GetMinimumSize(), b = content->GetMinimumSize();
  return {std::max(a.width, b.width), std::max(a.height, b.height)};
}

PixelSize
WeatherCredentialGateWidget::GetMaximumSize() const noexcept
{
  const PixelSize a = login->GetMaximumSize(), b = content->GetMaximumSize();
  return {std::max(a.width, b.width), std::max(a.height, b.height)};
}

void
WeatherCredentialGateWidget::Initialise(ContainerWindow &_parent,
                                        const PixelRect &rc)
{
  parent = &_parent;
  rect = rc;
  login->Initialise(_parent, rc);
  content->Initialise(_parent, rc);
}

void
WeatherCredentialGateWidget::Prepare(ContainerWindow &_parent,
                                     const PixelRect &rc)
{
  parent = &_parent;
  rect = rc;
  prepared = true;
  if (!showing_content && has_credentials())
    showing_content = true;

  if (showing_content)
    content->Prepare(_parent, rc);
  else {
    login->Prepare(_parent, rc);
    EnsureContinueButton();
  }
}

void
WeatherCredentialGateWidget::Unprepare() noexcept
{
  if (prepared)
    Current().Unprepare();
  prepared = false;
  visible = false;
}

bool
WeatherCredentialGateWidget::Save(bool &changed) noexcept
{
  return Current().Save(changed);
}

bool
WeatherCredentialGateWidget::Activate() noexcept
{
  return Current().Activate();
}

void
WeatherCredentialGateWidget::Reactivate() noexcept
{
  Current().Reactivate();
}

void
WeatherCredentialGateWidget::Show(const PixelRect &rc)
{
  rect = rc;
  visible = true;
  Current().Show(rc);
}

bool
WeatherCredentialGateWidget::CanLeave() noexcept
{
  return Current().CanLeave();
}

void
WeatherCredentialGateWidget::Hide() noexcept
{
  visible = false;
  Current().Hide();
}

void
WeatherCredentialGateWidget::Move(const PixelRect &rc)
{
  rect = rc;
  Current().Move(rc);
}

bool
WeatherCredentialGateWidget::SetFocus() noexcept
{
  return Current().SetFocus();
}

bool
WeatherCredentialGateWidget::HasFocus() const noexcept
{
  return Current().HasFocus();
}

bool
WeatherCredentialGateWidget::KeyPress(unsigned key_code) noexcept
{
  return Current().KeyPress(key_code);
}
