#include "Task/Points/AATPoint.hpp"
#include "TaskFactoryFixture.hpp"

using namespace TaskFactoryTest;

namespace {

class TaskFactoryEdit : public Fixture, public ::testing::Test {};

using TypeList = std::vector<T>;
using IdList = std::vector<unsigned>;

} // namespace

TEST_F(TaskFactoryEdit, AppendConvertsWhatThePositionDoesNotAllow)
{
  Make(TaskFactoryType::Racing);

  /* a turn point as the first point becomes a start */
  EXPECT_TRUE(Factory().Append(*Factory().CreatePoint(T::TurnPointCylinder, Wp(1))));
  EXPECT_EQ(Types(), (TypeList{T::StartCylinder}));

  /* a start later on becomes a finish */
  EXPECT_TRUE(Factory().Append(*Factory().CreatePoint(T::StartLine, Wp(2))));
  EXPECT_EQ(Types(), (TypeList{T::StartCylinder, T::FinishCylinder}));

  /* a turn point after the finish: the old finish becomes a turn point, the new one the finish */
  EXPECT_TRUE(Factory().Append(*Factory().CreatePoint(T::KeyholeSector, Wp(3))));
  EXPECT_EQ(Types(), (TypeList{T::StartCylinder, T::TurnPointCylinder, T::FinishCylinder}));
  EXPECT_EQ(Ids(), (IdList{1, 2, 3}));

  /* without a finish, an allowed turn point stays one */
  Make(TaskFactoryType::Racing);
  Build({{T::StartLine, 1}, {T::TurnPointCylinder, 2}});
  EXPECT_TRUE(Factory().Append(*Factory().CreatePoint(T::KeyholeSector, Wp(3))));
  EXPECT_EQ(Types(), (TypeList{T::StartLine, T::TurnPointCylinder, T::KeyholeSector}));

  /* without conversion the task's own refusals stand and nothing changes */
  Make(TaskFactoryType::Racing);
  Build({{T::StartLine, 1}, {T::FinishLine, 2}});
  EXPECT_FALSE(Factory().Append(*Factory().CreatePoint(T::TurnPointCylinder, Wp(3)), false));
  EXPECT_FALSE(Factory().Append(*Factory().CreatePoint(T::StartLine, Wp(3)), false));
  EXPECT_EQ(Ids(), (IdList{1, 2}));
}

TEST_F(TaskFactoryEdit, InsertReplaceAndRemoveKeepStartAndFinish)
{
  Make(TaskFactoryType::Racing);
  Build({{T::StartLine, 1}, {T::TurnPointCylinder, 2}, {T::FinishLine, 3}});

  /* inserting before the start: the new point is the start, the old one a turn point */
  EXPECT_TRUE(Factory().Insert(*Factory().CreatePoint(T::TurnPointCylinder, Wp(4)), 0));
  EXPECT_EQ(Ids(), (IdList{4, 1, 2, 3}));
  EXPECT_EQ(Types(), (TypeList{T::StartCylinder, T::TurnPointCylinder, T::TurnPointCylinder,
                           T::FinishLine}));

  /* a finish inserted in the middle becomes a turn point */
  EXPECT_TRUE(Factory().Insert(*Factory().CreatePoint(T::FinishLine, Wp(5)), 2));
  EXPECT_EQ(Ids(), (IdList{4, 1, 5, 2, 3}));
  EXPECT_EQ(Types()[2], T::TurnPointCylinder);

  /* a start replacing the finish becomes a finish; a start in the middle a turn point */
  EXPECT_TRUE(Factory().Replace(*Factory().CreatePoint(T::StartLine, Wp(6)), 4));
  EXPECT_EQ(Types()[4], T::FinishCylinder);
  EXPECT_TRUE(Factory().Replace(*Factory().CreatePoint(T::StartLine, Wp(7)), 2));
  EXPECT_EQ(Types()[2], T::TurnPointCylinder);
  EXPECT_EQ(Ids(), (IdList{4, 1, 7, 2, 6}));

  /* removing the start makes the next point the start */
  EXPECT_TRUE(Factory().Remove(0));
  EXPECT_EQ(Ids(), (IdList{1, 7, 2, 6}));
  EXPECT_EQ(Types()[0], T::StartCylinder);

  /* removing the finish makes the point before it the finish */
  EXPECT_TRUE(Factory().Remove(3));
  EXPECT_EQ(Ids(), (IdList{1, 7, 2}));
  EXPECT_EQ(Types()[2], T::FinishCylinder);

  EXPECT_FALSE(Factory().Remove(3));
  EXPECT_EQ(Ids(), (IdList{1, 7, 2}));

  /* without conversion a start cannot replace a turn point */
  EXPECT_FALSE(Factory().Replace(*Factory().CreatePoint(T::StartLine, Wp(8)), 1, false));
  EXPECT_EQ(Ids(), (IdList{1, 7, 2}));
}

