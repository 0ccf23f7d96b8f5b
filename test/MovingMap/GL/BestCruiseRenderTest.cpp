#include "Toolkit/Canvas/GL/GLFixture.hpp"
#include "MovingMap/BestCruiseTrack.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "Look/TaskLook.hpp"

#include <gtest/gtest.h>

namespace {

class BestCruiseRender : public GLFixture {};

DerivedInfo
Gliding(double cruise_bearing)
{
  DerivedInfo calculated;
  calculated.Reset();
  calculated.circling.turn_mode = CirclingMode::CRUISE;
  calculated.task_stats.task_valid = true;
  GlideResult &solution = calculated.task_stats.current_leg.solution_remaining;
  solution.validity = GlideResult::Validity::Valid;
  solution.vector.distance = 12000;
  solution.vector.bearing = Angle::Degrees(cruise_bearing);
  solution.cruise_track_bearing = Angle::Degrees(cruise_bearing);
  return calculated;
}

} // namespace

/* Cruise track east on a north-up map: the arrow head lies 66 px right of
   the aircraft; on a map turned to the east it points up; while climbing
   nothing is drawn. */
TEST_F(BestCruiseRender, ArrowPointsAlongTheCruiseTrack)
{
  TaskLook look;
  look.Initialise();
  const PixelPoint aircraft{160, 120};
  struct Case {
    double cruise, rotation;
    bool climbing;
    PixelPoint probe;
    bool drawn;
  } const cases[] = {
    {90, 0, false, {226, 120}, true},
    {90, 0, false, {160, 54}, false},
    {90, 90, false, {160, 54}, true},
    {90, 0, true, {226, 120}, false},
  };
  for (const auto &c : cases) {
    DerivedInfo calculated = Gliding(c.cruise);
    if (c.climbing)
      calculated.circling.turn_mode = CirclingMode::CLIMB;
    Surface surface(window_size);
    DrawBestCruiseTrack(surface.GetCanvas(), look, Angle::Degrees(c.rotation),
                        aircraft, calculated);
    EXPECT_EQ(surface(c.probe.x, c.probe.y) != kWhite, c.drawn)
      << c.cruise << " " << c.rotation << " " << c.climbing << " "
      << surface(c.probe.x, c.probe.y);
  }
  EXPECT_NO_GL_ERROR();
}
