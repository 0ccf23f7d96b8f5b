#pragma once

#include "MovingMap/GeoClip.hpp"
#include "Foundation/Geo/FlatBoundingBox.hpp"
#include "Foundation/Geo/FlatProjection.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"

#include <cstdint>
#include <span>
#include <vector>

class Canvas;
class WindowProjection;
class ObservationZonePoint;
class OrderedTask;
class OrderedTaskPoint;
class AbstractTask;
class TaskWaypoint;
class AATPoint;
class ProtectedTaskManager;
struct TaskLook;
struct AirspaceLook;
struct AirspaceRendererSettings;
struct DerivedInfo;

/**
 * A pixel on the segment @p s - @p e near @p p: with a margin, kept at
 * least @p margin pixels from both ends (the middle when the segment is
 * at most twice that long).
 */
[[gnu::const]] PixelPoint
ClosestPointOnSegment(PixelPoint s, PixelPoint e, PixelPoint p,
                      int margin) noexcept;

/** Scales @p n by the layout scale. */
[[gnu::pure]] int
LayoutScaled(int n) noexcept;

/** A canvas with its projection: lines clipped on the earth first. */
class MapCanvas {
public:
  Canvas &canvas;
  const WindowProjection &projection;
  GeoClip clip;

  MapCanvas(Canvas &_canvas, const WindowProjection &_projection);

  /** Clips, projects and draws; false when nothing is visible. */
  bool DrawLine(GeoPoint a, GeoPoint b);

  /** Draws from @p target towards the aircraft, stopping 20 scaled
      pixels short of it. */
  void DrawLineFromAircraft(GeoPoint aircraft, GeoPoint target);
};

/**
 * The planned route as 16-bit polyline pieces: each segment is clipped
 * on the earth before it is projected, so that a far point cannot
 * overflow the screen coordinates; the last point stops @p margin
 * pixels short when it is on the screen.
 */
void
BuildRoutePolyline(const WindowProjection &projection,
                   std::span<const GeoPoint> route, int margin,
                   std::vector<BulkPixelPoint> &points,
                   std::vector<unsigned> &lengths);

/** Draws observation zones: layer 0 shade, 1 inactive outline, 2
    outline. */
class OZRenderer {
  const TaskLook &look;
  const AirspaceLook &airspace_look;

public:
  enum Layer : unsigned { SHADE = 0, INACTIVE = 1, OUTLINE = 2 };

  OZRenderer(const TaskLook &_look, const AirspaceLook &_airspace_look) noexcept
    :look(_look), airspace_look(_airspace_look) {}

  /** @param offset from the active point; negative: flown */
  void Draw(Canvas &canvas, Layer layer, const WindowProjection &projection,
            const ObservationZonePoint &oz, int offset) const;
};

/** What the task points are drawn with for one task. */
class TaskPointRenderer {
public:
  enum class TargetMode : std::uint8_t { ALL = 0, ACTIVE = 1, NONE = 2 };

private:
  Canvas &canvas;
  const WindowProjection &projection;
  MapCanvas map_canvas;
  const TaskLook &look;
  FlatProjection flat;
  const OZRenderer &oz_renderer;
  GeoPoint aircraft;
  GeoPoint previous = GeoPoint::Invalid();
  FlatBoundingBox screen_box{0, 0, 0, 0};
  int index = 0;
  int active_index = 0;
  TargetMode target_mode;
  bool draw_bearing;
  bool task_finished;
  bool optional_start = false;

public:
  TaskPointRenderer(Canvas &canvas, const WindowProjection &projection,
                    const TaskLook &look, const FlatProjection &flat,
                    const OZRenderer &oz_renderer, bool draw_bearing,
                    TargetMode target_mode, GeoPoint aircraft,
                    bool task_finished);

  void SetScreenBox(const FlatBoundingBox &box) noexcept { screen_box = box; }
  void SetActiveIndex(int i) noexcept { active_index = i; }
  /** Before each layer; a start point sets 0 itself, the points of
      the other tasks count from @p first. */
  void ResetIndex(int first = -1) noexcept { index = first; }
  void SetOptionalStart(bool on) noexcept { optional_start = on; }

  const FlatProjection &GetFlatProjection() const noexcept { return flat; }

  /** One point on one layer (0 to 3). */
  void Draw(const TaskWaypoint &point, unsigned layer);

  /** An ordered point on one layer. */
  void DrawOrdered(const OrderedTaskPoint &point, unsigned layer);

private:
  void DrawLeg(GeoPoint from, GeoPoint to);
  void DrawBearing(const TaskWaypoint &point);
  void DrawTarget(const TaskWaypoint &point);
  void DrawIsoline(const AATPoint &point);
  bool IsTargetVisible() const noexcept;
  int GetOffset(const OrderedTaskPoint &point) const noexcept;
};

/** Draws a whole task, layer by layer. */
class TaskRenderer {
  TaskPointRenderer &point_renderer;
  const WindowProjection &projection;

public:
  TaskRenderer(TaskPointRenderer &_point_renderer,
               const WindowProjection &_projection) noexcept
    :point_renderer(_point_renderer), projection(_projection) {}

  void Draw(const AbstractTask &task);
  void Draw(const OrderedTask &task);
};

/** Everything of the task drawing stage besides the canvas. */
struct MapTaskContext {
  const TaskLook &look;
  const AirspaceLook &airspace_look;
  GeoPoint location;
  bool panning;
};

/**
 * The active task (when its validation allows) and the planned route,
 * under the task manager's shared lock.
 */
void
DrawMapTask(Canvas &canvas, const WindowProjection &projection,
            const MapTaskContext &context, const ProtectedTaskManager &task,
            const DerivedInfo &calculated);

/** One zone fitted into a square of twice @p radius around @p center. */
void
DrawOZPreview(Canvas &canvas, const ObservationZonePoint &oz,
              PixelPoint center, unsigned radius, const TaskLook &look,
              const AirspaceLook &airspace_look);
