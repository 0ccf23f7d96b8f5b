/* CPU work of drawing polygons and thick lines, which airspace and
   topography repeat every frame on software GL: no GL context needed. */

#include "Toolkit/Canvas/Triangulate.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

/** A closed, wavy outline like an airspace border: concave in places. */
std::vector<BulkPixelPoint>
MakeOutline(unsigned n)
{
  std::vector<BulkPixelPoint> points;
  points.reserve(n);
  for (unsigned i = 0; i < n; ++i) {
    const double a = 2 * 3.141592653589793 * i / n;
    const double r = 300 + 40 * std::sin(7 * a) + 15 * std::sin(23 * a);
    points.push_back({int16_t(std::lround(400 + r * std::cos(a))),
                      int16_t(std::lround(240 + r * std::sin(a)))});
  }
  return points;
}

/** An open, winding line like a river. */
std::vector<BulkPixelPoint>
MakePolyline(unsigned n)
{
  std::vector<BulkPixelPoint> points;
  points.reserve(n);
  for (unsigned i = 0; i < n; ++i) {
    const double t = double(i) / n;
    points.push_back({int16_t(std::lround(800 * t)),
                      int16_t(std::lround(240 + 150 * std::sin(40 * t) +
                                          (i % 3) * 2))});
  }
  return points;
}

void
TriangulatePolygon(benchmark::State &state)
{
  const auto points = MakeOutline(unsigned(state.range(0)));
  std::vector<GLushort> indices(PolygonIndexCapacity(unsigned(points.size())));

  /* the result goes through the const overload of DoNotOptimize(): the
     one for modifiable values is miscompiled by this GCC */
  unsigned count = 0;
  for (auto _ : state) {
    const unsigned n = PolygonToTriangles(points.data(),
                                          unsigned(points.size()),
                                          indices.data(), 1);
    benchmark::DoNotOptimize(n);
    count = n;
  }
  state.counters["triangles"] = count / 3;
}
BENCHMARK(TriangulatePolygon)->Arg(1000)->Unit(benchmark::kMicrosecond);

void
ThickLineStrip(benchmark::State &state)
{
  const auto points = MakePolyline(unsigned(state.range(0)));
  std::vector<BulkPixelPoint> strip(LineStripCapacity(unsigned(points.size())));

  unsigned count = 0;
  for (auto _ : state) {
    const unsigned n = LineToTriangles(points.data(), unsigned(points.size()),
                                       strip.data(), 5, false, true);
    benchmark::DoNotOptimize(n);
    count = n;
  }
  state.counters["vertices"] = count;
}
BENCHMARK(ThickLineStrip)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
