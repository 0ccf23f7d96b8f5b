#include "Task/Factory/Create.hpp"
#include "Task/Factory/FAITaskFactory.hpp"
#include "Task/ObservationZones/CylinderZone.hpp"
#include "Task/ObservationZones/LineSectorZone.hpp"
#include "Task/Points/StartPoint.hpp"
#include "TaskFactoryFixture.hpp"

#include <cstring>

using namespace TaskFactoryTest;
using Shape = ObservationZone::Shape;

namespace {

class TaskFactory : public Fixture, public ::testing::Test {};

struct ConstraintCase {
  TaskFactoryType type;
  TaskFactoryConstraints expected;
  uint32_t start, intermediate, finish;
};

} // namespace

TEST_F(TaskFactory, ConstraintsAndAllowedTypesPerTaskType)
{
  using F = TaskFactoryType;
  /* scored, FAI finish, same types, closed, start requires arm, min, max */
  const ConstraintCase cases[] = {
    {F::FaiGeneral, {true, true, false, false, false, 2, 13}, 0x3, 0x108, 0x3000},
    {F::FaiTriangle, {true, true, false, false, false, 4, 4}, 0x3, 0x108, 0x3000},
    {F::FaiOutAndReturn, {true, true, false, true, false, 3, 3}, 0x3, 0x108, 0x3000},
    {F::FaiGoal, {true, true, false, false, false, 2, 2}, 0x3, 0x108, 0x3000},
    {F::Racing, {true, false, false, false, false, 2, 30}, 0x8007, 0x201F8, 0x7000},
    {F::Aat, {true, false, false, false, false, 2, 13}, 0x8007, 0x50C00, 0x7000},
    {F::Mat, {true, false, false, false, false, 2, 30}, 0x4, 0x200, 0x6000},
    {F::Mixed, {true, false, false, false, true, 2, 10}, 0x8007, 0x10DF8, 0x7000},
    {F::Touring, {false, false, true, false, false, 2, 10}, 0x4, 0x8, 0x4000},
  };

  Make(F::Racing);
  for (const auto &c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    const auto factory = CreateTaskFactory(c.type, *task, behaviour);
    const auto &k = factory->GetConstraints();
    EXPECT_EQ(k.is_scored, c.expected.is_scored);
    EXPECT_EQ(k.fai_finish, c.expected.fai_finish);
    EXPECT_EQ(k.homogeneous_tps, c.expected.homogeneous_tps);
    EXPECT_EQ(k.is_closed, c.expected.is_closed);
    EXPECT_EQ(k.start_requires_arm, c.expected.start_requires_arm);
    EXPECT_EQ(k.min_points, c.expected.min_points);
    EXPECT_EQ(k.max_points, c.expected.max_points);
    EXPECT_EQ(factory->GetStartTypes().GetMask(), c.start);
    EXPECT_EQ(factory->GetIntermediateTypes().GetMask(), c.intermediate);
    EXPECT_EQ(factory->GetFinishTypes().GetMask(), c.finish);
    EXPECT_GT(std::strlen(GetTaskFactoryTypeName(c.type)), 0u);
    EXPECT_GT(std::strlen(GetTaskFactoryTypeDescription(c.type)), 0u);
  }

  /* a stored byte out of range flies by the racing rules */
  const auto fallback = CreateTaskFactory(static_cast<TaskFactoryType>(42), *task, behaviour);
  EXPECT_EQ(fallback->GetConstraints().max_points, 30u);
  EXPECT_EQ(fallback->GetIntermediateTypes().GetMask(), 0x201F8u);
  EXPECT_STREQ(GetTaskFactoryTypeName(static_cast<TaskFactoryType>(42)), "");
}

