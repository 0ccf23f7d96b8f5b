#include "Task/Factory/Create.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Task/Factory/AATTaskFactory.hpp"
#include "Task/Factory/FAITaskFactory.hpp"
#include "Task/Factory/MatTaskFactory.hpp"
#include "Task/Factory/MixedTaskFactory.hpp"
#include "Task/Factory/RTTaskFactory.hpp"
#include "Task/Factory/TouringTaskFactory.hpp"

#include <array>

std::unique_ptr<AbstractTaskFactory>
CreateTaskFactory(TaskFactoryType type, OrderedTask &task, const TaskBehaviour &behaviour)
{
  switch (type) {
  case TaskFactoryType::FaiGeneral:
    return std::make_unique<FAITaskFactory>(task, behaviour);
  case TaskFactoryType::FaiTriangle:
    return std::make_unique<FAITriangleTaskFactory>(task, behaviour);
  case TaskFactoryType::FaiOutAndReturn:
    return std::make_unique<FAIORTaskFactory>(task, behaviour);
  case TaskFactoryType::FaiGoal:
    return std::make_unique<FAIGoalTaskFactory>(task, behaviour);
  case TaskFactoryType::Racing:
    break;
  case TaskFactoryType::Aat:
    return std::make_unique<AATTaskFactory>(task, behaviour);
  case TaskFactoryType::Mat:
    return std::make_unique<MatTaskFactory>(task, behaviour);
  case TaskFactoryType::Mixed:
    return std::make_unique<MixedTaskFactory>(task, behaviour);
  case TaskFactoryType::Touring:
    return std::make_unique<TouringTaskFactory>(task, behaviour);
  }

  /* a stored byte out of range flies by the racing rules */
  return std::make_unique<RTTaskFactory>(task, behaviour);
}

namespace {

struct TypeText {
  const char *name;
  const char *description;
};

constexpr std::array<TypeText, TASK_FACTORY_TYPE_COUNT> kTypeTexts{{
  {N_("FAI badges/records"),
   N_("FAI rules, allows only FAI start, finish and turn point types, for badges and records. "
   "Enables FAI finish height for final glide calculation.")},
  {N_("FAI triangle"), N_("FAI rules, path from a start to two turn points and return.")},
  {N_("FAI out and return"), N_("FAI rules, path from start to a single turn point and return.")},
  {N_("FAI goal"), N_("FAI rules, path from start to a goal destination.")},
  {N_("Racing"),
   N_("Racing task around turn points. Can also be used for FAI badge and record tasks. "
   "Allows all shapes of observation zones.")},
  {N_("AAT"),
   N_("Task through assigned areas, minimum task time applies. Restricted to cylinder and "
   "sector observation zones.")},
  {N_("Modified area task (MAT)"),
   N_("Modified area task. Task with start, finish and at least one predefined 1 mile "
   "cylinder. Pilot can add additional points as needed. Minimum task time applies.")},
  {N_("Mixed"),
   N_("Racing task with a mix of assigned areas and turn points, minimum task time applies.")},
  {N_("Touring"),
   N_("Casual touring task, uses start and finish cylinders and FAI sector turn points.")},
}};

} // namespace

const char *
GetTaskFactoryTypeName(TaskFactoryType type) noexcept
{
  const unsigned i = static_cast<unsigned>(type);
  return i < kTypeTexts.size() ? kTypeTexts[i].name : "";
}

const char *
GetTaskFactoryTypeDescription(TaskFactoryType type) noexcept
{
  const unsigned i = static_cast<unsigned>(type);
  return i < kTypeTexts.size() ? kTypeTexts[i].description : "";
}
