#include "VarioDisplay.hpp"
#include "GaugeGeometry.hpp"
#include "GaugeHooks.hpp"
#include "Gauges/FinalGlideBarRenderer.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Look/Look.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegToRad = kPi / 180;

constexpr Color kOrange{255, 165, 0};
constexpr Color kPink{255, 182, 193};
constexpr Color kGrey{169, 169, 169};
constexpr Color kDodgerBlue{30, 144, 255};

/* pictograms: polygons in a box of 1000 units about the origin, flag 0
   in the first colour, 1 in the second */
struct PictogramPolygon {
  std::uint8_t flag;
  std::span<const PixelPoint> points;
};

constexpr PixelPoint kGpsBody[] = {{-180, -180}, {180, -180}, {180, 180}, {-180, 180}};
constexpr PixelPoint kGpsPanelL[] = {{-480, -90}, {-220, -90}, {-220, 90}, {-480, 90}};
constexpr PixelPoint kGpsPanelR[] = {{220, -90}, {480, -90}, {480, 90}, {220, 90}};
constexpr PixelPoint kGpsDish[] = {{-80, -80}, {80, -80}, {80, 80}, {-80, 80}};
constexpr PictogramPolygon kGps[] = {
  {0, kGpsBody}, {0, kGpsPanelL}, {0, kGpsPanelR}, {1, kGpsDish},
};

constexpr PixelPoint kGliderShape[] = {
  {-40, -450}, {40, -450}, {40, -120}, {500, -80}, {500, 0}, {40, 20},
  {40, 330}, {180, 350}, {180, 420}, {-180, 420}, {-180, 350}, {-40, 330},
  {-40, 20}, {-500, 0}, {-500, -80}, {-40, -120},
};
constexpr PictogramPolygon kGlider[] = {{0, kGliderShape}};

constexpr PixelPoint kThermalShape[] = {
  {0, -500}, {400, -50}, {150, -50}, {150, 500}, {-150, 500}, {-150, -50},
  {-400, -50},
};
constexpr PictogramPolygon kThermal[] = {{0, kThermalShape}};

constexpr PixelPoint kStfShape[] = {
  {-500, -150}, {50, -150}, {50, -400}, {500, 0}, {50, 400}, {50, 150},
  {-500, 150},
};
constexpr PictogramPolygon kStf[] = {{0, kStfShape}};

constexpr PixelPoint kBankShape[] = {{-450, 150}, {450, -150}, {450, -40}, {-450, 260}};
constexpr PixelPoint kBankBody[] = {{-90, -90}, {90, -90}, {90, 90}, {-90, 90}};
constexpr PictogramPolygon kBank[] = {{0, kBankShape}, {1, kBankBody}};

constexpr PixelPoint kRingOuter[] = {
  {0, -450}, {318, -318}, {450, 0}, {318, 318}, {0, 450}, {-318, 318},
  {-450, 0}, {-318, -318},
};
constexpr PixelPoint kRingInner[] = {
  {0, -250}, {177, -177}, {250, 0}, {177, 177}, {0, 250}, {-177, 177},
  {-250, 0}, {-177, -177},
};
constexpr PictogramPolygon kRing[] = {{0, kRingOuter}, {1, kRingInner}};

void
DrawPictogram(Canvas &canvas, std::span<const PictogramPolygon> shape,
              PixelPoint origin, int size, const Color &first,
              const Color &second)
{
  canvas.SelectNullPen();
  for (const PictogramPolygon &polygon : shape) {
    PixelPoint points[80];
    const std::size_t n = std::min<std::size_t>(polygon.points.size(), 80);
    for (std::size_t i = 0; i < n; ++i)
      points[i] = {origin.x + size * polygon.points[i].x / 1000,
                   origin.y + size * polygon.points[i].y / 1000};
    canvas.Select(Brush(polygon.flag == 0 ? first : second));
    canvas.DrawPolygon(points, n);
  }
}

/* the point at distance d, angle a degrees clockwise from up */
PixelPoint
Polar(PixelPoint c, double d, double a) noexcept
{
  const double r = a * kDegToRad;
  return {c.x + int(d * FastSine(r)), c.y - int(d * FastCosine(r))};
}

std::span<const PictogramPolygon>
InfoPictogram(unsigned kind, const VarioDisplayData &d)
{
  switch (kind) {
  case 1:
  case 5:
    return kThermal;
  case 2:
  case 12:
    (void)d;
    return kBank;
  case 4:
    return kRing;
  case 7:
  case 11:
  case 13:
  case 14:
    return kStf;
  case 6:
  case 10:
  case 15:
    return kGlider;
  default:
    return {};
  }
}

double
WrapDegrees(double a) noexcept
{
  a = std::fmod(a, 360.);
  if (a > 180)
    a -= 360;
  else if (a < -180)
    a += 360;
  return a;
}

