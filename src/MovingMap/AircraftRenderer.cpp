#include "AircraftRenderer.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Look/AircraftLook.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <cmath>

namespace {

constexpr PixelPoint kSimple[] = {
  {1, -5}, {1, 0}, {14, 0}, {14, 1}, {1, 1}, {1, 8}, {4, 8}, {4, 9},
  {-3, 9}, {-3, 8}, {0, 8}, {0, 1}, {-13, 1}, {-13, 0}, {0, 0}, {0, -5},
};

constexpr PixelPoint kSimpleLarge[] = {
  {1, -7}, {1, -1}, {17, -1}, {17, 1}, {1, 1}, {1, 10}, {5, 10}, {5, 12},
  {-5, 12}, {-5, 10}, {-1, 10}, {-1, 1}, {-17, 1}, {-17, -1}, {-1, -1},
  {-1, -7},
};

constexpr PixelPoint kDetailedBodyHalf[] = {
  {0, -10}, {-2, -7}, {-2, -2}, {-16, -2}, {-32, -1}, {-32, 2}, {-1, 3},
  {-1, 15}, {-3, 15}, {-5, 17}, {-5, 18}, {0, 18},
};

constexpr PixelPoint kDetailedCanopyHalf[] = {
  {0, -7}, {-1, -7}, {-1, -2}, {0, -1},
};

constexpr PixelPoint kHangGlider[] = {
  {1, -3}, {7, 0}, {13, 4}, {13, 6}, {6, 3}, {1, 2}, {-1, 2}, {-6, 3},
  {-13, 6}, {-13, 4}, {-7, 0}, {-1, -3},
};

constexpr PixelPoint kParagliderWing[] = {
  {-5, 3}, {-11, 2}, {-14, 1}, {-14, -1}, {-11, -2}, {-5, -3}, {5, -3},
  {11, -2}, {14, -1}, {14, 1}, {11, 2}, {5, 3},
};

constexpr PixelPoint kParagliderPilot[] = {
  {2, 3}, {-2, 3}, {0, -3},
};

void
Fill(Canvas &canvas, const std::vector<PixelPoint> &points) noexcept
{
  canvas.DrawPolygon(points.data(), points.size());
}

} // namespace

namespace AircraftShapes {
std::span<const PixelPoint> Simple() noexcept { return kSimple; }
std::span<const PixelPoint> SimpleLarge() noexcept { return kSimpleLarge; }
std::span<const PixelPoint> DetailedBodyHalf() noexcept
{
  return kDetailedBodyHalf;
}
std::span<const PixelPoint> DetailedCanopyHalf() noexcept
{
  return kDetailedCanopyHalf;
}
std::span<const PixelPoint> HangGlider() noexcept { return kHangGlider; }
std::span<const PixelPoint> ParagliderWing() noexcept
{
  return kParagliderWing;
}
std::span<const PixelPoint> ParagliderPilot() noexcept
{
  return kParagliderPilot;
}
} // namespace AircraftShapes

std::vector<PixelPoint>
MirrorHalf(std::span<const PixelPoint> half)
{
  std::vector<PixelPoint> out(half.begin(), half.end());
  out.reserve(half.size() * 2);
  for (auto i = half.rbegin(); i != half.rend(); ++i)
    out.emplace_back(-i->x, i->y);
  return out;
}

std::vector<PixelPoint>
TransformShape(std::span<const PixelPoint> shape, Angle angle,
               unsigned scale_1024, PixelPoint pixel)
{
  const auto [s, c] = angle.SinCos();
  const double f = scale_1024 / 1024.;
  std::vector<PixelPoint> out;
  out.reserve(shape.size());
  /* y grows downwards, so this turns clockwise on screen as bearings do */
  for (const PixelPoint p : shape) {
    const double x = (p.x * c - p.y * s) * f;
    const double y = (p.x * s + p.y * c) * f;
    out.emplace_back(pixel.x + int(std::lround(x)),
                     pixel.y + int(std::lround(y)));
  }
  return out;
}

void
DrawSimpleAircraft(Canvas &canvas, const AircraftLook &look, Angle angle,
                   PixelPoint pixel, bool large)
{
  const auto shape = TransformShape(large ? AircraftShapes::SimpleLarge()
                                          : AircraftShapes::Simple(),
                                    angle, Layout::scale_1024, pixel);
  /* a light contour first, so that the dark symbol shows on any ground */
  canvas.SelectHollowBrush();
  canvas.Select(look.contour_pen);
  Fill(canvas, shape);

  canvas.Select(Brush(COLOR_BLACK));
  canvas.Select(look.outline_pen);
  Fill(canvas, shape);
}

static void
DrawDetailed(Canvas &canvas, const AircraftLook &look, Angle angle,
             PixelPoint pixel, bool light)
{
  /* twice the size of the other shapes in the same units */
  const unsigned scale = Layout::scale_1024 / 2;
  const auto body = TransformShape(MirrorHalf(AircraftShapes::DetailedBodyHalf()),
                                   angle, scale, pixel);
  if (light) {
    canvas.Select(Brush(COLOR_WHITE));
    canvas.Select(look.body_pen);
  } else {
    canvas.Select(Brush(COLOR_BLACK));
    canvas.Select(Pen(1, COLOR_WHITE));
  }
  Fill(canvas, body);

  const auto canopy =
    TransformShape(MirrorHalf(AircraftShapes::DetailedCanopyHalf()), angle,
                   scale, pixel);
  canvas.Select(look.canopy_brush);
  canvas.Select(look.canopy_pen);
  Fill(canvas, canopy);
}

static void
SelectWing(Canvas &canvas, bool light) noexcept
{
  if (light) {
    canvas.Select(Brush(COLOR_WHITE));
    canvas.Select(Pen(1, COLOR_BLACK));
  } else {
    canvas.Select(Brush(COLOR_BLACK));
    canvas.Select(Pen(1, COLOR_WHITE));
  }
}

void
DrawAircraft(Canvas &canvas, const MapSettings &settings,
             const AircraftLook &look, Angle angle, PixelPoint pixel)
{
  const bool light = settings.terrain.enable;
  const unsigned scale = Layout::scale_1024;

  switch (AircraftSymbol(settings.aircraft_symbol)) {
  case AircraftSymbol::DETAILED:
    DrawDetailed(canvas, look, angle, pixel, light);
    break;

  case AircraftSymbol::SIMPLE_LARGE:
    DrawSimpleAircraft(canvas, look, angle, pixel, true);
    break;

  case AircraftSymbol::HANG_GLIDER:
    SelectWing(canvas, light);
    Fill(canvas, TransformShape(AircraftShapes::HangGlider(), angle, scale,
                                pixel));
    break;

  case AircraftSymbol::PARAGLIDER:
    SelectWing(canvas, light);
    Fill(canvas, TransformShape(AircraftShapes::ParagliderWing(), angle,
                                scale, pixel));
    canvas.SelectNullPen();
    canvas.Select(Brush(light ? COLOR_BLACK : COLOR_WHITE));
    Fill(canvas, TransformShape(AircraftShapes::ParagliderPilot(), angle,
                                scale, pixel));
    break;

  case AircraftSymbol::SIMPLE:
  default:
    /* an unknown profile value falls back to the default */
    DrawSimpleAircraft(canvas, look, angle, pixel, false);
    break;
  }
}
