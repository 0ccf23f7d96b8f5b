#include "GaugeConfigPanels.hpp"
#include "Dialogs/Config/MapChoices.hpp"
#include "Shell/Components.hpp"
#include "InternalLinks.hpp"
#include "SaveOperations.hpp"

#include "Shell/MainWindow.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/DataField/Boolean.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/UIGlobals.hpp"
#include "Contest/ContestScorer.hpp"
#include "Foundation/OS/Translation.hpp"

namespace {

constexpr unsigned RADAR_OFF_ID = unsigned(TrafficConfigPanel::RADAR_OFF);

constexpr StaticEnumChoice radar_positions[] = {
  {RADAR_OFF_ID, N_("Off"), N_("Disable the traffic radar.")},
  {0, N_("Auto (follow InfoBoxes)")},
  {1, N_("Top left")},
  {2, N_("Top right")},
  {3, N_("Bottom left")},
  {4, N_("Bottom right")},
  {5, N_("Center top")},
  {6, N_("Center bottom")},
  {7, N_("Top left (avoid InfoBoxes)")},
  {8, N_("Top right (avoid InfoBoxes)")},
  {9, N_("Bottom left (avoid InfoBoxes)")},
  {10, N_("Bottom right (avoid InfoBoxes)")},
  {11, N_("Center top (avoid InfoBoxes)")},
  {12, N_("Center bottom (avoid InfoBoxes)")},
  {0, nullptr},
};

constexpr StaticEnumChoice fai_thresholds[] = {
  {0, N_("750km (FAI)")},
  {1, N_("500km (OLC, DMSt)")},
  {0, nullptr},
};

/* the contests offered, in menu order */
constexpr struct {
  Contest contest;
  const char *help;
} offered_contests[] = {
  {Contest::NONE, N_("Disable contest calculations")},
  {Contest::OLC_FAI, N_("Conforms to FAI triangle rules. Three turns and common start and finish. No leg less than 28% of total except for tasks longer than 500km: No leg less than 25% or larger than 45%.")},
  {Contest::OLC_CLASSIC, N_("Up to seven points including start and finish, finish height must not be lower than start height less 1000 meters.")},
  {Contest::OLC_LEAGUE, N_("The most recent contest with Sprint task rules.")},
  {Contest::OLC_PLUS, /* xgettext:no-c-format */ N_("A combination of Classic and FAI rules. 30% of the FAI score are added to the Classic score.")},
  {Contest::DMST, N_("Deutsche Meisterschaft im Streckensegelflug.")},
  {Contest::XCONTEST, N_("PG online contest with different track values: Free flight - 1 km = 1.0 point; flat triangle - 1 km = 1.2 p; FAI triangle - 1 km = 1.4 p.")},
  {Contest::DHV_XC, N_("European PG online contest of the DHV organization. Pretty much the same as the XContest rules, but with different track values: 1 km = 1.5 points, 1.75 p and 2.0 p for FAI triangles respectively.")},
  {Contest::SIS_AT, N_("Austrian online glider contest. Tracks around max. six waypoints are scored. The bounding box part with 1 km = 1.0 point and the additional zick-zack part with 1 km = 0.5 p.")},
  {Contest::NET_COUPE, N_("FFVP Federal Cup (NetCoupe) on WeGlide. The scored path has at most three turnpoints between start and finish and at least 25 km total. Points are proportional to credited distance, 100 divided by the glider handicap (DAeC-style index), and a success factor of 1.0 for a free flight or 1.2 for a task declared electronically before takeoff. Zeplor live scoring uses a success factor of 1.0 only, not the 1.2 multiplier for declared tasks.")},
  {Contest::WEGLIDE_FREE, N_("WeGlide combines multiple scoring systems in the WeGlide Free contest. The free score is a combination of the free distance score and the area bonus. For the area bonus, the scoring program determines the largest FAI triangle and the largest Out & Return distance that can be fitted into the flight route.")},
  {Contest::WEGLIDE_OR, N_("A start point, one turn point and a finish point are chosen from the flight path such that the distance between the start point and the turn point is maximized.")},
  {Contest::CHARRON, N_("LVZC Charron.online, 5 legs under 200km 6 legs above. Minimum leg distance is 20km, 5 points per km.")},
};

bool
BoolValue(const RowFormWidget &form, unsigned row) noexcept
{
  return static_cast<const DataFieldBoolean &>(form.GetDataField(row)).GetValue();
}

void
RelayoutMainWindow()
{
  if (auto *w = GetMainWindow())
    w->ReinitialiseLayout();
}

} // namespace

