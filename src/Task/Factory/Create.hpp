#pragma once

#include "TaskGlide/TaskFactoryType.hpp"

#include <memory>

class AbstractTaskFactory;
class OrderedTask;
struct TaskBehaviour;

/** The factory of the type for the task; a value out of range gives racing rules. */
std::unique_ptr<AbstractTaskFactory> CreateTaskFactory(TaskFactoryType type, OrderedTask &task,
                                                       const TaskBehaviour &behaviour);

/** English name of a task type ("Racing"); translate before showing it. */
[[gnu::const]] const char *GetTaskFactoryTypeName(TaskFactoryType type) noexcept;

/** English help text of a task type; translate before showing it. */
[[gnu::const]] const char *GetTaskFactoryTypeDescription(TaskFactoryType type) noexcept;
