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
    if (!path.IsNull() && File::Exists(path))
      return LoadTaskFile(path, behaviour, waypoints);
  } catch (...) {
    /* the pilot's task would vanish without a trace */
    const std::string error = GetFullMessage(std::current_exception());
    LogFormat("Failed to load the default task {}: {}", path, error);

    /* moved before the first save can write over it */
    AllocatedPath kept = File::KeepAside(path);
    if (kept.IsNull()) {
      unreadable_in_place = true;
      LogFormat("The unreadable default task {} could not be moved aside; it is not saved over",
                path);
    } else
      LogFormat("The unreadable default task is kept as {}", kept);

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