double
Normalise360(double a) noexcept
{
  a = std::fmod(a, 360.);
  return a < 0 ? a + 360 : a;
}

} // namespace

/* the sector lift */

void
VarioSectorLift::Collect(bool circling, bool valid, double heading,
                         double gross, double average) noexcept
{
  if (!circling) {
    collecting = false;
    return;
  }
  if (!collecting) {
    values.fill(0);
    collecting = true;
  }
  if (!valid)
    return;
  double h = std::fmod(heading, 2 * kPi);
  if (h < 0)
    h += 2 * kPi;
  const unsigned s = std::min(23u, unsigned(std::floor(h * 24 / (2 * kPi))));
  values[s] = gross - average;
}

double
VarioSectorLift::Spread() const noexcept
{
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  return *hi - *lo;
}

/* plain computations */

VarioDisplayFrame
ComputeVarioDisplayFrame(PixelSize size, unsigned dpi) noexcept
{
  VarioDisplayFrame f;
  f.mm = std::max(2, int(dpi * 10 / 254));
  const int h = int(size.height), w = int(size.width);
  const int r = std::min((h - 11 * f.mm) / 2, w / 2) - 2;
  if (r < 16)
    return f;
  f.radius = r;
  f.centre = {w / 2, h - 6 * f.mm - r - 2};
  return f;
}

static bool
IsMetresPerSecond() noexcept
{
  return Units::GetUserVerticalSpeedUnit() == Unit::METER_PER_SECOND;
}

double
VarioDisplayNeedleAngle(double v, double k)
{
  const Unit unit = Units::GetUserVerticalSpeedUnit();
  const double step = IsMetresPerSecond() ? 25. : 12.5;
  double u = Units::ToUserUnit(v, unit);
  if (unit == Unit::FEET_PER_MINUTE)
    u /= 100;
  const double limit = k * 125 / step;
  return std::clamp(u, -limit, limit) * step;
}

double
VarioDisplaySpeedToFlyArc(double ias, double stf) noexcept
{
  const double e = 25 * std::clamp((ias - stf) * 0.36, -5., 5.);
  return std::fabs(e) < 1 ? 0. : e;
}

std::vector<VarioDisplayMark>
VarioDisplayScale()
{
  const int R = IsMetresPerSecond() ? 10 : 20;
  const int number_step = R == 10 ? 1 : 2;
  std::vector<VarioDisplayMark> marks;
  for (int i = -R / 2; i <= R / 2; ++i)
    marks.push_back({Normalise360(270 + i * 250. / R), std::abs(i),
                     i % number_step == 0});
  return marks;
}

double
VarioDisplayWindArrowLength(double speed, int r) noexcept
{
  const double lo = r / 3, hi = 150 * r / 240;
  if (speed <= 2.7777777777777777)
    return lo;
  if (speed >= 8.333333333333334)
    return hi;
  return lo + (speed * 3.6 - 10) * 0.05 * (hi - lo);
}

double
VarioDisplayRelativeWindDirection(const VarioDisplayData &d,
                                  const VarioDisplayWind &wind) noexcept
{
  if (d.airspeed_valid && d.ias < 8.333333333333334)
    return kPi;
  if (!wind.valid)
    return kPi;
  double a = wind.direction;
  if (!d.circling && d.heading_valid)
    a -= d.heading;
  return a + kPi;
}

bool
VarioDisplayHasWindArc(const VarioDisplayData &d) noexcept
{
  if (!d.primary.valid || !d.calculated_wind.valid)
    return false;
  const double h = WrapDegrees((d.calculated_wind.direction -
                                d.primary.direction) / kDegToRad);
  return std::fabs(h) >= 2;
}

/* GCC 12 at -O3 (-Wrestrict) reports an overlap inside libstdc++'s
   copy when a one-letter unit is assigned; a literal never overlaps the
   string's own buffer */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
