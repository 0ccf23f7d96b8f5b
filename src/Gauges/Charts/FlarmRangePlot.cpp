#include "FlarmRangePlot.hpp"
#include "ChartRenderer.hpp"
#include "Device/FLARM/FlarmRangeFile.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/Pen.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/Geo/Angle.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

namespace {

constexpr double NAUTICAL_MILE = 1852;
constexpr double TWO_PI = 2 * M_PI;

PixelPoint
CirclePoint(PixelPoint centre, double angle, double distance) noexcept
{
  return {centre.x + int(distance * std::sin(angle)),
          centre.y - int(distance * std::cos(angle))};
}

unsigned
PenUnits(unsigned n) noexcept
{
  return unsigned(std::max(1, ChartScaleSize(int(n))));
}

} // namespace

double
FlarmReferenceRange(double bearing) noexcept
{
  const double c = std::cos(bearing);
  return c > 0 ? (c + 1) * NAUTICAL_MILE : NAUTICAL_MILE;
}

bool
IsShortSector(const FlarmPlotSector &sector, unsigned i, unsigned n) noexcept
{
  return sector.reliable && sector.range && n > 0 &&
    FlarmReferenceRange((i + 0.5) / n * TWO_PI) > double(*sector.range);
}

ShortSectorCount
CountShortSectors(const FlarmPlotSectors &sectors) noexcept
{
  ShortSectorCount c;
  const unsigned n = unsigned(sectors.size());
  for (unsigned i = 0; i < n; ++i) {
    if (!sectors[i].reliable || !sectors[i].range)
      continue;
    ++c.reliable;
    if (IsShortSector(sectors[i], i, n))
      ++c.short_count;
  }
  return c;
}

std::string
FormatShortSectors(const FlarmPlotSectors &sectors)
{
  const ShortSectorCount c = CountShortSectors(sectors);
  if (c.reliable == 0)
    return {};
  return fmt::format("{} / {}", c.short_count, c.reliable);
}

FlarmRangeScale
ComputeFlarmRangeScale(double largest) noexcept
{
  const Unit unit = Units::GetUserDistanceUnit();
  const double reference = std::trunc(FlarmReferenceRange(0));
  const double f = Units::ToUserUnit(std::max(largest, reference), unit);
  const double g = std::pow(10., std::floor(std::log10(f)));

  double step = 10 * g;
  for (const double s : {0.5 * g, g, 2 * g, 5 * g, 10 * g})
    if (f / s <= 4) {
      step = s;
      break;
    }

  const unsigned rings = unsigned(std::ceil(f / step));
  return {step, rings, Units::ToSysUnit(rings * step, unit)};
}

std::optional<std::uint32_t>
EstimatedRange(const FlarmRangeSector &sector) noexcept
{
  if (sector.total == 0)
    return std::nullopt;

  const std::uint32_t half = (sector.total + 1) / 2;
  std::uint32_t needed = half;
  double sum = 0;
  for (unsigned k = FlarmRangeSector::BIN_COUNT; k-- > 0 && needed > 0;) {
    const std::uint32_t take = std::min(sector.bins[k], needed);
    if (take == 0)
      continue;
    const double centre = (k + 0.5) * FlarmRangeSector::BIN_WIDTH;
    sum += take * std::min(double(sector.max_range), centre);
    needed -= take;
  }
  /* bins that do not add up to the count leave fewer contacts; the mean
     is still over the larger half as counted */
  return std::uint32_t(std::lround(sum / half));
}

