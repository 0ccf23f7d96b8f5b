#include "Task.hpp"
#include "Dialogs.hpp"
#include "Panels.hpp"
#include "Shared.hpp"
#include "InfoBoxes/Data.hpp"
#include "InfoBoxes/InfoBoxesHooks.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

/* the task manager's figures that are not in the calculated record */
struct CommonFigures {
  TaskCommonStats stats;
  GlidePolar safety_polar{0};
  unsigned max_start_height = 0;
};

std::optional<CommonFigures>
GetCommonFigures() noexcept
{
  auto *task_manager = InfoBoxHooks::get_task_manager();
  if (task_manager == nullptr)
    return std::nullopt;

  try {
    CommonFigures f;
    {
      ProtectedTaskManager::Lease lease(*task_manager);
      f.stats = lease->GetCommonStats();
      f.safety_polar = lease->GetSafetyPolar();
    }
    f.max_start_height =
      task_manager->GetOrderedTaskSettings().start_constraints.max_height;
    return f;
  } catch (...) {
    return std::nullopt;
  }
}

/* an AAT: the ordered task has targets */
bool
IsAAT(const DerivedInfo &calculated) noexcept
{
  return calculated.ordered_task_stats.has_targets;
}

void
SetTaskSpeed(InfoBoxData &data, bool valid, double speed) noexcept
{
  if (!valid) {
    data.Clear();
    return;
  }
  data.SetValueFromTaskSpeed(speed);
}

} // namespace

void
InfoBoxContentMacCready::Update(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  const auto common = GetCommonFigures();

  if (s.calculated.task_mode != 2) {
    const bool automatic = s.settings.task.auto_mc;
    data.SetTitle(automatic ? TranslateText("MC AUTO") : TranslateText("MC MANUAL"));
    data.value_color = automatic ? 2 : 3;
    data.SetValueFromVerticalSpeed(s.settings.polar.glide_polar_task.GetMC());
    if (common)
      data.SetCommentFromSpeed(common->stats.V_block, false);
    else
      data.comment.clear();
    return;
  }

  data.SetTitle(TranslateText(N_("Safety MC")));
  data.value_color = 6;
  if (common && common->safety_polar.IsValid()) {
    data.SetValueFromVerticalSpeed(common->safety_polar.GetMC());
    const double gr = common->safety_polar.GetBestLD();
    if (gr < 100)
      data.FmtComment("{:.1f}:1", gr);
    else
      data.FmtComment("{:.0f}:1", gr);
  } else {
    data.SetValueFromVerticalSpeed(s.settings.task.safety_mc);
    data.comment.clear();
  }
}

const InfoBoxPanel *
InfoBoxContentMacCready::GetDialogContent() noexcept
{
  return InfoBoxPanels::maccready;
}

void
UpdateInfoBoxTaskSpeed(InfoBoxData &data) noexcept
{
  const auto &t = GetInfoBoxSnapshot().calculated.task_stats;
  SetTaskSpeed(data, t.task_valid && t.total.travelled.distance >= 0,
               t.total.travelled.speed);
}

void
UpdateInfoBoxTaskSpeedAchieved(InfoBoxData &data) noexcept
{
  const auto &t = GetInfoBoxSnapshot().calculated.task_stats;
  SetTaskSpeed(data, t.task_valid && t.total.remaining_effective.distance >= 0,
               t.total.remaining_effective.speed);
}

void
UpdateInfoBoxTaskSpeedEst(InfoBoxData &data) noexcept
{
  const auto &t = GetInfoBoxSnapshot().calculated.task_stats;
  SetTaskSpeed(data, t.task_valid && t.total.planned.distance >= 0 &&
               t.total.solution_remaining.IsOk(),
               t.total.planned.speed);
}

void
UpdateInfoBoxTaskSpeedLeg(InfoBoxData &data) noexcept
{
  const auto &t = GetInfoBoxSnapshot().calculated.task_stats;
  SetTaskSpeed(data, t.task_valid && t.current_leg.travelled.distance >= 0,
               t.current_leg.travelled.speed);
}

void
UpdateInfoBoxTaskSpeedHour(InfoBoxData &data) noexcept
{
  const auto &w = GetInfoBoxSnapshot().calculated.task_stats.window;
  SetTaskSpeed(data, w.duration >= 0, w.speed);
}

void
UpdateInfoBoxTaskSpeedInstant(InfoBoxData &data) noexcept
{
  const auto &t = GetInfoBoxSnapshot().calculated.task_stats;
  if (!t.task_valid || t.inst_speed_fast < 0 || t.inst_speed_slow < 0) {
    data.Clear();
    return;
  }
  data.SetValueFromTaskSpeed(t.inst_speed_fast);
  data.SetCommentFromTaskSpeed(t.inst_speed_slow, false);
}