VarioInfoText
FormatVarioInfo(const VarioDisplayData &d, const VarioSectorLift &lift,
                unsigned kind)
{
  VarioInfoText t;
  if (kind < 1 || kind > 18)
    return t;
  t.shown = true;

  char buffer[64];
  auto set = [&](bool available, const char *format, double value) {
    if (!available) {
      t.value = "--";
      return;
    }
    std::snprintf(buffer, sizeof(buffer), format, value);
    t.value = buffer;
  };

  const Unit vs = Units::GetUserVerticalSpeedUnit();
  const Unit speed = Units::GetUserSpeedUnit();
  switch (kind) {
  case 1:
    set(d.vario_valid, "%.1f", Units::ToUserUnit(d.average, vs));
    t.unit = Units::GetUnitName(vs);
    break;
  case 2:
    set(d.bank_valid, "%.0f°", std::fabs(d.bank));
    break;
  case 3:
    set(d.voltage_valid, "%.1f", d.voltage);
    t.unit = "V";
    break;
  case 4: {
    const bool ok = d.turning && d.airspeed_valid && d.turn_rate >= 1;
    const double metres = ok ? 114.59155902616465 * d.tas / d.turn_rate : 0;
    const Unit unit = Units::GetUserDistanceUnit();
    if (unit == Unit::KILOMETER) {
      set(ok, "%.0f", Units::ToUserUnit(metres, unit) * 1000);
      t.unit = "m";
    } else {
      set(ok, "%.0f", Units::ToUserUnit(metres, unit));
      t.unit = Units::GetUnitName(unit);
    }
    break;
  }
  case 5:
    set(d.circling, "%.1f", Units::ToUserUnit(lift.Spread(), vs));
    t.unit = Units::GetUnitName(vs);
    break;
  case 6:
    set(d.heading_valid && d.track_valid, "%+.0f°",
        WrapDegrees((d.track - d.heading) / kDegToRad));
    break;
  case 7: {
    const double h = d.pressure_altitude;
    const double f = h > 44330.1711144605
      ? 1. : std::sqrt(std::pow(1 - h * 2.2558e-5, 4.2559));
    set(d.airspeed_valid && d.pressure_altitude_valid, "%.0f",
        Units::ToUserUnit(d.tas * f, speed));
    t.unit = Units::GetUnitName(speed);
    break;
  }
  case 8:
    set(d.pressure_altitude_valid, "%03.0f",
        std::max(0., d.pressure_altitude * 0.03280839895013123));
    break;
  case 9:
    set(d.g_available, "%.1f", d.g_load);
    t.unit = "g";
    break;
  case 10:
    set(d.heading_valid, "%.0f°", Normalise360(d.heading / kDegToRad));
    break;
  case 11:
    set(d.airspeed_valid, "%.0f", Units::ToUserUnit(d.ias, speed));
    t.unit = Units::GetUnitName(speed);
    break;
  case 12:
    set(d.pitch_valid, "%+.0f°", d.pitch);
    break;
  case 13:
    set(d.stf_valid, "%.0f", Units::ToUserUnit(d.stf, speed));
    t.unit = Units::GetUnitName(speed);
    break;
  case 14:
    set(d.airspeed_valid, "%.0f", Units::ToUserUnit(d.tas, speed));
    t.unit = Units::GetUnitName(speed);
    break;
  case 15:
    set(d.track_valid, "%.0f°", Normalise360(d.track / kDegToRad));
    break;
  case 16:
    if (d.time_plausible) {
      std::snprintf(buffer, sizeof(buffer), "%02u:%02u:%02u",
                    d.hour, d.minute, d.second);
      t.value = buffer;
    } else
      t.value = "--";
    break;
  case 17:
  case 18: {
    if (!d.primary.valid) {
      t.value = "--";
      break;
    }
    auto line = [&](const VarioDisplayWind &w) {
      const double s = Units::ToUserUnit(w.speed, speed);
      const double dir = s < 0.5 ? 0. : Normalise360(w.direction / kDegToRad);
      std::snprintf(buffer, sizeof(buffer), "%.0f° %.0f", dir, s);
      return std::string(buffer);
    };
    t.value = line(d.primary);
    t.unit = Units::GetUnitName(speed);
    if (d.calculated_wind.valid) {
      if (kind == 17)
        t.line2 = line(d.calculated_wind);
      else {
        const double h = WrapDegrees((d.primary.direction -
                                      d.calculated_wind.direction) / kDegToRad);
        const double ax = d.primary.speed * std::sin(d.primary.direction) -
          d.calculated_wind.speed * std::sin(d.calculated_wind.direction);
        const double ay = d.primary.speed * std::cos(d.primary.direction) -
          d.calculated_wind.speed * std::cos(d.calculated_wind.direction);
        std::snprintf(buffer, sizeof(buffer), "%+.0f° %.0f", h,
                      Units::ToUserUnit(std::hypot(ax, ay), speed));
        t.line2 = buffer;
      }
    }
    break;
  }
  }
  return t;
}
#pragma GCC diagnostic pop

/* the window */

VarioDisplayWindow::VarioDisplayWindow(const Look &_look) noexcept
  :look(_look)
{
  calculated.Reset();
}

