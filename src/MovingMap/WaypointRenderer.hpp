#pragma once

#include "MovingMap/WaypointIconRenderer.hpp"
#include "MovingMap/WaypointLabels.hpp"
#include "GeodataTypes/Waypoint.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

class Canvas;
class Waypoints;
class WindowProjection;
class WaypointLabelList;
class ProtectedTaskManager;
class LabelBlock;
class ProtectedRoutePlanner;
class GlidePolar;
struct WaypointLook;
struct WaypointRendererSettings;
struct PolarSettings;
struct TaskBehaviour;
struct MoreData;
struct DerivedInfo;
struct SpeedVector;

/** What the style byte of a waypoint label carries besides the
    text-in-box style (low nibble). */
namespace WaypointLabelStyle {
inline constexpr std::uint8_t STYLE_MASK = 0x0f;
/** keep the label inside the screen */
inline constexpr std::uint8_t KEEP_INSIDE = 0x10;
inline constexpr std::uint8_t BOLD = 0x80;
} // namespace WaypointLabelStyle

/** One waypoint in view with its screen point and reach. */
struct VisibleWaypoint {
  WaypointPtr waypoint;
  PixelPoint point;
  WaypointReach reach;
  WaypointReachability state = WaypointReachability::NONE;
  bool in_task = false;
};

/**
 * Can the aircraft reach the landable @p w (NONE for other waypoints and
 * without an elevation)?  The same rules as the map's icons; @p reach
 * receives the arrival heights when given.
 */
WaypointReachability
ComputeWaypointReachability(const Waypoint &w, const MoreData &basic,
                            const DerivedInfo &calculated,
                            const PolarSettings &polar_settings,
                            const TaskBehaviour &task_behaviour,
                            const ProtectedRoutePlanner *route_planner,
                            WaypointReach *reach = nullptr);

/**
 * The waypoints of one frame: at most 1024, each once, only those on the
 * screen, others than task points only at map scales suited to their
 * kind.  The storage is kept from frame to frame.
 */
class VisibleWaypoints {
public:
  static constexpr std::size_t MAX = 1024;

private:
  std::vector<VisibleWaypoint> list;
  /* ids of the waypoints held (0: not from the database, never
     matched); sorted */
  std::vector<std::uint32_t> ids;

public:
  VisibleWaypoints() { list.reserve(MAX); ids.reserve(MAX); }

  void Clear() noexcept { list.clear(); ids.clear(); }

  /** The largest map scale (m) at which a waypoint of this kind not in
      the task is drawn. */
  [[gnu::pure]] static double GetScaleLimit(const Waypoint &waypoint) noexcept;

  /**
   * Adds the waypoint unless the list is full, it was added before, its
   * kind is not shown at this map scale (only when not in the task) or
   * it is not on the screen.
   */
  bool Add(const WindowProjection &projection, const WaypointPtr &waypoint,
           bool in_task);

  /** Every waypoint within the larger screen side of the centre, as not
      in task. */
  void AddInRange(const WindowProjection &projection,
                  const Waypoints &waypoints);

  /**
   * Reach results: from the route planner's terrain reach when it holds
   * one, else a straight MacCready glide; then every state refined by a
   * glide at MacCready 0 (unreachable becomes marginal).
   */
  void CalculateReach(const MoreData &basic, const DerivedInfo &calculated,
                      const PolarSettings &polar_settings,
                      const TaskBehaviour &task_behaviour,
                      const ProtectedRoutePlanner *route_planner);

  std::size_t size() const noexcept { return list.size(); }
  const VisibleWaypoint &operator[](std::size_t i) const noexcept {
    return list[i];
  }
  auto begin() const noexcept { return list.begin(); }
  auto end() const noexcept { return list.end(); }
};

/**
 * The waypoints on the map: an icon for each and a label collected into
 * a list sorted by importance (task points, airports, landables,
 * watched, then higher arrival first).  The labels are handed to the
 * label step, which places and draws them.
 */
class WaypointRenderer {
  const Waypoints *waypoints;
  const WaypointLook &look;
  VisibleWaypoints visible;
  WaypointIconBatch batch;
  bool batching = true;

public:
  WaypointRenderer(const Waypoints *_waypoints,
                   const WaypointLook &_look) noexcept
    :waypoints(_waypoints), look(_look) {}

  void SetWaypoints(const Waypoints *_waypoints) noexcept {
    waypoints = _waypoints;
  }

  const VisibleWaypoints &GetVisible() const noexcept { return visible; }

  /** Off: one call per shape, as the waypoint lists draw, for
      comparison. */
  void SetBatching(bool on) noexcept { batching = on; }
  WaypointIconBatch &GetIconBatch() noexcept { return batch; }

  /**
   * Draws the icons and fills @p labels (cleared first, sorted at the
   * end).  The task manager and the route planner may be null.
   */
  void Render(Canvas &canvas, const WindowProjection &projection,
              const WaypointRendererSettings &settings,
              const PolarSettings &polar_settings,
              const TaskBehaviour &task_behaviour, const MoreData &basic,
              const DerivedInfo &calculated,
              const ProtectedTaskManager *task,
              const ProtectedRoutePlanner *route_planner,
              WaypointLabelList &labels);
};

/** Label style byte, bold flag included, of one visible waypoint. */
[[gnu::pure]] std::uint8_t
WaypointLabelStyleFor(const WaypointRendererSettings &settings,
                      const VisibleWaypoint &v) noexcept;

/** The label's position to the right of the waypoint's point. */
[[gnu::pure]] PixelPoint
WaypointLabelPosition(const WaypointRendererSettings &settings,
                      const VisibleWaypoint &v) noexcept;

/** Places and draws the sorted labels through @p block; a rejected
    label is not drawn.  Batched, the rounded and white boxes go in one
    call per kind and the texts in one call from the text atlas; without
    @p batched, each label is drawn on its own (tests compare the two). */
void
DrawWaypointLabels(Canvas &canvas, const WaypointLook &look,
                   const PixelRect &rc, const WaypointLabelList &labels,
                   LabelBlock &block, bool batched = true);
