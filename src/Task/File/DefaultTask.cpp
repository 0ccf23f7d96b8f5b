#include "DefaultTask.hpp"

#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileType.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/KeepAside.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/Util/Exception.hpp"
#include "Task/File/TaskXml.hpp"
#include "Task/Ordered/OrderedTask.hpp"

#include <atomic>
#include <stdexcept>

namespace {

constexpr const char *kDefaultTaskName = "Default.tsk";

/* an unreadable default task that is still in place: the pilot's only
   copy, so no save may replace it */
std::atomic<bool> unreadable_in_place{false};

std::unique_ptr<OrderedTask>
MakeEmptyTask(const TaskBehaviour &behaviour)
{
  auto task = std::make_unique<OrderedTask>(behaviour);
  task->SetFactory(behaviour.task_type_default);
  return task;
}

/* moves the pilot's file aside before the first save can write over
   it; where it cannot move, no save may replace it */
AllocatedPath
KeepDefaultTaskAside(Path path, const char *what)
{
  AllocatedPath kept = File::KeepAside(path);
  if (kept.IsNull()) {
    unreadable_in_place = true;
    LogFormat("The {} {} could not be moved aside; it is not saved over",
              what, path);
  } else
    LogFormat("The {} is kept as {}", what, kept);
  return kept;
}

/* what was read is the task the pilot gets; the file keeps what was
   not, before the save at exit can write over it */
void
KeepPartialTask(Path path, TaskFileLosses &&losses,
                DefaultTaskProblem *problem) noexcept
{
  try {
    LogFormat("The default task {} was read in part:", path);
    for (const std::string &line : losses.lines)
      LogFormat("  {}", line);
  } catch (...) {
  }

  AllocatedPath kept = KeepDefaultTaskAside(path, "default task that was read in part");

  if (problem != nullptr) {
    try {
      problem->losses = std::move(losses.lines);
      problem->kept_as = std::move(kept);
    } catch (...) {
    }
  }
}

} // namespace

AllocatedPath
GetDefaultTaskPath()
{
  return GetLocalFilePath(FileType::TASK, kDefaultTaskName);
}

std::unique_ptr<OrderedTask>
LoadDefaultTask(const TaskBehaviour &behaviour, const Waypoints *waypoints,
                DefaultTaskProblem *problem) noexcept
{
  unreadable_in_place = false;

  AllocatedPath path;
  try {
    path = FindExistingFile(FileType::TASK, kDefaultTaskName);
    /* no saved task yet: nothing to report */
    if (!path.IsNull() && File::Exists(path)) {
      TaskFileLosses losses;
      auto task = LoadTaskFile(path, behaviour, waypoints, &losses);
      if (!losses.empty())
        KeepPartialTask(path, std::move(losses), problem);
      return task;
    }
  } catch (...) {
    /* the pilot's task would vanish without a trace */
    const std::string error = GetFullMessage(std::current_exception());
    LogFormat("Failed to load the default task {}: {}", path, error);

    AllocatedPath kept = KeepDefaultTaskAside(path, "unreadable default task");

    if (problem != nullptr) {
      try {
        problem->error = error;
        problem->kept_as = std::move(kept);
      } catch (...) {
      }
    }
  }

  try {
    return MakeEmptyTask(behaviour);
  } catch (...) {
    return nullptr;
  }
}

void
SaveDefaultTask(const OrderedTask &task)
{
  if (unreadable_in_place)
    throw std::runtime_error("The default task could not be read and is not saved over");

  SaveTask(GetDefaultTaskPath(), task);
}
