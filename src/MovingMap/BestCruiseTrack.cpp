#include "BestCruiseTrack.hpp"
#include "AircraftRenderer.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Look/TaskLook.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <GLES2/gl2.h>

namespace {

constexpr PixelPoint kArrow[] = {
  {-1, -40}, {-1, -62}, {-6, -62}, {0, -70}, {6, -62}, {1, -62}, {1, -40},
};

} // namespace

bool
ShowsBestCruiseTrack(const DerivedInfo &calculated)
{
  if (calculated.circling.turn_mode == CirclingMode::CLIMB ||
      !calculated.task_stats.task_valid)
    return false;
  const GlideResult &solution =
    calculated.task_stats.current_leg.solution_remaining;
  return solution.IsOk() && solution.vector.distance >= 0.01;
}

void
DrawBestCruiseTrack(Canvas &canvas, const TaskLook &look,
                    Angle screen_rotation, PixelPoint pixel,
                    const DerivedInfo &calculated)
{
  if (!ShowsBestCruiseTrack(calculated))
    return;

  const Angle angle =
    calculated.task_stats.current_leg.solution_remaining.cruise_track_bearing
    - screen_rotation;
  const auto arrow = TransformShape(kArrow, angle, Layout::scale_1024, pixel);
  canvas.Select(look.best_cruise_track_pen);
  canvas.Select(look.best_cruise_track_brush);
  OpenGL::EnableAlphaBlend();
  canvas.DrawPolygon(arrow.data(), arrow.size());
  glDisable(GL_BLEND);
}
