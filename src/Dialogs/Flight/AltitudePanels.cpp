#include "AltitudePanels.hpp"
#include "FlightSettingActions.hpp"
#include "Dialogs/Waypoint/WaypointListDialog.hpp"
#include "Device/Manager/MultipleDevices.hpp"
#include "FlightDataBlackboard/BlackboardListener.hpp"
#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Forms/DataField/Number.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/TwoWidgets.hpp"
#include "GeodataTypes/Waypoint.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "Toolkit/Job/MessageOperationEnvironment.hpp"
#include "Foundation/Formatter/GeoPointFormatter.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"

#include <optional>

namespace {

std::string
AltitudeText(bool available, double value)
{
  if (!available)
    return TranslateText("N/A");
  char buffer[32];
  FormatUserAltitude(value, buffer);
  return buffer;
}

} // namespace

std::array<std::string, 4>
GetAltitudeInfoTexts(const MoreData &basic, const DerivedInfo &calculated)
{
  return {
    AltitudeText(bool(basic.gps_altitude_available), basic.gps_altitude),
    AltitudeText(bool(basic.baro_altitude_available), basic.baro_altitude),
    AltitudeText(calculated.altitude_agl_valid, calculated.altitude_agl),
    AltitudeText(calculated.terrain_valid, calculated.terrain_altitude),
  };
}

std::array<std::string, 2>
GetATCReferenceTexts(const GeoPoint &reference, const Waypoints *waypoints)
{
  if (!reference.IsValid())
    return {"---", "---"};

  /* the index's flat distance is coarse: the range counts on the
     ellipsoid */
  WaypointPtr nearest;
  if (waypoints != nullptr)
    nearest = waypoints->LookupLocation(reference, 100);

  char buffer[64];
  const char *location = FormatUserGeoPoint(reference, buffer, sizeof(buffer));
  return {nearest != nullptr ? nearest->name : std::string{"---"},
          location != nullptr ? location : "---"};
}

namespace {

class ReadOnlyForm final : public RowFormWidget {
  const char *const captions[2];

public:
  ReadOnlyForm(const char *a, const char *b) noexcept
    :RowFormWidget(UIGlobals::GetDialogLook()), captions{a, b} {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    RowFormWidget::Prepare(parent, rc);
    AddReadOnly(TranslateText(captions[0]));
    AddReadOnly(TranslateText(captions[1]));
  }

};

class AltitudeInfoPanel final : public TwoWidgets, NullBlackboardListener {
public:
  AltitudeInfoPanel() noexcept
    :TwoWidgets(std::make_unique<ReadOnlyForm>(N_("Alt GPS"), N_("Alt Baro")),
                std::make_unique<ReadOnlyForm>(N_("H AGL"), N_("Terrain"))) {}

  void Refresh() {
    const auto texts = GetAltitudeInfoTexts(GetUIBlackboard().Basic(),
                                            GetUIBlackboard().Calculated());
    auto &first = static_cast<ReadOnlyForm &>(GetFirst());
    auto &second = static_cast<ReadOnlyForm &>(GetSecond());
    first.SetText(0, texts[0].c_str());
    first.SetText(1, texts[1].c_str());
    second.SetText(0, texts[2].c_str());
    second.SetText(1, texts[3].c_str());
  }

  void Show(const PixelRect &rc) override {
    Refresh();
    TwoWidgets::Show(rc);
    GetUIBlackboard().AddListener(*this);
  }

  void Hide() noexcept override {
    GetUIBlackboard().RemoveListener(*this);
    TwoWidgets::Hide();
  }

private:
  void OnGPSUpdate(const MoreData &) override {
    Refresh();
  }
};

bool
IsInchMercury() noexcept
{
  return Units::GetUserPressureUnit() == Unit::INCH_MERCURY;
}

/** The ground elevation an instrument reported, if any. */
std::optional<int>
GetReportedElevation()
{
  if (device_blackboard != nullptr) {
    const std::lock_guard lock{device_blackboard->mutex};
    const ExternalSettings &s = device_blackboard->Basic().settings;
    if (s.elevation_available)
      return s.elevation;
  }

  const ExternalSettings &s = GetUIBlackboard().Basic().settings;
  if (s.elevation_available)
    return s.elevation;
  return std::nullopt;
}

class AltitudeSetupPanel final : public RowFormWidget, DataFieldListener {
  DataField *qnh = nullptr, *elevation = nullptr;

public:
  AltitudeSetupPanel() noexcept :RowFormWidget(UIGlobals::GetDialogLook()) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    RowFormWidget::Prepare(parent, rc);

