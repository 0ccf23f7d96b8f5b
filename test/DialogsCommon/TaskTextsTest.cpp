#include "DialogsCommon/TaskTexts.hpp"
#include "Task/Manager/ManagerTestUtil.hpp"
#include "Task/ObservationZones/CylinderZone.hpp"
#include "Task/ObservationZones/LineSectorZone.hpp"
#include "Task/ObservationZones/SymmetricSectorZone.hpp"
#include "Foundation/Units/UnitPresets.hpp"
#include "Foundation/Units/Units.hpp"

#include <gtest/gtest.h>

#include <cstdio>

using namespace ManagerTest;
using T = TaskPointFactoryType;

namespace {

struct Metric {
  Metric() { Units::SetUserUnits(GetUnitPreset(UnitSystem::EUROPEAN)); }
};

/* a task of explicit point types at the given waypoints */
std::unique_ptr<OrderedTask>
Build(const TaskBehaviour &behaviour, TaskFactoryType type,
      const std::vector<std::pair<T, WaypointPtr>> &points)
{
  auto task = std::make_unique<OrderedTask>(behaviour);
  task->SetFactory(type);
  for (const auto &[t, w] : points) {
    auto p = task->GetFactory().CreatePoint(t, w);
    EXPECT_TRUE(task->GetFactory().Append(*p, false));
  }
  task->UpdateGeometry();
  return task;
}

} // namespace

TEST(TaskTexts, SummaryNamesTheShape)
{
  const Metric metric;
  const TaskBehaviour b = Behaviour();
  Waypoints db;
  const auto a = Add(db, kOrigin, Waypoint::Type::Turnpoint, "A");
  const auto n = Add(db, Offset(kOrigin, 0, 10000), Waypoint::Type::Turnpoint, "N");
  const auto e = Add(db, Offset(kOrigin, 60, 10000), Waypoint::Type::Turnpoint, "E");
  const auto far = Add(db, Offset(kOrigin, 90, 40000), Waypoint::Type::Turnpoint, "Far");
  const auto near = Add(db, Offset(kOrigin, 90, 1000), Waypoint::Type::Turnpoint, "Near");
  db.Optimise();

  struct Case {
    const char *label;
    std::vector<std::pair<T, WaypointPtr>> points;
    const char *expected;
  } cases[] = {
    {"empty", {}, "Task is empty (Racing)"},
    {"goal", {{T::FaiStartQuadrant, a}, {T::FaiFinishQuadrant, n}},
     "Goal, dist. 10 km (Racing)"},
    {"out and return",
     {{T::FaiStartQuadrant, a}, {T::FaiQuadrant, n}, {T::FaiFinishQuadrant, a}},
     "Out and return, dist. 20 km (Racing)"},
    {"two legs",
     {{T::FaiStartQuadrant, a}, {T::FaiQuadrant, n}, {T::FaiFinishQuadrant, e}},
     "Two legs, dist. 20 km (Racing)"},
    {"FAI triangle",
     {{T::FaiStartQuadrant, a}, {T::FaiQuadrant, n}, {T::FaiQuadrant, e},
      {T::FaiFinishQuadrant, a}},
     "FAI triangle, dist. 30 km (Racing)"},
    {"four legs",
     {{T::FaiStartQuadrant, a}, {T::FaiQuadrant, n}, {T::FaiQuadrant, e},
      {T::FaiQuadrant, far}, {T::FaiFinishQuadrant, a}},
     nullptr},
    /* a racing cylinder start breaks the FAI zone sizes */
    {"goal of cylinders", {{T::StartCylinder, a}, {T::FinishCylinder, n}},
     "Goal / non-FAI turn points\n, dist. 8 km (Racing)"},
    {"thin triangle",
     {{T::FaiStartQuadrant, a}, {T::FaiQuadrant, far}, {T::FaiQuadrant, near},
      {T::FaiFinishQuadrant, a}},
     nullptr},
  };

  for (const auto &c : cases) {
    const auto task = Build(b, TaskFactoryType::Racing, c.points);
    const std::string text = FormatTaskSummary(*task, false);
    if (c.expected != nullptr) {
      EXPECT_EQ(text, c.expected) << c.label;
    }
  }

  const auto legs = Build(b, TaskFactoryType::Racing, cases[5].points);
  EXPECT_TRUE(FormatTaskSummary(*legs, false).starts_with("4 legs, dist. "));
  const auto thin = Build(b, TaskFactoryType::Racing, cases[7].points);
  EXPECT_TRUE(FormatTaskSummary(*thin, false).starts_with("non-FAI triangle, dist. "))
    << FormatTaskSummary(*thin, false);

  const auto goal = Build(b, TaskFactoryType::Racing, cases[1].points);
  EXPECT_EQ(FormatTaskSummary(*goal, true), "Goal\ndist. 10 km (Racing)");
}

