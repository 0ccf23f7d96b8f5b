#pragma once

#include <memory>

class Widget;
class TaskManagerDialog;

/* The pages of the task manager's tabs. */

/** "Turn Points": the points of the working copy with their buttons. */
std::unique_ptr<Widget>
CreateTaskEditPanel(TaskManagerDialog &dialog);

/** "Manage": the actions and the task file browser. */
std::unique_ptr<Widget>
CreateTaskMiscPanel(TaskManagerDialog &dialog);

/** "Rules": the task type and rules of the working copy. */
std::unique_ptr<Widget>
CreateTaskPropertiesPanel(TaskManagerDialog &dialog);
