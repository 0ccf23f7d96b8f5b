#pragma once

#include "GlideComputer/TraceRecorder.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "Foundation/Geo/FlatProjection.hpp"
#include "Foundation/Geo/GeoBounds.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Look/TrailLook.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"
#include "Toolkit/Canvas/Pen.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

class Canvas;
class WindowProjection;
struct MoreData;
struct DerivedInfo;
struct ContestTracePoint;

/** Maps a climb rate or an altitude to one of the trail's 15 colours. */
struct TrailColourRamp {
  double negative_scale = 1, positive_scale = 1;
  double altitude_factor = 0, altitude_min = 0;
  /* the bounds, for the segment key */
  double min = 0, max = 0;
  bool altitude = false;

  /** From the values of a visible trace (climb in m/s or metres). */
  [[gnu::pure]] static TrailColourRamp
  FromTrace(std::span<const TracePoint> points, bool altitude) noexcept;

  [[gnu::pure]] unsigned Index(double value) const noexcept;
};

/** What a load takes from the trace. */
struct TrailTraceFilter {
  unsigned min_time = 0;
  GeoBounds bounds = GeoBounds::Invalid();
  GeoPoint center = GeoPoint::Invalid();
  /** metres of 3 pixels */
  double resolution = 0;
  unsigned decimation = 1;
  unsigned max_points = 0;

  [[gnu::pure]] static TrailTraceFilter
  Make(const WindowProjection &projection, double earliest_time) noexcept;

  [[gnu::pure]] bool operator==(const TrailTraceFilter &o) const noexcept;
};

/**
 * One position/value profile entry of a segment, built from the
 * climb-rate samples between two trace points.
 */
struct TrailProfileEntry {
  double position, value;
};

/**
 * Builds the profile of a segment from @p s (value @p a) to @p e (value
 * @p b) out of the time-ordered @p samples, advancing @p cursor (it only
 * moves forward).  Empty when @p e is not after @p s.
 */
void
BuildTrailProfile(std::span<const TrailVarioSample> samples,
                  std::size_t &cursor, unsigned s, double a, unsigned e,
                  double b, std::vector<TrailProfileEntry> &profile);

/** The profile's value at @p position. */
[[gnu::pure]] double
TrailProfileValue(std::span<const TrailProfileEntry> profile,
                  double position) noexcept;

/**
 * The map's snail trail: the recent path out of the glide computer's
 * full trace, coloured by climb or altitude, cached between frames so
 * that an unchanged trace costs only the projection.  UI thread only;
 * the recorder is read under its lock for the copies alone.
 */
class TrailRenderer {
public:
  struct TrailPointData {
    PixelPoint point;
    double value;
    unsigned time;
  };

  struct CachedPathPoint {
    GeoPoint location;
    unsigned time;
    std::uint16_t drift_factor;
  };

  struct CachedColourRun {
    unsigned colour;
    std::vector<CachedPathPoint> points;
  };

  struct CachedTrailSegment {
    std::vector<CachedColourRun> runs;
  };

  /** Counters the tests and benchmarks read. */
  struct Counters {
    /* full copies and incremental appends out of the recorder */
    unsigned copies = 0, appends = 0;
    /* segments built */
    unsigned segments_built = 0;
    /* frames whose segments were drawn from the calls of the last */
    unsigned replays = 0;
  };

  static constexpr unsigned SPLINE_SEGMENTS = 180;
  static constexpr unsigned SPLINE_PIECES = 4;

private:
  const TrailLook &look;

  std::vector<TracePoint> trace;
  std::vector<TrailVarioSample> samples;

  std::vector<BulkPixelPoint> point_buffer;
  std::vector<unsigned> piece_lengths;
  std::vector<FloatPoint2D> ribbon;

  std::vector<TracePoint> cached_trace;
  std::vector<TrailVarioSample> cached_samples;
  FlatProjection cached_projection;
  bool cache_valid = false;
  unsigned cached_min_time = 0;
  unsigned cached_append_serial = 0, cached_modify_serial = 0;

  TrailTraceFilter last_filter;

  std::vector<TrailPointData> screen_points;
  std::vector<PixelPoint> scratch, run_screen;
  std::vector<TrailProfileEntry> profile;

  std::vector<CachedTrailSegment> segments;
  /* what the segments were all built from at once (empty after a partial
     update), and which were splines: a moved view takes most of them
     again */
  std::vector<TracePoint> segments_trace;
  std::vector<TrailVarioSample> segments_samples;
  std::vector<bool> previous_spline;
  std::vector<CachedTrailSegment> previous_segments;

  unsigned load_append_serial = 0, load_modify_serial = 0;
  unsigned draw_append_serial = ~0u, draw_modify_serial = ~0u;

