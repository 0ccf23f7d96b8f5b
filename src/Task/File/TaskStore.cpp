#include "TaskStore.hpp"
#include "Task/File/TaskXml.hpp"

#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileType.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/Exception.hpp"
#include "Foundation/Util/UTF8.hpp"
#include "Task/File/TaskFile.hpp"
#include "Task/Ordered/OrderedTask.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kMaxDisplayName = 256;

/** Cut to the limit without leaving half a UTF-8 sequence. */
void
TruncateUTF8(std::string &text, std::size_t limit) noexcept
{
  if (text.size() <= limit)
    return;
  std::size_t n = limit;
  while (n > 0 && IsUTF8Continuation(static_cast<unsigned char>(text[n])))
    --n;
  text.resize(n);
}

} // namespace

TaskStore::Item::Item(std::string _name, Path _filename, unsigned _task_index)
  : name(std::move(_name)), filename(_filename), task_index(_task_index) {}

TaskStore::Item::~Item() noexcept = default;
TaskStore::Item::Item(Item &&) noexcept = default;
TaskStore::Item &TaskStore::Item::operator=(Item &&) noexcept = default;

const OrderedTask *
TaskStore::Item::GetTask(const TaskBehaviour &behaviour, const Waypoints *waypoints)
{
  if (task != nullptr)
    return task.get();

  if (!valid)
    return nullptr;

  try {
    const auto file = TaskFile::Create(filename);
    if (const auto *zeplor = dynamic_cast<const TaskFileZeplor *>(file.get())) {
      /* the pilot sees what a file that loads in part lost */
      TaskFileLosses lost;
      task = zeplor->GetTask(behaviour, waypoints, &lost);
      for (const std::string &line : lost.lines) {
        if (!losses.empty())
          losses += '\n';
        losses += line;
      }
    } else if (file != nullptr)
      task = file->GetTask(behaviour, waypoints, task_index);
  } catch (...) {
    LogError(std::current_exception());
    task.reset();
    try {
      error = GetFullMessage(std::current_exception());
    } catch (...) {
    }
  }

  if (task != nullptr)
    task->UpdateGeometry();
  else
    valid = false;

  return task.get();
}

TaskStore::TaskStore() noexcept = default;
TaskStore::~TaskStore() noexcept = default;

void
TaskStore::Clear() noexcept
{
  store.clear();
}

void
TaskStore::AddFile(Path path, Path filename)
{
  const auto file = TaskFile::Create(path);
  if (file == nullptr)
    return;

  try {
    const auto names = file->GetList();
    for (std::size_t i = 0; i < names.size(); ++i) {
      std::string display{filename.ToStringView()};
      TruncateUTF8(display, kMaxDisplayName);

      if (!names[i].empty()) {
        display += ": ";
        display += names[i];
      } else if (names.size() > 1) {
        display += fmt::format(": {} #{}", TranslateText("Task"), i + 1);
      }
      TruncateUTF8(display, kMaxDisplayName);

      if (display.empty())
        display = path.ToStringView();

      store.emplace_back(std::move(display), path, unsigned(i));
    }
  } catch (...) {
    LogError(std::current_exception());
  }
}

void
TaskFileVisitor::Visit(Path path, Path filename)
{
  store.AddFile(path, filename);
}

void
TaskStore::Scan(bool all_types)
{
  Clear();

  TaskFileVisitor visitor{*this};
  bool first = true;
  for (const char *pattern : GetFileTypePatterns(FileType::TASK)) {
    /* ".tsk" comes first; the others only on request */
    if (first || all_types)
      VisitDataFiles(pattern, visitor);
    first = false;
  }

  std::sort(store.begin(), store.end(), [](const Item &a, const Item &b) {
    return a.name < b.name;
  });
}

const OrderedTask *
TaskStore::GetTask(std::size_t index, const TaskBehaviour &behaviour,
                   const Waypoints *waypoints)
{
  return store[index].GetTask(behaviour, waypoints);
}