void
VarioDisplayWindow::Update(const MoreData &basic, const DerivedInfo &c,
                           const ComputerSettings &settings,
                           const UISettings &ui)
{
  VarioDisplayData &d = data;
  d.vario = basic.brutto_vario;
  d.vario_valid = bool(basic.brutto_vario_available);
  d.average = c.average;
  d.mac_cready = settings.polar.glide_polar_task.GetMC();
  d.ias = basic.indicated_airspeed;
  d.tas = basic.true_airspeed;
  d.airspeed_valid = bool(basic.airspeed_available);
  d.stf = c.speed_to_fly;
  d.stf_valid = c.speed_to_fly_available;
  d.thermal_average = c.current_thermal.lift_rate;
  d.thermal_time = c.current_thermal.duration > 0;

  if (basic.external_wind_available)
    d.primary = {basic.external_wind.bearing.Radians(),
                 basic.external_wind.norm, true};
  else if (basic.external_instantaneous_wind_available)
    d.primary = {basic.external_instantaneous_wind.bearing.Radians(),
                 basic.external_instantaneous_wind.norm, true};
  else if (c.wind_available)
    d.primary = {c.wind.bearing.Radians(), c.wind.norm, true};
  else
    d.primary = {};
  d.calculated_wind = c.wind_available
    ? VarioDisplayWind{c.wind.bearing.Radians(), c.wind.norm, true}
    : VarioDisplayWind{};

  if (basic.attitude.heading_available) {
    d.heading = basic.attitude.heading.Radians();
    d.heading_valid = true;
  } else {
    d.heading = basic.track.Radians();
    d.heading_valid = bool(basic.track_available);
  }
  d.track = basic.track.Radians();
  d.track_valid = bool(basic.track_available);
  d.bank = basic.attitude.bank_angle.Degrees();
  d.bank_valid = bool(basic.attitude.bank_angle_available);
  d.pitch = basic.attitude.pitch_angle.Degrees();
  d.pitch_valid = bool(basic.attitude.pitch_angle_available);
  d.g_load = basic.acceleration.g_load;
  d.g_available = basic.acceleration.available;
  d.voltage = basic.voltage;
  d.voltage_valid = bool(basic.voltage_available);
  d.pressure_altitude = basic.pressure_altitude;
  d.pressure_altitude_valid = bool(basic.pressure_altitude_available);
  d.turn_rate = std::fabs(c.circling.turn_rate);
  d.turning = c.circling.turning;
  d.turn_left = c.circling.turn_rate < 0;
  const BrokenDateTime &t = basic.date_time_utc;
  d.hour = t.hour;
  d.minute = t.minute;
  d.second = t.second;
  d.time_plausible = t.year >= 1800 && t.year <= 2500 && t.month >= 1 &&
    t.month <= 12 && t.day >= 1 && t.day <= 31 && t.hour <= 23 &&
    t.minute <= 59 && t.second < 60;
  d.circling = c.circling.circling;
  d.device_alive = bool(basic.alive);
  d.location_valid = bool(basic.location_available);
  d.simulator = basic.gps.simulator;
  d.replay = basic.gps.replay;

  const VarioSettings &v = ui.vario;
  if (d.circling) {
    d.centre = v.circling_center;
    d.info1 = v.circling_info1;
    d.info2 = v.circling_info2;
    d.info3 = v.circling_info3;
  } else {
    d.centre = v.straight_center;
    d.info1 = v.straight_info1;
    d.info2 = v.straight_info2;
    d.info3 = v.straight_info3;
  }
  d.bar_mode = ui.map.final_glide_bar_display_mode;
  d.bar_mc0 = ui.map.final_glide_bar_mc0_enabled;
  d.display_mode = d.circling ? 1 : c.task_stats.flight_mode_final_glide ? 3 : 0;
  d.abort_task = c.task_mode == 2;

  calculated = c;
  glide_settings = settings.task.glide;

  lift.Collect(d.circling, d.vario_valid && d.heading_valid, d.heading,
               d.vario, d.average);
  Invalidate();
}

void
VarioDisplayWindow::UpdateFonts(int r)
{
  if (r == font_radius)
    return;
  font_radius = r;
  auto height = [r](int n) { return r * n < 1920 ? 8u : unsigned(r * n / 240); };
  large.Load(FontDescription(height(40), true));
  medium.Load(FontDescription(height(30), true));
  small.Load(FontDescription(height(25), true));
}

bool
VarioDisplayWindow::OnMouseMove(PixelPoint p, unsigned)
{
  return input.OnMouseMove(p);
}

bool
VarioDisplayWindow::OnMouseDown(PixelPoint p)
{
  return input.OnMouseDown(*this, p);
}

bool
VarioDisplayWindow::OnMouseUp(PixelPoint)
{
  if (!input.IsDragging())
    return false;
  if (!input.OnMouseUp(*this))
    GaugeHooks::show_vario_display_dialog();
  return true;
}

bool
VarioDisplayWindow::OnMouseDouble(PixelPoint)
{
  return input.OnMouseDouble(*this);
}

bool
VarioDisplayWindow::OnKeyDown(unsigned key_code)
{
  return GaugePageInput::OnKeyDown(key_code);
}

void
VarioDisplayWindow::OnCancelMode() noexcept
{
  AntiFlickerWindow::OnCancelMode();
  input.Cancel(*this);
}