  /* what the segments are built for besides the trace */
  struct DrawKey {
    double scale = 0;
    double ramp_min = 0, ramp_max = 0;
    unsigned type = ~0u;
    bool operator==(const DrawKey &) const noexcept = default;
  } draw_key;

  std::size_t sample_cursor = 0;
  double drift_reference_time = -1;

  /* the drift of the current draw, per second at factor 256 */
  double drift_longitude = 0, drift_latitude = 0;
  bool drift = false;

  Counters counters;

  /* The line segments of consecutive colour runs of one pen width, with
     a colour per vertex, in calls in the order of the trail (a later
     segment still covers an earlier one where they cross). */
  struct LineCall {
    std::size_t first, count;
    unsigned width;
  };
  std::vector<BulkPixelPoint> batch_points;
  std::vector<float> batch_colours;
  std::vector<LineCall> line_calls;
  /* the first vertex of the open call */
  std::size_t line_call_start = 0;
  unsigned batch_width = 0;
  const Pen *batch_pen = nullptr;

  /* Ribbon pieces and their round joins in the same order: position,
     colour, and the disc (centre, radius; -1 for triangles); the two
     triangles of a quad share its corners through the indices.  All of
     a frame's segments are made before the first call is drawn, so
     that the driver's work between them leaves ours in the cache. */
  struct RibbonCall {
    std::size_t vertex, index, count;
  };
  struct RibbonBuffer {
    std::vector<FloatPoint2D> vertices;
    std::vector<std::uint8_t> colours;
    std::vector<float> discs;
    std::vector<std::uint16_t> indices;
    std::vector<RibbonCall> calls;
    /* filled up to these counts, written in place: a quad costs a few
       stores; the open call starts at call_vertex and call_index */
    std::size_t vertex_count = 0, index_count = 0;
    std::size_t call_vertex = 0, call_index = 0;

    void Clear() noexcept {
      calls.clear();
      vertex_count = index_count = call_vertex = call_index = 0;
    }
    void CloseCall() noexcept;
    void Reserve(std::size_t vertices, std::size_t indices);
  };
  /* the segments' (kept for a replay) and the newest piece's */
  RibbonBuffer segment_ribbons, newest_ribbons;
  RibbonBuffer *ribbons = &newest_ribbons;
  /* the vertices of one call: 16-bit indices reach 65536, but Mesa's
     software renderer does work per call that grows with the square of
     its vertices, which a few calls of some hundred avoid */
  static constexpr std::size_t BATCH_VERTICES = 512;
  std::size_t ribbon_capacity = BATCH_VERTICES;

  /* off: one call per colour run and piece (the reference for tests) */
  bool batching = true;

  /* The calls of the last frame's segments, drawn again as they are
     while nothing they came from changes: a map redrawn for another
     layer, or standing still, costs the trail only its calls.  The
     segments and the trace are the same when nothing was built; the key
     holds the rest that the calls come from. */
  struct ReplayKey {
    /* the projection, as GeoToScreen() reads it */
    GeoPoint location = GeoPoint::Invalid();
    double mercator_scale = 0, center_y = 0, series_limit = 0;
    int32_t rotation_cos = 0, rotation_sin = 0;
    PixelPoint origin{};
    PixelSize canvas{};
    double drift_longitude = 0, drift_latitude = 0, drift_time = 0;
    bool drift = false;
    bool scaled = false, ribbon = false;
    /* the look's colours and widths, which its pens carry */
    std::array<Pen, TrailLook::NUMSNAILCOLORS> pens{}, scaled_pens{};
    bool operator==(const ReplayKey &) const noexcept = default;
  } replay_key;
  bool replay_valid = false;
  /* the canvas's pen and brush after the segments */
  Pen recorded_pen;
  Brush recorded_brush;

public:
  explicit TrailRenderer(const TrailLook &_look) noexcept;

  /** For tests and benchmarks: one call per colour run and piece. */
  void SetBatching(bool on) noexcept { batching = on; }

  /** For tests: fewer vertices per ribbon call (at least 4). */
  void SetRibbonCapacity(std::size_t n) noexcept {
    ribbon_capacity = std::clamp<std::size_t>(n, 4, 0x10000);
  }

  /**
   * The map's trail since @p earliest_time (seconds) for the trail
   * settings; @p allow_drift shifts it with the wind.
   */
  void Draw(Canvas &canvas, const TraceRecorder &recorder,
            const WindowProjection &projection, double earliest_time,
            bool allow_drift, PixelPoint aircraft, const MoreData &basic,
            const DerivedInfo &calculated,
            const MapSettings::Trail &settings);