void
UpdateInfoBoxFinalDistance(InfoBoxData &data) noexcept
{
  const auto &t = GetInfoBoxSnapshot().calculated.task_stats;
  if (!t.task_valid || t.current_leg.vector_remaining.distance < 0 ||
      t.total.remaining.distance < 0) {
    data.Clear();
    return;
  }
  data.SetValueFromDistance(t.task_finished
                            ? t.current_leg.vector_remaining.distance
                            : t.total.remaining.distance);
}

void
UpdateInfoBoxFinalETE(InfoBoxData &data) noexcept
{
  const auto &t = GetInfoBoxSnapshot().calculated.task_stats;
  if (!t.task_valid || !t.total.solution_remaining.IsOk()) {
    data.Clear();
    return;
  }
  data.SetValueFromTimeTwoLines(t.total.time_remaining_now);
}

void
UpdateInfoBoxFinalETA(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  const auto &t = s.calculated.task_stats;
  if (!t.task_valid || !t.total.solution_remaining.IsOk()) {
    data.Clear();
    return;
  }
  SetValueFromArrivalTime(data, s.calculated, t.total.time_remaining_now);
}

void
UpdateInfoBoxFinalETEVMG(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  const auto &t = s.calculated.task_stats;
  if (!s.basic.ground_speed_available || !t.task_valid ||
      t.total.remaining.distance < 0 || !(s.basic.ground_speed > 0)) {
    data.Clear();
    return;
  }
  data.SetValueFromTimeTwoLines(
    int(t.total.remaining.distance / s.basic.ground_speed));
}

void
UpdateInfoBoxSpeedMacCready(InfoBoxData &data) noexcept
{
  const auto common = GetCommonFigures();
  data.SetValueFromSpeed(common ? common->stats.V_block : 0, false);
}

void
UpdateInfoBoxTaskAATime(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  const auto &o = s.calculated.ordered_task_stats;
  const auto common = GetCommonFigures();
  if (!IsAAT(s.calculated) || !o.total.solution_remaining.IsOk() || !common) {
    data.Clear();
    return;
  }
  const double remaining = common->stats.aat_time_remaining;
  data.SetValueFromTimeTwoLines(remaining);
  data.value_color = remaining < 0 ? 1 : 0;
}

void
UpdateInfoBoxTaskAATimeDelta(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  const auto &o = s.calculated.ordered_task_stats;
  const auto common = GetCommonFigures();
  if (!IsAAT(s.calculated) || !o.total.solution_remaining.IsOk() || !common) {
    data.Clear();
    return;
  }
  const double diff = o.total.time_planned - common->stats.aat_time_remaining;
  data.SetValueFromTimeTwoLines(diff);
  data.value_color = diff < 0 ? 1 : diff > 300 ? 2 : 0;
}

void
UpdateInfoBoxTaskAATDeltaOrETA(InfoBoxData &data) noexcept
{
  UpdateInfoBoxFinalETA(data);
  if (!IsAAT(GetInfoBoxSnapshot().calculated)) {
    data.SetTitle(TranslateText(N_("Task arrival time")));
    return;
  }

  const InfoBoxData::Text eta = data.value;
  UpdateInfoBoxTaskAATimeDelta(data);
  data.SetComment(eta.c_str());
  data.SetTitle(TranslateText(N_("AAT delta time")));
}

void
UpdateInfoBoxTaskAADistanceMax(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  const auto &o = s.calculated.ordered_task_stats;
  if (!IsAAT(s.calculated)) {
    data.Clear();
    return;
  }
  data.SetValueFromDistance(o.distance_max);
  if (s.ui.map.show_95_percent_rule_helpers) {
    char buffer[InfoBoxData::TEXT_SIZE];
    FormatUserDistanceSmart(0.95 * o.distance_max_total, buffer);
    data.FmtComment("95% {}", buffer);
  } else
    data.comment.clear();
}

void
UpdateInfoBoxTaskAADistanceMin(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  if (!IsAAT(s.calculated)) {
    data.Clear();
    return;
  }
  data.SetValueFromDistance(s.calculated.ordered_task_stats.distance_min);
}

void
UpdateInfoBoxTaskAADistance(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  const auto &o = s.calculated.ordered_task_stats;
  const double distance = o.total.planned.distance;
  if (!IsAAT(s.calculated) || distance < 0) {
    data.Clear();
    return;
  }

  data.SetValueFromDistance(distance);
  if (!s.ui.map.show_95_percent_rule_helpers || !(o.distance_max_total > 0)) {
    data.comment.clear();
    data.SetAllColors(0);
    return;
  }

  const double x = distance / o.distance_max_total;
  data.FmtComment("{} %", unsigned(100 * x));
  data.SetAllColors(x > 0.95 ? 3 : x > 0.85 ? 4 : 0);
}

