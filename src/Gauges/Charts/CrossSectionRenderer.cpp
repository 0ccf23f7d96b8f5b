#include "CrossSectionRenderer.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "TaskGlide/GlideResult.hpp"
#include "TaskGlide/GlideState.hpp"
#include "TaskGlide/MacCready.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Look/ChartLook.hpp"
#include "Look/CrossSectionLook.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"

#include <algorithm>
#include <cmath>

namespace {

enum class SampleKind { NONE, WATER, TERRAIN };

SampleKind
KindOf(std::int16_t h) noexcept
{
  if (h == -32768)
    return SampleKind::NONE;
  if (h <= -30000)
    return SampleKind::WATER;
  return SampleKind::TERRAIN;
}

} // namespace

CrossSectionHeights
GetCrossSectionHeights(double a) noexcept
{
  return {std::max(0., a - 3300), a > 2300 ? a + 1000 : 3300};
}

std::vector<CrossSectionPolygon>
BuildCrossSectionPolygons(std::span<const std::int16_t> samples, double x_max,
                          double y_min)
{
  std::vector<CrossSectionPolygon> polygons;
  const std::size_t n = samples.size();
  if (n < 2)
    return polygons;

  const auto x_of = [&](std::size_t i) { return x_max * i / double(n - 1); };

  CrossSectionPolygon *open = nullptr;
  SampleKind previous = SampleKind::NONE;
  for (std::size_t i = 0; i < n; ++i) {
    const SampleKind kind = KindOf(samples[i]);
    const double x = x_of(i);
    if (kind != previous) {
      /* the change happens halfway between the samples */
      const double mid = i > 0 ? (x_of(i - 1) + x) / 2 : x;
      if (open != nullptr) {
        open->points.push_back({mid, y_min});
        open = nullptr;
      }
      if (kind != SampleKind::NONE) {
        polygons.push_back({kind == SampleKind::WATER, {}});
        open = &polygons.back();
        open->points.push_back({mid, y_min});
      }
      previous = kind;
    }
    if (open != nullptr) {
      const double h = kind == SampleKind::WATER ? 0 : samples[i];
      open->points.push_back({x, std::max(y_min, h)});
    }
  }
  if (open != nullptr)
    open->points.push_back({x_of(n - 1), y_min});
  return polygons;
}

std::optional<CrossSectionGlideLine>
GetCrossSectionGlideLine(const GlideSettings &settings,
                         const GlidePolar &polar, const GeoVector &vector,
                         double altitude, const SpeedVector &wind) noexcept
{
  if (!polar.IsValid() || !(vector.distance > 0))
    return std::nullopt;

  const GlideState state(vector, 0, altitude, wind);
  const GlideResult result = MacCready(settings, polar).SolveStraight(state);
  if (!result.IsDefined() || !(result.vector.distance > 0))
    return std::nullopt;

  /* the height lost per metre along the section */
  const double slope = result.height_glide / result.vector.distance;
  const double arrival = altitude - slope * vector.distance;
  if (arrival >= 0 || !(slope > 0))
    return CrossSectionGlideLine{{0, altitude}, {vector.distance, arrival}};
  return CrossSectionGlideLine{{0, altitude}, {altitude / slope, 0}};
}

CrossSectionRenderer::CrossSectionRenderer(const CrossSectionLook &_look,
                                           const ChartLook &_chart_look,
                                           bool _inverse) noexcept
  :look(_look), chart_look(_chart_look), inverse(_inverse),
   basic(std::make_unique<MoreData>()),
   calculated(std::make_unique<DerivedInfo>()),
   computer(std::make_unique<ComputerSettings>()),
   map(std::make_unique<MapSettings>())
{
  basic->Reset();
  calculated->Reset();
  computer->SetDefaults();
  map->SetDefaults();
}

CrossSectionRenderer::~CrossSectionRenderer() noexcept = default;

void
CrossSectionRenderer::ReadBlackboard(const MoreData &_basic,
                                     const DerivedInfo &_calculated) noexcept
{
  *basic = _basic;
  *calculated = _calculated;
}

void
CrossSectionRenderer::ReadBlackboard(const MoreData &_basic,
                                     const DerivedInfo &_calculated,
                                     const ComputerSettings &_computer,
                                     const MapSettings &_map) noexcept
{
  ReadBlackboard(_basic, _calculated);
  *computer = _computer;
  *map = _map;
}

void
CrossSectionRenderer::UpdateFromTrack(double length) noexcept
{
  if (basic->location_available && basic->track_available) {
    start = basic->location;
    vector = {length, basic->track};
  } else {
    start = GeoPoint::Invalid();
    vector.distance = -1;
  }
}

