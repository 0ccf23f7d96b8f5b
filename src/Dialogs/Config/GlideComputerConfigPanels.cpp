#include "GlideComputerConfigPanels.hpp"
#include "Shell/Components.hpp"
#include "ConfigChanges.hpp"
#include "SaveOperations.hpp"

#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/DataField/Number.hpp"
#include "Forms/DataField/SafetyMC.hpp"
#include "Forms/UIGlobals.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr StaticEnumChoice auto_mc_modes[] = {
  {0, N_("Final glide"), N_("Adjusts MC for the fastest arrival. For contest sprint tasks, the MacCready is adjusted in order to cover the greatest distance in the remaining time and reach the finish height.")},
  {1, N_("Trending average climb"), N_("Sets MC to the trending average climb rate based on all climbs.")},
  {2, N_("Both"), N_("Uses trending average during task, then fastest arrival when in final glide mode.")},
  {0, nullptr},
};

constexpr StaticEnumChoice average_eff_times[] = {
  {0, N_("15 s"), N_("Preferred period for paragliders.")},
  {1, N_("30 s")},
  {2, N_("60 s")},
  {3, N_("90 s"), N_("Preferred period for gliders.")},
  {4, N_("2 min")},
  {5, N_("3 min")},
  {0, nullptr},
};

constexpr StaticEnumChoice speed_command_switches[] = {
  {0, N_("Off"), N_("Zeplor decides circling from the turn. The variometer report is not used.")},
  {1, N_("Flight mode"), N_("While flying, the variometer's cruise/climb report is the flight mode. Cruise ends the climb and restarts the average. Climb starts a new thermal. Final glide can still appear in cruise. On a Vega this is the circling output.")},
  {2, N_("Display mode"), N_("The page changes and the flight mode does not. Cruise shows the cruise page, including while turning, and hides final glide. Climb shows the vario page. On a Vega this is the speed-command switch.")},
  {0, nullptr},
};

constexpr StaticEnumChoice alternates_modes[] = {
  {0, N_("Simple"), N_("Reachable airfields are listed first (nearest at top), then outlanding sites (nearest at top).")},
  {1, N_("Task"), N_("Reachable airfields are listed first (smallest detour to the active turnpoint at top), then outlanding sites.")},
  {2, N_("Home"), N_("Reachable airfields are listed first (smallest detour toward home at top), then outlanding sites.")},
  {0, nullptr},
};

constexpr const char *TURN_BACK_HELP =
  "Show a green triangle on the map along the current track indicating the furthest point from which the active task waypoint or Goto target can still be reached with the current altitude and conditions. The triangle is only shown during cruise when the target is reachable.";

/** A changed choice into an enum setting, stored unsigned. */
template<typename E>
bool
SaveEnumSetting(const RowFormWidget &form, unsigned row, const char *key,
                E &field)
{
  if (!form.SaveValueEnum(row, field))
    return false;
  Profile::SetUnsigned(key, unsigned(field));
  return true;
}

double
VerticalSpeedStep(Unit unit) noexcept
{
  return unit == Unit::KNOTS ? 0.2 : unit == Unit::FEET_PER_MINUTE ? 10 : 0.1;
}

/** A MacCready row (user unit) into a setting in m/s, stored in tenths. */
bool
SaveTenthsOfVerticalSpeed(const RowFormWidget &form, unsigned row,
                          const char *key, double &field)
{
  const auto &df = static_cast<const DataFieldFloat &>(form.GetDataField(row));
  const Unit unit = Units::GetUserVerticalSpeedUnit();
  if (!UserUnitDiffers(df.GetValue(), df.GetStep(), field, unit))
    return false;
  field = Units::ToSysUnit(df.GetValue(), unit);
  Profile::SetInteger(key, int(std::lround(field * 10)));
  return true;
}

} // namespace

/* Glide Computer */

GlideComputerConfigPanel::GlideComputerConfigPanel() noexcept
  :RowFormWidget(UIGlobals::GetDialogLook())
{
}