TEST_F(TaskFactory, FixedRulesWrittenIntoTheSettings)
{
  using F = TaskFactoryType;
  OrderedTaskSettings loose;
  loose.SetDefaults();
  loose.aat_min_time = 3 * 3600;
  loose.start_constraints.max_speed = 50;
  loose.start_constraints.max_height = 2000;
  loose.start_constraints.max_height_ref = AltitudeReference::Msl;
  loose.start_constraints.require_arm = false;
  loose.finish_constraints.min_height = 300;
  loose.finish_constraints.fai_finish = true;

  struct Case {
    F type;
    bool fai_finish, require_arm, limits_cleared, aat_time_cleared;
  };
  const Case cases[] = {
    {F::FaiGeneral, true, false, true, false},
    {F::FaiTriangle, true, false, true, false},
    {F::Racing, false, false, false, false},
    {F::Mixed, false, true, false, false},
    {F::Touring, false, false, true, true},
  };

  Make(F::Racing);
  for (const auto &c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    OrderedTaskSettings s = loose;
    CreateTaskFactory(c.type, *task, behaviour)->UpdateOrderedTaskSettings(s);
    EXPECT_EQ(s.finish_constraints.fai_finish, c.fai_finish);
    EXPECT_EQ(s.start_constraints.require_arm, c.require_arm);
    EXPECT_EQ(s.start_constraints.max_speed == 0, c.limits_cleared);
    EXPECT_EQ(s.start_constraints.max_height == 0, c.limits_cleared);
    EXPECT_EQ(s.start_constraints.max_height_ref == AltitudeReference::Agl, c.limits_cleared);
    EXPECT_EQ(s.finish_constraints.min_height == 0, c.limits_cleared);
    EXPECT_EQ(s.aat_min_time == 0, c.aat_time_cleared);
  }

  /* the task applies them when its type changes */
  Make(F::Mixed);
  EXPECT_TRUE(task->GetOrderedTaskSettings().start_constraints.require_arm);
  task->SetFactory(F::FaiGeneral);
  EXPECT_TRUE(task->GetOrderedTaskSettings().finish_constraints.fai_finish);
  EXPECT_FALSE(task->GetOrderedTaskSettings().start_constraints.require_arm);
}

TEST_F(TaskFactory, CreatePointBuildsKindZoneAndSizeAndTypeReadsItBack)
{
  struct Case {
    T type;
    TaskPointType kind;
    Shape shape;
    /** the zone's radius, -1 where it is not checked */
    double radius;
  };
  /* start size 1100, turn point size 600, finish size 1300 */
  const Case cases[] = {
    {T::FaiStartQuadrant, TaskPointType::Start, Shape::FaiSector, -1},
    {T::StartLine, TaskPointType::Start, Shape::Line, 550},
    {T::StartCylinder, TaskPointType::Start, Shape::Cylinder, 1100},
    {T::FaiQuadrant, TaskPointType::Ast, Shape::FaiSector, -1},
    {T::KeyholeSector, TaskPointType::Ast, Shape::CustomKeyhole, 600},
    {T::DaecKeyhole, TaskPointType::Ast, Shape::DaecKeyhole, 10000},
    {T::BgaFixedCourse, TaskPointType::Ast, Shape::BgaFixedCourse, 20000},
    {T::BgaEnhancedOption, TaskPointType::Ast, Shape::BgaEnhancedOption, 10000},
    {T::TurnPointCylinder, TaskPointType::Ast, Shape::Cylinder, 600},
    {T::MatCylinder, TaskPointType::Aat, Shape::MatCylinder, 1609.344},
    {T::AreaCylinder, TaskPointType::Aat, Shape::Cylinder, 600},
    {T::AreaSector, TaskPointType::Aat, Shape::Sector, 600},
    {T::FaiFinishQuadrant, TaskPointType::Finish, Shape::FaiSector, -1},
    {T::FinishLine, TaskPointType::Finish, Shape::Line, 650},
    {T::FinishCylinder, TaskPointType::Finish, Shape::Cylinder, 1300},
    {T::BgaStartSector, TaskPointType::Start, Shape::BgaStart, 5000},
    {T::AreaAnnularSector, TaskPointType::Aat, Shape::AnnularSector, 600},
    {T::SymmetricSector, TaskPointType::Ast, Shape::SymmetricQuadrant, 600},
    {T::AreaKeyhole, TaskPointType::Aat, Shape::CustomKeyhole, 600},
  };
  static_assert(std::size(cases) == TASK_POINT_FACTORY_TYPE_COUNT);

  behaviour.sector_defaults_start_radius = 1100;
  behaviour.sector_defaults_turnpoint_radius = 600;
  behaviour.sector_defaults_finish_radius = 1300;
  Make(TaskFactoryType::Racing);

  for (const auto &c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    const auto point = Factory().CreatePoint(c.type, Wp(1));
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetType(), c.kind);
    EXPECT_EQ(point->GetObservationZone().GetShape(), c.shape);
    if (c.radius >= 0) {
      EXPECT_DOUBLE_EQ(static_cast<const CylinderZone &>(point->GetObservationZone()).GetRadius(),
                       c.radius);
    }
    EXPECT_EQ(AbstractTaskFactory::GetType(*point), c.type);
    EXPECT_TRUE(point->GetLocation() == Wp(1)->location);
  }

  /* an explicit size wins over the default */
  const auto line = Factory().CreatePoint(T::StartLine, Wp(1), 3000);
  EXPECT_DOUBLE_EQ(static_cast<const LineSectorZone &>(line->GetObservationZone()).GetLength(),
                   3000);

  EXPECT_EQ(Factory().CreatePoint(static_cast<T>(19), Wp(1)), nullptr);
  EXPECT_EQ(Factory().CreatePoint(T::StartLine, nullptr), nullptr);
}

