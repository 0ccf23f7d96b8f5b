#pragma once

#include "TaskGlide/TaskPointFactoryType.hpp"

#include <bit>
#include <cstdint>
#include <initializer_list>

/** A set of point types; bit n stands for type n. */
class TaskPointFactoryTypeSet {
  uint32_t mask = 0;

  static constexpr uint32_t Bit(TaskPointFactoryType type) noexcept {
    return static_cast<unsigned>(type) < TASK_POINT_FACTORY_TYPE_COUNT
      ? uint32_t(1) << static_cast<unsigned>(type)
      : 0;
  }

public:
  constexpr TaskPointFactoryTypeSet() noexcept = default;
  constexpr explicit TaskPointFactoryTypeSet(uint32_t _mask) noexcept : mask(_mask) {}
  constexpr TaskPointFactoryTypeSet(std::initializer_list<TaskPointFactoryType> types) noexcept {
    for (auto t : types)
      mask |= Bit(t);
  }

  constexpr uint32_t GetMask() const noexcept { return mask; }
  constexpr bool IsEmpty() const noexcept { return mask == 0; }

  constexpr bool Contains(TaskPointFactoryType type) const noexcept {
    return (mask & Bit(type)) != 0;
  }

  constexpr void Add(TaskPointFactoryType type) noexcept { mask |= Bit(type); }

  /** Does the set hold any type of the other set? */
  constexpr bool Overlaps(TaskPointFactoryTypeSet other) const noexcept {
    return (mask & other.mask) != 0;
  }

  /** The lowest type in a non-empty set. */
  constexpr TaskPointFactoryType Lowest() const noexcept {
    return static_cast<TaskPointFactoryType>(std::countr_zero(mask));
  }

  constexpr TaskPointFactoryTypeSet &operator|=(TaskPointFactoryTypeSet other) noexcept {
    mask |= other.mask;
    return *this;
  }

  friend constexpr TaskPointFactoryTypeSet operator|(TaskPointFactoryTypeSet a,
                                                     TaskPointFactoryTypeSet b) noexcept {
    return TaskPointFactoryTypeSet(a.mask | b.mask);
  }

  friend constexpr bool operator==(TaskPointFactoryTypeSet a,
                                   TaskPointFactoryTypeSet b) noexcept = default;
};
