#include "Alternate.hpp"
#include "Dialogs.hpp"
#include "Glide.hpp"
#include "Shared.hpp"
#include "FlightData/GlideRatio.hpp"
#include "InfoBoxes/Data.hpp"
#include "InfoBoxes/InfoBoxesHooks.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "TaskGlide/GlideState.hpp"
#include "TaskGlide/MacCready.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Foundation/OS/Translation.hpp"

#include <array>
#include <mutex>

namespace {

struct SlotEntry {
  AlternateSlotMode mode = AlternateSlotMode::AUTOMATIC;
  WaypointPtr waypoint;
};

std::mutex slots_mutex;
std::array<SlotEntry, 2> slots;

} // namespace

AlternateSlotMode
GetAlternateSlotMode(AlternateInfoBoxSlot slot) noexcept
{
  const std::lock_guard lock(slots_mutex);
  return slots[slot & 1].mode;
}

WaypointPtr
GetAlternateSlotWaypoint(AlternateInfoBoxSlot slot) noexcept
{
  const std::lock_guard lock(slots_mutex);
  return slots[slot & 1].waypoint;
}

void
SetAlternateSlot(AlternateInfoBoxSlot slot, WaypointPtr waypoint) noexcept
{
  const std::lock_guard lock(slots_mutex);
  auto &entry = slots[slot & 1];
  entry.mode = waypoint != nullptr ? AlternateSlotMode::MANUAL
    : AlternateSlotMode::AUTOMATIC;
  entry.waypoint = std::move(waypoint);
}

namespace {

struct AlternateSlotState {
  AlternateSlotMode mode;
  WaypointPtr waypoint;
  GlideResult solution;
  bool safety_valid = false;
  GlidePolar safety_polar{0};
};

GlideState
MakeGlideState(const InfoBoxSnapshot &s, const Waypoint &waypoint) noexcept
{
  const SpeedVector wind = s.calculated.wind_available
    ? s.calculated.wind : SpeedVector::Zero();
  return GlideState(s.basic.location.EllipsoidDistanceBearing(waypoint.location),
                    waypoint.elevation + s.settings.task.safety_height_arrival,
                    s.basic.nav_altitude, wind);
}

AlternateSlotState
LookupAlternate(const InfoBoxSnapshot &s, AlternateInfoBoxSlot slot) noexcept
{
  AlternateSlotState state;
  state.mode = GetAlternateSlotMode(slot);
  state.solution.Reset();

  auto *task_manager = InfoBoxHooks::get_task_manager();
  if (task_manager == nullptr)
    return state;

  try {
    ProtectedTaskManager::Lease lease(*task_manager);
    state.safety_polar = lease->GetSafetyPolar();
    state.safety_valid = state.safety_polar.IsValid();
    if (state.mode == AlternateSlotMode::MANUAL)
      state.waypoint = GetAlternateSlotWaypoint(slot);
    else {
      const auto &alternates = lease->GetAlternates();
      if (slot < alternates.size())
        state.waypoint = alternates[slot].waypoint;
    }
  } catch (...) {
    return state;
  }

  if (state.waypoint != nullptr && state.waypoint->HasElevation() &&
      s.basic.location_available && s.basic.HasAltitude() &&
      state.safety_valid)
    state.solution = MacCreadySolve(s.settings.task.glide, state.safety_polar,
                                    MakeGlideState(s, *state.waypoint));
  return state;
}

std::uint8_t
GetAlternateColour(const InfoBoxSnapshot &s,
                   const AlternateSlotState &state) noexcept
{
  const bool manual = state.mode == AlternateSlotMode::MANUAL;
  if (state.solution.IsDefined() && !state.solution.IsOk())
    return 1;
  if (state.solution.IsOk() && state.solution.height_climb <= 0 &&
      GetArrivalDifference(state.solution,
                           s.settings.task.glide.predict_wind_drift) >= 0)
    return 2;
  if (state.waypoint == nullptr)
    return manual ? 1 : 0;

  const Waypoint &w = *state.waypoint;
  if (w.IsLandable() && w.HasElevation() && state.safety_valid &&
      state.safety_polar.GetMC() > 0 && s.basic.location_available &&
      s.basic.HasAltitude() &&
      state.safety_polar.IsReachable(MakeGlideState(s, w)))
    return 6;

  return manual ? 1 : 0;
}

void
SetAlternateTitle(InfoBoxData &data, const AlternateSlotState &state,
                  AlternateInfoBoxSlot slot, const char *suffix) noexcept
{
  const char *mode = state.mode == AlternateSlotMode::MANUAL
    ? TranslateTextInContext("Abbreviation", "MAN")
    : TranslateTextInContext("Abbreviation", "AUTO");
  const char *altn = TranslateTextInContext("Abbreviation", "Altn");
  if (suffix == nullptr)
    data.FmtTitle("{} {} {}", altn, slot + 1, mode);
  else
    data.FmtTitle("{} {} {} {}", altn, slot + 1, suffix, mode);
}

/* the state after the title; null when the box shows nothing */
template<typename F>
void
UpdateAlternate(InfoBoxData &data, AlternateInfoBoxSlot slot,
                const char *suffix, F &&fill) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  const AlternateSlotState state = LookupAlternate(s, slot);
  SetAlternateTitle(data, state, slot, suffix);

