#include "TeamCodeDialog.hpp"
#include "TrafficListDialog.hpp"
#include "Device/FLARM/FlarmDatabases.hpp"
#include "Device/FLARM/FlarmDetails.hpp"
#include "Dialogs/Waypoint/WaypointListDialog.hpp"
#include "FlightDataBlackboard/BlackboardListener.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Toolkit/Window/ModalForm.hpp"
#include "Forms/Entry/TextEntryDialog.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/Formatter/AngleFormatter.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/OS/Translation.hpp"
#include "GeodataTypes/Waypoint.hpp"
#include "GlideComputer/Team/TeamCode.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"

#include <array>
#include <cstring>

void
SetTeamMateCode(TeamCodeSettings &team, std::string_view text) noexcept
{
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  if (text.size() > 9)
    text = text.substr(0, 9);
  team.team_code = text;
  if (!team.team_code.empty())
    team.team_flarm_id = FlarmId::Undefined();
}

void
ClearTeamFlarmLock(TeamCodeSettings &team) noexcept
{
  team.team_flarm_callsign.clear();
  team.team_flarm_id = FlarmId::Undefined();
}

namespace {

enum Row : unsigned { OWN_CODE, MATE_CODE, RANGE, BEARING, RELATIVE_BEARING,
                      FLARM_LOCK };

class TeamCodeWidget final
  : public RowFormWidget, public NullBlackboardListener {
public:
  explicit TeamCodeWidget(const DialogLook &look) noexcept
    :RowFormWidget(look) {}

  void CreateButtons(WidgetDialog &dialog);

  void Refill(const MoreData &basic, const DerivedInfo &calculated);

  void OnCodeClicked();
  void OnSetWaypointClicked();
  void OnFlarmLockClicked();

  /* Widget */
  void Prepare(ContainerWindow &, const PixelRect &) override {
    AddReadOnly(TranslateText("Own code"));
    AddReadOnly(TranslateText("Mate code"));
    AddReadOnly(TranslateText("Range"));
    AddReadOnly(TranslateText("Bearing"));
    AddReadOnly(TranslateText("Rel. bearing"));
    AddReadOnly(TranslateText("Flarm Lock"));
  }

  void Show(const PixelRect &rc) override {
    RowFormWidget::Show(rc);
    Refill(GetUIBlackboard().Basic(), GetUIBlackboard().Calculated());
    GetUIBlackboard().AddListener(*this);
  }

  void Hide() noexcept override {
    GetUIBlackboard().RemoveListener(*this);
    RowFormWidget::Hide();
  }

  /* BlackboardListener */
  void OnCalculatedUpdate(const MoreData &basic,
                          const DerivedInfo &calculated) override {
    Refill(basic, calculated);
  }

private:
  void Changed() {
    SettingsActions::MarkComputerSettingsChanged();
    Refill(GetUIBlackboard().Basic(), GetUIBlackboard().Calculated());
  }
};

void
TeamCodeWidget::Refill(const MoreData &basic, const DerivedInfo &calculated)
{
  const TeamCodeSettings &team = GetComputerSettings().team_code;

  char buffer[64];
  if (calculated.teammate_available && basic.track_available) {
    FormatAngleDelta(buffer, sizeof(buffer),
                     calculated.teammate_vector.bearing - basic.track);
    SetText(RELATIVE_BEARING, buffer);
  } else
    SetText(RELATIVE_BEARING, "---");

  if (calculated.teammate_available) {
    FormatBearing(buffer, sizeof(buffer), calculated.teammate_vector.bearing);
    SetText(BEARING, buffer);
    FormatUserDistanceSmart(calculated.teammate_vector.distance, buffer);
    SetText(RANGE, buffer);
  }

  SetText(OWN_CODE, calculated.own_team_code.c_str());
  SetText(MATE_CODE, team.team_code.c_str());
  SetText(FLARM_LOCK, team.team_flarm_id.IsDefined()
          ? team.team_flarm_callsign.c_str() : "");
}

void
TeamCodeWidget::OnCodeClicked()
{
  TeamCodeSettings &team = GetComputerSettings().team_code;
  char code[7];
  std::strncpy(code, team.team_code.c_str(), sizeof(code) - 1);
  code[sizeof(code) - 1] = 0;
  if (!TextEntryDialog(code, sizeof(code), nullptr))
    return;
  SetTeamMateCode(team, code);
  Changed();
}

void
TeamCodeWidget::OnSetWaypointClicked()
{
  if (data_components == nullptr || !data_components->waypoints)
    return;
  const auto waypoint =
    ShowWaypointListDialog(*data_components->waypoints,
                           GetUIBlackboard().Basic().location);
  if (!waypoint)
    return;

  GetComputerSettings().team_code.team_code_reference_waypoint = waypoint->id;
  Profile::SetInteger("TeamcodeRefWaypoint", waypoint->id);
  Profile::Save();
  Changed();
}

void
TeamCodeWidget::OnFlarmLockClicked()
{
  TeamCodeSettings &team = GetComputerSettings().team_code;
  char callsign[4];
  std::strncpy(callsign, team.team_flarm_callsign.c_str(), sizeof(callsign) - 1);
  callsign[sizeof(callsign) - 1] = 0;
  if (!TextEntryDialog(callsign, sizeof(callsign), nullptr))
    return;

  if (callsign[0] == 0) {
    ClearTeamFlarmLock(team);
    Changed();
    return;
  }

  EnsureFlarmDatabasesLoaded();
  std::array<FlarmId, 30> ids;
  const std::size_t n = FlarmDetails::FindIdsByName(callsign, ids);
  if (n == 0) {
    ShowMessageBox(TranslateText("Unknown Competition Number"),
                   TranslateText("Not found"), MB_OK | MB_ICONINFORMATION);
    return;
  }

  const FlarmId id = PickFlarmTraffic(TranslateText("Set new teammate"),
                                      ids.data(), unsigned(n));
  if (!id.IsDefined())
    return;

  /* a target with NoTrack never becomes the team mate */
  if (const FlarmTraffic *r =
        GetUIBlackboard().Basic().flarm.traffic.FindTraffic(id);
      r != nullptr && r->no_track) {
    ShowMessageBox(TranslateText("This target has NoTrack enabled and may not be persisted."),
                   TranslateText("Privacy"), MB_OK);
    return;
  }

  SetTeamFlarm(GetComputerSettings(), id, callsign);
  Changed();
}

void
TeamCodeWidget::CreateButtons(WidgetDialog &dialog)
{
  dialog.AddButton(TranslateText("Set code"), [this]{ OnCodeClicked(); });
  dialog.AddButton(TranslateText("Set WP"), [this]{ OnSetWaypointClicked(); });
  dialog.AddButton(TranslateText("Flarm Lock"), [this]{ OnFlarmLockClicked(); });
}

} // namespace

void
ShowTeamCodeDialog()
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return;

  const DialogLook &look = UIGlobals::GetDialogLook();
  WidgetDialog dialog(WidgetDialog::Full{}, *parent, look,
                      TranslateText("Team Code"));
  auto widget = std::make_unique<TeamCodeWidget>(look);
  widget->CreateButtons(dialog);
  dialog.SetWidget(std::move(widget));
  dialog.AddButton(TranslateText("Close"), UI::ModalForm::RESULT_CANCEL);
  dialog.ShowModal();
}