void
DrawFlarmRangePlot(Canvas &canvas, const PixelRect &rc,
                   const FlarmRangePlotLook &look,
                   const FlarmPlotSectors &sectors,
                   std::optional<unsigned> range_setting) noexcept
{
  canvas.DrawFilledRectangle(rc, look.background);

  const int padding = int(Layout::GetTextPadding());
  const PixelPoint centre{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  int half_w = rc.GetWidth() / 2, half_h = rc.GetHeight() / 2;
  if (padding < half_w)
    half_w -= padding;
  if (padding < half_h)
    half_h -= padding;
  const int radius = std::max(0, std::min(half_w, half_h));

  double largest = 0;
  for (const FlarmPlotSector &s : sectors) {
    if (s.range)
      largest = std::max(largest, double(*s.range));
    if (s.largest)
      largest = std::max(largest, double(*s.largest));
  }

  if (look.font != nullptr)
    canvas.Select(*look.font);
  canvas.SetBackgroundTransparent();

  if (largest <= 0) {
    const char *text = TranslateText("No data");
    const PixelSize size = canvas.CalcTextSize(text);
    canvas.SetTextColor(look.text);
    canvas.DrawText({centre.x - int(size.width) / 2,
                     centre.y - int(size.height) / 2}, text);
    return;
  }

  const FlarmRangeScale scale = ComputeFlarmRangeScale(largest);
  const double m = scale.radius;
  const unsigned n = unsigned(sectors.size());
  const Pen thin_grey(1, look.neutral);
  const Pen grey2(uint8_t(PenUnits(2)), look.neutral);

  /* sectors */
  for (unsigned i = 0; i < n; ++i) {
    const FlarmPlotSector &s = sectors[i];
    if (!s.range)
      continue;
    if (s.reliable) {
      canvas.SelectNullPen();
      canvas.Select(Brush(IsShortSector(s, i, n) ? look.warning
                                                  : look.neutral));
    } else {
      canvas.Select(thin_grey);
      canvas.SelectHollowBrush();
    }
    const double r = std::min(1., *s.range / m) * radius;
    canvas.DrawSegment(centre, unsigned(r),
                       Angle::Radians(i * TWO_PI / n),
                       Angle::Radians((i + 1) * TWO_PI / n));
  }
  canvas.SelectHollowBrush();

  /* largest-range arcs */
  canvas.Select(grey2);
  for (unsigned i = 0; i < n; ++i) {
    if (!sectors[i].largest)
      continue;
    const int r = int(radius * std::min(1., *sectors[i].largest / m));
    std::array<PixelPoint, 7> arc;
    for (unsigned j = 0; j < arc.size(); ++j)
      arc[j] = CirclePoint(centre, (i + j / 6.) * TWO_PI / n, r);
    canvas.DrawPolyline(arc.data(), arc.size());
  }

  /* FLARM's minimum range */
  std::array<PixelPoint, 72> reference;
  for (unsigned k = 0; k < reference.size(); ++k) {
    const double a = k * 5 * M_PI / 180;
    reference[k] = CirclePoint(centre, a,
                               int(radius / m * FlarmReferenceRange(a)));
  }
  canvas.Select(Pen(Pen::DASH2, uint8_t(PenUnits(2)), look.warning));
  canvas.DrawPolygon(reference.data(), reference.size());

  /* rings */
  canvas.Select(thin_grey);
  canvas.SetTextColor(look.text);
  for (unsigned j = 1; j <= scale.rings; ++j) {
    const int rj = int(j * unsigned(radius) / scale.rings);
    canvas.DrawCircle(centre, unsigned(rj));
    char label[32];
    FormatUserDistance(Units::ToSysUnit(j * scale.step,
                                        Units::GetUserDistanceUnit()),
                       label, true, scale.step < 1 ? 1 : 0);
    canvas.DrawText(CirclePoint(centre, 3 * M_PI / 4, rj), label);
  }

  /* the FLARM's range setting */
  if (range_setting && *range_setting < m) {
    canvas.Select(Pen(Pen::DASH1, 1, look.aircraft));
    canvas.DrawCircle(centre, unsigned(*range_setting / m * radius));
  }

  /* own aircraft */
  const int u = ChartScaleSize(6);
  const std::array<PixelPoint, 4> aircraft{{
    {centre.x, centre.y - 2 * u},
    {centre.x + u, centre.y + u},
    centre,
    {centre.x - u, centre.y + u},
  }};
  canvas.Select(Brush(look.aircraft));
  canvas.Select(grey2);
  canvas.DrawPolygon(aircraft.data(), aircraft.size());
}

void
FlarmRangePlot::OnPaint(Canvas &canvas)
{
  DrawFlarmRangePlot(canvas, canvas.GetRect(), look, sectors, range_setting);
}