TEST_F(TaskFactory, NewStartTakesTheTaskStartRules)
{
  Make(TaskFactoryType::Racing);
  OrderedTaskSettings settings = task->GetOrderedTaskSettings();
  settings.start_constraints.max_speed = 40;
  settings.start_constraints.open_time = 36000;
  task->SetOrderedTaskSettings(settings);

  const auto start = Factory().CreateStart(Wp(1));
  ASSERT_NE(start, nullptr);
  EXPECT_DOUBLE_EQ(start->GetConstraints().max_speed, 40);
  EXPECT_EQ(start->GetConstraints().open_time, 36000);
}

TEST_F(TaskFactory, BuildersRefuseTypesTheTaskTypeDoesNotAllow)
{
  Make(TaskFactoryType::FaiGeneral);
  EXPECT_EQ(Factory().CreateStart(T::StartCylinder, Wp(1)), nullptr);
  EXPECT_NE(Factory().CreateStart(T::StartLine, Wp(1)), nullptr);
  EXPECT_EQ(Factory().CreateIntermediate(T::KeyholeSector, Wp(1)), nullptr);
  EXPECT_EQ(Factory().CreateFinish(T::FinishCylinder, Wp(1)), nullptr);
  /* a type of the wrong kind is refused even when another set holds it */
  EXPECT_EQ(Factory().CreateIntermediate(T::StartLine, Wp(1)), nullptr);
  EXPECT_EQ(Factory().CreateFinish(T::FaiQuadrant, Wp(1)), nullptr);

  /* FAI sizes are fixed whatever the behaviour says */
  behaviour.sector_defaults_turnpoint_radius = 3000;
  behaviour.sector_defaults_start_radius = 5000;
  Make(TaskFactoryType::FaiGeneral);
  const auto cylinder = Factory().CreateIntermediate(T::TurnPointCylinder, Wp(1));
  ASSERT_NE(cylinder, nullptr);
  EXPECT_DOUBLE_EQ(
    static_cast<const CylinderZone &>(cylinder->GetObservationZone()).GetRadius(), 500);
  const auto line = Factory().CreateStart(T::StartLine, Wp(1));
  EXPECT_DOUBLE_EQ(static_cast<const LineSectorZone &>(line->GetObservationZone()).GetLength(),
                   1000);
}

TEST_F(TaskFactory, DefaultTypesFallBackToTheLowestAllowed)
{
  behaviour.sector_defaults_start_type = T::StartLine;
  behaviour.sector_defaults_turnpoint_type = T::KeyholeSector;
  behaviour.sector_defaults_finish_type = T::FinishLine;

  struct Case {
    TaskFactoryType type;
    T start, intermediate, finish;
  };
  const Case cases[] = {
    {TaskFactoryType::Racing, T::StartLine, T::KeyholeSector, T::FinishLine},
    {TaskFactoryType::Aat, T::StartLine, T::AreaCylinder, T::FinishLine},
    {TaskFactoryType::Mat, T::StartCylinder, T::MatCylinder, T::FinishLine},
    {TaskFactoryType::FaiGeneral, T::StartLine, T::FaiQuadrant, T::FinishLine},
    {TaskFactoryType::Touring, T::StartCylinder, T::FaiQuadrant, T::FinishCylinder},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    Make(c.type);
    EXPECT_EQ(Factory().GetDefaultStartType(), c.start);
    EXPECT_EQ(Factory().GetDefaultIntermediateType(), c.intermediate);
    EXPECT_EQ(Factory().GetDefaultFinishType(), c.finish);
  }
}

