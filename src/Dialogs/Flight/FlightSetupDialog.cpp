#include "FlightSetupDialog.hpp"
#include "FlightSettingActions.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Profile/MosmixForecast.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Forms/DataField/Number.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Markdown/Links.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/UIGlobals.hpp"
#include "Shell/Components.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "Toolkit/Window/Timer.hpp"
#include "Weather/Mosmix/ForecastTemperatureFetcher.hpp"
#include "NetClient/Curl/Global.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

double
BallastRowMaximum(double capacity) noexcept
{
  return capacity < 5 ? 400. : std::ceil(0.2 * capacity) * 5;
}

bool
IsAboveMaxTakeoffMass(const GlidePolar &polar, double max_takeoff_mass) noexcept
{
  return max_takeoff_mass > 0 && polar.GetTotalMass() > max_takeoff_mass;
}

namespace {

enum Row : unsigned {
  MC, CREW, BALLAST, WING_LOADING, BUGS, QNH, ALTITUDE, MAX_TEMPERATURE,
};

class FlightSetupPanel final : public RowFormWidget, DataFieldListener {
  UI::PeriodicTimer timer{[this]{ OnTimer(); }};
  Button *dump_button = nullptr;
  double last_altitude = -2;
  /* the Max. temp. row as created, in the user's unit */
  double created_temperature = 0;
  /* kelvin; put into the Max. temp. row by a forecast */
  std::optional<double> forecast_temperature;
  /* today's MOSMIX fetch; abandoned with the panel */
  std::unique_ptr<ForecastTemperatureFetcher> fetcher;

public:
  FlightSetupPanel() noexcept
    :RowFormWidget(UIGlobals::GetDialogLook()) {}

  void SetDumpButton(Button *b) noexcept { dump_button = b; }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Unprepare() noexcept override {
    /* no late forecast into rows that are gone */
    fetcher.reset();
    RowFormWidget::Unprepare();
  }
  void Show(const PixelRect &rc) override;
  void Hide() noexcept override;
  bool Save(bool &changed) noexcept override;

  void FlipBallastTimer();

  /**
   * A forecast of the day's maximum temperature (kelvin) arrived: shown,
   * and the row locked, unless the pilot changed the row already.
   */
  void DeliverForecast(double kelvin);

private:
  static ComputerSettings &Settings() noexcept { return GetComputerSettings(); }
  static GlidePolar &Polar() noexcept {
    return Settings().polar.glide_polar_task;
  }

  DataFieldFloat &Float(unsigned i) const noexcept {
    return static_cast<DataFieldFloat &>(GetDataField(i));
  }

  bool Focused(unsigned i) const noexcept {
    return GetControl(i).HasFocus();
  }

  /** Today's MOSMIX maximum temperature: the stored one, else fetched. */
  void StartForecast();
  void SetBallastTimer(bool on);
  void SetButtons();
  void RefreshPolarRows();
  void RefreshAltitude();
  void OnTimer();

  void OnModified(DataField &df) noexcept override;
};

bool
IsInchMercury() noexcept
{
  return Units::GetUserPressureUnit() == Unit::INCH_MERCURY;
}

void
FlightSetupPanel::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  RowFormWidget::Prepare(parent, rc);
  const ComputerSettings &settings = Settings();
  const GlidePolar &polar = Polar();

  const Unit vs = Units::GetUserVerticalSpeedUnit();
  const double vs_step = vs == Unit::KNOTS ? 0.2
    : vs == Unit::FEET_PER_MINUTE ? 10 : 0.1;
  AddFloat(TranslateText("MacCready"),
           TranslateText("The MacCready setting: the climb rate expected in the next thermal.  Setting it here switches auto MacCready off."),
           "%.1f %s", "%.1f", 0, Units::ToUserUnit(5, vs), vs_step, false,
           Units::ToUserUnit(polar.GetMC(), vs), this);
  /* the rows were drawn before their units came */
  Float(MC).SetUnits(Units::GetUnitName(vs));
  GetControl(MC).RefreshDisplay();

