#pragma once

#include "Task/Factory/TaskValidationErrors.hpp"
#include "Task/Points/TaskPoint.hpp"

#include <string>
#include <string_view>

class OrderedTask;
class ObservationZonePoint;

/* Texts of ordered tasks shared by the task manager and the map item
   list. */

/** The longest text GetTaskValidationErrors() gives, bytes. */
constexpr std::size_t TASK_VALIDATION_TEXT_SIZE = 260;

/**
 * The translated texts of the set errors in bit order, each with a line
 * feed; a text that would not fit below 260 bytes is skipped and the
 * next one tried.
 */
std::string
GetTaskValidationErrors(TaskValidationErrorSet errors);

/** The same with the texts that @p text gives (a translation). */
std::string
GetTaskValidationErrors(TaskValidationErrorSet errors,
                        const char *(*text)(TaskValidationErrorType));

/**
 * One line about the task: its shape, FAI zone errors, distances and
 * type ("Goal, dist. 120 km (Racing)").  @p linebreaks puts line feeds
 * between the parts instead of ", ".
 */
std::string
FormatTaskSummary(const OrderedTask &task, bool linebreaks);

/**
 * "S: %s", "T%d: %s", "A%d: %s" or "F: %s" by the point's type; empty
 * for other types.  @p index counts from the start (0).
 */
std::string
FormatTaskPointLabel(TaskPointType type, std::string_view name,
                     unsigned index);

/** The zone's name and size ("Line - Gate width: 2.0km"). */
std::string
FormatZoneDescription(const ObservationZonePoint &zone);
