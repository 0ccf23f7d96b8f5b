#include "Task/Advance/TaskAdvance.hpp"
#include "Task/Points/AATPoint.hpp"
#include "Task/Points/ASTPoint.hpp"
#include "Task/Points/StartPoint.hpp"

void
TaskAdvance::Clear() noexcept
{
  armed = false;
  request_armed = false;
}

void
TaskAdvance::SetArmed(bool value) noexcept
{
  armed = value;
  request_armed = false;
  UpdateState();
}

bool
TaskAdvance::IsStateReady(const TaskPoint &point, const AircraftState &state, bool,
                          bool x_exit) const noexcept
{
  switch (point.GetType()) {
  case TaskPointType::Start: {
    const auto &start = static_cast<const StartPoint &>(point);
    if (start.GetConstraints().score_exit)
      return x_exit;
    return start.HasEntered();
  }

  case TaskPointType::Ast: {
    const auto &ast = static_cast<const ASTPoint &>(point);
    if (ast.GetScoreExit())
      return x_exit;
    return ast.HasEntered();
  }

  case TaskPointType::Aat: {
    const auto &aat = static_cast<const AATPoint &>(point);
    return AATStateReady(aat.HasEntered(), aat.IsCloseToTarget(state));
  }

  case TaskPointType::Finish:
  case TaskPointType::Unordered:
    break;
  }

  return false;
}

bool
SmartTaskAdvance::CheckReadyToAdvance(const TaskPoint &point, const AircraftState &aircraft,
                                      bool x_enter, bool x_exit) noexcept
{
  const bool ready = IsStateReady(point, aircraft, x_enter, x_exit);

  if (armed)
    request_armed = false;

  switch (point.GetType()) {
  case TaskPointType::Aat:
    if (armed) {
      state = State::TurnArmed;
      return ready;
    }
    state = State::TurnDisarmed;
    if (ready)
      request_armed = true;
    return false;

  case TaskPointType::Finish:
  case TaskPointType::Unordered:
    return false;

  case TaskPointType::Start: {
    const auto &start = static_cast<const StartPoint &>(point);
    if (start.GetConstraints().require_arm) {
      if (armed) {
        state = State::StartArmed;
        return ready;
      }
      state = State::StartDisarmed;
      if (start.IsInSector(aircraft))
        request_armed = true;
      return false;
    }
    state = State::Auto;
    return ready;
  }

  case TaskPointType::Ast:
    state = State::Auto;
    return ready;
  }

  return false;
}

void
SmartTaskAdvance::UpdateState() noexcept
{
  switch (state) {
  case State::StartArmed:
    if (!armed)
      state = State::StartDisarmed;
    break;
  case State::StartDisarmed:
    if (armed)
      state = State::StartArmed;
    break;
  case State::TurnArmed:
    if (!armed)
      state = State::TurnDisarmed;
    break;
  case State::TurnDisarmed:
    if (armed)
      state = State::TurnArmed;
    break;
  case State::Manual:
  case State::Auto:
    break;
  }
}

const char *
GetTaskAdvanceStateLabel(TaskAdvance::State state) noexcept
{
  switch (state) {
  case TaskAdvance::State::Manual:
    return "Advance\n(manual)";
  case TaskAdvance::State::Auto:
    return "Advance\n(auto)";
  case TaskAdvance::State::StartArmed:
    return "Abort\nStart";
  case TaskAdvance::State::StartDisarmed:
    return "Arm\nStart";
  case TaskAdvance::State::TurnArmed:
    return "Abort\nTurn";
  case TaskAdvance::State::TurnDisarmed:
    return "Arm\nTurn";
  }
  return "";
}
