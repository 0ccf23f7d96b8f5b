#pragma once

#include "WeGlide/ListTasks.hpp"

#include <memory>
#include <string>

class Widget;
class TaskManagerDialog;

/** Which list a page of the "WeGlide" tab shows. */
enum class WeGlideTaskList : unsigned {
  MY_TASKS = 0,
  DECLARED = 1,
  COMPETITIONS_TODAY = 2,
  RECENT_SCORES = 3,
};

/**
 * The settings are usable; otherwise the "WeGlide" page opens in a
 * dialog of its own, and the test is made again after it closed.
 */
bool
EnsureWeGlideConfigured();

/** The second line of a task row (at most 255 bytes); in "My Tasks"
    without the user's name. */
std::string
FormatTaskRowDetails(const WeGlide::TaskInfo &task, WeGlideTaskList list);

/** The text below the list: the scores, or else the turnpoint names
    (at most 511 bytes). */
std::string
FormatTaskDetails(const WeGlide::TaskInfo &task);

/**
 * The task manager's "WeGlide" tab: the actions, and the four task
 * lists the pilot loads a task from into the task manager.
 */
std::unique_ptr<Widget>
CreateWeGlidePanel(TaskManagerDialog &dialog);
