#include "WaypointTaskCommands.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"

using Action = WaypointTaskReply::Action;

static constexpr unsigned EXCLAMATION = MB_OK | MB_ICONWARNING;
static constexpr unsigned INFORMATION = MB_OK | MB_ICONINFORMATION;

WaypointTaskReply
GetWaypointTaskReply(WaypointTaskCommand command, TaskEditResult result) noexcept
{
  static constexpr const char *invalid =
    N_("Task would not be valid after the change.");

  switch (result) {
  case TaskEditResult::Success:
    return {Action::SAVE_AND_CLOSE};
  case TaskEditResult::NoTask:
    return {Action::MESSAGE, N_("No task defined."), N_("Error"), EXCLAMATION};
  default:
    break;
  }

  switch (command) {
  case WaypointTaskCommand::INSERT:
  case WaypointTaskCommand::APPEND:
    switch (result) {
    case TaskEditResult::Unmodified:
    case TaskEditResult::Invalid:
      return {Action::MESSAGE, invalid, N_("Error"), EXCLAMATION};
    case TaskEditResult::MutatedToGoto:
      return {Action::MESSAGE_AND_CLOSE, N_("Created Goto Task."), N_("Success"), EXCLAMATION};
    case TaskEditResult::MutatedToOrdered:
      return {Action::MESSAGE_AND_CLOSE, N_("Created 2-point task from Goto Task."),
              N_("Success"), EXCLAMATION};
    default:
      return {Action::NONE};
    }

  case WaypointTaskCommand::REPLACE:
  case WaypointTaskCommand::REMOVE:
    switch (result) {
    case TaskEditResult::Unmodified:
      return command == WaypointTaskCommand::REPLACE
        ? WaypointTaskReply{Action::MESSAGE, N_("No active task point."),
                            N_("Replace in task"), INFORMATION}
        : WaypointTaskReply{Action::MESSAGE, N_("Waypoint not in task."),
                            N_("Remove from task"), INFORMATION};
    case TaskEditResult::Invalid:
      return {Action::MESSAGE, invalid, N_("Error"), EXCLAMATION};
    default:
      return {Action::NONE};
    }
  }
  return {Action::NONE};
}

const char *
GetWaypointTaskCommandCaption(WaypointTaskCommand command) noexcept
{
  switch (command) {
  case WaypointTaskCommand::REPLACE: return N_("Replace in Task");
  case WaypointTaskCommand::INSERT: return N_("Insert in Task");
  case WaypointTaskCommand::APPEND: return N_("Append to Task");
  case WaypointTaskCommand::REMOVE: return N_("Remove from Task");
  }
  return "";
}

static TaskEditResult
Run(WaypointTaskCommand command, ProtectedTaskManager &task_manager,
    const WaypointPtr &waypoint)
{
  switch (command) {
  case WaypointTaskCommand::REPLACE: return ReplaceInTask(task_manager, waypoint);
  case WaypointTaskCommand::INSERT: return InsertInTask(task_manager, waypoint);
  case WaypointTaskCommand::APPEND: return AppendToTask(task_manager, waypoint);
  case WaypointTaskCommand::REMOVE: return RemoveFromTask(task_manager, waypoint);
  }
  return TaskEditResult::Unmodified;
}

bool
RunWaypointTaskCommand(WaypointTaskCommand command,
                       ProtectedTaskManager &task_manager,
                       const WaypointPtr &waypoint)
{
  if (waypoint == nullptr)
    return false;

  const WaypointTaskReply reply =
    GetWaypointTaskReply(command, Run(command, task_manager, waypoint));

  switch (reply.action) {
  case Action::SAVE_AND_CLOSE:
    try {
      task_manager.TaskSaveDefault();
    } catch (...) {
      LogErrorWithMessage(std::current_exception(), "Failed to save file.");
      return false;
    }
    return true;

  case Action::MESSAGE:
  case Action::MESSAGE_AND_CLOSE:
    show_message_box(TranslateText(reply.text), TranslateText(reply.title),
                     reply.flags);
    return reply.action == Action::MESSAGE_AND_CLOSE;

  case Action::NONE:
    break;
  }
  return false;
}
