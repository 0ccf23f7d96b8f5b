#pragma once

#include "Foundation/OS/Path.hpp"

#include <memory>
#include <string>

class OrderedTask;
class OrderedTaskPoint;
class Waypoints;
class ConstDataNode;
class WritableDataNode;
class XMLNode;
struct TaskBehaviour;

/**
 * Reads a ".tsk" file (root element "Task", at most 65,536 bytes).  The
 * waypoints are matched against @p waypoints (may be null) within 10 m.
 *
 * @throws std::runtime_error "Invalid task file" for another root, and the
 * errors of the file layer and the XML parser
 */
std::unique_ptr<OrderedTask>
LoadTaskFile(Path path, const TaskBehaviour &behaviour, const Waypoints *waypoints);

/**
 * Fills @p task from a node tree whose root may have any name.  Malformed
 * values fall back to defaults; points that lack what they need, or that
 * the task refuses, are dropped.
 */
void
DeserialiseTask(OrderedTask &task, const ConstDataNode &root, const Waypoints *waypoints);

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
