#pragma once

#include "Foundation/OS/Path.hpp"

#include <memory>
#include <string>
#include <vector>

class OrderedTask;
class OrderedTaskPoint;
class Waypoints;
class ConstDataNode;
class WritableDataNode;
class XMLNode;
struct TaskBehaviour;

/**
 * What a lenient read of a task lost: the rest of the task still loads,
 * but saving it would make the loss final.
 */
struct TaskFileLosses {
  /** one line per loss, such as "Point 3 dropped: its type \"Tum\" is
      unknown" or "Point 2: latitude=\"47,8\" is not a number" (points
      count from 1) */
  std::vector<std::string> lines;

  bool empty() const noexcept {
    return lines.empty();
  }
};

/**
 * Reads a ".tsk" file (root element "Task", at most 65,536 bytes).  The
 * waypoints are matched against @p waypoints (may be null) within 10 m.
 * @p losses (when given) gets what DeserialiseTask() reports and a
 * document that ended inside an element or a quote.
 *
 * @throws std::runtime_error "Invalid task file" for another root, and the
 * errors of the file layer and the XML parser
 */
std::unique_ptr<OrderedTask>
LoadTaskFile(Path path, const TaskBehaviour &behaviour,
             const Waypoints *waypoints, TaskFileLosses *losses = nullptr);

/**
 * Fills @p task from a node tree whose root may have any name.  Malformed
 * values fall back to defaults (numbers are read as far as they go);
 * points that lack what they need, or that the task refuses, are
 * dropped.  @p losses (when given) gets each dropped point and each
 * number with trailing text or without digits (blanks around a number
 * are no loss).
 */
void
DeserialiseTask(OrderedTask &task, const ConstDataNode &root,
                const Waypoints *waypoints, TaskFileLosses *losses = nullptr);

/** The task's attributes and one "Point" per point, then per optional start. */
void
SerialiseTask(WritableDataNode &node, const OrderedTask &task);

/** One "Point" child of @p node. */
void
SerialiseTaskPoint(WritableDataNode &node, const OrderedTaskPoint &point,
                   bool is_optional_start);

/** The whole document: a new root "Task" holding SerialiseTask(). */
XMLNode
MakeTaskDocument(const OrderedTask &task);

/**
 * Writes the task as a ".tsk" file.  The file is replaced only when the
 * whole document was written; on error the old file stays.
 *
 * @throws the errors of the output stream
 */
void
SaveTask(Path path, const OrderedTask &task);

/** The document without indentation and line breaks (the QR text form). */
std::string
SerialiseTaskCompact(const OrderedTask &task);
