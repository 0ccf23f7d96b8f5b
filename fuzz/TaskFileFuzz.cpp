/*
 * One task file format (TASK_SUFFIX, chosen when the target is built)
 * through the task file interface the program uses: the list of tasks,
 * then each task of the list (at most a few).
 */

#include "Task/File/TaskFile.hpp"
#include "TaskGlide/TaskBehaviour.hpp"
#include "Task/Ordered/OrderedTask.hpp"

#include "FuzzSupport.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
  static const TaskBehaviour behaviour = [] {
    TaskBehaviour b;
    b.SetDefaults();
    return b;
  }();

  const std::string path = Fuzz::WriteFile("input" TASK_SUFFIX, data, size);
  try {
    const auto file = TaskFile::Create(Path{path.c_str()});
    if (file == nullptr)
      __builtin_trap();

    const auto list = file->GetList();
    const unsigned n = std::min<std::size_t>(std::max<std::size_t>(list.size(), 1), 4);
    for (unsigned i = 0; i < n; ++i)
      if (auto task = file->GetTask(behaviour, nullptr, i))
        task->CheckTask();
  } catch (...) {
  }
  return 0;
}
