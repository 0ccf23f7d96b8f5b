#pragma once

#include "GeodataTypes/Waypoint.hpp"

#include <cstdint>

class ProtectedTaskManager;

/** What a waypoint command did to the running task; keep the values. */
enum class TaskEditResult : uint8_t {
  /** The new task was committed. */
  Success = 0,
  /** Nothing changed. */
  Unmodified = 1,
  /** The change would make the task invalid; not committed. */
  Invalid = 2,
  /** There is no ordered task. */
  NoTask = 3,
  /** The ordered task was not valid; a goto to the waypoint was started. */
  MutatedToGoto = 4,
  /** A two-point task was built from the goto and committed. */
  MutatedToOrdered = 5,
};

/*
 * The commands work on a clone of the ordered task under one exclusive
 * lease and commit it only when it still validates.
 */

/** Adds the waypoint as the last turn point (before the finish). */
TaskEditResult AppendToTask(ProtectedTaskManager &task_manager, WaypointPtr waypoint);

/** Adds the waypoint as a turn point before the active point (after the start). */
TaskEditResult InsertInTask(ProtectedTaskManager &task_manager, WaypointPtr waypoint);

/** Moves the active point to the waypoint. */
TaskEditResult ReplaceInTask(ProtectedTaskManager &task_manager, WaypointPtr waypoint);

/** Removes the first point at the waypoint. */
TaskEditResult RemoveFromTask(ProtectedTaskManager &task_manager, const WaypointPtr &waypoint);