std::array<std::int16_t, CROSS_SECTION_SAMPLES>
CrossSectionRenderer::SampleTerrain() const noexcept
{
  std::array<std::int16_t, CROSS_SECTION_SAMPLES> samples;
  samples.fill(-32768);
  if (terrain == nullptr)
    return samples;

  const GeoPoint end = vector.EndPoint(start);
  const double dlon = (end.longitude - start.longitude).AsDelta().Radians();
  const double dlat = std::clamp((end.latitude - start.latitude).Radians(),
                                 -M_PI / 2, M_PI / 2);
  const RasterTerrain::Lease lease(*terrain);
  for (unsigned i = 0; i < CROSS_SECTION_SAMPLES; ++i) {
    const double f = i / double(CROSS_SECTION_SAMPLES - 1);
    GeoPoint p = start;
    p.longitude = (start.longitude + Angle::Radians(dlon * f)).AsDelta();
    p.latitude = start.latitude + Angle::Radians(dlat * f);
    samples[i] = lease->GetHeight(p).GetValue();
  }
  return samples;
}

void
CrossSectionRenderer::DrawGlideLine(ChartRenderer &chart) const noexcept
{
  if (!basic->HasAltitude())
    return;

  const SpeedVector wind = calculated->wind_available
    ? calculated->wind : SpeedVector::Zero();
  const auto line =
    GetCrossSectionGlideLine(computer->task.glide,
                             computer->polar.glide_polar_task, vector,
                             basic->nav_altitude, wind);
  if (line)
    chart.DrawSegmentLine(line->from, line->to, ChartLook::BLUE);
}

void
CrossSectionRenderer::DrawAircraft(Canvas &canvas, const ChartRenderer &chart,
                                   const PixelRect &rc) const noexcept
{
  const int x0 = chart.ScreenX(0);
  const int y = chart.ScreenY(basic->nav_altitude);
  const int l = rc.left;
  const PixelPoint fin[] = {
    {x0, y}, {l, y}, {l, y - (x0 - l) / 2}, {(l + x0) / 2, y},
  };
  canvas.SelectNullPen();
  canvas.Select(Brush(look.aircraft_color));
  canvas.DrawTriangleFan(fin, std::size(fin));
}

void
CrossSectionRenderer::Draw(Canvas &canvas, const PixelRect &rc) const noexcept
{
  ChartRenderer chart(chart_look, canvas, rc);
  chart.SetXTitle("D", Units::GetUserDistanceUnitName());
  chart.SetYTitle("h", Units::GetUserAltitudeUnitName());
  chart.PrepareLayout();

  if (vector.distance < 0 || !start.IsValid()) {
    chart.DrawCentredText(TranslateText("Not moving"));
    chart.DrawAxisTitles();
    return;
  }

  const PixelRect &plot = chart.GetChartRect();
  canvas.DrawGradientRectangle(plot, look.sky_color, look.background_color);

  const double a = basic->HasAltitude() ? basic->nav_altitude : 0;
  const CrossSectionHeights heights = GetCrossSectionHeights(a);
  chart.IncludeX(0);
  chart.IncludeX(vector.distance);
  chart.IncludeY(heights.min);
  chart.IncludeY(heights.max);

  const auto samples = SampleTerrain();

  if (airspaces)
    airspaces(chart, start, vector, *this);

  canvas.SelectNullPen();
  for (const CrossSectionPolygon &p :
         BuildCrossSectionPolygons(samples, chart.GetX().max,
                                   chart.GetY().min)) {
    canvas.Select(Brush(p.water ? look.sea_fill_color
                                : look.terrain_fill_color));
    chart.DrawFilledSeries(p.points);
  }

  const ChartAxis &y = chart.GetY();
  for (const double h : {calculated->working_band_ceiling,
                         calculated->working_band_floor})
    if (h > y.min && h < y.max)
      chart.DrawSegmentLine({0, h}, {chart.GetX().max, h},
                            ChartLook::BLUE_THIN_DASH);

  DrawGlideLine(chart);

  if (basic->HasAltitude())
    DrawAircraft(canvas, chart, rc);

  canvas.SetTextColor(inverse ? COLOR_WHITE : look.text_color);
  chart.DrawVerticalGrid(Units::ToSysUnit(5, Units::GetUserDistanceUnit()),
                         5, 1);
  chart.DrawHorizontalGrid(Units::ToSysUnit(1000,
                                            Units::GetUserAltitudeUnit()),
                           1000, 1);
  chart.DrawAxisTitles();
}
