#include "PolarChartRenderer.hpp"
#include "GlideComputer/Convection/CuSonde.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Look/ChartLook.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double MC_CHART_MAX = 5.2;
constexpr unsigned MC_CHART_STEPS = 25;

/* the dolphin curve stops long before this on any sane polar; the bound
   keeps a degenerate one (no sink at Vmax) from looping */
constexpr unsigned MAX_DOLPHIN_STEPS = 1000;

double
FromUser(double v, Unit unit) noexcept
{
  return Units::ToSysUnit(v, unit);
}

double
UserTemperature(double kelvin) noexcept
{
  return Units::ToUserUnit(kelvin, Units::GetUserTemperatureUnit());
}

} // namespace

DolphinCurve
ComputeDolphinCurve(const GlidePolar &polar) noexcept
{
  DolphinCurve curve;
  const double mc = polar.GetMC();
  const double s_max = polar.GetSMax();
  ChartPoint previous{polar.GetVMin(), mc};
  curve.points.push_back(previous);

  double t = polar.GetSMin() + mc;
  for (unsigned i = 0; i < MAX_DOLPHIN_STEPS; ++i) {
    t -= 0.05 * s_max;
    const double v = polar.SpeedToFly(-t, 0);
    const double w = t - polar.SinkRateAtSpeed(v);
    if (w <= -s_max)
      break;
    if (v > previous.x) {
      previous = {v, w};
      curve.points.push_back(previous);
      if (!curve.label && w < 0.8 * -s_max)
        curve.label = previous;
    }
  }
  return curve;
}

MacCreadyCurves
ComputeMacCreadyCurves(const GlidePolar &polar) noexcept
{
  MacCreadyCurves curves;
  GlidePolar copy = polar;
  double mc = 0;
  copy.SetMC(0);
  curves.optimum.push_back({0, copy.GetVBestLD()});
  curves.average.push_back({0, 0});
  for (unsigned i = 1; i <= MC_CHART_STEPS; ++i) {
    mc = MC_CHART_MAX * i / MC_CHART_STEPS;
    copy.SetMC(mc);
    curves.optimum.push_back({mc, copy.GetVBestLD()});
    curves.average.push_back({mc, copy.GetAverageSpeed()});
  }
  return curves;
}

SoundingRange
ScanSounding(const CuSonde &sonde) noexcept
{
  SoundingRange r{sonde.max_ground_temperature, sonde.max_ground_temperature,
                  0, 0, false};
  for (unsigned i = 0; i < CuSonde::NUM_LEVELS - 1; ++i) {
    const CuSonde::Level &level = sonde.levels[i];
    if (!level.has_air_temperature)
      continue;

    r.min = std::min({r.min, level.air_temperature, level.dry_temperature});
    r.max = std::max({r.max, level.air_temperature, level.dry_temperature});
    if (level.has_dewpoint) {
      r.min = std::min(r.min, level.dewpoint);
      r.max = std::max(r.max, level.dewpoint);
    }
    if (!r.found)
      r.lowest = i;
    r.highest = i;
    r.found = true;
  }
  return r;
}

Color
OverweightColor(const ChartLook &look) noexcept
{
  return look.text_color == COLOR_WHITE ? Color(255, 112, 112)
                                        : Color(255, 0, 0);
}

void
DrawPolarInfoText(Canvas &canvas, const PixelRect &rc, const ChartLook &look,
                  const GlidePolar &polar, bool overweight) noexcept
{
  canvas.Select(look.label_font);
  canvas.SetTextColor(look.text_color);
  canvas.SetBackgroundTransparent();

  const int x = int(0.8 * rc.left + 0.2 * rc.right);

  char value[40];
  char line[80];
  FormatUserMass(polar.GetTotalMass(), value);
  snprintf(line, sizeof(line), "%s: %s", TranslateText("Mass"), value);
  CropIncompleteUTF8(line);
  canvas.DrawText({x, rc.bottom - ChartScaleSize(50)}, line);

  const double wing_loading = polar.GetWingLoading();
  if (wing_loading == 0)
    return;

  FormatUserWingLoading(wing_loading, value, sizeof(value));
  snprintf(line, sizeof(line), "%s: %s", TranslateText("Wing loading"),
           value);
  CropIncompleteUTF8(line);
  if (overweight)
    canvas.SetTextColor(OverweightColor(look));
  canvas.DrawText({x, rc.bottom - ChartScaleSize(35)}, line);
  canvas.SetTextColor(look.text_color);
}

