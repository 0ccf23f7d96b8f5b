#pragma once

#include "MovingMap/WaypointLabels.hpp"
#include "Foundation/Geo/Angle.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"

#include <array>
#include <cstdint>

class Canvas;
class Brush;
struct Waypoint;
struct WaypointLook;
struct WaypointRendererSettings;

/** The brushes of the vector landables, named by their role. */
enum class LandableFill : std::uint8_t {
  A, B, C, D, AIRPORT, FIELD, PURPLE,
};

/**
 * The fills of one vector landable, first to last: with "Purple circle"
 * and a reachable state a ring of 1.5 times the size first, then the
 * purple symbol; otherwise one fill.  The second entry equals the first
 * when there is only one.
 */
struct LandableFills {
  LandableFill first, second;
  /** whether the first fill is the larger ring under the symbol */
  bool ring;
};

[[gnu::const]] LandableFills
ChooseLandableFills(std::uint8_t landable_style, bool airport,
                    WaypointReachability state) noexcept;

/** The drawn size of an icon of @p nominal pixels at @p percent; 1 when
    that rounds below 2. */
[[gnu::const]] unsigned
ScaledIconSize(unsigned nominal, unsigned percent) noexcept;

/**
 * The size unit of a vector landable: from the fixed size when given,
 * else from the landable and icon scale settings and the text scale
 * (1/1024).
 */
[[gnu::pure]] double
LandableSizeUnit(const WaypointRendererSettings &settings,
                 unsigned text_scale_1024, unsigned fixed_size) noexcept;

/**
 * The runway quadrilateral of a landable at @p p with size unit @p e and
 * symbol radius @p g (already scaled by the runway length when wanted),
 * along @p direction on the screen; false when it would be empty.
 */
bool
RunwayShape(PixelPoint p, double e, double g, Angle direction,
            std::array<PixelPoint, 4> &out) noexcept;

/**
 * Draws one waypoint's icon by its kind; landables show whether they can
 * be reached.  Used by the map and by the waypoint lists.
 */
class WaypointIconRenderer {
  const WaypointRendererSettings &settings;
  const WaypointLook &look;
  Canvas &canvas;
  bool small_icons;
  Angle screen_rotation;
  /* 0: from the look and the settings */
  unsigned fixed_size;

public:
  WaypointIconRenderer(const WaypointRendererSettings &_settings,
                       const WaypointLook &_look, Canvas &_canvas,
                       bool _small_icons = false,
                       Angle _screen_rotation = Angle::Zero(),
                       unsigned _fixed_size = 0) noexcept
    :settings(_settings), look(_look), canvas(_canvas),
     small_icons(_small_icons), screen_rotation(_screen_rotation),
     fixed_size(_fixed_size) {}

  void Draw(const Waypoint &waypoint, PixelPoint point,
            WaypointReachability state = WaypointReachability::NONE,
            bool in_task = false);

private:
  void DrawLandable(const Waypoint &waypoint, PixelPoint point,
                    WaypointReachability state);
  void DrawVectorLandable(const Waypoint &waypoint, PixelPoint point,
                          WaypointReachability state);
  const Brush &GetBrush(LandableFill fill) const noexcept;
};