TEST_F(TaskFactoryEdit, SwapExchangesNeighboursAndKeepsTheEnds)
{
  Make(TaskFactoryType::Racing);
  Build({{T::StartLine, 1},
         {T::TurnPointCylinder, 2},
         {T::KeyholeSector, 3},
         {T::FinishLine, 4}});

  EXPECT_TRUE(Factory().Swap(1));
  EXPECT_EQ(Ids(), (IdList{1, 3, 2, 4}));
  EXPECT_EQ(Types(), (TypeList{T::StartLine, T::KeyholeSector, T::TurnPointCylinder,
                           T::FinishLine}));

  /* swapping the last two: the finish stays the last point */
  EXPECT_TRUE(Factory().Swap(2));
  EXPECT_EQ(Ids(), (IdList{1, 3, 4, 2}));
  EXPECT_EQ(Types()[3], T::FinishCylinder);
  EXPECT_EQ(Types()[2], T::TurnPointCylinder);

  /* swapping the first two: the start stays the first point */
  EXPECT_TRUE(Factory().Swap(0));
  EXPECT_EQ(Ids(), (IdList{3, 1, 4, 2}));
  EXPECT_EQ(Types()[0], T::StartCylinder);

  EXPECT_FALSE(Factory().Swap(3));
  EXPECT_EQ(task->TaskSize(), 4u);
}

TEST_F(TaskFactoryEdit, FinishAddedAndOptionalStartsAppended)
{
  Make(TaskFactoryType::Racing);
  Build({{T::StartLine, 1}, {T::TurnPointCylinder, 2}, {T::TurnPointCylinder, 3}});
  EXPECT_TRUE(Factory().CheckAddFinish());
  EXPECT_EQ(Types(), (TypeList{T::StartLine, T::TurnPointCylinder, T::FinishCylinder}));
  EXPECT_EQ(Ids(), (IdList{1, 2, 3}));
  EXPECT_FALSE(Factory().CheckAddFinish());

  /* an optional start by waypoint copies point 0 */
  EXPECT_TRUE(Factory().AppendOptionalStart(Wp(5)));
  ASSERT_EQ(task->GetOptionalStartPointCount(), 1u);
  EXPECT_EQ(AbstractTaskFactory::GetType(*task->GetOptionalStartPoint(0)), T::StartLine);
  EXPECT_EQ(task->GetOptionalStartPoint(0)->GetWaypoint().id, 5u);

  /* a turn point given as optional start becomes a start */
  EXPECT_TRUE(Factory().AppendOptionalStart(*Factory().CreatePoint(T::KeyholeSector, Wp(6))));
  ASSERT_EQ(task->GetOptionalStartPointCount(), 2u);
  EXPECT_EQ(task->GetOptionalStartPoint(1)->GetType(), TaskPointType::Start);

  /* relocating moves the point with its zone type */
  const OrderedTaskPoint *moved = Factory().Relocate(1, Wp(7));
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->GetWaypoint().id, 7u);
  EXPECT_EQ(AbstractTaskFactory::GetType(*moved), T::TurnPointCylinder);
  EXPECT_EQ(Factory().Relocate(9, Wp(7)), nullptr);
}

TEST_F(TaskFactoryEdit, MutationTrimsTheCountPerType)
{
  struct Case {
    TaskFactoryType type;
    unsigned count;
  };
  for (const Case &c : {Case{TaskFactoryType::Racing, 30}, Case{TaskFactoryType::Mixed, 10},
                        Case{TaskFactoryType::Aat, 13}}) {
    SCOPED_TRACE(static_cast<int>(c.type));
    /* 31 points, longer than any type allows, as a task file can bring */
    Make(TaskFactoryType::Mixed);
    Build({{T::StartLine, 1}});
    for (unsigned n = 2; n <= 30; ++n)
      AppendRaw(T::TurnPointCylinder, n);
    Build({{T::FinishLine, 31}});
    ASSERT_EQ(task->TaskSize(), 31u);

    task->SetFactory(c.type);
    EXPECT_TRUE(Factory().MutateTPsToTaskType());
    EXPECT_EQ(task->TaskSize(), c.count);
    EXPECT_EQ(task->GetPoint(c.count - 1)->GetWaypoint().id, c.count);
  }
}

