#pragma once

#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/Path.hpp"

#include <memory>
#include <string>
#include <vector>

class OrderedTask;
class Waypoints;
struct TaskBehaviour;

/**
 * The task files of the data directories as a sorted list of named
 * entries; each task is loaded when first asked for.  Used on one thread
 * (the dialog that owns it).
 */
class TaskStore {
public:
  struct Item {
    std::string name;
    AllocatedPath filename;
    unsigned task_index;
    std::unique_ptr<OrderedTask> task;
    /** false once loading gave nothing */
    bool valid = true;
    /** why loading failed, for the pilot; empty when it did not say */
    std::string error;
    /** what a task file that loaded in part lost, one loss a line;
        empty when nothing was lost */
    std::string losses;

    Item(std::string _name, Path _filename, unsigned _task_index);
    ~Item() noexcept;
    Item(Item &&) noexcept;
    Item &operator=(Item &&) noexcept;

    /** The task, loaded on the first call; nothing (then and later) when it cannot be. */
    const OrderedTask *GetTask(const TaskBehaviour &behaviour, const Waypoints *waypoints);
  };

private:
  std::vector<Item> store;

public:
  TaskStore() noexcept;
  ~TaskStore() noexcept;

  /**
   * Rebuilds the list: the ".tsk" files, and with @p all_types also ".cup"
   * and ".igc" files; sorted by display name (byte order).
   */
  void Scan(bool all_types = false);

  void Clear() noexcept;

  std::size_t Size() const noexcept { return store.size(); }
  const Item &GetItem(std::size_t i) const noexcept { return store[i]; }
  const std::vector<Item> &GetItems() const noexcept { return store; }

  /** @p index must be below Size(). */
  const OrderedTask *GetTask(std::size_t index, const TaskBehaviour &behaviour,
                             const Waypoints *waypoints);

  /** Adds the items of one file (the visitor's work). */
  void AddFile(Path path, Path filename);
};

/** Adds the tasks of every visited file to a store; listing errors are logged. */
class TaskFileVisitor final : public File::Visitor {
  TaskStore &store;

public:
  explicit TaskFileVisitor(TaskStore &_store) noexcept : store(_store) {}

  void Visit(Path path, Path filename) override;
};