void
GlideComputerConfigPanel::Prepare(ContainerWindow &, const PixelRect &)
{
  const ComputerSettings &s = GetComputerSettings();

  AddEnum(TranslateText("Auto MC mode"),
          TranslateText("This option defines which auto MacCready algorithm is used."),
          auto_mc_modes, unsigned(s.task.auto_mc_mode));
  AddBoolean(TranslateText("Wave assistant"),
             TranslateText("Enable detection and display of wave lift. When enabled, wave sources are identified and shown on the map."),
             s.wave_assistant);
  AddSpacer();
  SetExpertRow(SPACER1);
  AddBoolean(TranslateText("Block speed to fly"),
             TranslateText("If enabled, the command speed in cruise is set to the MacCready speed to fly in no vertical air-mass movement. If disabled, the command speed in cruise is set to the dolphin speed to fly, equivalent to the MacCready speed with vertical air-mass movement."),
             s.block_stf_enabled);
  SetExpertRow(BLOCK_STF);
  AddBoolean(TranslateText("Predict wind drift"),
             TranslateText("Account for wind drift for the predicted circling duration. This reduces the arrival height for legs with head wind."),
             s.task.glide.predict_wind_drift);
  SetExpertRow(PREDICT_WIND_DRIFT);
  AddBoolean(TranslateText("Nav. by baro altitude"),
             TranslateText("When enabled and if connected to a barometric altimeter, barometric altitude is used for all navigation functions. Otherwise GPS altitude is used."),
             s.nav_baro_altitude_enabled);
  SetExpertRow(NAV_BARO_ALTITUDE);
  AddEnum(TranslateText("GR average period"),
          TranslateText("Here you can decide on how many seconds of flight this calculation must be done. Normally for gliders a good value is 90-120 seconds, and for paragliders 15 seconds."),
          average_eff_times, unsigned(std::max(s.average_eff_time, 0)));
  SetExpertRow(AVERAGE_EFF_TIME);
  AddSpacer();
  SetExpertRow(SPACER2);
  AddEnum(TranslateText("Speed command switch"),
          TranslateText("How Zeplor uses the variometer's cruise/climb report."),
          speed_command_switches, unsigned(s.circling.speed_command_switch));
  SetExpertRow(SPEED_COMMAND_SWITCH);
  AddDuration(TranslateText("Cruise/Circling period"),
              TranslateText("How many seconds of turning before changing from cruise to circling mode."),
              std::chrono::seconds(2), std::chrono::seconds(30),
              std::chrono::seconds(1),
              std::chrono::seconds(std::lround(s.circling.cruise_to_circling_mode_switch_threshold)));
  SetExpertRow(CRUISE_TO_CIRCLING);
  AddDuration(TranslateText("Circling/Cruise period"),
              TranslateText("How many seconds of flying straight before changing from circling to cruise mode."),
              std::chrono::seconds(2), std::chrono::seconds(30),
              std::chrono::seconds(1),
              std::chrono::seconds(std::lround(s.circling.circling_to_cruise_mode_switch_threshold)));
  SetExpertRow(CIRCLING_TO_CRUISE);
}

bool
GlideComputerConfigPanel::Save(bool &_changed) noexcept
try {
  ComputerSettings &s = GetComputerSettings();
  bool changed = false;

  changed |= SaveEnumSetting(*this, AUTO_MC_MODE, "AutoMcMode",
                             s.task.auto_mc_mode);
  changed |= SaveValueBooleanToProfile(WAVE_ASSISTANT, "WaveAssistant",
                                       s.wave_assistant);
  changed |= SaveValueBooleanToProfile(BLOCK_STF, "BlockSpeedToFly",
                                       s.block_stf_enabled);
  changed |= SaveValueBooleanToProfile(PREDICT_WIND_DRIFT, "PredictWindDrift",
                                       s.task.glide.predict_wind_drift);
  changed |= SaveValueBooleanToProfile(NAV_BARO_ALTITUDE,
                                       "EnableNavBaroAltitude",
                                       s.nav_baro_altitude_enabled);

  const int period = int(GetValueEnum(AVERAGE_EFF_TIME));
  if (period != s.average_eff_time) {
    s.average_eff_time = period;
    Profile::SetUnsigned("AverEffTime", unsigned(period));
    GetConfigChanges().restart_required = true;
    changed = true;
  }

  changed |= SaveEnumSetting(*this, SPEED_COMMAND_SWITCH, "SpeedCommandSwitch",
                             s.circling.speed_command_switch);
  changed |= SaveDurationValue(*this, CRUISE_TO_CIRCLING,
                               "CruiseToCirclingModeSwitchThreshold",
                               s.circling.cruise_to_circling_mode_switch_threshold);
  changed |= SaveDurationValue(*this, CIRCLING_TO_CRUISE,
                               "CirclingToCruiseModeSwitchThreshold",
                               s.circling.circling_to_cruise_mode_switch_threshold);

  _changed |= changed;
  return true;
} catch (...) {
  return false;
}

/* Safety Factors */

