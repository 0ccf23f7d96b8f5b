#include "TaskGlide/TaskPointFactoryType.hpp"
#include "Foundation/OS/Translation.hpp"

#include <array>

namespace {

struct KindText {
  const char *name;
  const char *description;
};

constexpr std::array<KindText, TASK_POINT_FACTORY_TYPE_COUNT> kKindTexts{{
  {N_("FAI start quadrant"),
   N_("A 90-degree sector with 1 km radius. Cross corner edge from inside area to start.")},
  {N_("Start line"), N_("A straight line start gate. Cross start gate from inside area to start.")},
  {N_("Start cylinder"), N_("A cylinder. Exit area to start.")},
  {N_("FAI quadrant"),
   N_("A 90-degree sector with 'infinite' length sides. Cross any edge, scored from corner point.")},
  {N_("Keyhole sector"), N_("A keyhole. Scored from center.")},
  {N_("Keyhole sector (DAeC)"),
   N_("(German rules) Any point within 1/2 km of center or 10 km of a 90-degree sector. Scored from center.")},
  {N_("BGA Fixed Course sector"),
   N_("(British rules) Any point within 1/2 km of center or 20 km of a 90-degree sector. Scored from center.")},
  {N_("BGA Enhanced Option Fixed Course sector"),
   N_("(British rules) Any point within 1/2 km of center or 10 km of a 180-degree sector. Scored from center.")},
  {N_("Turn point cylinder"), N_("A cylinder. Any point within area scored from center.")},
  {N_("Cylinder with 1 mile radius."),
   N_("A 1 mile cylinder. Scored by farthest point reached in area.")},
  {N_("Area cylinder"), N_("A cylinder. Scored by farthest point reached in area.")},
  {N_("Area sector"),
   N_("A sector that can vary in angle and radius. Scored by farthest point reached inside area.")},
  {N_("FAI finish quadrant"), N_("A 90-degree sector with 1 km radius. Cross edge to finish.")},
  {N_("Finish line"), N_("Cross finish gate line into area to finish.")},
  {N_("Finish cylinder"), N_("Enter cylinder to finish.")},
  {N_("BGA start sector"),
   N_("A 180-degree sector with 5 km radius. Exit area in any direction to start.")},
  {N_("Area sector with inner radius"),
   N_("A sector that can vary in angle, inner and outer radius. Scored by farthest point reached inside area.")},
  {N_("Symmetric Sector"), N_("A Symmetric Sector with a custom radius.")},
  {N_("Area keyhole"), N_("A keyhole. Scored by farthest point reached in area.")},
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
