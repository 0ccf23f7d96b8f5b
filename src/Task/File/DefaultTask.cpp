#include "DefaultTask.hpp"

#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileType.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/Util/Exception.hpp"
#include "Task/File/TaskXml.hpp"
#include "Task/Ordered/OrderedTask.hpp"

namespace {

constexpr const char *kDefaultTaskName = "Default.tsk";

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
LoadDefaultTask(const TaskBehaviour &behaviour, const Waypoints *waypoints) noexcept
{
  AllocatedPath path;
  try {
    path = FindExistingFile(FileType::TASK, kDefaultTaskName);
    /* no saved task yet: nothing to report */
    if (!path.IsNull() && File::Exists(path))
      return LoadTaskFile(path, behaviour, waypoints);
  } catch (...) {
    /* the pilot's task would vanish without a trace */
    LogFormat("Failed to load the default task {}: {}", path,
              GetFullMessage(std::current_exception()));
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
  SaveTask(GetDefaultTaskPath(), task);
}
