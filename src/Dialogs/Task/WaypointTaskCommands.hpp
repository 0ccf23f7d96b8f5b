#pragma once

#include "GeodataTypes/Waypoint.hpp"
#include "Task/Manager/TaskCommands.hpp"

class ProtectedTaskManager;

/** The four buttons that change the flown task around one waypoint. */
enum class WaypointTaskCommand : uint8_t { REPLACE, INSERT, APPEND, REMOVE };

/** How a command answers an operation's result. */
struct WaypointTaskReply {
  enum class Action : uint8_t {
    /** save the task as the default, then close the details */
    SAVE_AND_CLOSE,
    /** show the message, stay open */
    MESSAGE,
    /** show the message, then close the details */
    MESSAGE_AND_CLOSE,
    /** nothing */
    NONE,
  };

  Action action;
  /** untranslated; null without a message */
  const char *text = nullptr;
  const char *title = nullptr;
  /** message box flags */
  unsigned flags = 0;
};

[[gnu::const]] WaypointTaskReply
GetWaypointTaskReply(WaypointTaskCommand command, TaskEditResult result) noexcept;

/** The button caption ("Replace in Task", ...). */
[[gnu::const]] const char *
GetWaypointTaskCommandCaption(WaypointTaskCommand command) noexcept;

/**
 * Runs the command on the flown task, shows its message and saves the
 * default task after a change.  A failed save is logged and keeps the
 * details open.
 *
 * @return true when the details dialog is to close as changed
 */
bool
RunWaypointTaskCommand(WaypointTaskCommand command,
                       ProtectedTaskManager &task_manager,
                       const WaypointPtr &waypoint);
