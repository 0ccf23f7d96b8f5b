#include "AttitudePainter.hpp"
#include "GaugeGeometry.hpp"
#include "FlightData/SensorStates.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Look/HorizonLook.hpp"
#include "Toolkit/Text/Font.hpp"

#include <array>
#include <cmath>
#include <cstdio>

namespace AttitudePainter {

namespace {

constexpr double kDegToRad = 0.017453292519943295;

/* the point at distance d in direction q degrees, 0 left, 90 up */
PixelPoint
MarkPoint(PixelPoint c, int d, double q) noexcept
{
  const double r = q * kDegToRad;
  return {c.x - int(d * FastCosine(r)), c.y - int(d * FastSine(r))};
}

} // namespace

HorizonSplit
SplitHorizon(const PixelRect &rc, PixelPoint centre, double bank,
             double pitch, double k)
{
  HorizonSplit split;
  const double turn = -bank * kDegToRad;
  const double w = rc.right - rc.left;
  const double y = pitch * k;
  const PixelPoint p1 = RotateAbout(centre, -w, y, turn);
  const PixelPoint p2 = RotateAbout(centre, w, y, turn);
  const double mx = (p1.x + p2.x) / 2., my = (p1.y + p2.y) / 2.;

  /* the turned "up" decides which side is sky */
  const double ux = FastSine(turn), uy = -FastCosine(turn);
  auto side = [&](double x, double yy) {
    return (x - mx) * ux + (yy - my) * uy;
  };

  const std::array<PixelPoint, 4> corners{{
    {rc.left, rc.top}, {rc.right, rc.top},
    {rc.right, rc.bottom}, {rc.left, rc.bottom},
  }};

  /* the outline with the two crossings put in */
  struct Node { PixelPoint p; int kind; };  // 1 sky, -1 terrain, 0 crossing
  std::vector<Node> outline;
  unsigned crossings = 0;
  for (unsigned i = 0; i < 4; ++i) {
    const PixelPoint a = corners[i], b = corners[(i + 1) % 4];
    const double sa = side(a.x, a.y), sb = side(b.x, b.y);
    outline.push_back({a, sa > 0 ? 1 : -1});
    if ((sa > 0) != (sb > 0) && crossings < 2) {
      const double t = sa / (sa - sb);
      const PixelPoint c{int(std::lround(a.x + t * (b.x - a.x))),
                         int(std::lround(a.y + t * (b.y - a.y)))};
      outline.push_back({c, 0});
      (crossings == 0 ? split.a : split.b) = c;
      ++crossings;
    }
  }

  if (crossings < 2) {
    split.crosses = false;
    return split;
  }

  split.crosses = true;
  for (const Node &n : outline) {
    if (n.kind >= 0)
      split.sky.push_back(n.p);
    if (n.kind <= 0)
      split.terrain.push_back(n.p);
  }
  return split;
}

std::vector<int>
LadderRungs(double pitch, bool big)
{
  const int p0 = int(pitch / 10) * 10;
  const int reach = big ? 20 : 10;
  std::vector<int> rungs;
  for (int n = p0 - reach; n <= p0 + reach; n += 10)
    if (n != 0)
      rungs.push_back(n);
  return rungs;
}

void
Draw(Canvas &canvas, const PixelRect &rc, const HorizonLook &look,
     const AttitudeState &attitude)
{
  const int s = std::max(1, GaugeScale(1));
  const GaugeCircle circle = FitGaugeCircle(rc, s, s);
  const PixelPoint c = circle.centre;
  const int r = int(circle.radius);

  const double bank = attitude.bank_angle_available
    ? attitude.bank_angle.Degrees() : 0.;
  const double pitch = attitude.pitch_angle_available
    ? attitude.pitch_angle.Degrees() : 0.;
  const double turn = -bank * kDegToRad;
  const double k = (rc.bottom - rc.top) * 0.5 * 0.025;

  /* sky and terrain */
  const HorizonSplit split = SplitHorizon(rc, c, bank, pitch, k);
  if (split.crosses) {
    canvas.Select(Brush(look.sky_color));
    canvas.Select(look.sky_pen);
    canvas.DrawPolygon(split.sky.data(), split.sky.size());
    canvas.Select(Brush(look.terrain_color));
    canvas.Select(look.terrain_pen);
    canvas.DrawPolygon(split.terrain.data(), split.terrain.size());
    canvas.Select(look.horizon_pen);
    canvas.DrawLine(split.a, split.b);
  } else
    canvas.DrawFilledRectangle(rc, pitch < 0 ? look.terrain_color
                                             : look.sky_color);

  /* sizes */
  const bool big = IsBig(unsigned(r));
  int a, t, L;
  if (big) {
    a = GaugeScale(2);
    t = GaugeScale(10);
    L = r / 5;
  } else {
    a = r > 23 ? r / 12 : 1;
    t = r < 18 ? 2 : r / 6;
    L = t;
  }

  /* bank marks */
  canvas.Select(look.mark_pen);
  canvas.Select(Brush(look.mark_color));
  for (double q : {0., 30., 45., 60., 120., 135., 150., 180.})
    canvas.DrawLine(MarkPoint(c, r - a, q - bank),
                    MarkPoint(c, r - a - t, q - bank));
  if (big) {
    for (double q : {70., 80., 100., 110.})
      canvas.DrawLine(MarkPoint(c, r - GaugeScale(7), q - bank),
                      MarkPoint(c, r - a - t, q - bank));

    const double q = (90 - bank) * kDegToRad;
    /* 5 pixels to either side of the outer point, across the direction */
    const PixelPoint outer = MarkPoint(c, r - a, 90 - bank);
    const int dx = int(5 * FastSine(q)), dy = int(-5 * FastCosine(q));
    const PixelPoint triangle[3] = {
      {outer.x + dx, outer.y + dy},
      {outer.x - dx, outer.y - dy},
      MarkPoint(c, r - a - t, 90 - bank),
    };
    canvas.DrawPolygon(triangle, 3);
  }

  /* pitch ladder */
  canvas.Select(look.font);
  canvas.SetTextColor(COLOR_WHITE);
  canvas.SetBackgroundTransparent();
  const int h = int(look.font.GetHeight());
  for (int n : LadderRungs(pitch, big)) {
    const double y = (pitch - n) * k;
    canvas.Select(look.mark_pen);
    canvas.DrawLine(RotateAbout(c, -L, y, turn), RotateAbout(c, L, y, turn));
    if (big) {
      char text[16];
      std::snprintf(text, sizeof(text), "%+3d", n);
      canvas.DrawText(RotateAbout(c, L + h / 2., y - h / 2., turn), text);
    }
  }
  if (big) {
    const int p0 = int(pitch / 10) * 10;
    for (int n = p0 - 25; n <= p0 + 25; n += 10) {
      const double y = (pitch - n) * k;
      canvas.DrawLine(RotateAbout(c, -r / 10, y, turn),
                      RotateAbout(c, r / 10, y, turn));
    }
  }

  /* aircraft symbol */
  canvas.Select(look.aircraft_pen);
  canvas.Select(Brush(look.aircraft_color));
  const int e = r / 10;
  const int wing = r - r / 5;
  canvas.DrawLine({c.x + wing, c.y}, {c.x + e, c.y});
  canvas.DrawLine({c.x - wing, c.y}, {c.x - e, c.y});
  canvas.DrawLine({c.x + e, c.y + e}, {c.x + e, c.y});
  canvas.DrawLine({c.x - e, c.y + e}, {c.x - e, c.y});
  canvas.DrawCircle(c, r < 40 ? 1 : unsigned(r / 20));

  /* bank pointer */
  int tip, base, hw;
  if (big) {
    hw = GaugeScale(4);
    tip = c.y - r + GaugeScale(12);
    base = c.y - r + GaugeScale(22);
  } else {
    int b;
    if (r < 36) {
      hw = 2;
      b = 4;
    } else if (r < 40) {
      hw = 3;
      b = 4;
    } else {
      hw = r / 12;
      b = r / 8;
    }
    tip = c.y - r + a + t;
    base = tip + b;
  }
  const PixelPoint pointer[3] = {{c.x, tip}, {c.x - hw, base}, {c.x + hw, base}};
  canvas.DrawPolygon(pointer, 3);
}

} // namespace AttitudePainter
