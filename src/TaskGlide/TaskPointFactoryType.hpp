#pragma once

#include <cstdint>

/** Kind of task point with its observation zone, as offered to the pilot. */
enum class TaskPointFactoryType : uint8_t {
  FaiStartQuadrant = 0,
  StartLine = 1,
  StartCylinder = 2,
  FaiQuadrant = 3,
  KeyholeSector = 4,
  DaecKeyhole = 5,
  BgaFixedCourse = 6,
  BgaEnhancedOption = 7,
  TurnPointCylinder = 8,
  MatCylinder = 9,
  AreaCylinder = 10,
  AreaSector = 11,
  FaiFinishQuadrant = 12,
  FinishLine = 13,
  FinishCylinder = 14,
  BgaStartSector = 15,
  AreaAnnularSector = 16,
  SymmetricSector = 17,
  AreaKeyhole = 18,
};

/** Number of task point kinds. */
inline constexpr unsigned TASK_POINT_FACTORY_TYPE_COUNT = 19;

/** English name of a point kind ("Start line"); translate before showing it. */
[[gnu::const]] const char *GetTaskPointFactoryTypeName(TaskPointFactoryType type) noexcept;

/** English help text of a point kind; translate before showing it. */
[[gnu::const]] const char *GetTaskPointFactoryTypeDescription(TaskPointFactoryType type) noexcept;
