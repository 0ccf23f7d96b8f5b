#include "Task/Factory/FAITaskFactory.hpp"
#include "TaskFactoryFixture.hpp"

#include <cstring>

using namespace TaskFactoryTest;
using E = TaskValidationErrorType;

namespace {

class TaskValidation : public Fixture, public ::testing::Test {};

TaskValidationErrorSet
Errors(std::initializer_list<E> list)
{
  TaskValidationErrorSet set;
  for (E e : list)
    set.Add(e);
  return set;
}

} // namespace

TEST_F(TaskValidation, OnlyTheUniquenessWarningCountsAsValid)
{
  EXPECT_FALSE(IsError(Errors({})));
  EXPECT_FALSE(IsError(Errors({E::TurnpointsNotUnique})));
  for (unsigned bit = 0; bit < TASK_VALIDATION_ERROR_COUNT; ++bit) {
    if (bit == unsigned(E::TurnpointsNotUnique))
      continue;
    SCOPED_TRACE(bit);
    EXPECT_TRUE(IsError(Errors({static_cast<E>(bit)})));
    EXPECT_TRUE(IsError(Errors({static_cast<E>(bit), E::TurnpointsNotUnique})));
    EXPECT_GT(std::strlen(GetTaskValidationErrorText(static_cast<E>(bit))), 0u);
  }
  EXPECT_STREQ(GetTaskValidationErrorText(E::TaskNotClosed), "Task not closed");
  EXPECT_STREQ(GetTaskValidationErrorText(E::WrongShape), "Wrong shape");
  EXPECT_STREQ(GetTaskValidationErrorText(static_cast<E>(40)), "");
}

TEST_F(TaskValidation, CountStartAndFinishErrors)
{
  Make(TaskFactoryType::Racing);
  EXPECT_EQ(Factory().Validate(), Errors({E::EmptyTask, E::NoValidStart, E::NoValidFinish,
                                          E::NotEnoughTurnpoints}));

  /* a single finish is no finish: it needs a point before it */
  Build({{T::FinishLine, 1}});
  EXPECT_EQ(Factory().Validate(),
            Errors({E::NoValidStart, E::NoValidFinish, E::NotEnoughTurnpoints}));

  Make(TaskFactoryType::Racing);
  Build({{T::StartLine, 1}, {T::FinishLine, 2}});
  EXPECT_EQ(Factory().Validate(), Errors({}));

  /* too many for the type */
  Make(TaskFactoryType::Mixed);
  Build({{T::StartLine, 1}});
  for (unsigned n = 2; n <= 10; ++n)
    AppendRaw(T::TurnPointCylinder, n);
  Build({{T::FinishLine, 11}});
  EXPECT_EQ(Factory().Validate(), Errors({E::TooManyTurnpoints}));

  /* the task itself asks its factory */
  EXPECT_EQ(task->CheckTask(), Errors({E::TooManyTurnpoints}));
}

TEST_F(TaskValidation, FaiTypesWarnAboutRepeatedWaypoints)
{
  Make(TaskFactoryType::FaiGeneral);
  Build({{T::StartLine, 1}, {T::FaiQuadrant, 2}, {T::FaiQuadrant, 2}, {T::FinishLine, 3}});
  EXPECT_EQ(Factory().Validate(), Errors({E::TurnpointsNotUnique}));
  EXPECT_FALSE(IsError(Factory().Validate()));
  /* such a task may be flown */
  task->UpdateGeometry();
  EXPECT_TRUE(task->GetStats().task_valid);

  /* start and finish may share their waypoint */
  Make(TaskFactoryType::FaiGeneral);
  Build({{T::StartLine, 1}, {T::FaiQuadrant, 2}, {T::FaiQuadrant, 3}, {T::FinishLine, 1}});
  EXPECT_EQ(Factory().Validate(), Errors({}));
  EXPECT_TRUE(Factory().IsUnique());

  /* other types do not care */
  Make(TaskFactoryType::Racing);
  Build({{T::StartLine, 1}, {T::FaiQuadrant, 2}, {T::FaiQuadrant, 2}, {T::FinishLine, 3}});
  EXPECT_EQ(Factory().Validate(), Errors({}));
}

