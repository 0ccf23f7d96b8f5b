#pragma once

#include "Foundation/OS/Path.hpp"

#include <memory>

class OrderedTask;
class Waypoints;
struct TaskBehaviour;

/** "Default.tsk" in the "tasks" subdirectory of the primary data directory (created). */
AllocatedPath
GetDefaultTaskPath();

/**
 * The task saved at the last shutdown: "Default.tsk" in the "tasks"
 * subdirectory, else in the data directory itself.  Never fails: without a
 * usable file an empty task of the behaviour's default type.  A file that
 * exists but cannot be read is logged with its path.
 */
std::unique_ptr<OrderedTask>
LoadDefaultTask(const TaskBehaviour &behaviour, const Waypoints *waypoints) noexcept;

/**
 * Writes the task (normally a clone taken under the task manager's lock)
 * as the default task; the old file stays when writing fails.
 *
 * @throws the output stream's errors
 */
void
SaveDefaultTask(const OrderedTask &task);
