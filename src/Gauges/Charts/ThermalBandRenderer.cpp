#include "ThermalBandRenderer.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "FlightData/ThermalBand.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Look/ThermalBandLook.hpp"
#include "Foundation/Units/Units.hpp"

#include <GLES2/gl2.h>

#include <algorithm>
#include <limits>

bool
IsThermalBandValid(const ThermalBand &band) noexcept
{
  return band.size >= 2 && band.size <= ThermalBand::MAX_SLICES &&
    band.slices[band.size - 1].time > 30;
}

double
GetThermalBandHeight(const ThermalBand &band, unsigned i) noexcept
{
  if (i + 1 == band.size)
    return band.h0 + (i - 1 + band.slices[i].n + 0.5) * band.dh;
  return band.h0 + (i + 0.5) * band.dh;
}

double
GetThermalBandMaxClimb(const ThermalBand &band) noexcept
{
  double m = std::numeric_limits<double>::lowest();
  for (unsigned i = 0; i + 1 < band.size && i < ThermalBand::MAX_SLICES; ++i)
    m = std::max(m, band.slices[i].w_n);
  return band.size >= 2 ? m : 0;
}

std::vector<ChartPoint>
ThermalBandPolygon(const ThermalBand &band, double e) noexcept
{
  std::vector<ChartPoint> p;
  const unsigned n = std::min(band.size, ThermalBand::MAX_SLICES);
  p.reserve(n);
  for (unsigned i = 0; i < n; ++i) {
    const ThermalSlice &s = band.slices[i];
    double w = 0;
    if (s.n > 0) {
      double sum = s.w_n * s.n, weight = s.n;
      for (const int j : {int(i) - 1, int(i) + 1}) {
        if (j < 0 || j >= int(n) || !(band.slices[j].n > 0))
          continue;
        sum += 0.5 * band.slices[j].n * band.slices[j].w_n;
        weight += 0.5 * band.slices[j].n;
      }
      w = sum / weight;
    }
    p.push_back({w, GetThermalBandHeight(band, i) - e});
  }
  return p;
}

MacCreadyRiskCurve
ComputeMacCreadyRiskCurve(double mc, double risk_gamma, double safety,
                          double ceiling, double e, double y_min,
                          double y_max) noexcept
{
  MacCreadyRiskCurve curve;
  if (!(mc > 0) || !(y_max > y_min))
    return curve;

  const double base = safety + e;
  const double span = ceiling - base;
  const double step = (y_max - y_min) / 32;
  for (unsigned i = 0; i <= 32; ++i) {
    const double y = y_min + i * step;
    const double f = span > 0 ? (y + e - base) / span : 1;
    const double v = TaskManager::CalcRiskMC(mc, f, risk_gamma);
    curve.points.push_back({v, y});
    /* the first point worth a tag, but not one at or below the ground
       while a later one qualifies */
    if (v > 0.3 * mc && (!curve.tag || curve.tag->y <= 0))
      curve.tag = ChartPoint{v, y};
  }
  return curve;
}

double
GetThermalBandReference(const DerivedInfo &calculated) noexcept
{
  return calculated.terrain_base_valid ? calculated.terrain_base
    : calculated.terrain_altitude;
}

void
ThermalBandRenderer::DrawBandChart(const MoreData &basic,
                                   const DerivedInfo &calculated,
                                   const ComputerSettings &settings,
                                   Canvas &canvas, const PixelRect &rc,
                                   const TaskBehaviour &task_behaviour,
                                   bool compact,
                                   const OrderedTaskSettings *ordered_settings) const noexcept
{
  ChartRenderer chart(chart_look, canvas, rc);
  if (!compact) {
    chart.SetXTitle("w", Units::GetUserVerticalSpeedUnitName());
    chart.SetYTitle("h AGL", Units::GetUserAltitudeUnitName());
  }
  chart.PrepareLayout();

  if (!compact && !(calculated.working_band_ceiling > 0)) {
    chart.DrawNoData();
    chart.DrawAxisTitles();
    return;
  }

  DrawBand(chart, basic, calculated, settings, task_behaviour, false, compact,
           ordered_settings);

  if (!compact) {
    chart.DrawVerticalGrid(Units::ToSysUnit(1, Units::GetUserVerticalSpeedUnit()),
                           1, 1);
    chart.DrawHorizontalGrid(Units::ToSysUnit(250, Units::GetUserAltitudeUnit()),
                             250, 1);
  }
  chart.DrawAxisTitles();
}