void
VarioDisplayWindow::OnPaintBuffer(Canvas &canvas)
{
  canvas.Clear(COLOR_BLACK);
  const unsigned dpi = Layout::font_dpi > 0 ? Layout::font_dpi : 96;
  const VarioDisplayFrame f = ComputeVarioDisplayFrame(canvas.GetSize(), dpi);
  if (f.radius == 0)
    return;

  const int r = f.radius;
  const PixelPoint c = f.centre;
  UpdateFonts(r);
  canvas.SetBackgroundTransparent();

  PaintScale(canvas, c, r);
  PaintCentre(canvas, c, r);
  PaintInfo(canvas, {c.x, c.y - r / 2}, r, data.info1);
  PaintInfo(canvas, {c.x, c.y + r / 2}, r, data.info2);
  PaintCentreValue(canvas, c, r, data.info3);
  PaintGpsStatus(canvas, c, r);
  if (!data.circling)
    PaintSpeedToFly(canvas, c, r);
  PaintNeedles(canvas, c, r);
  PaintStatusLine(canvas, f.mm);
}

void
VarioDisplayWindow::PaintScale(Canvas &canvas, PixelPoint c, int r)
{
  const int band = 70 * r / 240;
  const int m = (2 * r - band) / 2;
  canvas.SelectNullPen();
  canvas.Select(Brush(COLOR_WHITE));
  static constexpr std::pair<double, double> pieces[] = {
    {145, 215}, {214, 284}, {283, 353}, {352, 360}, {0, 35},
  };
  for (const auto &[from, to] : pieces)
    canvas.DrawAnnulus(c, unsigned(r - band), unsigned(r),
                       Angle::Degrees(from), Angle::Degrees(to));
  canvas.DrawCircle(Polar(c, m, 145), unsigned(band / 2));
  canvas.DrawCircle(Polar(c, m, 35), unsigned(band / 2));

  canvas.Select(Pen(std::uint8_t(r < 48 ? 2 : std::min(255, r / 24)), COLOR_BLACK));
  canvas.Select(large);
  canvas.SetTextColor(COLOR_BLACK);
  for (const VarioDisplayMark &mark : VarioDisplayScale()) {
    canvas.DrawLine(Polar(c, r - 22 * r / 240, mark.angle),
                    Polar(c, r + 1, mark.angle));
    if (mark.numbered) {
      char text[8];
      std::snprintf(text, sizeof(text), "%d", mark.label);
      const PixelSize s = canvas.CalcTextSize(text);
      const PixelPoint p = Polar(c, m, mark.angle);
      canvas.DrawText({p.x - int(s.width) / 2, p.y - int(s.height) / 2}, text);
    }
  }

  const Unit unit = Units::GetUserVerticalSpeedUnit();
  char text[32];
  std::snprintf(text, sizeof(text),
                unit == Unit::FEET_PER_MINUTE ? "%sx100" : "%s",
                Units::GetUnitName(unit));
  canvas.Select(small);
  const PixelSize s = canvas.CalcTextSize(text);
  const PixelPoint p = Polar(c, m, 182.5);
  canvas.DrawText({p.x - int(s.width) / 2, p.y - int(s.height) / 2}, text);
}

void
VarioDisplayWindow::PaintCentre(Canvas &canvas, PixelPoint c, int r)
{
  switch (data.centre) {
  case 1:
  case 2:
    PaintWind(canvas, c, r);
    break;
  case 3:
  case 4:
    PaintLiftSectors(canvas, c, r);
    break;
  default:
    break;
  }
}