TEST(TaskTexts, SummaryOfAreasHasMaximumAndMinimum)
{
  const Metric metric;
  const TaskBehaviour b = Behaviour();
  Waypoints db;
  /* the area beside the straight line: its nearest point shortens the task */
  const std::vector<WaypointPtr> points{
    Add(db, kOrigin, Waypoint::Type::Turnpoint, "S"),
    Add(db, Offset(kOrigin, 45, 14142), Waypoint::Type::Turnpoint, "A"),
    Add(db, Offset(kOrigin, 0, 20000), Waypoint::Type::Turnpoint, "F"),
  };
  db.Optimise();

  auto task = std::make_unique<OrderedTask>(b);
  task->SetFactory(TaskFactoryType::Aat);
  auto &f = task->GetFactory();
  ASSERT_TRUE(f.Append(*f.CreatePoint(T::StartLine, points[0]), false));
  ASSERT_TRUE(f.Append(*f.CreatePoint(T::AreaCylinder, points[1], -1, 5000), false));
  ASSERT_TRUE(f.Append(*f.CreatePoint(T::FinishLine, points[2]), false));
  task->UpdateGeometry();

  const std::string text = FormatTaskSummary(*task, false);
  double nominal, max, min;
  char type[16];
  ASSERT_EQ(std::sscanf(text.c_str(), "Two legs, %lf km, max. %lf km, min. %lf km (%15[^)])",
                        &nominal, &max, &min, type), 4) << text;
  EXPECT_NEAR(nominal, 28, 1);
  EXPECT_GT(max, nominal);
  EXPECT_LT(min, nominal);
  EXPECT_STREQ(type, "AAT");
}

TEST(TaskTexts, PointLabels)
{
  EXPECT_EQ(FormatTaskPointLabel(TaskPointType::Start, "Wels", 0), "S: Wels");
  EXPECT_EQ(FormatTaskPointLabel(TaskPointType::Ast, "Linz", 1), "T1: Linz");
  EXPECT_EQ(FormatTaskPointLabel(TaskPointType::Aat, "Enns", 2), "A2: Enns");
  EXPECT_EQ(FormatTaskPointLabel(TaskPointType::Finish, "Wels", 3), "F: Wels");
  EXPECT_EQ(FormatTaskPointLabel(TaskPointType::Unordered, "X", 1), "");
}

TEST(TaskTexts, ZoneDescriptions)
{
  const Metric metric;
  const LineSectorZone line(kOrigin, 2000);
  EXPECT_EQ(FormatZoneDescription(line), "Line - Gate width: 2.0km");

  const CylinderZone cylinder(kOrigin, 500);
  EXPECT_EQ(FormatZoneDescription(cylinder), "Cylinder - Radius: 0.5km");

  const SymmetricSectorZone sector(kOrigin, 5000, Angle::Degrees(45));
  EXPECT_EQ(FormatZoneDescription(sector),
            "Symmetric Sector - Radius: 5.0km, Angle: 45.0°");

  const auto fai = SymmetricSectorZone::CreateFaiSector(kOrigin, true);
  EXPECT_EQ(FormatZoneDescription(*fai), "FAI quadrant");
  const auto mat = CylinderZone::CreateMatCylinder(kOrigin);
  EXPECT_EQ(FormatZoneDescription(*mat), "MAT cylinder");
}

TEST(TaskTexts, ValidationErrorsInBitOrder)
{
  TaskValidationErrorSet errors;
  EXPECT_EQ(GetTaskValidationErrors(errors), "");
  errors.Add(TaskValidationErrorType::TurnpointsNotUnique);
  errors.Add(TaskValidationErrorType::NoValidStart);
  EXPECT_EQ(GetTaskValidationErrors(errors), "No valid start\nTurnpoints not unique\n");

  /* every text together stays below the cut */
  const std::string all = GetTaskValidationErrors(TaskValidationErrorSet{0xfff});
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 12);
  EXPECT_LT(all.size(), TASK_VALIDATION_TEXT_SIZE);
}

namespace {

/* a translation whose texts are long: only some fit below 260 bytes */
const char *
LongText(TaskValidationErrorType type)
{
  static const std::string long_text(120, 'x');
  return type == TaskValidationErrorType::EmptyTask ? "short" : long_text.c_str();
}

} // namespace

TEST(TaskTexts, ValidationErrorsSkipWhatDoesNotFit)
{
  TaskValidationErrorSet errors;
  errors.Add(TaskValidationErrorType::NoValidStart);
  errors.Add(TaskValidationErrorType::NoValidFinish);
  errors.Add(TaskValidationErrorType::TaskNotClosed);
  errors.Add(TaskValidationErrorType::EmptyTask);

  /* 121 + 121 bytes fit, the third long one not, the short one after it does */
  const std::string text = GetTaskValidationErrors(errors, LongText);
  const std::string line = std::string(120, 'x') + "\n";
  EXPECT_EQ(text, line + line + "short\n");
  EXPECT_LT(text.size(), TASK_VALIDATION_TEXT_SIZE);
}
