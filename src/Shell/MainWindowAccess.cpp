#include "Input/WindowAccess.hpp"
#include "GlueWindowAccess.hpp"
#include "MainWindow.hpp"
#include "MovingMap/GlueMapWindow.hpp"

namespace InputWindow {

PageHost *
GetPageHost() noexcept
{
  return GetMainWindow();
}

UI::SingleWindow *
GetTopWindow() noexcept
{
  return GetMainWindow();
}

GlueMapWindow *
GetMap() noexcept
{
  auto *w = GetMainWindow();
  return w != nullptr ? w->GetMap() : nullptr;
}

PopupMessage *
GetPopupMessage() noexcept
{
  auto *w = GetMainWindow();
  return w != nullptr ? w->GetPopupMessage() : nullptr;
}

void
FullRedraw()
{
  if (auto *w = GetMainWindow())
    w->FullRedraw();
}

void
UpdateGauges()
{
  if (auto *w = GetMainWindow())
    w->UpdateGauges();
}

bool
IsFullScreen() noexcept
{
  const auto *w = GetMainWindow();
  return w != nullptr && w->IsFullScreen();
}

void
SetFullScreen(bool full_screen)
{
  if (auto *w = GetMainWindow())
    w->SetFullScreen(full_screen);
}

void
ReinitialiseLook()
{
  if (auto *w = GetMainWindow())
    w->ReinitialiseLook();
}

void
ReinitialiseLayout()
{
  if (auto *w = GetMainWindow())
    w->ReinitialiseLayout();
}

void
ApplyDisplayModeChange()
{
  if (auto *w = GetMainWindow())
    w->ApplyDisplayModeChange();
}

bool
IsTrafficGaugeForced() noexcept
{
  const auto *w = GetMainWindow();
  return w != nullptr && w->IsTrafficGaugeForced();
}

void
SetForceTrafficGauge(bool value)
{
  if (auto *w = GetMainWindow())
    w->SetForceTrafficGauge(value);
}

void
ToggleSuppressTrafficGauge()
{
  if (auto *w = GetMainWindow())
    w->ToggleSuppressTrafficGauge();
}

} // namespace InputWindow

/* the glues' access is Input/'s, behind a header of their own */
namespace GlueWindow {

MapWindow *
GetMap() noexcept
{
  return InputWindow::GetMap();
}

void
FullRedraw() noexcept
{
  InputWindow::FullRedraw();
}

} // namespace GlueWindow
