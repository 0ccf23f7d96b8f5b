#include "TaskPreview.hpp"
#include "MapScreenTexts.hpp"
#include "Look/AirspaceLook.hpp"
#include "AirspaceRenderer.hpp"
#include "BackgroundRenderer.hpp"
#include "FAIAreaRenderer.hpp"
#include "TaskRenderer.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "Foundation/Geo/GeoBounds.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Points/OrderedTaskPoint.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Look/TaskLook.hpp"

#include <GLES2/gl2.h>

#include <algorithm>

void
FitProjectionToBounds(WindowProjection &projection, const PixelRect &rc,
                      const GeoPoint &center, const GeoBounds &bounds,
                      double factor)
{
  const double radius = std::max(center.Distance(bounds.GetNorthEast()),
                                 center.Distance(bounds.GetSouthWest()));
  projection.SetScreenRect(rc);
  projection.SetGeoLocation(GeoPoint(center.longitude.AsDelta(),
                                     std::clamp(center.latitude,
                                                Angle::Degrees(-90),
                                                Angle::Degrees(90))));
  projection.SetScaleToRadius(std::max(radius * factor, 10000.));
  projection.SetScreenOrigin({int((rc.left + rc.right) / 2),
                              int((rc.top + rc.bottom) / 2)});
  projection.UpdateScreenBounds();
}

bool
PreviewShowsFAIAreas(const OrderedTask &task) noexcept
{
  switch (task.GetFactoryType()) {
  case TaskFactoryType::FaiGeneral:
  case TaskFactoryType::FaiTriangle:
  case TaskFactoryType::FaiGoal:
  case TaskFactoryType::Racing:
  case TaskFactoryType::Mixed:
  case TaskFactoryType::Touring:
    break;
  default:
    return false;
  }
  const unsigned n = task.TaskSize();
  return task.GetOptionalStartPointCount() == 0 && n >= 2 && n <= 4;
}

namespace {

/** Restricts drawing to a rectangle for its lifetime. */
class ScopeScissor {
  GLboolean was_enabled;
  GLint box[4];

public:
  explicit ScopeScissor(const PixelRect &rc) noexcept
    :was_enabled(glIsEnabled(GL_SCISSOR_TEST)) {
    glGetIntegerv(GL_SCISSOR_BOX, box);
    SetScissor(rc);
    glEnable(GL_SCISSOR_TEST);
  }

  ~ScopeScissor() noexcept {
    glScissor(box[0], box[1], box[2], box[3]);
    if (!was_enabled)
      glDisable(GL_SCISSOR_TEST);
  }
};

void
DrawFAIAreas(Canvas &canvas, const WindowProjection &projection,
             const OrderedTask &task)
{
  OpenGL::EnableAlphaBlend();
  canvas.Select(Pen(1, COLOR_BLACK.WithAlpha(80)));
  canvas.Select(Brush(Color(255, 255, 0).WithAlpha(40)));
  const bool reduced =
    task.GetOrderedTaskSettings().fai_triangle_large_threshold;
  for (const bool right : {true, false})
    for (unsigned i = 0; i + 1 < task.TaskSize(); ++i)
      DrawFAITriangleArea(canvas, projection,
                          task.GetPoint(i)->GetLocation(),
                          task.GetPoint(i + 1)->GetLocation(), right,
                          reduced);
  glDisable(GL_BLEND);
}

void
DrawPreviewContent(Canvas &canvas, const PixelRect &rc,
                   const WindowProjection &projection,
                   const OrderedTask &task, const TaskPreviewContext &context,
                   bool fai_areas, int highlight)
{
  {
    BackgroundRenderer background;
    /* small maps shade on the CPU: no shader to build on the UI thread */
    background.SetCPUOnly(true);
    background.SetTerrain(context.terrain);
    background.Draw(canvas, projection, context.settings.terrain);
  }

  if (context.airspaces != nullptr) {
    AirspaceRenderer airspaces(context.airspace_look);
    airspaces.SetAirspaces(context.airspaces);
    airspaces.Draw(canvas, projection, context.settings.airspace);
  }

  canvas.FadeRectangle(rc, 192);

  if (fai_areas && PreviewShowsFAIAreas(task))
    DrawFAIAreas(canvas, projection, task);

  const OZRenderer oz(context.task_look, context.airspace_look);
  TaskPointRenderer points(canvas, projection, context.task_look,
                           task.GetTaskProjection(), oz, false,
                           TaskPointRenderer::TargetMode::NONE,
                           context.location, false);
  TaskRenderer(points, projection).Draw(task);

  if (highlight >= 0 && unsigned(highlight) < task.TaskSize()) {
    const PixelPoint p =
      projection.GeoToScreen(task.GetPoint(highlight)->GetLocation());
    canvas.Select(context.task_look.highlight_pen);
    canvas.DrawLine({p.x - 7, p.y - 7}, {p.x + 7, p.y + 7});
    canvas.DrawLine({p.x + 7, p.y - 7}, {p.x - 7, p.y + 7});
  }
}

GeoBounds
GetTaskBounds(const OrderedTask &task)
{
  GeoBounds bounds = GeoBounds::Invalid();
  for (unsigned i = 0; i < task.TaskSize(); ++i)
    task.GetPoint(i)->ScanBounds(bounds);
  for (unsigned i = 0; i < task.GetOptionalStartPointCount(); ++i)
    task.GetOptionalStartPoint(i)->ScanBounds(bounds);
  return bounds;
}

/* the scale legend in the map's label font */
void
DrawPreviewScale(Canvas &canvas, const PixelRect &rc,
                 const WindowProjection &projection,
                 const TaskPreviewContext &context)
{
  if (context.airspace_look.name_font != nullptr)
    canvas.Select(*context.airspace_look.name_font);
  RenderMapScale(canvas, projection, rc, 0);
}

} // namespace

void
DrawTaskPreview(Canvas &canvas, const PixelRect &rc, const OrderedTask &task,
                const TaskPreviewContext &context, bool fai_areas,
                int highlight)
{
  if (task.TaskSize() == 0) {
    canvas.DrawFilledRectangle(rc, COLOR_WHITE);
    return;
  }

  const ScopeScissor scissor(rc);
  const GeoBounds bounds = GetTaskBounds(task);
  WindowProjection projection;
  FitProjectionToBounds(projection, rc, bounds.GetCenter(), bounds, 1.0);
  DrawPreviewContent(canvas, rc, projection, task, context, fai_areas,
                     highlight);
  DrawPreviewScale(canvas, rc, projection, context);
}

void
DrawTaskPointPreview(Canvas &canvas, const PixelRect &rc,
                     const OrderedTask &task, const OrderedTaskPoint &point,
                     const TaskPreviewContext &context, int highlight)
{
  const ScopeScissor scissor(rc);
  GeoBounds bounds = GeoBounds::Invalid();
  point.ScanBounds(bounds);
  if (!bounds.IsValid())
    bounds = GeoBounds(point.GetLocation());
  WindowProjection projection;
  FitProjectionToBounds(projection, rc, bounds.GetCenter(), bounds, 1.3);
  DrawPreviewContent(canvas, rc, projection, task, context, false, highlight);
  DrawPreviewScale(canvas, rc, projection, context);
}