namespace {

void
SetAATSpeed(InfoBoxData &data, bool valid, double speed) noexcept
{
  SetTaskSpeed(data, valid && speed > 0, speed);
}

} // namespace

void
UpdateInfoBoxTaskAASpeed(InfoBoxData &data) noexcept
{
  const auto common = GetCommonFigures();
  SetAATSpeed(data, common && IsAAT(GetInfoBoxSnapshot().calculated),
              common ? common->stats.aat_speed_target : 0);
}

void
UpdateInfoBoxTaskAASpeedMax(InfoBoxData &data) noexcept
{
  const auto common = GetCommonFigures();
  SetAATSpeed(data, common && IsAAT(GetInfoBoxSnapshot().calculated),
              common ? common->stats.aat_speed_max : 0);
}

void
UpdateInfoBoxTaskAASpeedMin(InfoBoxData &data) noexcept
{
  const auto &calculated = GetInfoBoxSnapshot().calculated;
  const auto common = GetCommonFigures();
  SetAATSpeed(data, common && IsAAT(calculated) &&
              calculated.ordered_task_stats.task_valid,
              common ? common->stats.aat_speed_min : 0);
}

namespace {

/* the contest result on display; null when none is to be shown */
const ContestResult *
GetShownContestResult() noexcept
{
  const auto s = GetInfoBoxSnapshot();
  if (!s.settings.contest.enable || InfoBoxHooks::get_task_manager() == nullptr)
    return nullptr;

  const auto &results = s.calculated.contest_stats.result;
  /* the league scores one fixed result */
  const unsigned index = s.settings.contest.contest == 3
    ? 0 : IndexOfMaximum(results);
  const ContestResult &r = results[index];
  return r.score >= 1 ? &r : nullptr;
}

} // namespace

void
InfoBoxContentContest::Update(InfoBoxData &data) noexcept
{
  const ContestResult *r = GetShownContestResult();
  if (r == nullptr) {
    data.Clear();
    return;
  }
  data.SetValueFromDistance(r->distance);
  data.FmtComment("{:.1f} {}", r->score,
                   TranslateTextInContext("Abbreviation", "pts"));
}

bool
InfoBoxContentContest::HandleClick() noexcept
{
  return ShowAnalysisPage(10);
}

void
InfoBoxContentContestSpeed::Update(InfoBoxData &data) noexcept
{
  const ContestResult *r = GetShownContestResult();
  if (r == nullptr) {
    data.Clear();
    return;
  }
  data.SetValueFromTaskSpeed(r->GetSpeed());
  data.FmtComment("{:.1f} {}", r->score,
                   TranslateTextInContext("Abbreviation", "pts"));
}

void
InfoBoxContentBallast::Update(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  const GlidePolar &polar = s.settings.polar.glide_polar_task;
  data.FmtValue("{}", unsigned(std::lround(std::max(polar.GetBallastLitres(), 0.))));
  data.value_unit = Unit::LITER;
  data.value_color = s.settings.polar.ballast_timer_active ? 2 : 0;

  const double loading = polar.GetWingLoading();
  if (loading > 0) {
    char buffer[InfoBoxData::TEXT_SIZE];
    FormatUserWingLoading(loading, buffer, sizeof(buffer), true);
    data.SetComment(buffer);
  } else
    data.comment.clear();

  const double max_mass = s.settings.plane.max_takeoff_mass;
  data.comment_color = max_mass > 0 && polar.GetTotalMass() > max_mass ? 1 : 0;
}

bool
InfoBoxContentBallast::HandleClick() noexcept
{
  RunDialog([]{ InfoBoxDialogs::GetSettingsDialogs().ShowFlightSetup(); });
  return true;
}

void
UpdateInfoBoxWaterBallast(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  const double max = s.settings.plane.max_ballast;
  if (!(max > 0)) {
    data.Clear();
    return;
  }
  const double litres = s.settings.polar.glide_polar_task.GetBallastLitres();
  data.FmtValue("{:.0f} l", litres);
  data.FmtComment("{:.0f} %", litres * 100 / max);
}

/* the start gate */