TEST_F(TaskFactoryEdit, RacingKeyholeBecomesTheDefaultArea)
{
  struct Case {
    T behaviour_default;
    T expected;
  };
  for (const Case &c : {Case{T::TurnPointCylinder, T::AreaCylinder},
                        Case{T::AreaSector, T::AreaSector}}) {
    behaviour.sector_defaults_turnpoint_type = c.behaviour_default;
    behaviour.sector_defaults_turnpoint_radius = 20000;
    Make(TaskFactoryType::Racing);
    Build({{T::StartLine, 1}, {T::KeyholeSector, 2}, {T::FinishLine, 3}});

    task->SetFactory(TaskFactoryType::Aat);
    EXPECT_TRUE(Factory().MutateTPsToTaskType());
    EXPECT_EQ(Types(), (TypeList{T::StartLine, c.expected, T::FinishLine}));
    const OrderedTaskPoint &area = *task->GetPoint(1);
    EXPECT_EQ(area.GetType(), TaskPointType::Aat);
    EXPECT_TRUE(static_cast<const AATPoint &>(area).GetTargetLocation() == Wp(2)->location);
    EXPECT_EQ(Factory().Validate(), TaskValidationErrorSet{});

    /* nothing left to change */
    EXPECT_FALSE(Factory().MutateTPsToTaskType());
  }
}

TEST_F(TaskFactoryEdit, MatAndFaiRebuildEveryPoint)
{
  Make(TaskFactoryType::Racing);
  Build({{T::StartLine, 1}, {T::KeyholeSector, 2}});
  AppendRaw(T::TurnPointCylinder, 3, 2000);
  Build({{T::FaiFinishQuadrant, 4}});

  task->SetFactory(TaskFactoryType::Mat);
  EXPECT_TRUE(Factory().MutateTPsToTaskType());
  EXPECT_EQ(Types(),
            (TypeList{T::StartCylinder, T::MatCylinder, T::MatCylinder, T::FinishCylinder}));
  EXPECT_EQ(Ids(), (IdList{1, 2, 3, 4}));

  /* FAI: fixed sizes even for points of an allowed type */
  Make(TaskFactoryType::Racing);
  AppendRaw(T::StartLine, 1, 3000);
  AppendRaw(T::TurnPointCylinder, 2, 2000);
  AppendRaw(T::FinishLine, 3, 3000);
  task->SetFactory(TaskFactoryType::FaiGeneral);
  EXPECT_TRUE(Factory().MutateTPsToTaskType());
  EXPECT_EQ(Types(), (TypeList{T::StartLine, T::TurnPointCylinder, T::FinishLine}));
  EXPECT_EQ(Factory().ValidateFAIOZs(), TaskValidationErrorSet{});
}

TEST_F(TaskFactoryEdit, OutAndReturnFinishMovedToTheStart)
{
  Make(TaskFactoryType::FaiOutAndReturn);
  Build({{T::StartLine, 1}, {T::FaiQuadrant, 2}, {T::FinishLine, 3}});

  const auto errors = Factory().Validate();
  EXPECT_TRUE(errors.Contains(TaskValidationErrorType::TaskNotClosed));
  EXPECT_FALSE(Factory().IsClosed());

  EXPECT_TRUE(Factory().CloseFinishAtStart());
  EXPECT_TRUE(task->GetPoint(2)->GetLocation() == Wp(1)->location);
  EXPECT_EQ(task->GetPoint(2)->GetType(), TaskPointType::Finish);
  EXPECT_TRUE(Factory().IsClosed());
  EXPECT_EQ(Factory().Validate(), TaskValidationErrorSet{});
  EXPECT_FALSE(Factory().CloseFinishAtStart());

  /* the same through the mutation after a change of type */
  Make(TaskFactoryType::Racing);
  Build({{T::StartLine, 1}, {T::TurnPointCylinder, 2}, {T::FinishLine, 3}});
  task->SetFactory(TaskFactoryType::FaiOutAndReturn);
  EXPECT_TRUE(Factory().MutateTPsToTaskType());
  EXPECT_EQ(Ids(), (IdList{1, 2, 1}));
  EXPECT_FALSE(IsError(Factory().Validate()));

  /* a type that is not closed leaves the finish alone */
  Make(TaskFactoryType::Racing);
  Build({{T::StartLine, 1}, {T::TurnPointCylinder, 2}, {T::FinishLine, 3}});
  EXPECT_FALSE(Factory().CloseFinishAtStart());
  EXPECT_EQ(Ids(), (IdList{1, 2, 3}));
}