  const Unit mass = Units::GetUserMassUnit();
  AddFloat(TranslateText("Crew"),
           TranslateText("All masses loaded to the glider beyond the empty weight including pilot and copilot, but not water ballast."),
           "%.0f %s", "%.0f", 0, Units::ToUserUnit(300, mass), 5, false,
           Units::ToUserUnit(polar.GetCrewMass(), mass), this);
  Float(CREW).SetUnits(Units::GetUnitName(mass));
  GetControl(CREW).RefreshDisplay();

  AddFloat(TranslateText("Ballast"),
           TranslateText("Ballast of the glider. Press \"Dump/Stop\" to toggle count-down of the ballast volume according to the dump rate specified in the configuration settings."),
           "%.0f l", "%.0f", 0,
           std::ceil(0.2 * settings.plane.max_ballast) * 5, 5, false, 0, this);

  const Unit wl = Units::GetUserWingLoadingUnit();
  WndProperty *w = AddFloat(TranslateText("Wing loading"),
           TranslateText("The current wing loading, calculated from the glider's empty weight, crew weight, and ballast. Shown in red when the glider is heavier than its MTOW."),
           "%.1f %s", "%.0f", 0, 300, 5, false, 0);
  w->SetReadOnly(true);
  Float(WING_LOADING).SetUnits(Units::GetUnitName(wl));
  GetControl(WING_LOADING).RefreshDisplay();

  AddFloat(TranslateText("Bugs"),
           /* xgettext:no-c-format */ TranslateText("How clean the glider is. Set to 0% for clean, larger numbers as the wings pick up bugs or get wet. 50% indicates the glider's sink rate is doubled."),
           "%.0f %%", "%.0f", 0, 50, 1, false,
           (1 - settings.polar.bugs) * 100, this);

  const Unit p = Units::GetUserPressureUnit();
  const bool inhg = IsInchMercury();
  AddFloat(TranslateText("QNH"),
           TranslateText("Area pressure for barometric altimeter calibration. This is set automatically if Vega is connected."),
           inhg ? "%.2f %s" : "%.f %s", inhg ? "%.2f" : "%.f",
           Units::ToUserUnit(850, p), Units::ToUserUnit(1300, p),
           inhg ? 0.01 : 1, false,
           Units::ToUserUnit(settings.pressure.GetHectoPascal(), p), this);
  Float(QNH).SetUnits(Units::GetUnitName(p));
  GetControl(QNH).RefreshDisplay();

  AddReadOnlyFloat(TranslateText("Altitude"), nullptr, "%.0f %s", UnitGroup::ALTITUDE, 0);

  const Unit t = Units::GetUserTemperatureUnit();
  AddFloat(TranslateText("Max. temp."),
           TranslateText("The day's maximum ground temperature. A dry adiabat from it against the outside air temperature measured while climbing gives the estimated thermal ceiling; the cloud base needs a humidity probe as well. Both are drawn on the temperature trace page of the Analysis dialog, once the glider has climbed through the layer."),
           "%.0f %s", "%.0f",
           Units::ToUserUnit(223.15, t), Units::ToUserUnit(333.15, t), 1, false,
           Units::ToUserUnit(settings.forecast_temperature, t));
  Float(MAX_TEMPERATURE).SetUnits(Units::GetUnitName(t));
  GetControl(MAX_TEMPERATURE).RefreshDisplay();
  created_temperature = GetValueFloat(MAX_TEMPERATURE);

  if (settings.weather.mosmix_forecast_temperature && global_curl != nullptr)
    StartForecast();
}

void
FlightSetupPanel::StartForecast()
{
  const BrokenDateTime now = BrokenDateTime::NowUTC();
  if (!now.IsPlausible())
    return;

  /* a forecast fetched earlier today */
  if (const auto kelvin = LoadMosmixForecast(Profile::GetMap(), now)) {
    DeliverForecast(*kelvin);
    return;
  }

  const MoreData &basic = GetUIBlackboard().Basic();
  if (!CanFetchMosmixForecast(Profile::GetMap(), now) ||
      !basic.location_available)
    return;

  fetcher = std::make_unique<ForecastTemperatureFetcher>(
    *global_curl, MosmixServers::FromProfile(Profile::GetMap()));
  fetcher->Start(now, basic.location, [this](double kelvin) {
    DeliverForecast(kelvin);
  });
}