TEST_F(TaskFactory, PositionsFollowTheCountLimits)
{
  /* racing (2..30) with three points */
  Make(TaskFactoryType::Racing);
  Build({{T::StartLine, 1}, {T::TurnPointCylinder, 2}, {T::FinishLine, 3}});
  struct Case {
    unsigned index;
    bool intermediate, finish;
  };
  for (const Case &c : {Case{0, false, false}, Case{1, true, false}, Case{2, true, true},
                        Case{3, true, true}, Case{4, false, true}, Case{29, false, true},
                        Case{30, false, false}}) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(Factory().IsValidIntermediatePosition(c.index), c.intermediate);
    EXPECT_EQ(Factory().IsValidFinishPosition(c.index), c.finish);
  }
  EXPECT_TRUE(Factory().IsValidPosition(AbstractTaskFactory::PointClass::TurnPoint, 1));
  EXPECT_FALSE(Factory().IsValidPosition(AbstractTaskFactory::PointClass::Area, 1));
  EXPECT_TRUE(Factory().GetValidTypes(0) == Factory().GetStartTypes());
  EXPECT_TRUE(Factory().GetValidTypes(2) ==
              (Factory().GetIntermediateTypes() | Factory().GetFinishTypes()));

  /* the triangle (exactly 4): turn points at 1 and 2, the finish only at 3 */
  Make(TaskFactoryType::FaiTriangle);
  for (const Case &c : {Case{0, false, false}, Case{1, true, false}, Case{2, true, false},
                        Case{3, false, true}, Case{4, false, false}}) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(Factory().IsValidIntermediatePosition(c.index), c.intermediate);
    EXPECT_EQ(Factory().IsValidFinishPosition(c.index), c.finish);
  }

  /* AAT offers areas, not turn points */
  Make(TaskFactoryType::Aat);
  EXPECT_TRUE(Factory().IsValidPosition(AbstractTaskFactory::PointClass::Area, 1));
  EXPECT_FALSE(Factory().IsValidPosition(AbstractTaskFactory::PointClass::TurnPoint, 1));
}

TEST_F(TaskFactory, TouringIntermediatesCopyTheTypeOfPointOne)
{
  Make(TaskFactoryType::Touring);
  Build({{T::StartCylinder, 1}, {T::FaiQuadrant, 2}, {T::FinishCylinder, 3}});
  EXPECT_TRUE(Factory().GetValidIntermediateTypes(2) ==
              TaskPointFactoryTypeSet{T::FaiQuadrant});
  const auto point = Factory().CreateIntermediate(Wp(4));
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(AbstractTaskFactory::GetType(*point), T::FaiQuadrant);
  EXPECT_TRUE(Factory().GetValidIntermediateTypes(0).IsEmpty());
}

TEST_F(TaskFactory, MutatedPointKeepsItsZoneSize)
{
  Make(TaskFactoryType::Racing);
  Build({{T::StartLine, 1}});
  AppendRaw(T::TurnPointCylinder, 2, 2500);
  AppendRaw(T::KeyholeSector, 3, 20000);
  Build({{T::FinishLine, 4}});

  /* a line keeps its length, a cylinder its radius */
  const auto start = Factory().CreateMutatedPoint(*task->GetPoint(0), T::StartLine);
  EXPECT_DOUBLE_EQ(static_cast<const LineSectorZone &>(start->GetObservationZone()).GetLength(),
                   1000);
  const auto area = Factory().CreateMutatedPoint(*task->GetPoint(1), T::AreaCylinder);
  EXPECT_EQ(area->GetType(), TaskPointType::Aat);
  EXPECT_DOUBLE_EQ(static_cast<const CylinderZone &>(area->GetObservationZone()).GetRadius(),
                   2500);
  /* a keyhole has no size of its own: the default applies */
  const auto from_keyhole = Factory().CreateMutatedPoint(*task->GetPoint(2), T::AreaCylinder);
  EXPECT_DOUBLE_EQ(
    static_cast<const CylinderZone &>(from_keyhole->GetObservationZone()).GetRadius(),
    behaviour.sector_defaults_turnpoint_radius);
  EXPECT_TRUE(from_keyhole->GetLocation() == Wp(3)->location);
}
