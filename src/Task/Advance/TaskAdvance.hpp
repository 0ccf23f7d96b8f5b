#pragma once

#include <cstdint>

class TaskPoint;
struct AircraftState;

/**
 * Decides when the ordered task may move on from its active point, and whether
 * the pilot must arm the advance first.
 */
class TaskAdvance {
public:
  /** Shown on the advance buttons; keep the values. */
  enum class State : uint32_t {
    /** no point checked yet */
    Manual = 0,
    /** the active point advances when ready */
    Auto = 1,
    StartArmed = 2,
    StartDisarmed = 3,
    TurnArmed = 4,
    TurnDisarmed = 5,
  };

protected:
  bool armed = false;
  bool request_armed = false;

public:
  /** Not armed and no arm request; the state stays. */
  virtual void Clear() noexcept;

  virtual State GetState() const noexcept = 0;

  /**
   * Is the active point ready to advance?  May change the state and the arm
   * request.
   */
  virtual bool CheckReadyToAdvance(const TaskPoint &point, const AircraftState &state,
                                   bool x_enter, bool x_exit) noexcept = 0;

  /** Keeps the armed and not-armed states in step with the armed flag. */
  virtual void UpdateState() noexcept = 0;

  /** The scoring condition of an area point. */
  [[gnu::pure]] virtual bool AATStateReady(bool has_entered,
                                           bool close_to_target) const noexcept = 0;

  void SetArmed(bool value) noexcept;

  bool IsArmed() const noexcept { return armed; }

  /** The advance would like the pilot to arm it. */
  bool NeedToArm() const noexcept { return request_armed; }

  /** The scoring condition of the point by its kind. */
  [[gnu::pure]] bool IsStateReady(const TaskPoint &point, const AircraftState &state,
                                  bool x_enter, bool x_exit) const noexcept;

protected:
  ~TaskAdvance() = default;
};

/** The advance of the ordered task. */
class SmartTaskAdvance final : public TaskAdvance {
  State state = State::Manual;

public:
  State GetState() const noexcept override { return state; }

  bool CheckReadyToAdvance(const TaskPoint &point, const AircraftState &aircraft,
                           bool x_enter, bool x_exit) noexcept override;

  void UpdateState() noexcept override;

  bool AATStateReady(bool has_entered, bool) const noexcept override { return has_entered; }
};

/** The label of an advance state as the interface shows it ("Arm\nStart"); translate it. */
[[gnu::const]] const char *GetTaskAdvanceStateLabel(TaskAdvance::State state) noexcept;
