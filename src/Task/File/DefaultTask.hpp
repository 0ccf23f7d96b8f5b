#pragma once

#include "Foundation/OS/Path.hpp"

#include <memory>
#include <string>
#include <vector>

class OrderedTask;
class Waypoints;
struct TaskBehaviour;

/** "Default.tsk" in the "tasks" subdirectory of the primary data directory (created). */
AllocatedPath
GetDefaultTaskPath();

/** Why the default task file was not loaded, or only in part, for the
    pilot. */
struct DefaultTaskProblem {
  /** the reader's message (it names the file); empty when it was read */
  std::string error;
  /** what a file that was read in part lost, one line each */
  std::vector<std::string> losses;
  /** where the unreadable file was moved; null when it could not be
      moved, and then it is never saved over */
  AllocatedPath kept_as;
};

/**
 * The task saved at the last shutdown: "Default.tsk" in the "tasks"
 * subdirectory, else in the data directory itself.  Never fails: without a
 * usable file an empty task of the behaviour's default type.  A file that
 * exists but cannot be read is logged with its path and moved aside
 * (File::KeepAside()) before anything can be saved over it; @p problem
 * (when given) then tells why and where it went.  A file that was read in
 * part (a point dropped, a number that did not read whole, a cut
 * document) gives what was read, and is logged with each loss and moved
 * aside the same way; @p problem then lists the losses.
 */
std::unique_ptr<OrderedTask>
LoadDefaultTask(const TaskBehaviour &behaviour, const Waypoints *waypoints,
                DefaultTaskProblem *problem = nullptr) noexcept;

/**
 * Writes the task (normally a clone taken under the task manager's lock)
 * as the default task; the old file stays when writing fails.
 *
 * @throws the output stream's errors; std::runtime_error while the last
 * load found an unreadable file that could not be moved aside
 */
void
SaveDefaultTask(const OrderedTask &task);
