#include "TrafficDetailsDialog.hpp"
#include "TrafficTexts.hpp"
#include "Device/FLARM/FlarmColors.hpp"
#include "Device/FLARM/FlarmDatabases.hpp"
#include "Device/FLARM/FlarmDetails.hpp"
#include "FlightDataBlackboard/BlackboardListener.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/FLARM/FlarmTraffic.hpp"
#include "FlightData/MoreData.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Toolkit/Window/ModalForm.hpp"
#include "Forms/Entry/TextEntryDialog.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/Formatter/AngleFormatter.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/Geo/GeoVector.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "GlideComputer/Team/TeamCode.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "Toolkit/Controls/ColorButtonRenderer.hpp"
#include "Toolkit/Look/DialogLook.hpp"

#include <cmath>
#include <cstring>

static void
ShowNoTrackMessage()
{
  ShowMessageBox(TranslateText("This target has NoTrack enabled and may not be persisted."),
                 TranslateText("Privacy"), MB_OK);
}

TrafficChange
ChangeTrafficCallsign(FlarmId id, const FlarmTraffic *r, std::string_view name)
{
  if (r != nullptr && r->no_track)
    return TrafficChange::NO_TRACK;
  if (!FlarmDetails::SetName(id, name))
    return TrafficChange::REFUSED;
  SaveFlarmNames();
  return TrafficChange::STORED;
}

TrafficChange
ChangeTrafficColor(FlarmId id, const FlarmTraffic *r, unsigned color)
{
  if (r != nullptr && r->no_track)
    return TrafficChange::NO_TRACK;
  if (color > 4)
    return TrafficChange::REFUSED;
  SetFlarmColor(id, FlarmColor(color));
  return TrafficChange::STORED;
}

TrafficChange
MakeTrafficTeamMate(FlarmId id, const FlarmTraffic *r)
{
  if (r != nullptr && r->no_track)
    return TrafficChange::NO_TRACK;
  SetTeamFlarm(GetComputerSettings(), id, nullptr);
  SettingsActions::MarkComputerSettingsChanged();
  return TrafficChange::STORED;
}

