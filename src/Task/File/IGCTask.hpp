#pragma once

#include "Foundation/OS/Path.hpp"

#include <memory>
#include <string>
#include <vector>

class OrderedTask;
struct TaskBehaviour;

/**
 * The declared task name of an IGC file (7-bit characters only), when the
 * first C record is a header with at least one turn point and a name other
 * than "" and "Task"; else an empty list.
 *
 * @throws the errors of opening and reading the file
 */
std::vector<std::string>
ListIGCTasks(Path path);

/**
 * The task declared in the C records of an IGC file: start, turn points
 * and finish on new waypoints, with the default zones of the behaviour's
 * task type.  Never throws.
 *
 * @return nothing when the file has no complete declaration
 */
std::unique_ptr<OrderedTask>
LoadIGCTask(Path path, const TaskBehaviour &behaviour) noexcept;