  /** The trace since @p earliest_time with the plain trace pen. */
  void DrawRecent(Canvas &canvas, const TraceRecorder &recorder,
                  const WindowProjection &projection, double earliest_time);

  bool LoadVisibleTrace(const TraceRecorder &recorder,
                        const TrailTraceFilter &filter);

  /** Every point and sample, dropping the cache. */
  bool LoadFullTrace(const TraceRecorder &recorder);

  /** The loaded trace as one polyline with the trace pen. */
  void DrawTrace(Canvas &canvas, const WindowProjection &projection);

  /** One polyline through the locations, with the canvas's pen. */
  void DrawContestTrace(Canvas &canvas, const WindowProjection &projection,
                        std::span<const GeoPoint> locations);

  const std::vector<TracePoint> &GetVisibleTrace() const noexcept {
    return trace;
  }

  const std::vector<CachedTrailSegment> &GetSegments() const noexcept {
    return segments;
  }

  const std::vector<TrailPointData> &GetScreenPoints() const noexcept {
    return screen_points;
  }

  const Counters &GetCounters() const noexcept { return counters; }

private:
  void ClearAll() noexcept;
  void BatchPolyline(Canvas &canvas, const Pen &pen, const PixelPoint *points,
                     std::size_t n);
  void CloseLineCall() noexcept;
  /** Draws the line calls, leaving the canvas with the last pen. */
  void FlushBatch(Canvas &canvas);
  template<std::size_t N, std::size_t M>
  void AddRibbonVertices(const std::array<FloatPoint2D, N> &corners,
                         const std::array<std::uint8_t, M> &order,
                         const std::array<std::uint8_t, 4> &rgba,
                         const std::array<float, 3> &disc);
  /** Draws the newest piece's ribbons and empties their buffer. */
  void FlushRibbons();
  static void DrawRibbonCalls(RibbonBuffer &buffer);
  ReplayKey MakeReplayKey(const Canvas &canvas,
                          const WindowProjection &projection, bool scaled,
                          bool ribbon) const noexcept;
  void Replay(Canvas &canvas);
  void ExtractVisible(const TrailTraceFilter &filter);

  GeoPoint DriftedLocation(const GeoPoint &location, unsigned time,
                           std::uint16_t drift_factor) const noexcept;
  PixelPoint Project(const WindowProjection &projection,
                     const CachedPathPoint &p) const noexcept;

  void UpdateSegments(const TrailColourRamp &ramp, unsigned type,
                      bool spline, unsigned first_spline,
                      bool reuse);
  /** Whether segment @p j of the last full build is segment @p i now;
      @p x and @p y are the cursors into the samples of now and then. */
  bool SameSegmentInput(std::size_t i, std::size_t j, bool spline,
                        std::size_t &x, std::size_t &y) const noexcept;
  /** Whether the trace and samples are those of the last full build. */
  [[gnu::pure]] bool SameInputAsSegments() const noexcept;
  void BuildSegment(std::size_t i, const TrailColourRamp &ramp,
                    unsigned type, bool spline);

  /** Draws the 32-bit points as polylines through the 16-bit buffer. */
  void DrawPolyline(Canvas &canvas, const PixelPoint *points,
                    std::size_t n);
  /** Half the width of a ribbon of @p colour. */
  [[gnu::pure]] double RibbonHalfWidth(unsigned colour,
                                       bool large_screen) const noexcept;
  void DrawRibbon(Canvas &canvas, unsigned colour, const PixelPoint *points,
                  std::size_t n, bool large_screen);

  /** @p same: the segments are those of the last frame */
  void DrawSegments(Canvas &canvas, const WindowProjection &projection,
                    unsigned type, bool scaled, bool ribbon, bool same);
  void DrawSegmentCalls(Canvas &canvas, const WindowProjection &projection,
                        unsigned type, bool scaled, bool ribbon);
  void DrawNewestPiece(Canvas &canvas, PixelPoint aircraft, double now,
                       const TrailColourRamp &ramp, unsigned type,
                       bool scaled, bool ribbon);
};

/** Drops consecutive screen points that add nothing (tiny screens). */
void
ReduceTrailPoint(std::vector<PixelPoint> &points, PixelPoint p) noexcept;

/**
 * Drops the points of a polyline that lie within half a pixel of the
 * straight line from the last point kept to the next one, and between
 * the two: the pieces of one colour between a segment's climb samples
 * are one straight line cut into many, and the fewer pieces cover the
 * same pixels but for their sub-pixel edges.  Returns the new length.
 */
std::size_t
ThinStraightTrail(PixelPoint *points, std::size_t n) noexcept;
std::size_t
ThinStraightTrail(BulkPixelPoint *points, std::size_t n) noexcept;