void
DrawPolarChart(Canvas &canvas, const PixelRect &rc, const ChartLook &look,
               const ClimbBySpeed &climb, const GlidePolar &polar,
               bool overweight) noexcept
{
  ChartRenderer chart(look, canvas, rc);
  chart.SetXTitle("V", Units::GetUserSpeedUnitName());
  chart.SetYTitle("w", Units::GetUserVerticalSpeedUnitName());
  chart.PrepareLayout();

  if (!polar.IsValid()) {
    chart.DrawNoData();
    chart.DrawAxisTitles();
    return;
  }

  const double mc = polar.GetMC();
  const double v_min = polar.GetVMin(), v_max = polar.GetVMax();
  const double s_max = polar.GetSMax();

  chart.IncludeY(mc);
  chart.IncludeY(-s_max);
  chart.IncludeX(v_min);
  chart.IncludeX(v_max);
  chart.DrawVerticalGrid(FromUser(10, Units::GetUserSpeedUnit()), 10, 1);
  chart.DrawHorizontalGrid(FromUser(1, Units::GetUserVerticalSpeedUnit()),
                           1, 1);

  const DolphinCurve dolphin = ComputeDolphinCurve(polar);
  chart.DrawSeries(dolphin.points, ChartLook::RED_THICK_DASH);

  const double step = (v_max - v_min) * 0.02;
  std::optional<ChartPoint> last_climb;
  for (double a = v_min; step > 0; a += step) {
    chart.DrawSegmentLine({a, -polar.SinkRateAtSpeed(a)},
                          {a + step, -polar.SinkRateAtSpeed(a + step)},
                          ChartLook::BLACK);
    const double i = std::trunc(a);
    if (i >= 0 && i <= 99) {
      const unsigned n = climb.count[unsigned(i)];
      if (n != 0) {
        const ChartPoint p{a, climb.sum[unsigned(i)] / n};
        if (last_climb)
          chart.DrawSegmentLine(*last_climb, p, ChartLook::BLUE);
        last_climb = p;
      }
    }
    if (a + step > v_max)
      break;
  }

  const double k = -(polar.GetSBestLD() + mc) / polar.GetVBestLD();
  chart.DrawSegmentLine({v_min, k * v_min + mc}, {v_max, k * v_max + mc},
                        ChartLook::BLUE_THIN_DASH);

  const double x1 = 0.9 * v_max + 0.1 * v_min;
  chart.DrawTag({x1, -polar.SinkRateAtSpeed(x1)}, TranslateText("Polar"));
  const double x2 = 0.8 * v_max + 0.2 * v_min;
  chart.DrawTag({x2, k * x2 + mc}, TranslateText("Best glide"));
  if (dolphin.label)
    chart.DrawTag(*dolphin.label, TranslateText("Dolphin"));

  DrawPolarInfoText(canvas, rc, look, polar, overweight);
  chart.DrawAxisTitles();
}