void
FormatGlideRatio(char *buffer, std::size_t size, const GlidePolar &polar,
                 double mc_user) noexcept
{
  GlidePolar copy = polar;
  copy.SetMC(Units::ToSysUnit(mc_user, Units::GetUserVerticalSpeedUnit()));
  const double ratio = copy.GetBestLD();
  /* a polar with next to no sink gives a ratio too long for the field:
     "---" rather than a number cut short without its ":1" */
  const int length = std::isfinite(ratio)
    ? std::snprintf(buffer, size, ratio < 100 ? "%.1f:1" : "%.0f:1", ratio)
    : -1;
  if (length < 0 || std::size_t(length) >= size)
    std::snprintf(buffer, size, "---");
}

SafetyFactorsConfigPanel::SafetyFactorsConfigPanel() noexcept
  :RowFormWidget(UIGlobals::GetDialogLook())
{
  safety_mc_help[0] = 0;
}

void
SafetyFactorsConfigPanel::Prepare(ContainerWindow &, const PixelRect &)
{
  const ComputerSettings &s = GetComputerSettings();
  const TaskBehaviour &task = s.task;
  const GlidePolar &polar = s.polar.glide_polar_task;

  AddFloatUserUnit(TranslateText("Arrival height"),
                   TranslateText("The height above terrain that the glider should arrive at for a safe landing."),
                   "%.0f %s", "%.0f", 0, 2000, 10, false, UnitGroup::ALTITUDE,
                   task.safety_height_arrival);
  AddFloatUserUnit(TranslateText("Terrain height"),
                   TranslateText("The height above terrain that the glider must clear during final glide."),
                   "%.0f %s", "%.0f", 0, 1000, 10, false, UnitGroup::ALTITUDE,
                   task.route_planner.safety_height_terrain);
  AddEnum(TranslateText("Alternates mode"),
          TranslateText("Determines sorting of alternates in the alternates dialog and in abort mode."),
          alternates_modes, unsigned(task.abort_task_mode));
  AddFloat(TranslateText("Polar degradation"),
           /* xgettext:no-c-format */ TranslateText("A permanent polar degradation. 0% means no degradation, 50% indicates the glider's sink rate is doubled."),
           "%.0f %%", "%.0f", 0, 50, 1, false,
           std::round((1 - s.polar.degradation_factor) * 100), this);
  SetExpertRow(POLAR_DEGRADATION);
  AddBoolean(TranslateText("Auto bugs"),
             /* xgettext:no-c-format */ TranslateText("If enabled, adds 1% to the bugs setting after each full hour while flying."),
             s.polar.auto_bugs);
  SetExpertRow(AUTO_BUGS);

  const Unit vs = Units::GetUserVerticalSpeedUnit();
  const double step = VerticalSpeedStep(vs);
  WndProperty *task_mc =
    AddFloat(TranslateText("Startup Task MC"),
             TranslateText("The MacCready used at startup for speed-to-fly and task calculations. Changing it here also sets the live MacCready. Terrain reach, landable colours, abort and the Alternates list follow Reach polar, not this value unless Reach polar is Task MC."),
             "%.1f %s", "%.1f", 0, Units::ToUserUnit(5, vs), step, false,
             Units::ToUserUnit(task.task_mc, vs));
  static_cast<DataFieldFloat *>(task_mc->GetDataField())
    ->SetUnits(Units::GetUnitName(vs));

  /* the help of "Safety MC" tells whether glide ratios can be shown */
  const char *base = TranslateText("The MacCready used for terrain reach, landable colours, abort and the Alternates list when Reach polar is Safety MC. Alternate InfoBoxes and waypoint Alt. diff. Safety MC always use this value. Speed-to-fly is not affected. Higher values treat fewer fields as reachable.");
  if (polar.IsValid()) {
    const char *name = !s.plane.type.empty() ? s.plane.type.c_str()
      : s.plane.polar_name.c_str();
    char active[128] = "";
    if (*name != 0) {
      std::snprintf(active, sizeof(active), TranslateText("Active polar: %s"),
                    name);
    }
    std::snprintf(safety_mc_help, sizeof(safety_mc_help), "%s\n\n%s%s%s", base,
                  TranslateText("The glide ratio next to each value is the best glide ratio in still air at that MacCready setting, including bugs, ballast and polar degradation."),
                  *active != 0 ? "\n" : "", active);
  } else {
    std::snprintf(safety_mc_help, sizeof(safety_mc_help), "%s\n\n%s", base,
                  TranslateText("No glide polar is configured, so no glide ratio can be shown. Select a plane first."));
  }

  auto *safety_mc = new SafetyMCDataField("%.1f", "%.1f %s", 0,
                                          Units::ToUserUnit(10, vs),
                                          Units::ToUserUnit(task.safety_mc, vs),
                                          step, false, polar, this);
  safety_mc->SetUnits(Units::GetUnitName(vs));
  Add(TranslateText("Safety MC"), safety_mc_help, safety_mc);
  SetExpertRow(SAFETY_MC);

  AddReadOnly(TranslateText("Safety MC GR"));
  SetExpertRow(SAFETY_MC_GR);

  AddFloat(TranslateText("STF risk factor"),
           TranslateText("The STF risk factor reduces the MacCready setting used to calculate speed to fly as the glider gets low, in order to compensate for risk. Set to 0.0 for no compensation, 1.0 scales MC linearly with current height (with reference to height of the maximum climb). If considered, 0.3 is recommended."),
           "%.1f %s", "%.1f", 0, 1, 0.1, false, task.risk_gamma);
  SetExpertRow(RISK_GAMMA);

  AddBoolean(TranslateTextInContext("Setting", "Turn back marker"),
             TURN_BACK_HELP, task.turnback_marker);

  UpdateSafetyGlideRatio();
}