void
VarioDisplayWindow::PaintWind(Canvas &canvas, PixelPoint c, int r)
{
  if (data.circling)
    DrawPictogram(canvas, kGlider, {c.x, c.y - 202 * r / 240}, r / 5,
                  COLOR_BLACK, COLOR_WHITE);
  else
    DrawPictogram(canvas, kGlider, {c.x, c.y + r / 20}, 222 * r / 240,
                  COLOR_WHITE, COLOR_BLACK);

  const VarioDisplayWind &primary = data.primary;
  const double direction = VarioDisplayRelativeWindDirection(data, primary);
  const double L = VarioDisplayWindArrowLength(primary.valid ? primary.speed : 0, r);
  const Angle rotation = Angle::Radians(direction);

  if (data.centre == 1) {
    static constexpr PolarShapePoint chevron[] = {
      {0.66, Angle::Degrees(0.)}, {0.422, Angle::Degrees(143.67)},
      {0, Angle::Degrees(0.)}, {0.422, Angle::Degrees(-143.67)},
    };
    canvas.Select(Brush(kDodgerBlue));
    canvas.Select(Pen(2, COLOR_WHITE));
    canvas.DrawPolarPolygon(chevron, c, unsigned(L), rotation);

    if (VarioDisplayHasWindArc(data)) {
      const double h = WrapDegrees((data.calculated_wind.direction -
                                    primary.direction) / kDegToRad);
      const double cf = std::clamp(std::trunc(std::fabs(primary.speed -
                                                        data.calculated_wind.speed) * 3.6),
                                   2., 10.);
      const int width = r * cf < 480 ? 2 : int(r * cf / 240);
      canvas.Select(Pen(std::uint8_t(std::min(width, 255)), kPink));
      canvas.SelectHollowBrush();
      const double start = direction / kDegToRad;
      const double a = std::min(start, start + h), b = std::max(start, start + h);
      canvas.DrawArc(c, unsigned(0.66 * L), Angle::Degrees(a), Angle::Degrees(b));
    }
    return;
  }

  static constexpr PolarShapePoint arrow[] = {
    {0.5, Angle::Degrees(0.)}, {0.3758, Angle::Degrees(25.2)},
    {0.3437, Angle::Degrees(8.37)}, {0.5025, Angle::Degrees(174.29)},
    {0.5025, Angle::Degrees(-174.29)}, {0.3437, Angle::Degrees(-8.37)},
    {0.3758, Angle::Degrees(-25.2)},
  };
  if (data.calculated_wind.valid) {
    const double cd = VarioDisplayRelativeWindDirection(data, data.calculated_wind);
    const double cl = VarioDisplayWindArrowLength(data.calculated_wind.speed, r);
    canvas.SelectNullPen();
    canvas.Select(Brush(Color(211, 211, 211)));
    canvas.DrawPolarPolygon(arrow, c, unsigned(2 * cl), Angle::Radians(cd));
  }
  canvas.Select(Brush(kDodgerBlue));
  canvas.Select(Pen(1, Color(0, 0, 255)));
  canvas.DrawPolarPolygon(arrow, c, unsigned(2 * L), rotation);
}

void
VarioDisplayWindow::PaintLiftSectors(Canvas &canvas, PixelPoint c, int r)
{
  const int q = 65 * r / 240;
  const bool dots = data.centre == 3;
  const double heading_deg = data.heading / kDegToRad;
  const double base = data.turn_left ? 270. : 90.;

  unsigned hi = 0, lo = 0;
  for (unsigned i = 1; i < 24; ++i) {
    if (lift.values[i] > lift.values[hi])
      hi = i;
    if (lift.values[i] < lift.values[lo])
      lo = i;
  }
  auto colour = [&](unsigned i) -> Color {
    if (i == hi)
      return Color(255, 255, 0);
    if (i == lo)
      return COLOR_BLACK;
    if (lift.values[i] > 0)
      return Color(255, 0, 0);
    return dots ? Color(0, 191, 255) : Color(0, 0, 255);
  };
  auto angle = [&](unsigned i) { return i * 15 + base - heading_deg; };

  if (dots) {
    canvas.SelectNullPen();
    for (unsigned i = 0; i < 24; ++i) {
      const int g = std::clamp(int(r / 24. * std::fabs(lift.values[i])),
                               25 * r / 720, 25 * r / 240);
      canvas.Select(Brush(colour(i)));
      canvas.DrawCircle(Polar(c, q, angle(i)), unsigned(g < 4 ? 2 : g / 2));
    }
  } else {
    PixelPoint points[25];
    for (unsigned i = 0; i <= 24; ++i) {
      const unsigned s = i % 24;
      const double f = std::clamp((3 + lift.values[s]) * 0.15 + 0.4, 0.4, 1.3);
      points[i] = Polar(c, f * q, angle(s));
    }
    for (unsigned i = 1; i <= 24; ++i) {
      const PixelPoint t[3] = {c, points[i - 1], points[i]};
      canvas.SelectNullPen();
      canvas.Select(Brush(colour(i % 24)));
      canvas.DrawPolygon(t, 3);
      canvas.Select(Pen(1, COLOR_WHITE));
      canvas.DrawLine(points[i - 1], points[i]);
    }
  }

  const int dx = q + 70 * r / 480;
  DrawPictogram(canvas, kGlider, {data.turn_left ? c.x - dx : c.x + dx, c.y},
                70 * r / 240, COLOR_WHITE, COLOR_BLACK);
}

