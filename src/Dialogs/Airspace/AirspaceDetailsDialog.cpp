#include "AirspaceDetailsDialog.hpp"
#include "AirspaceWarningTexts.hpp"
#include "DialogsCommon/AirspaceTexts.hpp"
#include "Geodata/Airspace/AirspaceWarningManager.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"

#include <exception>

const char *
GetAirspaceStationName(const AbstractAirspace &airspace) noexcept
{
  return !airspace.GetStation().empty() ? airspace.GetStation().c_str()
                                        : airspace.GetName().c_str();
}

std::string
FormatDistanceToAirspace(const AbstractAirspace &airspace,
                         const ProtectedAirspaceWarningManager *manager,
                         const GeoPoint &location)
{
  if (manager == nullptr || !location.IsValid())
    return {};

  GeoPoint closest;
  {
    const ProtectedAirspaceWarningManager::Lease lease(*manager);
    closest = airspace.ClosestPoint(location,
                                    lease->GetAirspaces().GetProjection());
  }
  if (!closest.IsValid())
    return {};

  char buffer[64];
  FormatUserDistance(location.Distance(closest), buffer, true, 0);
  return buffer;
}

AirspaceDetails
MakeAirspaceDetails(const AbstractAirspace &airspace,
                    const ProtectedAirspaceWarningManager *manager,
                    const GeoPoint &location)
{
  AirspaceDetails d;
  d.name = airspace.GetName();
  char buffer[160];

  if (IsTransponderCodeDefined(airspace.GetTransponderCode())) {
    FormatTransponderCode(airspace.GetTransponderCode(), buffer, sizeof(buffer));
    d.rows.push_back({TranslateText("Squawk code"), buffer});
    d.squawk_button = true;
  }

  if (airspace.GetRadioFrequency().IsValid()) {
    FormatRadioFrequency(airspace.GetRadioFrequency(), buffer, sizeof(buffer));
    d.rows.push_back({TranslateText("Radio"), std::string(buffer) + " MHz"});
    if (!airspace.GetStation().empty())
      d.rows.push_back({TranslateText("Station"), airspace.GetStation()});
    d.frequency_buttons = true;
  }

  const char *short_name = AirspaceClassAsShortText(unsigned(airspace.GetClass()));
  d.rows.push_back({TranslateText("Class"), short_name != nullptr ? short_name : ""});
  d.rows.push_back({TranslateText("Type"), GetAirspaceTypeText(airspace)});

  FormatAirspaceAltitudeDetailed(buffer, sizeof(buffer), airspace.GetTop());
  d.rows.push_back({TranslateText("Top"), buffer});
  FormatAirspaceAltitudeDetailed(buffer, sizeof(buffer), airspace.GetBase());
  d.rows.push_back({TranslateText("Base"), buffer});

  if (std::string distance = FormatDistanceToAirspace(airspace, manager, location);
      !distance.empty())
    d.rows.push_back({TranslateText("Distance"), std::move(distance)});

  return d;
}

bool
SetAirspaceSquawk(const AbstractAirspace &airspace) noexcept
try {
  const unsigned code = airspace.GetTransponderCode();
  if (!IsTransponderCodeDefined(code))
    return false;
  SettingsActions::SetTransponderCode(GetComputerSettings(), code, true);
  return true;
} catch (...) {
  LogErrorWithMessage(std::current_exception(), "Failed to set the squawk code");
  return false;
}

bool
SetAirspaceFrequency(const AbstractAirspace &airspace, bool active) noexcept
try {
  const RadioFrequency f = airspace.GetRadioFrequency();
  if (!f.IsValid())
    return false;
  auto &set = active ? SettingsActions::SetActiveFrequency
                     : SettingsActions::SetStandbyFrequency;
  set(GetComputerSettings(), f, GetAirspaceStationName(airspace), true);
  return true;
} catch (...) {
  LogErrorWithMessage(std::current_exception(), "Failed to set the frequency");
  return false;
}