namespace {

constexpr int RESULT_OK = 2;

enum Row : unsigned {
  CALLSIGN, CHANGE_CALLSIGN, SPACER1, DISTANCE, ALTITUDE, VARIO, SPACER2,
  PILOT, AIRPORT, RADIO, PLANE, DATA_SOURCE, TRAFFIC_SOURCE,
};

class FlarmTrafficDetailsWidget final
  : public RowFormWidget, public NullBlackboardListener {
  WidgetDialog &dialog;
  const FlarmId id;

public:
  FlarmTrafficDetailsWidget(WidgetDialog &_dialog, FlarmId _id) noexcept
    :RowFormWidget(_dialog.GetLook()), dialog(_dialog), id(_id) {}

  void CreateButtons();

  void Update();
  void UpdateLive(const FlarmTraffic *r);

  const FlarmTraffic *FindRecord() const noexcept {
    return GetUIBlackboard().Basic().flarm.traffic.FindTraffic(id);
  }

  void SetColor(unsigned color);
  void SetTeam();
  void ChangeCallsign();

  /* Widget */
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;

  void Show(const PixelRect &rc) override {
    RowFormWidget::Show(rc);
    Update();
    GetUIBlackboard().AddListener(*this);
  }

  void Hide() noexcept override {
    GetUIBlackboard().RemoveListener(*this);
    RowFormWidget::Hide();
  }

  /* BlackboardListener */
  void OnGPSUpdate(const MoreData &) override {
    try {
      Update();
    } catch (...) {
    }
  }
};

void
FlarmTrafficDetailsWidget::Prepare(ContainerWindow &, const PixelRect &)
{
  AddReadOnly(TranslateText("Callsign"));
  AddButton(TranslateText("Change callsign"), [this]{ ChangeCallsign(); });
  AddSpacer();
  AddReadOnly(TranslateText("Distance"));
  AddReadOnly(TranslateText("Altitude"));
  AddReadOnly(TranslateText("Vario"));
  AddSpacer();
  AddReadOnly(TranslateText("Pilot"));
  AddReadOnly(TranslateText("Airport"));
  AddReadOnly(TranslateText("Radio frequency"));
  AddReadOnly(TranslateText("Plane type"));
  AddReadOnly(TranslateText("Data source"));
  AddReadOnly(TranslateText("Traffic source"));
  Update();
}

static const char *
OrDashes(const std::string &s) noexcept
{
  return s.empty() ? "--" : s.c_str();
}

void
FlarmTrafficDetailsWidget::Update()
{
  const FlarmTraffic *r = FindRecord();
  const FlarmDetailsRecord d = FlarmDetails::LookupRecord(id);

  char caption[64];
  std::snprintf(caption, sizeof(caption), "%s (%s)",
                TranslateText("Traffic Details"), id.Format().c_str());
  dialog.SetCaption(caption);

  SetText(PILOT, OrDashes(d.pilot));
  if (!d.plane_type.empty())
    SetText(PLANE, d.plane_type.c_str());
  else if (r != nullptr)
    SetText(PLANE, TranslateText(GetFlarmAircraftTypeName(r->type)));
  else
    SetText(PLANE, "--");
  SetText(AIRPORT, OrDashes(d.airfield));
  SetText(RADIO, FormatTrafficFrequency(d.frequency).c_str());
  SetText(CALLSIGN, FormatTrafficCallsign(d, r != nullptr ? r->name.c_str()
                                          : nullptr).c_str());
  SetText(DATA_SOURCE, TranslateText(GetTrafficDataSource(d, r)));
  SetText(TRAFFIC_SOURCE, FormatTrafficSource(r).c_str());

  UpdateLive(r);
}

void
FlarmTrafficDetailsWidget::UpdateLive(const FlarmTraffic *r)
{
  if (r == nullptr || !r->location_available) {
    SetText(DISTANCE, "--");
    SetText(ALTITUDE, "--");
    SetText(VARIO, "--");
    return;
  }

  const MoreData &basic = GetUIBlackboard().Basic();

  double distance = r->distance;
  Angle bearing = Angle::FromXY(r->relative_north, r->relative_east);
  if (basic.location_available && basic.location.IsValid() &&
      r->location.IsValid()) {
    const GeoVector v{basic.location, r->location};
    distance = v.distance;
    bearing = v.bearing;
  }

  char value[20];
  FormatUserDistanceSmart(distance, value);
  char delta[32];
  FormatAngleDelta(delta, sizeof(delta), bearing - basic.track);
  SetText(DISTANCE, (std::string(value) + " " + delta).c_str());

  std::string altitude;
  if (r->altitude_available) {
    char buffer[32];
    FormatUserAltitude(r->altitude, buffer);
    altitude = std::string(buffer) + " ";
  }
  altitude += FormatVerticalAngle(r->relative_altitude, distance);
  SetText(ALTITUDE, altitude.c_str());

  if (r->climb_rate_received) {
    char buffer[32];
    FormatUserVerticalSpeed(r->climb_rate, buffer);
    SetText(VARIO, buffer);
  } else
    SetText(VARIO, "--");
}

void
FlarmTrafficDetailsWidget::SetColor(unsigned color)
{
  switch (ChangeTrafficColor(id, FindRecord(), color)) {
  case TrafficChange::NO_TRACK:
    ShowNoTrackMessage();
    break;
  case TrafficChange::STORED:
    dialog.SetModalResult(RESULT_OK);
    break;
  case TrafficChange::REFUSED:
    break;
  }
}

void
FlarmTrafficDetailsWidget::SetTeam()
{
  const FlarmTraffic *r = FindRecord();
  if (r != nullptr && r->no_track) {
    ShowNoTrackMessage();
    return;
  }
  if (ShowMessageBox(TranslateText("Do you want to set this FLARM contact as your new teammate?"),
                     TranslateText("New Teammate"), MB_YESNO) != IDYES)
    return;
  if (MakeTrafficTeamMate(id, FindRecord()) == TrafficChange::STORED)
    dialog.SetModalResult(RESULT_OK);
}

void
FlarmTrafficDetailsWidget::ChangeCallsign()
{
  if (const FlarmTraffic *r = FindRecord(); r != nullptr && r->no_track) {
    ShowNoTrackMessage();
    return;
  }

  char name[21] = "";
  if (const auto current = FlarmDetails::LookupCallsign(id))
    std::strncpy(name, current->c_str(), sizeof(name) - 1);
  if (!TextEntryDialog(name, sizeof(name), TranslateText("Callsign")))
    return;

  /* the target may have switched NoTrack on meanwhile */
  if (ChangeTrafficCallsign(id, FindRecord(), name) == TrafficChange::NO_TRACK) {
    ShowNoTrackMessage();
    return;
  }
  Update();
}

void
FlarmTrafficDetailsWidget::CreateButtons()
{
  static constexpr Color colors[] = {
    Color(116, 255, 0), Color(0, 144, 255), Color(255, 232, 0),
    Color(255, 0, 203),
  };
  const ButtonLook &look = dialog.GetLook().button;
  for (unsigned i = 0; i < 4; ++i)
    dialog.AddButton(std::make_unique<ColorButtonRenderer>(look, colors[i]),
                     [this, i]{ SetColor(i + 1); });
  dialog.AddButton(TranslateText("Clear"), [this]{ SetColor(0); });
  dialog.AddButton(TranslateText("Team"), [this]{ SetTeam(); });
}

} // namespace

bool
ShowTrafficDetailsDialog(FlarmId id)
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return false;

  EnsureFlarmDatabasesLoaded();
  WidgetDialog dialog(WidgetDialog::Full{}, *parent,
                      UIGlobals::GetDialogLook(),
                      TranslateText("Traffic Details"));
  auto widget = std::make_unique<FlarmTrafficDetailsWidget>(dialog, id);
  widget->CreateButtons();
  dialog.SetWidget(std::move(widget));
  dialog.AddButton(TranslateText("Close"), UI::ModalForm::RESULT_CANCEL);
  return dialog.ShowModal() == RESULT_OK;
}
