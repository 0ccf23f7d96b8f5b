#pragma once

#include "MovingMap/WaypointLabels.hpp"
#include "Foundation/Geo/Angle.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"

#include <array>
#include <cstdint>
#include <vector>

class Canvas;
class Brush;
class Color;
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
 * Vector landables gathered for a few draw calls.  Each symbol goes to
 * the level after the highest level of the earlier symbols its box
 * overlaps; the levels are drawn in turn, each in four steps (the rings
 * and symbol fills, the symbol outlines, the runway fills, the runway
 * outlines).  Symbols of one level never overlap, and a symbol that
 * overlaps an earlier one is drawn after it, so the pixels are those of
 * one call per shape in the given order.
 */
class WaypointIconBatch {
  /* position, colour, disc (centre, radius; -1 for triangles and
     lines) per vertex; the outlines are segments, drawn by the same
     program */
  struct Fills {
    std::vector<BulkPixelPoint> points;
    std::vector<float> colours, discs;
  };
  using Outlines = Fills;
  struct Level {
    Fills symbol_fills, runway_fills;
    Outlines symbol_outlines, runway_outlines;
  };

  /* more levels than this draw what is gathered and start again; the
     buffers hold at most the symbols of one frame (VisibleWaypoints::MAX)
     and keep their room from frame to frame */
  static constexpr unsigned MAX_LEVELS = 250;
  std::vector<Level> levels;
  unsigned used = 0, current = 0;

  /* cells of CELL pixels: one more than the highest level covering
     them, 0 for none */
  static constexpr int CELL = 8;
  int columns = 0, rows = 0;
  std::vector<std::uint8_t> cells;
  std::vector<unsigned> marked;

  /* draw everything in one call per kind, order and overlaps ignored */
  bool merge_all = false;

public:
  /** The benchmark's limit: the same vertices in two calls. */
  void SetMergeAll(bool on) noexcept { merge_all = on; }

  /**
   * Starts a symbol that covers [x0,x1)×[y0,y1) and chooses its level
   * (draws what is gathered first when the levels run out).  False when
   * the box lies beyond the 16-bit range (then the caller draws the
   * symbol itself).
   */
  bool BeginSymbol(Canvas &canvas, int x0, int y0, int x1, int y1);

  /** A filled circle with its outline, as Canvas::DrawCircle(). */
  void AddCircle(PixelPoint center, unsigned radius, const Color &fill,
                 const Color &outline, unsigned pen_width);
  /** A filled polygon and its outline, as Canvas::DrawPolygon(). */
  void AddPolygon(bool runway, const PixelPoint *points, std::size_t n,
                  const Color &fill, const Color &outline);

  void Flush(Canvas &canvas);
  /** Before a shape drawn by itself: draws the batch (but not for the
      limit). */
  void Interrupt(Canvas &canvas) {
    if (!merge_all)
      Flush(canvas);
  }
};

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
  /* vector landables go here when set, other icons flush it first */
  WaypointIconBatch *batch = nullptr;

public:
  WaypointIconRenderer(const WaypointRendererSettings &_settings,
                       const WaypointLook &_look, Canvas &_canvas,
                       bool _small_icons = false,
                       Angle _screen_rotation = Angle::Zero(),
                       unsigned _fixed_size = 0) noexcept
    :settings(_settings), look(_look), canvas(_canvas),
     small_icons(_small_icons), screen_rotation(_screen_rotation),
     fixed_size(_fixed_size) {}

  void SetBatch(WaypointIconBatch *_batch) noexcept { batch = _batch; }

  void Draw(const Waypoint &waypoint, PixelPoint point,
            WaypointReachability state = WaypointReachability::NONE,
            bool in_task = false);

private:
  void DrawLandable(const Waypoint &waypoint, PixelPoint point,
                    WaypointReachability state);
  void DrawVectorLandable(const Waypoint &waypoint, PixelPoint point,
                          WaypointReachability state);
  bool BatchVectorLandable(PixelPoint point, bool airport,
                           const LandableFills &fills, double g,
                           const PixelPoint *runway);
  const Brush &GetBrush(LandableFill fill) const noexcept;
};
