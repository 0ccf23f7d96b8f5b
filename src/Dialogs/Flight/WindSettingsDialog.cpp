#include "WindSettingsDialog.hpp"
#include "FlightDataBlackboard/BlackboardListener.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/DataField/Number.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Shell/Components.hpp"
#include "Foundation/Geo/Angle.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"

#include <cmath>

unsigned
WindBearingDegrees(Angle bearing) noexcept
{
  const double d = std::round(bearing.AsBearing().Radians() * 57.2957795131);
  return unsigned(d) % 360;
}

namespace {

enum Row : unsigned {
  CIRCLING, ZIGZAG, EXTERNAL, TRAIL_DRIFT, SPACER, SOURCE, SPEED, DIRECTION,
};

const char *
WindSourceName(DerivedInfo::WindSource source) noexcept
{
  switch (source) {
  case DerivedInfo::WindSource::NONE: return TranslateText("None");
  case DerivedInfo::WindSource::MANUAL: return TranslateText("Manual");
  case DerivedInfo::WindSource::CIRCLING: return TranslateText("Circling");
  case DerivedInfo::WindSource::ZIGZAG: return TranslateText("ZigZag");
  case DerivedInfo::WindSource::EXTERNAL: return TranslateText("External");
  }
  return "";
}

class WindSettingsPanel final
  : public RowFormWidget, DataFieldListener, NullBlackboardListener {
  const bool edit_manual_wind, edit_trail_drift;
  bool manual_modified = false;
  Button *clear_button = nullptr;

public:
  WindSettingsPanel(bool _manual, bool _trail_drift) noexcept
    :RowFormWidget(UIGlobals::GetDialogLook()),
     edit_manual_wind(_manual), edit_trail_drift(_trail_drift) {}

  void SetClearButton(Button *b) noexcept { clear_button = b; }

  void ClearManualWind() {
    GetComputerSettings().wind.manual_wind_available.Clear();
    manual_modified = false;
    UpdateVector();
  }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    RowFormWidget::Prepare(parent, rc);
    const WindSettings &wind = GetComputerSettings().wind;

    AddBoolean(TranslateText("Circling wind"),
               TranslateText("Estimate the wind vector while circling. Requires only a GPS."),
               wind.circling_wind);
    AddBoolean(TranslateText("ZigZag wind"),
               TranslateText("Estimate the wind vector during glides. Requires an airspeed sensor."),
               wind.zig_zag_wind);
    AddBoolean(TranslateText("External wind"),
               TranslateText("Should Zeplor accept wind estimates from other instruments?"),
               wind.external_wind);

    if (edit_trail_drift)
      AddBoolean(TranslateText("Trail drift"),
                 TranslateText("Determines whether the snail trail is drifted with the wind when displayed in circling mode at near map scales. Switched Off, the snail trail stays uncompensated for wind drift. In circling this also applies to the projected track curve: On keeps it relative to the air mass; Off includes wind."),
                 GetUISettings().map.trail.wind_drift_enabled);
    else
      AddDummy();

    if (!edit_manual_wind)
      return;

    AddSpacer();
    AddReadOnly(TranslateText("Source"));
    const Unit unit = Units::GetUserUnitByGroup(UnitGroup::WIND_SPEED);
    AddFloat(TranslateText("Speed"),
             TranslateText("Manual adjustment of wind speed."), "%.0f %s", "%.0f",
             0, Units::ToUserUnit(200 / 3.6, unit), 1, false, 0, this);
    static_cast<DataFieldFloat &>(GetDataField(SPEED))
      .SetUnits(Units::GetUnitName(unit));
    AddAngle(TranslateText("Direction"),
             TranslateText("Manual adjustment of wind direction."),
             Angle::Zero(), 5, false, this);
  }

  void Show(const PixelRect &rc) override {
    if (edit_manual_wind) {
      UpdateVector();
      GetUIBlackboard().AddListener(*this);
    }
    RowFormWidget::Show(rc);
  }

  void Hide() noexcept override {
    if (edit_manual_wind)
      GetUIBlackboard().RemoveListener(*this);
    RowFormWidget::Hide();
  }

  bool Save(bool &changed) noexcept override {
    WindSettings &wind = GetComputerSettings().wind;
    bool estimators = SaveValueBoolean(CIRCLING, wind.circling_wind);
    estimators |= SaveValueBoolean(ZIGZAG, wind.zig_zag_wind);
    if (estimators) {
      Profile::GetMap().SetUnsigned("AutoWind", wind.GetLegacyAutoWindMode());
      changed = true;
    }

    if (SaveValueBooleanToProfile(EXTERNAL, "ExternalWind", wind.external_wind))
      changed = true;

    if (edit_trail_drift &&
        SaveValueBooleanToProfile(TRAIL_DRIFT, "TrailDrift",
                                  GetUISettings().map.trail.wind_drift_enabled))
      changed = true;

    if (changed)
      SettingsActions::MarkComputerSettingsChanged();
    return true;
  }

  void UpdateVector() {
    if (!edit_manual_wind)
      return;

    const DerivedInfo &calculated = GetUIBlackboard().Calculated();
    const WindSettings &wind = GetComputerSettings().wind;

    SetText(SOURCE, manual_modified
            ? TranslateText("Manual")
            : WindSourceName(calculated.wind_source));

    if (!manual_modified && !wind.manual_wind_available) {
      const Unit unit = Units::GetUserUnitByGroup(UnitGroup::WIND_SPEED);
      if (calculated.wind_available) {
        LoadValue(SPEED, Units::ToUserUnit(calculated.wind.norm, unit));
        LoadValue(DIRECTION,
                  Angle::Degrees(WindBearingDegrees(calculated.wind.bearing)));
      } else {
        LoadValue(SPEED, 0.);
        LoadValue(DIRECTION, Angle::Zero());
      }
    }

    if (clear_button != nullptr)
      clear_button->SetEnabled(bool(wind.manual_wind_available));
  }

private:
  void OnModified(DataField &df) noexcept override {
    if (&df != &GetDataField(SPEED) && &df != &GetDataField(DIRECTION))
      return;

    WindSettings &wind = GetComputerSettings().wind;
    wind.manual_wind.norm = Units::ToSysUnit(GetValueFloat(SPEED),
                                             Units::GetUserUnitByGroup(UnitGroup::WIND_SPEED));
    wind.manual_wind.bearing =
      Angle::Radians(GetValueAngle(DIRECTION).Degrees() * 0.017453292519943295);
    wind.manual_wind_available.Update(GetUIBlackboard().Basic().clock);
    manual_modified = true;
    UpdateVector();
  }

  void OnCalculatedUpdate(const MoreData &, const DerivedInfo &) override {
    UpdateVector();
  }
};

} // namespace

std::unique_ptr<Widget>
CreateWindConfigPanel()
{
  return std::make_unique<WindSettingsPanel>(false, false);
}

void
ShowWindSettingsDialog()
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return;

  auto panel = std::make_unique<WindSettingsPanel>(true, true);
  WindSettingsPanel &p = *panel;
  WidgetDialog dialog(WidgetDialog::Full{}, *parent, UIGlobals::GetDialogLook(),
                      TranslateText("Wind Settings"), std::move(panel));
  Button &clear = dialog.AddButton(TranslateText("Clear"),
                                   [&p]{ p.ClearManualWind(); });
  p.SetClearButton(&clear);
  dialog.AddButton(TranslateText("Close"), 2);
  dialog.ShowModal();
}