  if (state.waypoint == nullptr || !state.solution.IsDefined() ||
      !fill(s, state)) {
    data.Clear();
    SetAlternateTitle(data, state, slot, suffix);
    return;
  }
  data.value_color = GetAlternateColour(s, state);
}

} // namespace

bool
InfoBoxContentAlternateBase::HandleClick() noexcept
{
  if (InfoBoxHooks::get_waypoints() == nullptr)
    return false;
  RunDialog([this]{ InfoBoxDialogs::GetWaypointDialogs().ShowAlternates(slot); });
  return true;
}

void
InfoBoxContentAlternateName::Update(InfoBoxData &data) noexcept
{
  UpdateAlternate(data, slot, nullptr,
                  [&data](const InfoBoxSnapshot &s, const AlternateSlotState &state) {
    if (!s.basic.track_available)
      return false;
    data.SetComment(state.waypoint->name.c_str());
    data.SetValueFromBearingDifference(state.solution.vector.bearing -
                                       s.basic.track);
    return true;
  });
}

void
InfoBoxContentAlternateGR::Update(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  const AlternateSlotState state = LookupAlternate(s, slot);
  SetAlternateTitle(data, state, slot,
                    TranslateTextInContext("Abbreviation", "GR"));

  if (state.waypoint == nullptr || !state.solution.IsDefined()) {
    data.Clear();
    SetAlternateTitle(data, state, slot,
                    TranslateTextInContext("Abbreviation", "GR"));
    return;
  }

  data.SetComment(state.waypoint->name.c_str());
  const double distance = state.solution.vector.distance;
  const double gradient = distance > 0
    ? (GetArrivalDifference(state.solution,
                            s.settings.task.glide.predict_wind_drift) +
       state.solution.height_glide) / distance
    : 1000;
  const double gr = GradientToGlideRatio(gradient);
  if (gr < 0)
    data.SetValue("+++");
  else if (IsValidGlideRatio(gr))
    data.SetValueFromGlideRatio(gr);
  else
    data.Clear();

  /* the colour stays, also with an invalid ratio */
  data.value_color = GetAlternateColour(s, state);
}

void
InfoBoxContentAlternateAltDiff::Update(InfoBoxData &data) noexcept
{
  UpdateAlternate(data, slot,
                  TranslateTextInContext("Abbreviation", "AltD"),
                  [&data](const InfoBoxSnapshot &s, const AlternateSlotState &state) {
    data.SetComment(state.waypoint->name.c_str());
    data.SetValueFromArrival(GetArrivalDifference(state.solution,
                                                  s.settings.task.glide.predict_wind_drift));
    return true;
  });
}
