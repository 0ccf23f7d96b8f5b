#pragma once

#include "GeodataTypes/Waypoint.hpp"
#include "TaskGlide/TaskFactoryType.hpp"
#include "Foundation/OS/Path.hpp"

#include <memory>
#include <string>
#include <string_view>

class OrderedTask;
class ObservationZonePoint;
class ProtectedTaskManager;
struct Declaration;
struct DeclarationZone;
struct ComputerSettings;
class Waypoints;

/*
 * The rules of the task manager dialog without its windows: they work on
 * the working copy and ask their questions through show_message_box and
 * DataFieldEditors::text_entry, so that tests answer them.
 */
namespace TaskManagerLogic {

/** The tabs of the dialog, in order. */
enum Tab : unsigned {
  TURN_POINTS_TAB = 0,
  MANAGE_TAB = 1,
  WEGLIDE_TAB = 2,
  RULES_TAB = 3,
  CLOSE_TAB = 4,
};

/** "Task Manager: N - T", or "Task Manager: T" without a name; 128 bytes. */
std::string
FormatCaption(std::string_view task_name, std::string_view tab_caption);

/** Escape not taken by a page: true when it only brings up the Close
    tab (a modified task on another tab), false when it closes. */
[[gnu::const]] bool
EscapeShowsCloseTab(bool modified, unsigned current_tab) noexcept;

/**
 * The Close tab's commit: true when the dialog may close.  Validates
 * (after the factory's finish conversion), asks on errors, relinks the
 * copy against @p waypoints (may be null) with the threads suspended,
 * hands it to the task engine and saves it as the default task.  A failed
 * save keeps the dialog open and @p modified set.
 */
bool
Commit(OrderedTask &task, bool &modified, ProtectedTaskManager &task_manager,
       Waypoints *waypoints);

/* the Turn Points tab */

/** Rows: the points and, while the factory takes more, "Add Turnpoint". */
[[gnu::pure]] unsigned
GetTurnPointRowCount(const OrderedTask &task) noexcept;

/** The buttons that the cursor enables ("Edit Point" and "Clear All"
    always are). */
struct EditButtons {
  bool make_finish, move_down, move_up, reverse;
};

[[gnu::pure]] EditButtons
GetEditButtons(const OrderedTask &task, unsigned cursor) noexcept;

/** Appends a start (empty task) or an intermediate point at the
    waypoint; true when the task changed (name cleared, geometry new). */
bool
AppendWaypoint(OrderedTask &task, WaypointPtr waypoint);

/** Swaps points @p index - 1 and @p index; true on success. */
bool
MoveUp(OrderedTask &task, unsigned index);

/** Swaps points @p index and @p index + 1; true on success. */
bool
MoveDown(OrderedTask &task, unsigned index);

/** "Make Finish": true when the last point became the finish. */
bool
MakeFinish(OrderedTask &task);

/**
 * Reverses the task: distinct ends swap their waypoints (the alternate
 * starts go), the intermediate points reverse.  True when done.
 */
bool
Reverse(OrderedTask &task);

/** "Clear All", asking first when there is more than one point; true
    when cleared. */
bool
ClearAll(OrderedTask &task);

/* task files */

/** The longest task name typed, bytes with its NUL. */
constexpr std::size_t TASK_NAME_SIZE = 64;
constexpr std::size_t RENAME_SIZE = 40;

/** A name that stays a plain file in the tasks folder: not empty, no
    '/' or '\\', not starting with '.', no control character. */
[[gnu::pure]] bool
IsPlainTaskName(std::string_view name) noexcept;

/** @p name with ".tsk" appended unless it has it (letter case ignored). */
std::string
WithTaskSuffix(std::string_view name);

/**
 * The save-as prompt: asks for a name, refuses one that is not plain,
 * asks before replacing a file, writes the task to the tasks folder and
 * gives it the file name.  True when the file was written.
 */
bool
AskTaskNameAndSave(OrderedTask &task);

/**
 * "Rename" of the task file @p path shown as @p display_name: asks for
 * the new name and moves the file within the tasks folder, never over
 * another file.  True when the file moved; every refusal and failure is
 * shown.
 */
bool
RenameTaskFile(Path path, std::string_view display_name);

/** "Delete": refuses ".cup" files, asks, deletes; true when deleted. */
bool
DeleteTaskFile(Path path, std::string_view display_name);

/** The "Load" question, with the task's validation errors. */
std::string
FormatLoadQuestion(const OrderedTask &task, std::string_view display_name);

/** The working copy made from a loaded task, named after its item. */
std::unique_ptr<OrderedTask>
CopyLoadedTask(const OrderedTask &task, std::string_view display_name);

/** Bumped whenever a task file is written; the browser rescans. */
unsigned
GetTaskFileGeneration() noexcept;
void
IncrementTaskFileGeneration() noexcept;

/* the Manage tab */

/** "New Task": asks when there is more than one point; true when the
    copy was cleared and set to the default type. */
bool
NewTask(OrderedTask &task);

/** "Save": validates and runs the save-as prompt; true when saved. */
bool
SaveTask(OrderedTask &task);

/** "Declare": false (after the message) when the task is not valid. */
bool
CheckDeclarable(const OrderedTask &task);

/** A zone as the declaration reads it. */
[[gnu::pure]] DeclarationZone
MakeDeclarationZone(const ObservationZonePoint &zone) noexcept;

/** Crew and glider of the settings, with the task's points and kind. */
Declaration
MakeDeclaration(const ComputerSettings &settings, const OrderedTask &task);

/* the Rules tab */

/** The rows of the Rules tab that depend on the type and the FAI flag. */
struct RulesRows {
  /** "AAT min. time" */
  bool aat_min_time;
  /** the start and finish limits and both PEV rows */
  bool constraints;
  /** "FAI start / finish rules" */
  bool fai_rules;
};

[[gnu::const]] RulesRows
GetRulesRows(TaskFactoryType type, bool fai_finish) noexcept;

/** After leaving the Rules tab with another type than it was shown
    with: the points become those of the type; true when any changed. */
bool
ConvertPointsToType(OrderedTask &task, TaskFactoryType shown_type);

} // namespace TaskManagerLogic
