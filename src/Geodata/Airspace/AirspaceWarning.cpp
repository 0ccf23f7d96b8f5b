#include "AirspaceWarning.hpp"
#include <algorithm>

bool
AirspaceWarning::IsUnacknowledged() const noexcept
{
  if (ack_day || clearance || covered)
    return false;

  switch (state) {
  case INSIDE:
    return acktime_inside == 0;
  case NONE:
    return true;
  default:
    return acktime_warning == 0;
  }
}

void
AirspaceWarning::Acknowledge() noexcept
{
  if (state == INSIDE)
    acktime_inside = -1;
  else if (state != NONE)
    acktime_warning = -1;
  unacknowledged = IsUnacknowledged();
}

void
AirspaceWarning::SetAckWarning(bool set) noexcept
{
  acktime_warning = set ? -1 : 0;
  unacknowledged = IsUnacknowledged();
}

void
AirspaceWarning::SetAckInside(bool set) noexcept
{
  acktime_inside = set ? -1 : 0;
  unacknowledged = IsUnacknowledged();
}

void
AirspaceWarning::SaveState() noexcept
{
  state_last = state;
  unacknowledged_last = unacknowledged;
  state = NONE;
  covered = false;
  intervals.fill(PathInterval::Invalid());
}

static std::int32_t
CountDown(std::int32_t t, unsigned dt) noexcept
{
  return t > std::int32_t(dt) ? t - std::int32_t(dt) : 0;
}

bool
AirspaceWarning::WarningLive(unsigned ack_time, unsigned dt) noexcept
{
  if (acktime_warning == -1)
    acktime_warning = std::int32_t(ack_time);
  if (acktime_inside == -1)
    acktime_inside = std::int32_t(ack_time);

  /* leaving through the side: the inside acknowledgement carries over */
  if (state_last == INSIDE && IsPredicted(state) && !covered)
    acktime_warning = std::max(acktime_warning, acktime_inside);

  acktime_warning = CountDown(acktime_warning, dt);
  acktime_inside = CountDown(acktime_inside, dt);
  debounce_time = CountDown(debounce_time, dt);

  unacknowledged = IsUnacknowledged();

  if (state != NONE)
    return true;
  return !unacknowledged;
}

bool
AirspaceWarning::ChangedState() const noexcept
{
  if (unacknowledged != unacknowledged_last)
    return true;

  if ((state_last == NONE && state != NONE) ||
      (IsPredicted(state_last) && state == INSIDE))
    return IsUnacknowledged();

  return false;
}

PathInterval
AirspaceWarning::GetInterval(State s) const noexcept
{
  return IsPredicted(s) ? intervals[s - 1] : PathInterval::Invalid();
}

void
AirspaceWarning::SetInterval(State s, const PathInterval &interval) noexcept
{
  if (IsPredicted(s))
    intervals[s - 1] = interval;
}

bool
AirspaceWarning::operator<(const AirspaceWarning &other) const noexcept
{
  const bool u = IsUnacknowledged(), ou = other.IsUnacknowledged();
  if (u != ou)
    return u;
  if (state != other.state)
    return state > other.state;
  return solution.elapsed_time < other.solution.elapsed_time;
}
