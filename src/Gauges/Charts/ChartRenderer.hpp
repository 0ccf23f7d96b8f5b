#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"
#include "Toolkit/Canvas/Color.hpp"
#include "Look/ChartLook.hpp"

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

class Canvas;
class Pen;
class XYDataStore;
class LeastSquares;

/** One point of a chart in chart units. */
struct ChartPoint {
  double x, y;
};

/**
 * One axis of a chart: its range and how many pixels one unit takes.
 * Unscaled until the first value comes in.
 */
struct ChartAxis {
  double scale = 0, min = 0, max = 0;
  bool unscaled = true;

  /** Widens the range to @p v; the scale spreads it over @p pixels. */
  void Include(double v, int pixels) noexcept;

  /**
   * Widens the range to [@p lo, @p hi] with the rule of fitted stores: a
   * span of 50 units or less gets 2000 pixels per unit.
   */
  void Fit(double lo, double hi, int pixels) noexcept;

  /** The pixel offset of @p v from the axis origin, truncated; kept far
      inside the integer range. */
  [[gnu::pure]] int ToPixels(double v) const noexcept;

private:
  void Widen(double v) noexcept;
};

/**
 * The step of a grid over @p range: @p step and @p label_step doubled
 * together until at most ten steps span the range.  Nothing changes for
 * a step that is not positive or a range that is not finite.
 */
void
DoubleGridStep(double range, double &step, double &label_step) noexcept;

/** The plot rectangle and the title places that the titles leave. */
struct ChartFrame {
  PixelRect chart;
  /** left edge of the x title (the rectangle's right edge without one) */
  int x_title_left;
  /** bottom edge of the y title (the rectangle's top without one) */
  int y_title_bottom;
};

/**
 * Where the plot goes in @p rc with titles of the given sizes (a width
 * of 0 means no title): the x title takes a strip at the bottom, the y
 * title at least @p min_left at the left.
 */
[[gnu::const]] ChartFrame
LayoutChartFrame(PixelRect rc, PixelSize x_title, PixelSize y_title,
                 int padding, int min_left) noexcept;

/**
 * The runs of a store that a gapped series draws: [begin, end) index
 * pairs, split where x grows by more than @p gap.  Fewer than two slots
 * give none; runs of one slot are kept (the caller skips them).
 */
std::vector<std::pair<std::size_t, std::size_t>>
SplitGappedRuns(const XYDataStore &store, double gap = 1. / 12) noexcept;

/**
 * One x/y chart in a rectangle of a canvas, for the length of one paint:
 * set the titles, PrepareLayout(), widen the ranges, draw, and end with
 * DrawAxisTitles().  Drawing is clipped to the rectangle while it lives
 * (a fitted axis may put points far outside it).  UI thread only.
 */
class ChartRenderer {
public:
  using Style = ChartLook::Style;

  /* the look's grid pens by what they draw */
  static constexpr Style GRID_MAJOR = ChartLook::GRID_MINOR;
  static constexpr Style GRID_TICK = ChartLook::GRID;

  static constexpr std::size_t TITLE_SIZE = 64;

private:
  const ChartLook &look;
  Canvas &canvas;
  const PixelRect rc;
  PixelRect rc_chart;

  char x_title[TITLE_SIZE] = "";
  char y_title[TITLE_SIZE] = "";

  std::vector<PixelPoint> points;

  ChartAxis x, y;

  int x_title_left, y_title_bottom;
  const int minor_tick_length;

  /* the clip in force before, restored at the end */
  bool saved_scissor = false;
  int saved_box[4] = {0, 0, 0, 0};

public:
  ChartRenderer(const ChartLook &look, Canvas &canvas,
                const PixelRect &rc) noexcept;
  ~ChartRenderer() noexcept;

  ChartRenderer(const ChartRenderer &) = delete;
  ChartRenderer &operator=(const ChartRenderer &) = delete;

  const ChartLook &GetLook() const noexcept { return look; }
  Canvas &GetCanvas() noexcept { return canvas; }
  const PixelRect &GetRect() const noexcept { return rc; }
  const PixelRect &GetChartRect() const noexcept { return rc_chart; }
  const ChartAxis &GetX() const noexcept { return x; }
  const ChartAxis &GetY() const noexcept { return y; }