TEST_F(TaskValidation, TriangleNeedsFourPointsAndBalancedLegs)
{
  Make(TaskFactoryType::FaiTriangle);
  Build({{T::StartLine, 1}, {T::FaiQuadrant, 2}, {T::FinishLine, 1}});
  EXPECT_TRUE(Factory().Validate().Contains(E::IncorrectNumberOfTurnpoints));
  EXPECT_TRUE(Factory().Validate().Contains(E::WrongShape));

  const GeoPoint a = centre;
  const auto home = TaskTest::MakeWaypoint(a, 0, 100);
  const auto north = TaskTest::MakeWaypoint(TaskTest::Offset(a, 0, 100000), 0, 101);

  struct Case {
    double bearing_c;
    bool balanced;
  };
  /* equilateral (100, 100, 100 km) and a thin one (100, 100, ~17 km) */
  for (const Case &c : {Case{60, true}, Case{10, false}}) {
    SCOPED_TRACE(c.bearing_c);
    const auto third = TaskTest::MakeWaypoint(TaskTest::Offset(a, c.bearing_c, 100000), 0, 102);
    Make(TaskFactoryType::FaiTriangle);
    ASSERT_TRUE(task->Append(*Factory().CreateStart(T::StartLine, home)));
    ASSERT_TRUE(task->Append(*Factory().CreateIntermediate(T::FaiQuadrant, north)));
    ASSERT_TRUE(task->Append(*Factory().CreateIntermediate(T::FaiQuadrant, third)));
    ASSERT_TRUE(task->Append(*Factory().CreateFinish(T::FinishLine, home)));
    task->UpdateGeometry();

    EXPECT_EQ(FAITriangleRules::IsFAITriangle(*task), c.balanced);
    EXPECT_EQ(Factory().Validate(), c.balanced ? Errors({}) : Errors({E::WrongShape}));
  }
}

TEST_F(TaskValidation, TouringWantsOneTurnPointType)
{
  Make(TaskFactoryType::Touring);
  Build({{T::StartCylinder, 1},
         {T::FaiQuadrant, 2},
         {T::FaiQuadrant, 3},
         {T::TurnPointCylinder, 4},
         {T::FinishCylinder, 5}});
  EXPECT_EQ(Factory().Validate(), Errors({E::TurnpointsNotSameType}));

  /* the finish is not compared */
  Make(TaskFactoryType::Touring);
  Build({{T::StartCylinder, 1},
         {T::FaiQuadrant, 2},
         {T::FaiQuadrant, 3},
         {T::FinishCylinder, 5}});
  EXPECT_EQ(Factory().Validate(), Errors({}));
  EXPECT_TRUE(Factory().AllTurnpointsSameType());
}

TEST_F(TaskValidation, FaiZoneSizes)
{
  struct Case {
    T type;
    double size;
    bool fai;
  };
  const Case cases[] = {
    {T::FaiStartQuadrant, -1, true},
    {T::StartLine, 2000.01, true},
    {T::StartLine, 2000.02, false},
    {T::FinishLine, 2000.01, true},
    {T::FinishLine, 2000.5, false},
    {T::TurnPointCylinder, 500.01, true},
    {T::TurnPointCylinder, 500.02, false},
    {T::FaiQuadrant, -1, true},
    {T::FaiFinishQuadrant, -1, true},
    {T::StartCylinder, 1000, false},
    {T::FinishCylinder, 1000, false},
    {T::KeyholeSector, 500, false},
    {T::AreaCylinder, 500, false},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    SCOPED_TRACE(c.size);
    Make(TaskFactoryType::Racing);
    AppendRaw(c.type, 1, c.size);
    EXPECT_EQ(Factory().ValidateFAIOZs().Contains(E::NonFaiZones), !c.fai);
    /* zone tests are for the summary only */
    EXPECT_FALSE(Factory().Validate().Contains(E::NonFaiZones));
  }

  /* the first failing point decides, wherever it stands */
  Make(TaskFactoryType::Racing);
  Build({{T::StartLine, 1}, {T::FaiQuadrant, 2}, {T::KeyholeSector, 3}, {T::FinishLine, 4}});
  EXPECT_EQ(Factory().ValidateFAIOZs(), Errors({E::NonFaiZones}));
}

TEST_F(TaskValidation, MatZoneTypes)
{
  Make(TaskFactoryType::Mat);
  Build({{T::StartCylinder, 1}, {T::MatCylinder, 2}, {T::FinishCylinder, 3}});
  EXPECT_EQ(Factory().ValidateMATOZs(), Errors({}));

  Make(TaskFactoryType::Mat);
  Build({{T::StartCylinder, 1}, {T::TurnPointCylinder, 2}, {T::FinishCylinder, 3}});
  EXPECT_EQ(Factory().ValidateMATOZs(), Errors({E::NonMatZones}));
}
