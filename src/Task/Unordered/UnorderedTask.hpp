#pragma once

#include "Task/AbstractTask.hpp"

/**
 * The base of the goto and abort tasks: tasks without an order, whose
 * figures are the defaults of AbstractTask (always started, not scored,
 * distances to the active point only).
 */
class UnorderedTask : public AbstractTask {
protected:
  UnorderedTask(TaskType type, const TaskBehaviour &behaviour) noexcept
    : AbstractTask(type, behaviour) {}
};