void
VarioDisplayWindow::PaintInfo(Canvas &canvas, PixelPoint at, int r,
                              unsigned kind)
{
  const VarioInfoText t = FormatVarioInfo(data, lift, kind);
  if (!t.shown)
    return;

  const int x = at.x, y = at.y;
  const int mh = int(medium.GetHeight()), sh = int(small.GetHeight());

  if (kind == 17 || kind == 18) {
    canvas.Select(medium);
    canvas.SetTextColor(COLOR_WHITE);
    if (!data.primary.valid) {
      const PixelSize s = canvas.CalcTextSize("--");
      canvas.DrawText({x - int(s.width) / 2, y - int(s.height) / 2}, "--");
      return;
    }
    const int y1 = y - int(0.4 * (mh + sh));
    const PixelSize s1 = canvas.CalcTextSize(t.value);
    canvas.DrawText({x - int(s1.width) / 2, y1 - int(s1.height) / 2}, t.value);
    canvas.Select(small);
    canvas.SetTextColor(kGrey);
    canvas.DrawText({x + r / 60 + int(s1.width) / 2, y1 - sh / 2}, t.unit);
    if (!t.line2.empty()) {
      canvas.SetTextColor(kPink);
      const PixelSize s2 = canvas.CalcTextSize(t.line2);
      const int y2 = y + int(0.4 * (mh + sh));
      canvas.DrawText({x - int(s2.width) / 2, y2 - int(s2.height) / 2}, t.line2);
    }
    return;
  }

  const auto pictogram = InfoPictogram(kind, data);
  const int ph = 5 * mh / 4;
  const int e = pictogram.empty() ? 0 : ph;

  canvas.Select(small);
  const int f = t.unit.empty() ? 0 : int(canvas.CalcTextWidth(t.unit)) + r / 60;
  canvas.Select(medium);
  const PixelSize vs = canvas.CalcTextSize(t.value);
  const int w = int(vs.width);
  const int vx = x + e / 2 - f / 2;

  canvas.SetTextColor(COLOR_WHITE);
  canvas.DrawText({vx - w / 2, y - int(vs.height) / 2}, t.value);
  if (!pictogram.empty())
    DrawPictogram(canvas, pictogram, {vx - r / 60 - w / 2 - e / 2, y}, ph,
                  kOrange, COLOR_BLACK);
  if (!t.unit.empty()) {
    canvas.Select(small);
    canvas.SetTextColor(kGrey);
    canvas.DrawText({vx + w / 2 + r / 60, y - sh / 2}, t.unit);
  }
}

void
VarioDisplayWindow::PaintCentreValue(Canvas &canvas, PixelPoint c, int r,
                                     unsigned kind)
{
  if (kind == 0 || kind == 3)
    return;

  const Unit vs = Units::GetUserVerticalSpeedUnit();
  const Unit speed = Units::GetUserSpeedUnit();
  char text[32] = "--";
  const char *unit = Units::GetUnitName(vs);
  const bool stf = kind == 2;
  if (kind == 1 && data.thermal_time)
    std::snprintf(text, sizeof(text), "%.1f",
                  Units::ToUserUnit(data.thermal_average, vs));
  if (kind == 2) {
    unit = Units::GetUnitName(speed);
    if (data.stf_valid)
      std::snprintf(text, sizeof(text), "%.0f",
                    Units::ToUserUnit(data.stf, speed));
  }

  canvas.Select(medium);
  canvas.SetTextColor(COLOR_WHITE);
  const unsigned w = canvas.CalcTextWidth(text);
  const int right = c.x + 170 * r / 240;
  const int top = c.y + r / 6;
  canvas.DrawText({right - int(w), top}, text);
  canvas.Select(small);
  canvas.SetTextColor(kGrey);
  canvas.DrawText({right, top}, unit);
  if (kind <= 2)
    DrawPictogram(canvas, stf ? std::span<const PictogramPolygon>(kStf)
                              : std::span<const PictogramPolygon>(kThermal),
                  {c.x + 140 * r / 240, c.y - r / 16},
                  r < 60 ? 10 : r / 6, kOrange, COLOR_BLACK);
}

void
VarioDisplayWindow::PaintGpsStatus(Canvas &canvas, PixelPoint c, int r)
{
  const Color fill = !data.device_alive ? Color(255, 0, 0)
    : !data.location_valid ? Color(255, 255, 0)
    : Color(50, 205, 50);
  const int size = 42 * r < 2399 ? 10 : std::max(10, 42 * r / 240);
  DrawPictogram(canvas, kGps, {c.x + 168 * r / 240, c.y - 105 * r / 240},
                size, fill, COLOR_BLACK);
}

void
VarioDisplayWindow::PaintSpeedToFly(Canvas &canvas, PixelPoint c, int r)
{
  if (!data.stf_valid || !data.airspeed_valid)
    return;
  const double e = VarioDisplaySpeedToFlyArc(data.ias, data.stf);
  if (e == 0)
    return;
  const int t = r < 96 ? 2 : r / 48;
  const int m = 173 * r / 240;
  canvas.SelectNullPen();
  canvas.Select(Brush(kOrange));
  const double a = 270 + std::min(0., e), b = 270 + std::max(0., e);
  canvas.DrawAnnulus(c, unsigned(m - t), unsigned(m + t), Angle::Degrees(a),
                     Angle::Degrees(b));
}

