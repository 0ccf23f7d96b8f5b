#pragma once

#include <cstdint>

/** What can be wrong with an ordered task; the value is the bit number. */
enum class TaskValidationErrorType : uint8_t {
  NoValidStart = 0,
  NoValidFinish = 1,
  TaskNotClosed = 2,
  TurnpointsNotSameType = 3,
  IncorrectNumberOfTurnpoints = 4,
  TooManyTurnpoints = 5,
  NotEnoughTurnpoints = 6,
  TurnpointsNotUnique = 7,
  EmptyTask = 8,
  NonFaiZones = 9,
  NonMatZones = 10,
  WrongShape = 11,
};

inline constexpr unsigned TASK_VALIDATION_ERROR_COUNT = 12;

/** A set of validation errors. */
class TaskValidationErrorSet {
  uint32_t mask = 0;

  static constexpr uint32_t Bit(TaskValidationErrorType type) noexcept {
    return uint32_t(1) << static_cast<unsigned>(type);
  }

public:
  constexpr TaskValidationErrorSet() noexcept = default;
  constexpr explicit TaskValidationErrorSet(uint32_t _mask) noexcept : mask(_mask) {}

  constexpr uint32_t GetMask() const noexcept { return mask; }
  constexpr bool IsEmpty() const noexcept { return mask == 0; }

  constexpr bool Contains(TaskValidationErrorType type) const noexcept {
    return (mask & Bit(type)) != 0;
  }

  constexpr void Add(TaskValidationErrorType type) noexcept { mask |= Bit(type); }
  constexpr void Remove(TaskValidationErrorType type) noexcept { mask &= ~Bit(type); }

  constexpr TaskValidationErrorSet &operator|=(TaskValidationErrorSet other) noexcept {
    mask |= other.mask;
    return *this;
  }

  friend constexpr bool operator==(TaskValidationErrorSet a,
                                   TaskValidationErrorSet b) noexcept = default;
};

/**
 * Does the set hold a real error?  Points that are not unique only warn: such a
 * task may still be flown.
 */
constexpr bool
IsError(TaskValidationErrorSet errors) noexcept
{
  errors.Remove(TaskValidationErrorType::TurnpointsNotUnique);
  return !errors.IsEmpty();
}

/** English text of one error ("No valid start"); translate before showing it. */
[[gnu::const]] const char *GetTaskValidationErrorText(TaskValidationErrorType type) noexcept;