AirspaceDetailsWidget::AirspaceDetailsWidget(ConstAirspacePtr _airspace,
                                             ProtectedAirspaceWarningManager *_manager) noexcept
  :RowFormWidget(UIGlobals::GetDialogLook()),
   airspace(std::move(_airspace)), manager(_manager) {}

void
AirspaceDetailsWidget::Prepare(ContainerWindow &, const PixelRect &)
{
  const AirspaceDetails d =
    MakeAirspaceDetails(*airspace, manager, GetUIBlackboard().Basic().location);

  AddMultiLine(d.name.c_str());
  unsigned row = 0;
  auto add = [&](const AirspaceDetailsRow &r) {
    AddReadOnly(r.caption.c_str(), nullptr, r.text.c_str());
  };

  if (d.squawk_button) {
    add(d.rows[row++]);
    AddButton(TranslateText("Set Squawk Code"),
              [this]{ SetAirspaceSquawk(*airspace); });
  }
  if (d.frequency_buttons) {
    add(d.rows[row++]);
    if (!airspace->GetStation().empty())
      add(d.rows[row++]);
    AddButton(TranslateText("Set Active Frequency"),
              [this]{ SetAirspaceFrequency(*airspace, true); });
    AddButton(TranslateText("Set Standby Frequency"),
              [this]{ SetAirspaceFrequency(*airspace, false); });
  }
  for (; row < d.rows.size(); ++row)
    add(d.rows[row]);
}

bool
dlgAirspaceDetailsModal(ConstAirspacePtr airspace,
                        ProtectedAirspaceWarningManager *manager,
                        bool report)
{
  if (airspace == nullptr)
    return false;

  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return false;

  const bool notam = airspace->GetType() == AirspaceClass::NOTAM;
  std::unique_ptr<Widget> widget;
  if (notam)
    widget = make_notam_details_widget(airspace, manager);
  if (widget == nullptr)
    widget = std::make_unique<AirspaceDetailsWidget>(airspace, manager);

  WidgetDialog dialog(WidgetDialog::Full{}, *parent,
                      UIGlobals::GetDialogLook(),
                      notam ? TranslateText("NOTAM Details") : TranslateText("Airspace Details"),
                      std::move(widget));

  if (manager != nullptr) {
    bool cleared, day;
    {
      const ProtectedAirspaceWarningManager::Lease lease(*manager);
      cleared = lease->HasClearance(*airspace);
      day = lease->IsDayAcknowledged(*airspace);
    }

    Button &clearance = dialog.AddButton(
      cleared ? TranslateText("Revoke Clearance") : TranslateText("Set Clearance"),
      [&dialog, manager, airspace, cleared]{
        if (SetAirspaceClearance(*manager, airspace, !cleared))
          dialog.SetModalResult(2);
      });
    if (!cleared &&
        !IsAirspaceClearanceAllowed(*airspace, GetComputerSettings().airspace))
      clearance.SetEnabled(false);

    dialog.AddButton(day ? TranslateText("Enable") : TranslateText("Ack Day"),
                     [&dialog, manager, airspace, day]{
      try {
        manager->AcknowledgeDay(airspace, !day);
      } catch (...) {
        LogErrorWithMessage(std::current_exception(),
                            "Failed to update airspace day acknowledgement");
        AddStatusMessage(TranslateText("Failed to update airspace acknowledgement"));
        return;
      }
      dialog.SetModalResult(2);
    });
  }

  dialog.AddButton(TranslateText("Close"), report ? 3 : 2);
  const int result = dialog.ShowModal();
  return report && result == 2;
}

void
ShowAirspaceDetailsDialog(ConstAirspacePtr airspace,
                          ProtectedAirspaceWarningManager *manager)
{
  dlgAirspaceDetailsModal(std::move(airspace), manager, false);
}