void
FlightSetupPanel::DeliverForecast(double kelvin)
{
  if (!CanShowMosmixForecast(GetValueFloat(MAX_TEMPERATURE),
                             created_temperature))
    return;

  forecast_temperature = kelvin;
  Settings().forecast_temperature = kelvin;

  const Unit t = Units::GetUserTemperatureUnit();
  LoadValue(MAX_TEMPERATURE, Units::ToUserUnit(kelvin, t));
  created_temperature = GetValueFloat(MAX_TEMPERATURE);
  char format[64];
  snprintf(format, sizeof(format), "%%.1f %s  DWD MOSMIX",
           Units::GetUnitName(t));
  Float(MAX_TEMPERATURE).SetDisplayFormat(format);
  Float(MAX_TEMPERATURE).SetUnits("");
  GetControl(MAX_TEMPERATURE).RefreshDisplay();
  SetRowEnabled(MAX_TEMPERATURE, false);
}

void
FlightSetupPanel::Show(const PixelRect &rc)
{
  RowFormWidget::Show(rc);
  timer.Schedule(std::chrono::milliseconds(500));
  OnTimer();
  SetButtons();
  RefreshPolarRows();
}

void
FlightSetupPanel::Hide() noexcept
{
  timer.Cancel();
  RowFormWidget::Hide();
}

bool
FlightSetupPanel::Save(bool &changed) noexcept
{
  double &t = Settings().forecast_temperature;
  if (SaveValueUserUnit(MAX_TEMPERATURE, t, UnitGroup::TEMPERATURE)) {
    const BrokenDateTime now = BrokenDateTime::NowUTC();
    if (IsMosmixManualEntry(forecast_temperature, t) && now.IsPlausible())
      MarkMosmixManualEntry(Profile::GetMap(), now);
    changed = true;
  }
  return true;
}

void
FlightSetupPanel::SetButtons()
{
  if (dump_button == nullptr)
    return;
  dump_button->SetEnabled(Polar().GetBallastLitres() > 0);
  dump_button->SetCaption(Settings().polar.ballast_timer_active ? TranslateText("Stop")
                           : TranslateText("Dump"));
}

void
FlightSetupPanel::SetBallastTimer(bool on)
{
  ComputerSettings &settings = Settings();
  if (on && settings.plane.dump_time == 0) {
    if (ShowMessageBox(TranslateText("Ballast dump time is 0 in plane profile.\nOpen Plane configuration now?"),
                       TranslateText("Flight Setup"),
                       MB_YESNO | MB_ICONWARNING) == IDYES)
      handle_internal_link("zeplor://config/planes");
    return;
  }

  on = on && Polar().GetBallastLitres() > 0;
  if (on != settings.polar.ballast_timer_active) {
    SettingsActions::SetBallastDumping(settings, on);
    SetButtons();
  }
}

void
FlightSetupPanel::FlipBallastTimer()
{
  SetBallastTimer(!Settings().polar.ballast_timer_active);
}

void
FlightSetupPanel::RefreshPolarRows()
{
  const GlidePolar &polar = Polar();

  const bool ballast = polar.GetBallastRatio() > 0;
  SetRowVisible(BALLAST, ballast);
  if (ballast) {
    Float(BALLAST).SetMax(BallastRowMaximum(polar.GetBallastCapacity()));
    if (!Focused(BALLAST) &&
        std::fabs(GetValueFloat(BALLAST) - polar.GetBallastLitres()) >= 0.5)
      LoadValue(BALLAST, polar.GetBallastLitres());
  }

  const double wing_loading = polar.GetWingLoading();
  SetRowVisible(WING_LOADING, wing_loading > 0);
  if (wing_loading > 0) {
    const double user = Units::ToUserUnit(wing_loading,
                                          Units::GetUserWingLoadingUnit());
    if (std::fabs(GetValueFloat(WING_LOADING) - user) >= 0.05)
      LoadValue(WING_LOADING, user);
  }

  GetControl(WING_LOADING).SetWarning(
    IsAboveMaxTakeoffMass(polar, Settings().plane.max_takeoff_mass));
}