namespace {

enum class GateState { NONE, BEFORE_OPEN, OPEN, CLOSED };

GateState
GetStartGateState(const StartWindow &gate, int t) noexcept
{
  if (t == -1)
    return GateState::NONE;
  if (gate.open >= 0 && IsAfterTimeOfDay(t, gate.open))
    return GateState::BEFORE_OPEN;
  if (gate.close < 0 || IsAfterTimeOfDay(t, gate.close))
    return GateState::OPEN;
  return GateState::CLOSED;
}

/* the gate in effect, or nothing when the start cannot be timed */
std::optional<StartWindow>
GetStartGate(const InfoBoxSnapshot &s, const CommonFigures *common) noexcept
{
  if (common == nullptr || !s.basic.time_available ||
      !s.calculated.ordered_task_stats.task_valid ||
      common->stats.ordered_summary.active != 0)
    return std::nullopt;

  const StartWindow &gate = common->stats.pev_start_window.IsDefined()
    ? common->stats.pev_start_window
    : common->stats.ordered_start_window;
  if (!gate.IsDefined())
    return std::nullopt;
  return gate;
}

} // namespace

void
InfoBoxContentStartOpen::Update(InfoBoxData &data) noexcept
{
  data.value_color = data.comment_color = 0;

  const auto s = GetInfoBoxSnapshot();
  const auto common = GetCommonFigures();
  const auto gate = GetStartGate(s, common ? &*common : nullptr);
  if (!gate) {
    data.Clear();
    data.SetTitle(TranslateTextInContext("InfoBox", "Start unknown"));
    return;
  }

  data.SetTitle(TranslateText(N_("Start open")));
  int time = int(s.basic.time);
  const int now = int(WrapTimeOfDay(time));
  const GateState state = GetStartGateState(*gate, now);

  if (gate->open >= 0 && IsAfterTimeOfDay(now, gate->open))
    FormatCountdown(data, gate->open - time);
  else if (gate->close >= 0)
    FormatCountdown(data, gate->close - time);
  else
    data.SetValueInvalid();

  switch (state) {
  case GateState::BEFORE_OPEN:
    data.SetComment(TranslateText(N_("Waiting")));
    data.value_color = 2;
    break;
  case GateState::OPEN:
    data.SetComment(TranslateText(N_("Open")));
    data.value_color = 3;
    break;
  case GateState::CLOSED:
    data.SetComment(TranslateText(N_("Closed")));
    data.value_color = 1;
    break;
  case GateState::NONE:
    data.comment.clear();
    data.value_color = 0;
    break;
  }
}

bool
InfoBoxContentStartOpen::HandleClick() noexcept
{
  RunDialog([]{ InfoBoxDialogs::GetSettingsDialogs().ShowStatus(3); });
  return true;
}

void
InfoBoxContentStartOpenArrival::Update(InfoBoxData &data) noexcept
{
  data.value_color = data.comment_color = 0;

  const auto s = GetInfoBoxSnapshot();
  const auto common = GetCommonFigures();
  const auto gate = GetStartGate(s, common ? &*common : nullptr);
  const char *title = TranslateText(N_("Start reach"));
  if (!gate) {
    data.Clear();
    data.SetTitle(title);
    return;
  }

  const auto &leg = s.calculated.ordered_task_stats.current_leg;
  double t;
  if (leg.solution_remaining.IsOk())
    t = leg.solution_remaining.time_elapsed;
  else {
    const double distance = leg.vector_remaining.distance;
    t = -1;
    if (distance >= 0 && s.basic.ground_speed_available &&
        s.basic.ground_speed > 1)
      t = distance / s.basic.ground_speed;
    if (!(t > 0 && t < 21600)) {
      data.Clear();
      data.SetTitle(title);
      return;
    }
  }

  data.SetTitle(title);
  FormatCountdown(data, std::round(t));

  int arrival = int(s.basic.time + t);
  const int at = int(WrapTimeOfDay(arrival));
  switch (GetStartGateState(*gate, at)) {
  case GateState::BEFORE_OPEN:
    data.SetComment(TranslateTextInContext("Status", "Too early"));
    data.value_color = 2;
    break;
  case GateState::OPEN:
    data.SetComment(TranslateTextInContext("Status", "Can start"));
    data.value_color = 3;
    break;
  case GateState::CLOSED:
    data.SetComment(TranslateTextInContext("Status", "Too late"));
    data.value_color = 1;
    break;
  case GateState::NONE:
    data.comment.clear();
    break;
  }
}

void
UpdateInfoBoxStartHeight(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  const auto common = GetCommonFigures();
  if (!common || !s.calculated.ordered_task_stats.task_valid ||
      common->max_start_height == 0 ||
      common->stats.time_under_max_start_height < 0) {
    data.Clear();
    return;
  }
  data.SetValueFromTimeTwoLines(s.basic.time -
                                common->stats.time_under_max_start_height);
  data.SetComment(TranslateText(N_("Time Below")));
}
