#include "MovingMap/TaskPreview.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "Foundation/Geo/GeoBounds.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Task/Factory/AbstractTaskFactory.hpp"
#include "Task/Ordered/OrderedTask.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const GeoPoint kCenter = GeoPoint::FromDegrees(14, 47);

GeoPoint
At(double bearing, double distance)
{
  return FindLatitudeLongitude(kCenter, Angle::Degrees(bearing), distance);
}

std::unique_ptr<OrderedTask>
MakeTask(const TaskBehaviour &behaviour, Waypoints &db, TaskFactoryType type,
         unsigned points)
{
  auto task = std::make_unique<OrderedTask>(behaviour);
  task->SetFactory(type);
  AbstractTaskFactory &f = task->GetFactory();
  for (unsigned i = 0; i < points; ++i) {
    Waypoint w(At(i * 360. / points, 20000));
    w.name = "P" + std::to_string(i);
    const auto wp = db.Append(std::move(w));
    std::unique_ptr<OrderedTaskPoint> p;
    if (i == 0)
      p = f.CreateStart(wp);
    else if (i + 1 == points)
      p = f.CreateFinish(wp);
    else
      p = f.CreateIntermediate(wp);
    EXPECT_NE(p, nullptr);
    if (p != nullptr) {
      EXPECT_TRUE(f.Append(*p, false));
    }
  }
  task->UpdateGeometry();
  return task;
}

} // namespace

/* The farther corner spans half the smaller side; a tiny box still gets
   10 km. */
TEST(TaskPreview, FitCoversAtLeastTenKilometres)
{
  const PixelRect rc{10, 20, 310, 220};
  WindowProjection p;
  const GeoBounds tiny(At(315, 100), At(135, 100));
  FitProjectionToBounds(p, rc, kCenter, tiny, 1.3);
  /* half the smaller side: 100 pixels */
  EXPECT_NEAR(100 / p.GetScale(), 10000, 1);
  EXPECT_EQ(p.GetScreenOrigin(), (PixelPoint{160, 120}));
  EXPECT_NEAR(p.GetGeoLocation().Distance(kCenter), 0, 1);
  /* the screen bounds cover the rectangle */
  EXPECT_TRUE(p.GetScreenBounds().IsInside(At(90, 14000)));

  const GeoBounds big(At(315, 40000), At(135, 40000));
  FitProjectionToBounds(p, rc, kCenter, big, 1.0);
  /* the corner of the box lies a little farther than the points */
  EXPECT_NEAR(100 / p.GetScale(), 40000, 300);
}

TEST(TaskPreview, FAIAreasOnlyForSuitableTasks)
{
  TaskBehaviour behaviour;
  behaviour.SetDefaults();
  Waypoints db;
  EXPECT_TRUE(PreviewShowsFAIAreas(
    *MakeTask(behaviour, db, TaskFactoryType::FaiTriangle, 4)));
  EXPECT_TRUE(PreviewShowsFAIAreas(
    *MakeTask(behaviour, db, TaskFactoryType::Racing, 3)));
  /* an area task never */
  EXPECT_FALSE(PreviewShowsFAIAreas(
    *MakeTask(behaviour, db, TaskFactoryType::Aat, 3)));
  /* five points are no triangle */
  EXPECT_FALSE(PreviewShowsFAIAreas(
    *MakeTask(behaviour, db, TaskFactoryType::FaiTriangle, 5)));
  EXPECT_FALSE(PreviewShowsFAIAreas(
    *MakeTask(behaviour, db, TaskFactoryType::Racing, 1)));
}
