#pragma once

#include "TaskGlide/TaskFactoryType.hpp"
#include "Task/Points/TaskPoint.hpp"

#include <string>
#include <string_view>

class OrderedTask;
class Waypoints;
class CylinderZone;
class LineSectorZone;
class AnnularSectorZone;

/**
 * The task point dialog on point @p index of the working copy: type,
 * zone, waypoint, removal, score exit and alternate starts.  True when
 * it changed the task.
 */
bool
ShowTaskPointDialog(OrderedTask &task, unsigned index);

/** The start and its alternates; true when it changed the task. */
bool
ShowAlternateStartsDialog(const Waypoints &waypoints, OrderedTask &task);

/* The rules of the two dialogs without their windows. */
namespace TaskPointLogic {

/** FAI badge tasks keep the sizes of their cylinders and lines. */
[[gnu::const]] bool
IsZoneSizeEditable(TaskFactoryType type) noexcept;

struct StepButtons {
  bool previous, next;
};

[[gnu::const]] StepButtons
GetStepButtons(unsigned index, unsigned count) noexcept;

/** The dialog caption by point type (untranslated); null for others. */
[[gnu::const]] const char *
GetPointCaption(TaskPointType type) noexcept;

/** "Start: N", "Finish: N" or "I: N". */
std::string
FormatPointName(TaskPointType type, unsigned index, std::string_view name);

/** "Enable Alternate Starts" or "Edit Alternates (k)". */
std::string
FormatAlternatesCaption(unsigned count);

struct AlternateButtons {
  bool relocate, remove;
};

/** At cursor @p c of the alternate start list of @p k alternates. */
[[gnu::const]] AlternateButtons
GetAlternateButtons(unsigned c, unsigned k) noexcept;

/* zone read-back, values in the user's distance unit with step 1; true
   when the zone changed */

bool
SaveRadius(CylinderZone &zone, double user_radius, bool editable);

bool
SaveGateWidth(LineSectorZone &zone, double user_width, bool editable);

/** The inner radius; an outer radius below it grows to it. */
bool
SaveInnerRadius(AnnularSectorZone &zone, double user_inner);

} // namespace TaskPointLogic