void
FlightSetupPanel::RefreshAltitude()
{
  const MoreData &basic = GetUIBlackboard().Basic();
  const ComputerSettings &settings = Settings();

  double altitude;
  if (basic.pressure_altitude_available && settings.pressure_available)
    altitude = settings.pressure.PressureToQNHAltitude(basic.pressure_altitude);
  else if (basic.baro_altitude_available)
    altitude = basic.baro_altitude;
  else {
    SetRowVisible(ALTITUDE, false);
    return;
  }

  if (std::fabs(altitude - last_altitude) >= 1) {
    last_altitude = altitude;
    LoadValue(ALTITUDE, altitude, UnitGroup::ALTITUDE);
  }
  SetRowVisible(ALTITUDE, true);
}

void
FlightSetupPanel::OnTimer()
{
  ComputerSettings &settings = Settings();
  const GlidePolar &polar = Polar();

  if (settings.polar.ballast_timer_active)
    FlightSettingActions::SetBallastLitres(settings, polar.GetBallastLitres(),
                                           true);

  const Unit mass = Units::GetUserMassUnit();
  if (!Focused(CREW)) {
    const double crew = Units::ToUserUnit(polar.GetCrewMass(), mass);
    if (std::fabs(GetValueFloat(CREW) - crew) >= 0.5)
      LoadValue(CREW, crew);
  }

  RefreshPolarRows();
  SetButtons();

  if (!Focused(BUGS)) {
    const double bugs = (1 - settings.polar.bugs) * 100;
    if (std::fabs(GetValueFloat(BUGS) - bugs) >= 0.5)
      LoadValue(BUGS, bugs);
  }

  if (!Focused(QNH)) {
    const double qnh = Units::ToUserUnit(settings.pressure.GetHectoPascal(),
                                         Units::GetUserPressureUnit());
    const double half_step = IsInchMercury() ? 0.005 : 0.5;
    if (std::fabs(GetValueFloat(QNH) - qnh) >= half_step)
      LoadValue(QNH, qnh);
  }

  RefreshAltitude();

  if (!Focused(MC))
    LoadValue(MC, Units::ToUserUnit(polar.GetMC(),
                                    Units::GetUserVerticalSpeedUnit()));
}

void
FlightSetupPanel::OnModified(DataField &df) noexcept
{
  ComputerSettings &settings = Settings();
  if (&df == &GetDataField(MC)) {
    FlightSettingActions::SetMacCready(
      settings, Units::ToSysUnit(GetValueFloat(MC),
                                 Units::GetUserVerticalSpeedUnit()), true);
  } else if (&df == &GetDataField(CREW)) {
    FlightSettingActions::SetCrewMass(
      settings, Units::ToSysUnit(GetValueFloat(CREW), Units::GetUserMassUnit()),
      true);
    RefreshPolarRows();
  } else if (&df == &GetDataField(BALLAST)) {
    FlightSettingActions::SetBallastLitres(settings, GetValueFloat(BALLAST),
                                           true);
    SetButtons();
    RefreshPolarRows();
  } else if (&df == &GetDataField(BUGS)) {
    SettingsActions::SetBugs(settings, 1 - 0.01 * GetValueFloat(BUGS), true);
  } else if (&df == &GetDataField(QNH)) {
    FlightSettingActions::SetQNH(
      settings, Units::ToSysUnit(GetValueFloat(QNH),
                                 Units::GetUserPressureUnit()), true);
    RefreshAltitude();
  }
}

} // namespace

void
dlgBasicSettingsShowModal()
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return;

  std::string caption = TranslateText("Flight Setup");
  /* no dangling dash without a polar name */
  if (const char *polar = GetComputerSettings().plane.polar_name.c_str();
      *polar != 0) {
    caption += " - ";
    caption += polar;
  }
  if (caption.size() > 127) {
    /* on a whole UTF-8 character */
    std::size_t n = 127;
    while (n > 0 && (static_cast<unsigned char>(caption[n]) & 0xc0) == 0x80)
      --n;
    caption.resize(n);
  }

  auto panel = std::make_unique<FlightSetupPanel>();
  FlightSetupPanel &p = *panel;
  WidgetDialog dialog(WidgetDialog::Full{}, *parent,
                      UIGlobals::GetDialogLook(), caption, std::move(panel));
  Button &dump = dialog.AddButton(TranslateText("Dump"),
                                  [&p]{ p.FlipBallastTimer(); });
  p.SetDumpButton(&dump);
  dialog.AddButton(TranslateText("Close"), 2);
  dialog.ShowModal();
}
