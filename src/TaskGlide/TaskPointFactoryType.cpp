#include "TaskGlide/TaskPointFactoryType.hpp"

#include <array>

namespace {

struct KindText {
  const char *name;
  const char *description;
};

constexpr std::array<KindText, TASK_POINT_FACTORY_TYPE_COUNT> kKindTexts{{
  {"FAI start quadrant",
   "A 90-degree sector with 1 km radius. Cross corner edge from inside area to start."},
  {"Start line", "A straight line start gate. Cross start gate from inside area to start."},
  {"Start cylinder", "A cylinder. Exit area to start."},
  {"FAI quadrant",
   "A 90-degree sector with 'infinite' length sides. Cross any edge, scored from corner point."},
  {"Keyhole sector", "A keyhole. Scored from center."},
  {"Keyhole sector (DAeC)",
   "(German rules) Any point within 1/2 km of center or 10 km of a 90-degree sector. Scored from center."},
  {"BGA Fixed Course sector",
   "(British rules) Any point within 1/2 km of center or 20 km of a 90-degree sector. Scored from center."},
  {"BGA Enhanced Option Fixed Course sector",
   "(British rules) Any point within 1/2 km of center or 10 km of a 180-degree sector. Scored from center."},
  {"Turn point cylinder", "A cylinder. Any point within area scored from center."},
  {"Cylinder with 1 mile radius.",
   "A 1 mile cylinder. Scored by farthest point reached in area."},
  {"Area cylinder", "A cylinder. Scored by farthest point reached in area."},
  {"Area sector",
   "A sector that can vary in angle and radius. Scored by farthest point reached inside area."},
  {"FAI finish quadrant", "A 90-degree sector with 1 km radius. Cross edge to finish."},
  {"Finish line", "Cross finish gate line into area to finish."},
  {"Finish cylinder", "Enter cylinder to finish."},
  {"BGA start sector",
   "A 180-degree sector with 5 km radius. Exit area in any direction to start."},
  {"Area sector with inner radius",
   "A sector that can vary in angle, inner and outer radius. Scored by farthest point reached inside area."},
  {"Symmetric Sector", "A Symmetric Sector with a custom radius."},
  {"Area keyhole", "A keyhole. Scored by farthest point reached in area."},
}};

const KindText *
Lookup(TaskPointFactoryType type) noexcept
{
  const unsigned i = static_cast<unsigned>(type);
  return i < kKindTexts.size() ? &kKindTexts[i] : nullptr;
}

} // namespace

const char *
GetTaskPointFactoryTypeName(TaskPointFactoryType type) noexcept
{
  const KindText *t = Lookup(type);
  return t != nullptr ? t->name : "";
}

const char *
GetTaskPointFactoryTypeDescription(TaskPointFactoryType type) noexcept
{
  const KindText *t = Lookup(type);
  return t != nullptr ? t->description : "";
}