  void SetXTitle(std::string_view text) noexcept;
  void SetYTitle(std::string_view text) noexcept;
  /** "text [unit]" */
  void SetXTitle(const char *text, const char *unit) noexcept;
  void SetYTitle(const char *text, const char *unit) noexcept;

  /** Places the plot; fills it with the background only when a title
      exists (without titles the caller's background shows). */
  void PrepareLayout() noexcept;

  void DrawAxisTitles() noexcept;

  /* ranges */
  void FitX(const XYDataStore &store) noexcept;
  void FitY(const LeastSquares &store) noexcept;
  void IncludeX(double v) noexcept;
  void IncludeY(double v) noexcept;

  /* projection */
  [[gnu::pure]] int ScreenX(double v) const noexcept;
  [[gnu::pure]] int ScreenY(double v) const noexcept;
  [[gnu::pure]] PixelPoint ToScreen(ChartPoint p) const noexcept;

  /* grids; label_kind 0 none, 1 number, 2 hours as time */
  void DrawVerticalGrid(double step, double label_step,
                        unsigned label_kind) noexcept;
  void DrawHorizontalGrid(double step, double label_step,
                          unsigned label_kind) noexcept;

  /** Hours as "h:mm" of whole minutes for kind 2, else "%.1f" below a
      label step of 1 and "%.0f" from 1. */
  static void FormatTickValue(char *buffer, std::size_t size, double value,
                              double label_step, unsigned label_kind) noexcept;

  /* series */
  void DrawSeries(const XYDataStore &store, Style style,
                  bool swap = false) noexcept;
  void DrawSeries(std::span<const ChartPoint> p, Style style,
                  bool swap = false) noexcept;
  void DrawSeries(std::span<const ChartPoint> p, const Pen &pen,
                  bool swap = false) noexcept;
  /** Closed to the bottom (to the left with @p swap); the canvas's
      brush and pen. */
  void DrawFilledSeries(const XYDataStore &store, bool swap = false) noexcept;
  void DrawFilledSeries(std::span<const ChartPoint> p,
                        bool swap = false) noexcept;
  /** Closed to the plot's left edge; @p pen null: no outline. */
  void DrawFilledToLeft(std::span<const ChartPoint> p, const Color &fill,
                        const Pen *pen) noexcept;
  void DrawBars(const XYDataStore &store) noexcept;
  void DrawWeightedBars(const XYDataStore &store) noexcept;
  void DrawStems(const XYDataStore &store, Style style) noexcept;
  void DrawSegmentLine(ChartPoint a, ChartPoint b, Style style) noexcept;
  void DrawSegmentLine(ChartPoint a, ChartPoint b, const Pen &pen) noexcept;
  void DrawFitLine(const LeastSquares &store, Style style) noexcept;
  void DrawFitLineByIndex(const LeastSquares &store, Style style) noexcept;
  /** The canvas's pen outlines it. */
  void DrawShade(ChartPoint a, ChartPoint b) noexcept;
  void DrawAreaToZero(ChartPoint a, ChartPoint b, const Color &color) noexcept;
  /** The canvas's brush fills it. */
  void DrawDiamond(ChartPoint p, int half_size) noexcept;
  void DrawTag(ChartPoint p, std::string_view text) noexcept;
  void DrawCentredText(std::string_view text) noexcept;
  void DrawNoData() noexcept;

private:
  bool IsUnscaled() const noexcept {
    return x.unscaled || y.unscaled;
  }

  void Project(std::span<const ChartPoint> p, bool swap,
               std::size_t extra) noexcept;
  void Project(const XYDataStore &store, bool swap, std::size_t extra) noexcept;
  void CloseFilled(bool swap) noexcept;
};

/** Polylines of the runs of @p store (see SplitGappedRuns()). */
void
DrawGappedSeries(const XYDataStore &store, ChartRenderer &chart,
                 ChartLook::Style style) noexcept;

/** Filled areas of the runs, with the canvas's brush and pen. */
void
DrawGappedFilledSeries(const XYDataStore &store, ChartRenderer &chart) noexcept;

/* layout units */

/** @p n UI-scale units in pixels. */
[[gnu::pure]] int
ChartScaleSize(int n) noexcept;

/** @p n font-scale units in pixels. */
[[gnu::pure]] int
ChartFontUnits(int n) noexcept;
