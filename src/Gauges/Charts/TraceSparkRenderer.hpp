#pragma once

#include "ChartRenderer.hpp"

#include <span>
#include <vector>

struct TraceHistoryLook;
struct VarioLook;

/** One area of a trace spark: from @p a to @p b and down (or up) to the
    zero line. */
struct TraceSparkArea {
  ChartPoint a, b;
  bool lift;
};

/** The areas of @p samples (oldest first) at x = 0, 1, ...: a sign
    change closes the previous area half-way to the next sample. */
std::vector<TraceSparkArea>
TraceSparkAreas(std::span<const double> samples, ChartPoint &newest) noexcept;

/** The y values a trace spark takes in (besides the MacCready value). */
std::vector<double>
TraceSparkYRange(std::span<const double> samples, bool centred, double a,
                 double b) noexcept;

/**
 * The last samples of a trace (vario, netto vario, circling average) as
 * a tiny chart inside an InfoBox: green areas above zero, brown below,
 * the MacCready value dashed and a dot on the newest sample.
 */
class TraceSparkRenderer {
  const TraceHistoryLook &look;
  const VarioLook &vario_look;
  const ChartLook &chart_look;

public:
  static constexpr unsigned SIZE = 30;

  TraceSparkRenderer(const TraceHistoryLook &_look, const VarioLook &_vario_look,
                     const ChartLook &_chart_look) noexcept
    :look(_look), vario_look(_vario_look), chart_look(_chart_look) {}

  /**
   * @p samples oldest first, at most 30; nothing drawn when empty.
   * @p centred keeps zero in the middle (vario and netto).
   */
  void Draw(Canvas &canvas, const PixelRect &rc,
            std::span<const double> samples, bool centred, double mc,
            double a, double b) const noexcept;
};
