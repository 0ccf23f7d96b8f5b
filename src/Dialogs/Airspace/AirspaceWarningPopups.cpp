#include "AirspaceWarningPopups.hpp"
#include "AirspaceWarningWidget.hpp"
#include "CurrentAirspacesWidget.hpp"
#include "GlideComputer/Monitors/AllMonitors.hpp"
#include "Geodata/Airspace/AirspaceWarning.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"

#include <chrono>

AirspaceWarningPopups::AirspaceWarningPopups() noexcept = default;

void
AirspaceWarningPopups::SetHost(Host _host) noexcept
{
  host = std::move(_host);
}

void
AirspaceWarningPopups::SetWidget(std::unique_ptr<Widget> w)
{
  if (host) {
    host(std::move(w));
    return;
  }

  if (MainWindow *main = GetMainWindow())
    main->SetFloatingWidget(std::move(w));
}

static double
GetAircraftAltitude() noexcept
{
  return GetUIBlackboard().Basic().nav_altitude;
}

bool
AirspaceWarningPopups::UpdatePopup(const AirspaceWarning &warning)
{
  return popup != nullptr && popup->GetAirspace() == warning.GetAirspacePtr() &&
    popup->Update(warning, GetAircraftAltitude());
}

void
AirspaceWarningPopups::ShowPopup(AirspaceWarningMonitor &_monitor,
                                 ProtectedAirspaceWarningManager &manager,
                                 const AirspaceWarning &warning)
{
  monitor = &_monitor;
  RemovePopup();
  RemoveCurrent();

  const bool clearance =
    IsAirspaceClearanceAllowed(warning.GetAirspace(),
                               GetComputerSettings().airspace);
  auto w = std::make_unique<AirspaceWarningWidget>(
    _monitor, manager, warning, GetAircraftAltitude(), clearance,
    [this]{ RemovePopupSoon(); });
  popup = w.get();
  SetWidget(std::move(w));
}

void
AirspaceWarningPopups::ShowCurrent(AirspaceWarningMonitor &_monitor,
                                   ProtectedAirspaceWarningManager &manager,
                                   const CurrentAirspaces &entries)
{
  monitor = &_monitor;
  if (current != nullptr && current->IsSame(entries))
    return;

  RemovePopup();
  RemoveCurrent();

  auto w = std::make_unique<CurrentAirspacesWidget>(_monitor, manager, entries);
  current = w.get();
  SetWidget(std::move(w));
}

void
AirspaceWarningPopups::RemovePopup() noexcept
{
  if (popup != nullptr)
    SetWidget(nullptr);
  popup = nullptr;
}

void
AirspaceWarningPopups::RemoveCurrent() noexcept
{
  if (current != nullptr)
    SetWidget(nullptr);
  current = nullptr;
}

void
AirspaceWarningPopups::OnMonitorGone(const AirspaceWarningMonitor &m) noexcept
{
  if (monitor == &m) {
    monitor = nullptr;
    check = false;
  }
}

void
AirspaceWarningPopups::RemovePopupSoon() noexcept
{
  remove_popup = true;
  deferred.Schedule(std::chrono::milliseconds{0});
}

void
AirspaceWarningPopups::CheckSoon() noexcept
{
  check = true;
  deferred.Schedule(std::chrono::milliseconds{0});
}

void
AirspaceWarningPopups::RunDeferred() noexcept
{
  if (remove_popup) {
    remove_popup = false;
    RemovePopup();
  }

  if (check) {
    check = false;
    if (monitor != nullptr)
      monitor->Check();
  }
}

AirspaceWarningPopups &
GetAirspaceWarningPopups() noexcept
{
  /* never destroyed: widgets and monitors may tell it about their end
     during the program's exit */
  static AirspaceWarningPopups *const popups = new AirspaceWarningPopups();
  return *popups;
}

void
RunAirspaceWarningCheckSoon() noexcept
{
  GetAirspaceWarningPopups().CheckSoon();
}
