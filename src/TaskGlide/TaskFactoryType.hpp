#pragma once

#include <cstdint>

/** Kind of ordered task; selects the rules a task follows. Stored as one byte. */
enum class TaskFactoryType : uint8_t {
  FaiGeneral = 0,
  FaiTriangle = 1,
  FaiOutAndReturn = 2,
  FaiGoal = 3,
  Racing = 4,
  Aat = 5,
  Mat = 6,
  Mixed = 7,
  Touring = 8,
};

/** Number of task kinds. */
inline constexpr unsigned TASK_FACTORY_TYPE_COUNT = 9;