void
VarioDisplayWindow::PaintNeedles(Canvas &canvas, PixelPoint c, int r)
{
  static constexpr PolarShapePoint mc[] = {
    {1.0144, Angle::Degrees(-3.34)}, {1.0144, Angle::Degrees(3.34)},
    {0.8776, Angle::Degrees(0.)},
  };
  static constexpr PolarShapePoint average[] = {
    {1.2229, Angle::Degrees(0.)}, {1.0119, Angle::Degrees(-6.15)},
    {1.0119, Angle::Degrees(6.15)},
  };
  static constexpr PolarShapePoint vario[] = {
    {1.0, Angle::Degrees(0.)}, {0.9335, Angle::Degrees(2.32)},
    {0.7027, Angle::Degrees(3.08)}, {0.7027, Angle::Degrees(-3.08)},
    {0.9335, Angle::Degrees(-2.32)},
  };

  canvas.SelectNullPen();
  canvas.Select(Brush(Color(255, 0, 0)));
  canvas.DrawPolarPolygon(mc, c, unsigned(238 * r / 240),
                          Angle::Degrees(270 + VarioDisplayNeedleAngle(data.mac_cready)));
  if (!data.vario_valid)
    return;
  canvas.Select(Brush(Color(0, 128, 0)));
  canvas.DrawPolarPolygon(average, c, unsigned(167 * r / 240),
                          Angle::Degrees(270 + VarioDisplayNeedleAngle(data.average)));
  canvas.Select(Brush(Color(139, 0, 0)));
  canvas.DrawPolarPolygon(vario, c, unsigned(238 * r / 240),
                          Angle::Degrees(270 + VarioDisplayNeedleAngle(data.vario, 1.02)));
}

void
VarioDisplayWindow::PaintStatusLine(Canvas &canvas, int mm)
{
  const int height = int(canvas.GetHeight()), width = int(canvas.GetWidth());
  const PixelRect band{0, height - 6 * mm, width, height};

  if (IsFinalGlideBarVisible(data.bar_mode, calculated, glide_settings)) {
    const FinalGlideBarRenderer renderer(look.final_glide_bar, look.map.task);
    renderer.Draw(canvas, band, calculated, glide_settings, data.bar_mc0);
  }

  const MaskedIcon &mode_icon = data.abort_task ? look.map.abort_mode_icon
    : data.display_mode == 1 ? look.map.climb_mode_icon
    : data.display_mode == 3 ? look.map.final_glide_mode_icon
    : look.map.cruise_mode_icon;
  if (mode_icon.IsDefined()) {
    const PixelSize s = mode_icon.GetSize();
    mode_icon.Draw(canvas, {width - GaugeScale(6) - int(s.width) / 2,
                            height - 2 - int(s.height) / 2});
  }

  const char *text = nullptr;
  const MaskedIcon *icon = nullptr;
  if (!data.device_alive) {
    text = TranslateText("GPS not connected");
    icon = &look.map.gps_status_icon_1;
  } else if (!data.location_valid) {
    text = TranslateText("GPS waiting for fix");
    icon = &look.map.gps_status_icon_2;
  } else if (data.simulator)
    text = TranslateText("Simulator");
  else if (data.replay)
    text = TranslateText("Replay");
  if (text == nullptr)
    return;

  const int cy = (band.top + band.bottom) / 2;
  int x = 2 * std::max(1, GaugeScale(1));
  if (icon != nullptr && icon->IsDefined()) {
    const int s = std::max(int(icon->GetSize().height), int(small.GetHeight()));
    icon->Draw(canvas, {x + s / 2, cy});
    x += s + GaugeScale(4);
  }
  canvas.Select(small);
  canvas.SetTextColor(COLOR_WHITE);
  canvas.SetBackgroundTransparent();
  canvas.DrawText({x, cy - int(small.GetHeight()) / 2}, text);
}

/* the widget */

void
VarioDisplayWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  WindowStyle style;
  style.Hide();
  auto w = std::make_unique<VarioDisplayWindow>(look);
  w->Create(&parent, rc, style);
  SetWindow(std::move(w));
}

void
VarioDisplayWidget::Update()
{
  static_cast<VarioDisplayWindow &>(GetWindow())
    .Update(blackboard.Basic(), blackboard.Calculated(),
            blackboard.GetComputerSettings(), blackboard.GetUISettings());
}

void
VarioDisplayWidget::Show(const PixelRect &rc)
{
  Update();
  blackboard.AddListener(*this);
  WindowWidget::Show(rc);
}

void
VarioDisplayWidget::Hide() noexcept
{
  WindowWidget::Hide();
  blackboard.RemoveListener(*this);
}

void
VarioDisplayWidget::OnGPSUpdate(const MoreData &)
{
  Update();
}

void
VarioDisplayWidget::OnCalculatedUpdate(const MoreData &, const DerivedInfo &)
{
  Update();
}

void
VarioDisplayWidget::OnUISettingsUpdate(const UISettings &)
{
  Update();
}