/* Thermal Assistant */

GaugesConfigPanel::GaugesConfigPanel() noexcept
  :RowFormWidget(UIGlobals::GetDialogLook())
{
}

void
GaugesConfigPanel::Prepare(ContainerWindow &, const PixelRect &)
{
  AddEnum(TranslateText("Thermal Assistant"),
          TranslateText("Enable and select the position of the thermal assistant when overlayed on the main screen."),
          thermal_assistant_position_choices,
          GetUISettings().thermal_assistant_position);
}

bool
GaugesConfigPanel::Save(bool &_changed) noexcept
try {
  if (SaveEnumValue(*this, POSITION, "TAPosition",
                    GetUISettings().thermal_assistant_position)) {
    RelayoutMainWindow();
    _changed = true;
  }
  return true;
} catch (...) {
  return false;
}

/* Traffic */

TrafficConfigPanel::TrafficConfigPanel() noexcept
  :RowFormWidget(UIGlobals::GetDialogLook())
{
}

void
TrafficConfigPanel::Prepare(ContainerWindow &, const PixelRect &)
{
  const TrafficSettings &t = GetUISettings().traffic;

  AddEnum(TranslateText("FLARM Radar"),
          TranslateText("Enable the traffic radar and choose its position on the main screen. The track bearing of the target relative to the track bearing of the aircraft is displayed as an arrow head, and a triangle pointing up or down shows the relative altitude of the target relative to you. In all modes, the color of the target indicates the threat level."),
          radar_positions,
          t.enable_gauge ? unsigned(t.gauge_location) : RADAR_OFF_ID, this);
  AddBoolean(TranslateText("Auto close FLARM"),
             TranslateText("Setting this to \"On\" will automatically close the FLARM dialog if there is no traffic. \"Off\" will keep the dialog open even without current traffic."),
             t.auto_close_dialog);
  SetExpertRow(AUTO_CLOSE);
  AddBoolean(TranslateText("No position target"),
             TranslateText("This parameter enables or disables the No Position Target Distance Ring in Flarm Radar"),
             t.no_position_target_distance_ring);
  AddBoolean(TranslateText("Spoken alerts"),
             TranslateText("Speak the collision alarms of FLARM, with the urgency, the clock position and whether the traffic is above or below: \"Traffic urgent! Three o'clock. Above.\" Obstacle and alert zone alarms are not spoken."),
             t.spoken_alerts);
  AddButton(TranslateText("Test spoken alert"), [] {
    PlayTrafficAlarmTest(GetUIBlackboard().Basic());
  });

  UpdateEnabled();
}

void
TrafficConfigPanel::UpdateEnabled() noexcept
{
  SetRowEnabled(NO_POSITION_TARGET, int(GetValueEnum(RADAR)) != RADAR_OFF);
}

void
TrafficConfigPanel::OnModified(DataField &) noexcept
{
  UpdateEnabled();
}

bool
TrafficConfigPanel::Save(bool &_changed) noexcept
try {
  TrafficSettings &t = GetUISettings().traffic;
  bool changed = false;

  const int location = int(GetValueEnum(RADAR));
  const bool enabled = location != RADAR_OFF;
  if (enabled != t.enable_gauge) {
    t.enable_gauge = enabled;
    Profile::SetBool("EnableFLARMGauge", enabled);
    changed = true;
  }

  /* a disabled radar keeps its last place */
  if (enabled && location != int(t.gauge_location)) {
    t.gauge_location = std::uint8_t(location);
    Profile::SetInteger("FlarmLocation", location);
    RelayoutMainWindow();
    changed = true;
  }

  changed |= SaveValueBooleanToProfile(AUTO_CLOSE, "AutoCloseFlarmDialog",
                                       t.auto_close_dialog);
  changed |= SaveValueBooleanToProfile(NO_POSITION_TARGET,
                                       "NoPositionTargetDistanceRing",
                                       t.no_position_target_distance_ring);
  changed |= SaveValueBooleanToProfile(SPOKEN_ALERTS, "FlarmSpokenAlerts",
                                       t.spoken_alerts);

  _changed |= changed;
  return true;
} catch (...) {
  return false;
}

