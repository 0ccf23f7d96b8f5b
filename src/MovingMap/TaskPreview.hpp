#pragma once

#include "Foundation/Geo/GeoPoint.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"

class Canvas;
class GeoBounds;
class WindowProjection;
class OrderedTask;
class OrderedTaskPoint;
class RasterTerrain;
class Airspaces;
struct MapSettings;
struct TaskLook;
struct AirspaceLook;

/**
 * Fits @p projection into @p rc around @p center: the farther of the
 * bounds' north-east and south-west corners, times @p factor but at
 * least 10 km, spans half the smaller side.
 */
void
FitProjectionToBounds(WindowProjection &projection, const PixelRect &rc,
                      const GeoPoint &center, const GeoBounds &bounds,
                      double factor);

/** Whether the preview shows FAI triangle areas for this task. */
[[gnu::pure]] bool
PreviewShowsFAIAreas(const OrderedTask &task) noexcept;

/** What a task preview is drawn with besides the task. */
struct TaskPreviewContext {
  const MapSettings &settings;
  const TaskLook &task_look;
  const AirspaceLook &airspace_look;
  /* may be null */
  const RasterTerrain *terrain = nullptr;
  const Airspaces *airspaces = nullptr;
  /** the aircraft's location; invalid when unknown */
  GeoPoint location = GeoPoint::Invalid();
};

/**
 * A static map of the whole task inside @p rc: terrain, airspaces under
 * a white veil, FAI triangle areas when wanted and suitable, zones and
 * legs, and a cross on the point @p highlight (-1: none).  An empty task
 * leaves the rectangle white.
 */
void
DrawTaskPreview(Canvas &canvas, const PixelRect &rc, const OrderedTask &task,
                const TaskPreviewContext &context, bool fai_areas,
                int highlight = -1);

/** The same around one point's zone (1.3 times its size), without FAI
    areas. */
void
DrawTaskPointPreview(Canvas &canvas, const PixelRect &rc,
                     const OrderedTask &task, const OrderedTaskPoint &point,
                     const TaskPreviewContext &context, int highlight = -1);
