#include "GLImage.hpp"
#include "MovingMap/TaskPreview.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "Foundation/Geo/GeoBounds.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "Task/Points/OrderedTaskPoint.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Task/Factory/AbstractTaskFactory.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Look/AirspaceLook.hpp"
#include "Look/TaskLook.hpp"
#include "Toolkit/Text/Font.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const GeoPoint kCenter = GeoPoint::FromDegrees(14, 47);
constexpr RGB kGrey{100, 100, 100};
constexpr RGB kZone{98, 78, 144};
/* a dialog-sized rectangle */
constexpr PixelRect kRect{100, 60, 500, 360};

struct PreviewFixture {
  TaskBehaviour behaviour;
  Waypoints db;
  MapSettings settings;
  TaskLook look;
  AirspaceLook airspace_look;
  Font font;

  PreviewFixture() {
    behaviour.SetDefaults();
    settings.SetDefaults();
    settings.terrain.enable = false;
    look.Initialise();
    airspace_look.Initialise(settings.airspace, font);
  }

  TaskPreviewContext Context() const {
    return {settings, look, airspace_look, nullptr, nullptr,
            GeoPoint::Invalid()};
  }

  std::unique_ptr<OrderedTask> Make(TaskFactoryType type, unsigned points) {
    auto task = std::make_unique<OrderedTask>(behaviour);
    task->SetFactory(type);
    AbstractTaskFactory &f = task->GetFactory();
    for (unsigned i = 0; i < points; ++i) {
      Waypoint w(FindLatitudeLongitude(kCenter, Angle::Degrees(i * 120.),
                                       20000));
      w.name = "P" + std::to_string(i);
      const auto wp = db.Append(std::move(w));
      std::unique_ptr<OrderedTaskPoint> p;
      if (i == 0)
        p = f.CreateStart(wp);
      else if (i + 1 == points)
        p = f.CreateFinish(wp);
      else
        p = f.CreateIntermediate(wp);
      EXPECT_TRUE(p != nullptr && f.Append(*p, false));
    }
    task->UpdateGeometry();
    return task;
  }
};

class TaskPreviewRender : public GLFixture800 {};

} // namespace

/* An empty task: the rectangle white, nothing outside it touched. */
TEST_F(TaskPreviewRender, EmptyTaskIsWhite)
{
  PreviewFixture f;
  OrderedTask empty(f.behaviour);
  Surface surface(window_size);
  surface.GetCanvas().Clear(Color(100, 100, 100));
  DrawTaskPreview(surface.GetCanvas(), kRect, empty, f.Context(), true);
  const GLImage s(window_size);
  EXPECT_EQ(s(300, 200), kWhite);
  EXPECT_EQ(s(101, 61), kWhite);
  EXPECT_EQ(s(50, 200), kGrey);
  EXPECT_EQ(s(300, 400), kGrey);
  EXPECT_NO_GL_ERROR();
}

/* A triangle in a dialog-sized rectangle: zones and legs inside it,
   the FAI areas yellowish, the highlight cross on its point, nothing
   outside the rectangle. */
TEST_F(TaskPreviewRender, TriangleInARectangle)
{
  PreviewFixture f;
  const auto task = f.Make(TaskFactoryType::Racing, 3);

  auto draw = [&](bool fai) {
    Surface surface(window_size);
    surface.GetCanvas().Clear(Color(100, 100, 100));
    DrawTaskPreview(surface.GetCanvas(), kRect, *task, f.Context(), fai, 1);
    return GLImage(window_size);
  };
  const GLImage plain = draw(false);
  const GLImage fai = draw(true);

  /* the task's outline shows inside */
  EXPECT_GT(plain.Count(kRect.left, kRect.top, kRect.right, kRect.bottom,
                        kZone, 10), 50u);
  /* nothing leaks out */
  EXPECT_EQ(plain(kRect.left - 2, 200), kGrey);
  EXPECT_EQ(plain(300, kRect.bottom + 2), kGrey);
  EXPECT_EQ(fai(kRect.right + 2, 200), kGrey);

  /* yellow areas: blue lower than red somewhere, only with the flag */
  auto yellowish = [](const GLImage &s) {
    unsigned n = 0;
    for (int y = kRect.top; y < kRect.bottom; y += 3)
      for (int x = kRect.left; x < kRect.right; x += 3) {
        const RGB c = s(x, y);
        if (c.r > 200 && c.g > 200 && c.r - c.b > 10)
          ++n;
      }
    return n;
  };
  /* the zones' shade is yellowish too */
  EXPECT_GT(yellowish(fai), yellowish(plain) + 100);

  /* the highlight cross (black) near point 1 */
  WindowProjection p;
  GeoBounds bounds = GeoBounds::Invalid();
  for (unsigned i = 0; i < task->TaskSize(); ++i)
    task->GetPoint(i)->ScanBounds(bounds);
  FitProjectionToBounds(p, kRect, bounds.GetCenter(), bounds, 1.0);
  const PixelPoint cross = p.GeoToScreen(task->GetPoint(1)->GetLocation());
  EXPECT_TRUE(plain.Near({cross.x + 5, cross.y + 5}, kBlack, 1, 30));
  EXPECT_NO_GL_ERROR();
}