void
DrawMacCreadyChart(Canvas &canvas, const PixelRect &rc, const ChartLook &look,
                   const GlidePolar &polar, bool overweight) noexcept
{
  ChartRenderer chart(look, canvas, rc);
  chart.SetXTitle("MC", Units::GetUserVerticalSpeedUnitName());
  chart.SetYTitle("V", Units::GetUserSpeedUnitName());
  chart.PrepareLayout();

  if (!polar.IsValid()) {
    chart.DrawNoData();
    chart.DrawAxisTitles();
    return;
  }

  const double mc = polar.GetMC();
  chart.IncludeX(0);
  chart.IncludeX(MC_CHART_MAX);
  /* the polar's own MacCready line stays in view above 5.2 */
  chart.IncludeX(mc);
  chart.IncludeY(0);
  chart.IncludeY(polar.GetVMax());
  chart.DrawVerticalGrid(FromUser(1, Units::GetUserVerticalSpeedUnit()), 1,
                         1);
  chart.DrawHorizontalGrid(FromUser(10, Units::GetUserSpeedUnit()), 10, 1);

  const MacCreadyCurves curves = ComputeMacCreadyCurves(polar);
  chart.DrawSeries(curves.optimum, ChartLook::BLACK);
  chart.DrawSeries(curves.average, ChartLook::BLUE_THIN_DASH);
  chart.DrawSegmentLine({mc, 0}, {mc, polar.GetVMax()},
                        ChartLook::RED_THICK_DASH);

  GlidePolar copy = polar;
  const double tag_mc = 0.9 * MC_CHART_MAX;
  copy.SetMC(tag_mc);
  chart.DrawTag({tag_mc, copy.GetVBestLD()}, TranslateText("Vopt"));
  chart.DrawTag({tag_mc, copy.GetAverageSpeed()}, TranslateText("Vave"));

  chart.DrawAxisTitles();
  DrawPolarInfoText(canvas, rc, look, polar, overweight);
}

void
DrawTemperatureChart(Canvas &canvas, const PixelRect &rc,
                     const ChartLook &look, const CuSonde &sonde) noexcept
{
  ChartRenderer chart(look, canvas, rc);
  chart.SetXTitle("T", Units::GetUserTemperatureUnitName());
  chart.SetYTitle("h", Units::GetUserAltitudeUnitName());
  chart.PrepareLayout();

  const SoundingRange range = ScanSounding(sonde);
  if (!range.IsDrawable()) {
    chart.DrawNoData();
    chart.DrawAxisTitles();
    return;
  }

  chart.IncludeY(range.lowest * CuSonde::LEVEL_HEIGHT);
  chart.IncludeY(0);
  chart.IncludeY(range.highest * CuSonde::LEVEL_HEIGHT);
  chart.IncludeX(UserTemperature(range.min));
  chart.IncludeX(UserTemperature(range.max));
  chart.DrawVerticalGrid(5, 5, 1);
  chart.DrawHorizontalGrid(FromUser(500, Units::GetUserAltitudeUnit()), 500,
                           1);

  unsigned pairs = 0;
  bool dew_tagged = false;
  for (unsigned k = 1; k < CuSonde::NUM_LEVELS; ++k) {
    const CuSonde::Level &a = sonde.levels[k - 1];
    const CuSonde::Level &b = sonde.levels[k];
    if (!a.has_air_temperature || !b.has_air_temperature)
      continue;

    const double ha = (k - 1) * CuSonde::LEVEL_HEIGHT;
    const double hb = k * CuSonde::LEVEL_HEIGHT;
    chart.DrawSegmentLine({UserTemperature(a.dry_temperature), ha},
                          {UserTemperature(b.dry_temperature), hb},
                          ChartLook::RED_THICK_DASH);
    chart.DrawSegmentLine({UserTemperature(a.air_temperature), ha},
                          {UserTemperature(b.air_temperature), hb},
                          ChartLook::BLACK);
    const bool dew = a.has_dewpoint && b.has_dewpoint;
    if (dew)
      chart.DrawSegmentLine({UserTemperature(a.dewpoint), ha},
                            {UserTemperature(b.dewpoint), hb},
                            ChartLook::BLUE_THIN_DASH);

    ++pairs;
    if (pairs == 3)
      chart.DrawTag({UserTemperature(b.dry_temperature), ha}, "DALR");
    else if (pairs == 4)
      chart.DrawTag({UserTemperature(b.air_temperature), ha},
                    TranslateText("Air"));
    else if (pairs >= 5 && dew && !dew_tagged) {
      chart.DrawTag({UserTemperature(b.dewpoint), ha}, TranslateText("Dew"));
      dew_tagged = true;
    }
  }

  chart.DrawAxisTitles();
}