/* Scoring */

ScoringConfigPanel::ScoringConfigPanel() noexcept
  :RowFormWidget(UIGlobals::GetDialogLook())
{
}

void
ScoringConfigPanel::Prepare(ContainerWindow &, const PixelRect &)
{
  const ContestSettings &contest = GetComputerSettings().contest;
  const MapSettings &map = GetUISettings().map;

  WndProperty *rules =
    AddEnumEmpty(TranslateText("Contest"),
                 TranslateText("Select the rules used for calculating optimal points for a contest."));
  auto &df = static_cast<DataFieldEnum &>(*rules->GetDataField());
  for (const auto &c : offered_contests)
    df.AddChoice(unsigned(c.contest), ContestToString(c.contest), nullptr,
                 TranslateText(c.help));
  df.SetValue(contest.contest);
  rules->RefreshDisplay();

  AddBoolean(TranslateText("Predict Contest"),
             TranslateText("If enabled, then the next task point is included in the score calculation, assuming that you will reach it."),
             contest.predict);
  AddSpacer();
  SetExpertRow(SPACER1);
  AddBoolean(TranslateText("FAI triangle areas"),
             TranslateText("Show FAI triangle areas on the map."),
             map.show_fai_triangle_areas, this);
  SetExpertRow(FAI_AREAS);
  AddEnum(TranslateText("FAI triangle threshold"),
          TranslateText("Specifies which threshold is used for \"large\" FAI triangles."),
          fai_thresholds, map.fai_triangle_threshold);
  SetExpertRow(FAI_THRESHOLD);
  AddSpacer();
  SetExpertRow(SPACER2);
  AddBoolean(/* xgettext:no-c-format */ TranslateText("95% dist. rule helpers"),
             TranslateText("Show helpers for Argentinean Federation \"95% distance\" rule. The AAT Distance Around Target InfoBox will show projected distance vs. maximum and change colors as you approach 95%."),
             map.show_95_percent_rule_helpers);
  SetExpertRow(PERCENT_95_HELPERS);

  UpdateAvailability();
}

void
ScoringConfigPanel::UpdateAvailability() noexcept
{
  SetRowAvailable(FAI_THRESHOLD, BoolValue(*this, FAI_AREAS));
}

void
ScoringConfigPanel::OnModified(DataField &) noexcept
{
  UpdateAvailability();
}

bool
ScoringConfigPanel::Save(bool &_changed) noexcept
try {
  ContestSettings &contest = GetComputerSettings().contest;
  MapSettings &map = GetUISettings().map;
  bool changed = false;

  changed |= SaveEnumValue(*this, CONTEST, "OLCRules", contest.contest);
  changed |= SaveValueBooleanToProfile(PREDICT, "PredictContest",
                                       contest.predict);
  changed |= SaveValueBooleanToProfile(FAI_AREAS, "ShowFAITriangleAreas",
                                       map.show_fai_triangle_areas);
  changed |= SaveEnumValue(*this, FAI_THRESHOLD, "FAITriangleThreshold",
                           map.fai_triangle_threshold);
  changed |= SaveValueBooleanToProfile(PERCENT_95_HELPERS,
                                       "Show95PercentRuleHelpers",
                                       map.show_95_percent_rule_helpers);

  /* the stored number follows the current numbering of the contests */
  if (Profile::Exists("OLCRules")) {
    unsigned layout;
    if (!Profile::GetUnsigned("ContestEnumLayout", layout) ||
        layout < ContestSettings::CURRENT_ENUM_LAYOUT) {
      Profile::SetUnsigned("ContestEnumLayout",
                           ContestSettings::CURRENT_ENUM_LAYOUT);
      Profile::SetInteger("OLCRules", contest.contest);
      contest.enum_layout = ContestSettings::CURRENT_ENUM_LAYOUT;
      changed = true;
    }
  }

  _changed |= changed;
  return true;
} catch (...) {
  return false;
}

std::unique_ptr<Widget>
CreateGaugesConfigPanel()
{
  return std::make_unique<GaugesConfigPanel>();
}

std::unique_ptr<Widget>
CreateTrafficConfigPanel()
{
  return std::make_unique<TrafficConfigPanel>();
}

std::unique_ptr<Widget>
CreateScoringConfigPanel()
{
  return std::make_unique<ScoringConfigPanel>();
}