void
ThermalBandRenderer::DrawBandSpark(const MoreData &basic,
                                   const DerivedInfo &calculated,
                                   const ComputerSettings &settings,
                                   Canvas &canvas, const PixelRect &rc,
                                   const TaskBehaviour &task_behaviour) const noexcept
{
  ChartRenderer chart(chart_look, canvas, rc);
  chart.PrepareLayout();
  DrawBand(chart, basic, calculated, settings, task_behaviour, true, false,
           nullptr);
  chart.DrawAxisTitles();
}

void
ThermalBandRenderer::DrawBand(ChartRenderer &chart, const MoreData &basic,
                              const DerivedInfo &calculated,
                              const ComputerSettings &settings,
                              const TaskBehaviour &task_behaviour, bool spark,
                              bool compact,
                              const OrderedTaskSettings *ordered_settings) const noexcept
{
  const double e = GetThermalBandReference(calculated);
  const double mc = settings.polar.glide_polar_task.GetMC();
  const double ceiling = calculated.working_band_ceiling;

  chart.IncludeY(task_behaviour.route_planner.safety_height_terrain);
  chart.IncludeY(ceiling - e);
  chart.IncludeX(0);
  chart.IncludeX(0.5);
  chart.IncludeX(mc);

  double g = 0;
  if (basic.HasAltitude()) {
    g = basic.nav_altitude - e;
    chart.IncludeY(g);
  }

  if (ordered_settings != nullptr && calculated.ordered_task_stats.task_valid) {
    const StartConstraints &start = ordered_settings->start_constraints;
    if (start.max_height != 0) {
      if (start.max_height_ref == AltitudeReference::Msl)
        chart.IncludeY(start.max_height - e);
      else if (calculated.terrain_valid)
        chart.IncludeY(start.max_height + calculated.terrain_altitude - e);
    }
  }

  const ThermalBand &accumulated = calculated.thermal_band_accumulated;
  const ThermalBand &current = calculated.thermal_band_current;
  for (const ThermalBand *band : {&accumulated, &current}) {
    if (!IsThermalBandValid(*band))
      continue;
    chart.IncludeX(GetThermalBandMaxClimb(*band));
    chart.IncludeY(band->GetCeiling() - e);
  }

  if (IsThermalBandValid(current)) {
    if (IsThermalBandValid(accumulated))
      DrawBandPolygon(chart, accumulated, e, false, spark);
    DrawBandPolygon(chart, current, e, true, spark);
  } else if (IsThermalBandValid(accumulated))
    DrawBandPolygon(chart, accumulated, e, true, spark);

  if (g > task_behaviour.safety_height_arrival) {
    const ChartAxis &y = chart.GetY();
    const MacCreadyRiskCurve curve =
      ComputeMacCreadyRiskCurve(mc, task_behaviour.risk_gamma,
                                task_behaviour.safety_height_arrival, ceiling,
                                e, y.min, y.max);
    const bool analysis = !spark && !compact;
    chart.DrawSeries(curve.points,
                     analysis ? ChartLook::RED_THICK_DASH : ChartLook::WHITE);
    /* without a point worth it the tag would land in a corner */
    if (analysis && curve.tag)
      chart.DrawTag(*curve.tag, "MC");
  }

  DrawHeightLines(chart, calculated, e);

  if (basic.HasAltitude()) {
    const bool white = spark && look.dark_mode;
    chart.DrawSegmentLine({0, g}, {mc, g},
                          white ? look.white_pen : look.black_pen);
    chart.GetCanvas().Select(Brush(white ? COLOR_WHITE : COLOR_BLACK));
    chart.DrawDiamond({mc, g}, ChartScaleSize(2));
  }
}

void
ThermalBandRenderer::DrawBandPolygon(ChartRenderer &chart,
                                     const ThermalBand &band, double e,
                                     bool primary, bool spark) const noexcept
{
  const auto points = ThermalBandPolygon(band, e);
  const Color fill = (primary ? look.brush_active : look.brush_inactive).color;
  const Pen &outline = primary ? look.pen_active : look.pen_inactive;
  if (spark) {
    chart.DrawFilledToLeft(points, fill, nullptr);
    return;
  }
  OpenGL::EnableAlphaBlend();
  chart.DrawFilledToLeft(points, fill, &outline);
  glDisable(GL_BLEND);
}

void
ThermalBandRenderer::DrawHeightLines(ChartRenderer &chart,
                                     const DerivedInfo &calculated,
                                     double e) const noexcept
{
  const ChartAxis &x = chart.GetX(), &y = chart.GetY();
  for (const double h : {calculated.working_band_ceiling - e,
                         calculated.working_band_floor - e})
    if (h > y.min && h < y.max)
      chart.DrawSegmentLine({0, h}, {x.max, h}, look.working_band_pen);
  chart.DrawSegmentLine({0, y.min}, {0.5 * x.max, y.min}, look.working_band_pen);
}
