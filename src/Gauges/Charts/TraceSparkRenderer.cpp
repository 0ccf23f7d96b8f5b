#include "TraceSparkRenderer.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Look/TraceHistoryLook.hpp"
#include "Look/VarioLook.hpp"

#include <algorithm>

std::vector<TraceSparkArea>
TraceSparkAreas(std::span<const double> samples, ChartPoint &newest) noexcept
{
  std::vector<TraceSparkArea> areas;
  ChartPoint previous{0, 0};
  double p = 0;
  for (std::size_t j = 0; j < samples.size(); ++j) {
    const double v = samples[j];
    if (j >= 1 && ((v > 0 && p < 0) || (v < 0 && p > 0))) {
      /* the areas meet half-way, on the zero line */
      areas.push_back({previous, {previous.x + 0.5, 0}, p > 0});
      previous = {j - 0.5, 0};
      p = 0;
    }
    if (v != 0 || p != 0)
      areas.push_back({previous, {double(j), v}, v > 0 || p > 0});
    previous = {double(j), v};
    p = v;
  }
  newest = previous;
  return areas;
}

std::vector<double>
TraceSparkYRange(std::span<const double> samples, bool centred, double a,
                 double b) noexcept
{
  double mx = 0, mn = 0;
  for (const double v : samples) {
    mx = std::max(mx, v);
    mn = std::min(mn, v);
  }
  if (!(mx > mn))
    mx = mn + 1;

  if (!centred)
    return {mx, mn, a, b};
  const double m = std::max(-mn, mx);
  return {m, -m, std::max(-b, a), std::min(b, -a)};
}

void
TraceSparkRenderer::Draw(Canvas &canvas, const PixelRect &rc,
                         std::span<const double> samples, bool centred,
                         double mc, double a, double b) const noexcept
{
  if (samples.empty())
    return;
  if (samples.size() > SIZE)
    samples = samples.last(SIZE);

  ChartRenderer chart(chart_look, canvas, rc);
  chart.PrepareLayout();

  chart.IncludeX(0);
  chart.IncludeX(SIZE - 1);
  for (const double y : TraceSparkYRange(samples, centred, a, b))
    chart.IncludeY(y);

  chart.IncludeY(mc);
  if (mc > 0)
    chart.DrawSegmentLine({0, mc}, {SIZE - 1, mc}, ChartLook::GREEN_DASH);

  ChartPoint newest;
  for (const TraceSparkArea &area : TraceSparkAreas(samples, newest))
    chart.DrawAreaToZero(area.a, area.b,
                         area.lift ? vario_look.climb_color
                                   : vario_look.sink_color);

  canvas.Select(Brush(look.dark_mode ? COLOR_WHITE : COLOR_BLACK));
  chart.DrawDiamond(newest, ChartScaleSize(2));

  chart.DrawSegmentLine({0, 0}, {SIZE - 1, 0}, look.axis_pen);
  chart.DrawAxisTitles();
}