void
SafetyFactorsConfigPanel::UpdateSafetyGlideRatio() noexcept
{
  const PolarSettings &settings = GetComputerSettings().polar;
  GlidePolar polar = settings.glide_polar_task;
  if (polar.IsValid()) {
    const double degradation =
      std::clamp(GetValueFloat(POLAR_DEGRADATION), 0., 50.);
    polar.SetBugs((1 - degradation / 100) * settings.bugs);
  }

  static_cast<SafetyMCDataField &>(GetDataField(SAFETY_MC)).SetPolar(polar);

  if (polar.IsValid()) {
    char text[16];
    FormatGlideRatio(text, sizeof(text), polar, GetValueFloat(SAFETY_MC));
    SetText(SAFETY_MC_GR, text);
  } else
    SetText(SAFETY_MC_GR, TranslateText("Unknown"));
}

void
SafetyFactorsConfigPanel::OnModified(DataField &df) noexcept
{
  if (&df == &GetDataField(POLAR_DEGRADATION) ||
      &df == &GetDataField(SAFETY_MC))
    UpdateSafetyGlideRatio();
}

bool
SafetyFactorsConfigPanel::Save(bool &_changed) noexcept
try {
  ComputerSettings &s = GetComputerSettings();
  TaskBehaviour &task = s.task;
  bool changed = false;

  changed |= SaveValueUserUnitToProfile(ARRIVAL_HEIGHT, "SafetyAltitudeArrival",
                                        task.safety_height_arrival,
                                        UnitGroup::ALTITUDE);
  changed |= SaveValueUserUnitToProfile(TERRAIN_HEIGHT, "SafetyAltitudeTerrain",
                                        task.route_planner.safety_height_terrain,
                                        UnitGroup::ALTITUDE);
  changed |= SaveEnumSetting(*this, ALTERNATES_MODE, "AbortTaskMode",
                             task.abort_task_mode);

  const double percent = std::clamp(GetValueFloat(POLAR_DEGRADATION), 0., 50.);
  /* the row shows whole percents */
  if (std::fabs(percent - (1 - s.polar.degradation_factor) * 100) >= 0.5) {
    s.polar.degradation_factor = 1 - percent / 100;
    s.polar.ApplyBugs();
    Profile::GetMap().SetDouble("PolarDegradation", s.polar.degradation_factor);
    SettingsActions::PushComputerSettings(s);
    changed = true;
  }

  changed |= SaveValueBooleanToProfile(AUTO_BUGS, "AutoBugs",
                                       s.polar.auto_bugs);

  if (SaveTenthsOfVerticalSpeed(*this, TASK_MC, "TaskMacCready", task.task_mc)) {
    SettingsActions::SetMacCready(s, task.task_mc, true);
    changed = true;
  }

  changed |= SaveTenthsOfVerticalSpeed(*this, SAFETY_MC, "SafetyMacCready",
                                       task.safety_mc);

  const double risk = GetValueFloat(RISK_GAMMA);
  if (std::fabs(risk - task.risk_gamma) >= 0.001) {
    task.risk_gamma = risk;
    Profile::SetInteger("RiskGamma", int(std::lround(risk * 10)));
    changed = true;
  }

  changed |= SaveValueBooleanToProfile(TURN_BACK_MARKER, "TurnBackMarkerEnabled",
                                       task.turnback_marker);

  _changed |= changed;
  return true;
} catch (...) {
  return false;
}

std::unique_ptr<Widget>
CreateGlideComputerConfigPanel()
{
  return std::make_unique<GlideComputerConfigPanel>();
}

std::unique_ptr<Widget>
CreateSafetyFactorsConfigPanel()
{
  return std::make_unique<SafetyFactorsConfigPanel>();
}
