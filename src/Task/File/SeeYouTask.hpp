#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class BufferedReader;
class OrderedTask;
class Waypoints;
struct TaskBehaviour;

/**
 * Reads task number @p index of the task section of a ".cup" text.  The
 * points are the file's own waypoints, or database waypoints within 10 m
 * of them when @p waypoints is given.  Waypoint rows that cannot be read
 * are logged with @p source_name.  Never throws.
 *
 * @return nothing when the text has no such task or the task is malformed
 */
std::unique_ptr<OrderedTask>
ReadSeeYouTask(BufferedReader &reader, const TaskBehaviour &behaviour,
               const Waypoints *waypoints, unsigned index,
               std::string_view source_name = {}) noexcept;

/** The same over a text in memory, without a waypoint database. */
std::unique_ptr<OrderedTask>
ReadSeeYouTask(std::string_view text, const TaskBehaviour &behaviour, unsigned index) noexcept;

/**
 * The names of the tasks of a ".cup" text, in file order; an empty name for
 * an unnamed task.
 *
 * @throws the reader's errors
 */
std::vector<std::string>
ListSeeYouTasks(BufferedReader &reader);

/**
 * "CUP:" followed by a self-contained ".cup" text of the task (its
 * waypoints, the task line, options and zones).
 *
 * @return nothing when the task cannot be expressed in that form
 */
std::optional<std::string>
WriteSeeYouTask(const OrderedTask &task);
