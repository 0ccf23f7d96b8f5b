#include "Install.hpp"
#include "AirspaceDetailsDialog.hpp"
#include "AirspaceListDialog.hpp"
#include "AirspaceSettingsDialog.hpp"
#include "AirspaceWarningPopups.hpp"
#include "AirspaceWarningsDialog.hpp"
#include "GlideComputer/GlideComputerHooks.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"
#include "InfoBoxes/Content/InfoBoxContentAirspace.hpp"
#include "Shell/Components.hpp"
#include "Shell/GaugeDialogHooks.hpp"
#include "Shell/Input/EventSeams.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <string_view>

namespace {

void
OnAirspaceEvent(std::string_view argument)
{
  if (argument != "list" || data_components == nullptr ||
      data_components->airspaces == nullptr)
    return;
  ShowAirspaceListDialog(*data_components->airspaces, GetAirspaceWarnings());
}

void
OnAirspaceWarningsEvent(std::string_view)
{
  if (auto *warnings = GetAirspaceWarnings())
    ShowAirspaceWarningsDialog(*warnings, false);
}

void
OnNearestAirspaceDetails(std::string_view)
{
  if (data_components == nullptr || data_components->airspaces == nullptr)
    return;

  const UIBlackboard &blackboard = GetUIBlackboard();
  auto *warnings = GetAirspaceWarnings();
  const NearestAirspace nearest =
    FindNearestAirspaceHorizontal(blackboard.Basic(), blackboard.Calculated(),
                                  *data_components->airspaces, warnings);
  if (nearest.IsDefined())
    ShowAirspaceDetailsDialog(nearest.airspace, warnings);
}

void
OnSetupAirspace(std::string_view)
{
  dlgAirspaceShowModal(false);
}

} // namespace

void
InstallAirspaceDialogs() noexcept
{
  airspace_warning_view.Install([]() -> AirspaceWarningView * {
    return &GetAirspaceWarningPopups();
  });

  /* the "Warnings" button of the analysis page "Airspace" */
  show_airspace_warnings_dialog.Install([](ProtectedAirspaceWarningManager &w) {
    ShowAirspaceWarningsDialog(w, false);
  });

  InputEvents::InstallEventSeam("AirSpace", OnAirspaceEvent);
  InputEvents::InstallEventSeam("AirspaceWarnings", OnAirspaceWarningsEvent);
  InputEvents::InstallEventSeam("NearestAirspaceDetails", OnNearestAirspaceDetails);
  InputEvents::InstallEventSeam("Setup Airspace", OnSetupAirspace);
}