    const Unit p = Units::GetUserPressureUnit();
    const bool inhg = IsInchMercury();
    AddFloat(TranslateText("QNH"),
             TranslateText("Area pressure for barometric altimeter calibration.  This is set automatically if Vega connected."),
             inhg ? "%.2f" : "%.f", inhg ? "%.2f" : "%.f",
             Units::ToUserUnit(850, p), Units::ToUserUnit(1300, p),
             inhg ? 0.01 : 1, false,
             Units::ToUserUnit(GetComputerSettings().pressure.GetHectoPascal(), p),
             this);
    qnh = &GetDataField(0);
    static_cast<DataFieldFloat *>(qnh)->SetUnits(Units::GetUnitName(p));

    if (backend_components != nullptr && backend_components->devices) {
      MessageOperationEnvironment env;
      backend_components->devices->RequestElevation(env);
    }

    const char *help =
      TranslateText("Ground elevation for device calibration (meters).");
    if (const auto e = GetReportedElevation()) {
      AddInteger(TranslateText("Elevation"), help, "%d m", "%d", -500, 9000, 1, *e, this);
      elevation = &GetDataField(1);
    } else
      AddReadOnly(TranslateText("Elevation"), help, TranslateText("N/A"));
  }

private:
  void OnModified(DataField &df) noexcept override {
    if (&df == qnh) {
      FlightSettingActions::SetQNH(
        GetComputerSettings(),
        Units::ToSysUnit(GetValueFloat(0), Units::GetUserPressureUnit()), true);
    } else if (&df == elevation && backend_components != nullptr &&
               backend_components->devices) {
      MessageOperationEnvironment env;
      backend_components->devices->PutElevation(GetValueInteger(1), env);
    }
  }
};

class ATCReferencePanel final : public RowFormWidget {
public:
  ATCReferencePanel() noexcept :RowFormWidget(UIGlobals::GetDialogLook()) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    RowFormWidget::Prepare(parent, rc);
    AddReadOnly(TranslateText("Waypoint"));
    AddReadOnly(TranslateText("Location"));
    AddButton(TranslateText("Relocate"), [this]{ Relocate(); });
    AddButton(TranslateText("Clear"), [this]{
      GetComputerSettings().atc_reference.SetInvalid();
      Refresh();
    });
    Refresh();
  }

  void Refresh() {
    const auto texts =
      GetATCReferenceTexts(GetComputerSettings().atc_reference,
                           data_components != nullptr
                           ? data_components->waypoints.get() : nullptr);
    SetText(0, texts[0].c_str());
    SetText(1, texts[1].c_str());
  }

private:
  void Relocate() {
    if (data_components == nullptr || data_components->waypoints == nullptr)
      return;
    if (auto w = ShowWaypointListDialog(*data_components->waypoints,
                                        GetUIBlackboard().Basic().location))
      GetComputerSettings().atc_reference = w->location;
    Refresh();
  }
};

class ATCSetupPanel final : public RowFormWidget, DataFieldListener {
public:
  ATCSetupPanel() noexcept :RowFormWidget(UIGlobals::GetDialogLook()) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    RowFormWidget::Prepare(parent, rc);
    AddFloat(TranslateText("Mag declination"),
             TranslateText("Magnetic declination used to calculate radial to reference. Negative values are W declination, positive is E."),
             "%.0f°", "%.0f°", -30, 30, 1, false,
             GetComputerSettings().atc_declination.Radians() * 57.2957795131,
             this);
  }

private:
  void OnModified(DataField &) noexcept override {
    GetComputerSettings().atc_declination =
      Angle::Radians(GetValueFloat(0) * 0.017453292519943295);
  }
};

} // namespace

std::unique_ptr<Widget>
CreateAltitudeInfoPanel()
{
  return std::make_unique<AltitudeInfoPanel>();
}

std::unique_ptr<Widget>
CreateAltitudeSetupPanel()
{
  return std::make_unique<AltitudeSetupPanel>();
}

std::unique_ptr<Widget>
CreateATCReferencePanel()
{
  return std::make_unique<ATCReferencePanel>();
}

std::unique_ptr<Widget>
CreateATCSetupPanel()
{
  return std::make_unique<ATCSetupPanel>();
}
