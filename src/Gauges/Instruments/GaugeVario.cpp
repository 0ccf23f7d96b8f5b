#include "GaugeVario.hpp"
#include "GaugeGeometry.hpp"
#include "GaugeHooks.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"
#include "Toolkit/Canvas/ArcGeometry.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/UnitSymbol.hpp"
#include "Look/InfoBoxLook.hpp"
#include "Look/VarioLook.hpp"
#include "Toolkit/Text/Font.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

int
VarioScale(int x, unsigned scale_percent) noexcept
{
  return std::max(1, int(x * int(scale_percent) / 100));
}

static VarioValueBox
PlaceValueBox(int right, int y, const VarioFontMetrics &m,
              unsigned scale_percent) noexcept
{
  VarioValueBox b;
  b.right = right;
  b.top = y;
  b.label_baseline = y + VarioScale(GaugeScale(1), scale_percent) + m.cap;
  b.label_top = b.label_baseline - m.ascent;
  b.value_right = right - m.unit_width;
  b.value_top = b.label_baseline + VarioScale(GaugeScale(2), scale_percent);
  b.value_baseline = b.value_top + m.value_cap;
  b.value_text_top = b.value_baseline - m.value_ascent;
  return b;
}

VarioGeometry
ComputeVarioGeometry(const PixelRect &rc, const VarioFontMetrics &m,
                     unsigned layout_size, unsigned scale_percent) noexcept
{
  auto S = [scale_percent](int x) { return VarioScale(x, scale_percent); };
  VarioGeometry g;
  const int L = rc.left, T = rc.top, R = rc.right, B = rc.bottom;

  g.needle_base = S(GaugeScale(10));
  g.needle_tip = S(GaugeScale(2));
  g.needle_half_width = S(GaugeScale(4));

  g.ballast_value = {1, T + 1 + m.cap - m.ascent};
  g.ballast_label = {1, T + 2 * m.cap + 2 - m.ascent};
  g.bugs_label = {1, B - 2 - m.cap - m.ascent};
  g.bugs_value = {1, B - 1 - m.ascent};

  const int p2 = GaugePoints(2);
  const int f = S(4 * p2), w = S(p2);
  g.tick = f;
  g.offset_w = w;
  g.scale_half_height = m.scale_line_height / 2;
  const int hs = m.scale_line_height / 2, h5 = m.minus5_half_width;

  const int c = std::min(R - L, int(layout_size)) - w - f - hs - h5;
  const int half = (B - T) / 2;
  int offset, r;
  if (half > 0 && c > half) {
    offset = c - half;
    r = half;
  } else {
    offset = 0;
    r = c;
  }

  const int m5 = std::max(1, GaugeScale(5));
  g.m5 = m5;
  if (m5 > w + offset && r > 1) {
    const int d = std::min(r - 1, m5 - w - offset);
    offset += d;
    r -= d;
  }
  g.radius = std::max(r, 1);

  g.pivot = {R - w - offset, (T + B) / 2};

  const int h = m.cap + m.value_cap + S(GaugeScale(4));
  const int middle = g.pivot.y - h / 2;
  g.boxes[0] = PlaceValueBox(g.pivot.x, middle - h, m, scale_percent);
  g.boxes[1] = PlaceValueBox(g.pivot.x, middle, m, scale_percent);
  g.boxes[2] = PlaceValueBox(g.pivot.x, middle + h, m, scale_percent);
  return g;
}

int
VarioValueToAngle(double v) noexcept
{
  const double a = std::round(18 * v);
  return int(std::clamp(a, -92., 92.));
}

PixelPoint
VarioRotate(PixelPoint pivot, int x, int y, int degrees) noexcept
{
  const unsigned i = ArcGeometry::ToIndex(Angle::Degrees(double(degrees)));
  const int s = ArcGeometry::Sin(i), c = ArcGeometry::Cos(i);
  return {pivot.x + ((x * c - y * s + 512) >> 10),
          pivot.y + ((x * s + y * c + 512) >> 10)};
}

std::vector<VarioScaleMark>
VarioScaleMarks(Unit unit)
{
  const double k = Units::ToUserUnit(1, unit);
  const int l = unit == Unit::FEET_PER_MINUTE ? 200 : 1;
  const int n = int(5 * k / l);
  std::vector<VarioScaleMark> marks;
  for (int i = 1 - n; i <= n - 1; ++i)
    marks.push_back({i * 90. * l * 0.2 / k, l * i});
  return marks;
}

int
VarioSpeedCommand(double speed_to_fly, double true_airspeed) noexcept
{
  const double d = std::clamp(speed_to_fly - true_airspeed, -16., 16.);
  return 4 * int(std::round(0.25 * d));
}

GaugeVario::GaugeVario(const UIBlackboard &_blackboard, ContainerWindow *parent,
                       const VarioLook &_look,
                       const InfoBoxLook &_info_box_look,
                       const PixelRect &rc, const WindowStyle style)
  :blackboard(_blackboard), look(_look), info_box_look(_info_box_look)
{
  Create(parent, rc, style);
}

void
GaugeVario::OnResize(PixelSize new_size)
{
  AntiFlickerWindow::OnResize(new_size);
  ComputeGeometry();
}

static int
UnitSymbolWidth(const Font &font, Unit unit)
{
  const UnitSymbolStrings s = GetUnitSymbolStrings(unit);
  int w = 0;
  if (s.upper != nullptr)
    w = int(font.TextSize(s.upper).width);
  if (s.lower != nullptr)
    w = std::max(w, int(font.TextSize(s.lower).width));
  return w;
}

void
GaugeVario::ComputeGeometry() noexcept
{
  VarioFontMetrics m;
  m.cap = int(look.label_font.GetCapitalHeight());
  m.ascent = int(look.label_font.GetAscentHeight());
  m.value_cap = int(look.value_font.GetCapitalHeight());
  m.value_ascent = int(look.value_font.GetAscentHeight());
  m.scale_line_height = int(look.scale_font.GetLineSpacing());
  if (look.scale_font.IsDefined())
    m.minus5_half_width = int(look.scale_font.TextSize("-5").width) / 2;
  if (info_box_look.unit_font.IsDefined())
    m.unit_width = UnitSymbolWidth(info_box_look.unit_font,
                                   Units::GetUserVerticalSpeedUnit());
  geometry = ComputeVarioGeometry(GetClientRect(), m, look.layout_size,
                                  look.scale_percent);
  Invalidate();
}

bool
GaugeVario::OnMouseDown(PixelPoint)
{
  click.Down(*this);
  return true;
}

bool
GaugeVario::OnMouseMove(PixelPoint p, unsigned)
{
  return click.Move(*this, p);
}

bool
GaugeVario::OnMouseUp(PixelPoint p)
{
  if (!click.IsPressed())
    return false;
  if (click.Up(*this, p))
    GaugeHooks::run_event("Setup", "Basic");
  return true;
}

void
GaugeVario::OnCancelMode() noexcept
{
  click.Cancel(*this);
  AntiFlickerWindow::OnCancelMode();
}

void
GaugeVario::DrawDial(Canvas &canvas)
{
  const VarioGeometry &g = geometry;
  canvas.Clear(look.background_color);
  canvas.SelectHollowBrush();
  canvas.Select(look.thick_background_pen);
  canvas.DrawArc(g.pivot, unsigned(g.radius), Angle::Degrees(180.),
                 Angle::Degrees(360.));

  canvas.Select(look.scale_font);
  canvas.SetTextColor(look.dimmed_color);
  canvas.SetBackgroundTransparent();
  for (const VarioScaleMark &mark : VarioScaleMarks(Units::GetUserVerticalSpeedUnit())) {
    const int a = int(std::lround(mark.angle));
    canvas.Select(look.thin_background_pen);
    canvas.DrawLine(VarioRotate(g.pivot, -(g.radius - 1), 0, a),
                    VarioRotate(g.pivot, -(g.radius + g.tick), 0, a));
    char text[16];
    std::snprintf(text, sizeof(text), "%d", mark.label);
    const PixelSize size = canvas.CalcTextSize(text);
    const PixelPoint p =
      VarioRotate(g.pivot, -(g.radius + g.tick + g.scale_half_height), 0, a);
    canvas.DrawText({p.x - int(size.width) / 2, p.y - int(size.height) / 2},
                    text);
  }
}

void
GaugeVario::DrawValueBox(Canvas &canvas, const VarioValueBox &box,
                         const char *label, double value, const Color &color)
{
  canvas.SetBackgroundTransparent();
  canvas.Select(look.label_font);
  canvas.SetTextColor(look.dimmed_color);
  const unsigned lw = canvas.CalcTextWidth(label);
  canvas.DrawText({box.right - int(lw), box.label_top}, label);

  char text[18];
  std::snprintf(text, sizeof(text), "%.1f", std::round(10 * value) * 0.1);
  canvas.Select(look.value_font);
  canvas.SetTextColor(color);
  const unsigned vw = canvas.CalcTextWidth(text);
  canvas.DrawText({box.value_right - int(vw), box.value_text_top}, text);

  if (info_box_look.unit_font.IsDefined()) {
    canvas.Select(info_box_look.unit_font);
    canvas.SetTextColor(Color(128, 128, 128));
    const int top = box.value_text_top + int(look.value_font.GetAscentHeight()) -
      int(info_box_look.unit_font.GetAscentHeight());
    UnitSymbolRenderer::Draw(canvas, {box.value_right, top},
                             Units::GetUserVerticalSpeedUnit(),
                             look.thin_background_pen);
  }
}

void
GaugeVario::DrawPointer(Canvas &canvas, int angle, bool filled)
{
  const VarioGeometry &g = geometry;
  const int r = g.radius;
  const PixelPoint p[3] = {
    VarioRotate(g.pivot, g.needle_base - r, g.needle_half_width, angle),
    VarioRotate(g.pivot, g.needle_tip - r, 0, angle),
    VarioRotate(g.pivot, g.needle_base - r, -g.needle_half_width, angle),
  };
  const Color colour = look.inverse ? COLOR_WHITE : COLOR_BLACK;
  canvas.Select(Pen(1, colour));
  if (filled) {
    canvas.Select(Brush(colour));
    canvas.DrawPolygon(p, 3);
  } else
    canvas.DrawPolyline(p, 3);
}

void
GaugeVario::OnPaintBuffer(Canvas &canvas)
{
  const MoreData &basic = blackboard.Basic();
  const DerivedInfo &calculated = blackboard.Calculated();
  const ComputerSettings &settings = blackboard.GetComputerSettings();
  const UISettings &ui = blackboard.GetUISettings();
  const VarioSettings &vs = ui.vario;
  const VarioGeometry &g = geometry;
  const Unit unit = Units::GetUserVerticalSpeedUnit();
  auto user = [unit](double v) { return Units::ToUserUnit(v, unit); };
  auto info_colour = [&](unsigned n) {
    return info_box_look.colors_table[n - 1];
  };

  double gross = basic.brutto_vario_available ? basic.brutto_vario : 0.;
  if (basic.filtered_brutto_vario_available && basic.brutto_vario_available)
    gross = basic.filtered_brutto_vario;

  const bool circling = calculated.circling.circling;
  const double task_mc = calculated.glide_polar_task.GetMC();

  DrawDial(canvas);

  if (vs.show_average) {
    const double avg = circling ? calculated.average : calculated.netto_average;
    const bool low = circling && task_mc > 2 * calculated.average;
    DrawValueBox(canvas, g.boxes[0],
                 circling ? TranslateTextInContext("Abbreviation", "Avg")
                 : TranslateTextInContext("Abbreviation", "NetAvg"),
                 user(avg),
                 low ? info_colour(1) : look.text_color);
  }

  int mc_angle = 0;
  Color mc_colour = look.text_color;
  if (vs.show_mc) {
    const char *label;
    double mc;
    if (calculated.task_mode == 2) {
      mc = settings.task.safety_mc;
      label = TranslateText("Safety MC");
      mc_colour = info_colour(6);
    } else {
      mc = settings.polar.glide_polar_task.GetMC();
      label = settings.task.auto_mc ? TranslateText("Auto MC") : "MC";
      mc_colour = info_colour(settings.task.auto_mc ? 2 : 3);
    }
    mc_angle = VarioValueToAngle(mc);
    DrawValueBox(canvas, g.boxes[2], label, user(mc), mc_colour);
  }

  /* speed command */
  const SwitchState &sw = basic.switch_state;
  const bool switch_circling = sw.raw_input != 0 || sw.raw_output != 0
    ? (sw.raw_input & 8) == 0
    : unsigned(sw.flight_mode) == 1;
  if (vs.show_speed_to_fly && !switch_circling && !circling &&
      basic.airspeed_available) {
    double stf = 0;
    bool have = false;
    if (basic.speed_to_fly_available) {
      stf = basic.speed_to_fly;
      have = true;
    } else if (calculated.speed_to_fly_available) {
      stf = calculated.speed_to_fly;
      have = true;
    }
    if (have) {
      const int c = VarioSpeedCommand(stf, basic.true_airspeed);
      const int length = std::min(g.radius,
                                  int(std::max(1, g.radius) * 0.0625 * std::abs(c)));
      if (length >= 1) {
        const int right = int(canvas.GetWidth());
        const PixelRect bar = c > 0
          ? PixelRect{right - g.m5, g.pivot.y, right, g.pivot.y + length}
          : PixelRect{right - g.m5, g.pivot.y - length, right, g.pivot.y};
        canvas.DrawFilledRectangle(bar, c > 0 ? look.sink_color
                                              : look.climb_color);
      }
    }
  }

  /* ballast and bugs */
  auto item = [&](PixelPoint label_at, PixelPoint value_at, const char *label,
                  int percent) {
    if (percent <= 0)
      return;
    canvas.Select(look.label_font);
    canvas.SetBackgroundTransparent();
    canvas.SetTextColor(look.dimmed_color);
    canvas.DrawText(label_at, label);
    char text[18];
    std::snprintf(text, sizeof(text), "%d%%", percent);
    canvas.SetTextColor(look.text_color);
    canvas.DrawText(value_at, text);
  };
  if (vs.show_ballast)
    item(g.ballast_label, g.ballast_value, TranslateTextInContext("Abbreviation", "Bal"),
         int(std::lround(100 * settings.polar.glide_polar_task.GetBallastFraction())));
  if (vs.show_bugs)
    item(g.bugs_label, g.bugs_value, TranslateTextInContext("Abbreviation", "Bug"),
         int(std::lround(100 * (1 - settings.polar.bugs))));

  /* needles */
  const int a = VarioValueToAngle(calculated.current_thermal.lift_rate);
  const int gross_angle = VarioValueToAngle(gross);
  const int sink_angle = VarioValueToAngle(calculated.sink_rate);

  if (basic.brutto_vario_available && gross_angle != sink_angle) {
    const int from = std::min(gross_angle, sink_angle);
    const int to = std::max(gross_angle, sink_angle);
    canvas.SelectNullPen();
    canvas.Select(sink_angle < gross_angle ? look.climb_brush : look.sink_brush);
    canvas.DrawAnnulus(g.pivot, unsigned(std::max(1, g.radius - g.m5)),
                       unsigned(g.radius), Angle::Degrees(double(from + 270)),
                       Angle::Degrees(double(to + 270)));
  }

  if (vs.show_average_needle)
    DrawPointer(canvas, VarioValueToAngle(circling ? calculated.average
                                                   : calculated.netto_average),
                false);
  DrawPointer(canvas, vs.show_thermal_average_needle ? a : gross_angle, true);

  if (vs.show_mc) {
    const int mx = std::max(g.m5, 3);
    const int e = g.m5 < 6 ? 2 : mx / 2;
    const int x0 = -(g.radius + int(look.thick_background_pen.width) / 2);
    const PixelPoint p[3] = {
      VarioRotate(g.pivot, x0, 0, mc_angle),
      VarioRotate(g.pivot, x0 - mx, e, mc_angle),
      VarioRotate(g.pivot, x0 - mx, -e, mc_angle),
    };
    canvas.SelectNullPen();
    canvas.Select(Brush(mc_colour));
    canvas.DrawPolygon(p, 3);
  }

  if (vs.show_gross)
    DrawValueBox(canvas, g.boxes[1], TranslateText("Gross"),
                 std::clamp(user(gross), -99.9, 99.9), look.text_color);

  /* mode label */
  const auto &sound = ui.vario_sound;
  const bool stf = sound.switching_mode == 1
    ? !circling && basic.speed_to_fly_available
    : GaugeHooks::is_manual_stf_sound();
  canvas.Select(look.label_font);
  const char *const vario_mode = TranslateTextInContext("Abbreviation", "Var");
  const unsigned width = std::max(canvas.CalcTextWidth(vario_mode),
                                  canvas.CalcTextWidth("STF"));
  const int top = g.boxes[2].value_baseline + VarioScale(GaugeScale(1),
                                                         look.scale_percent);
  const PixelRect box{g.pivot.x - int(width), top, g.pivot.x,
                      top + int(look.label_font.GetCapitalHeight())};
  canvas.DrawFilledRectangle(box, look.background_color);
  const char *mode = stf ? "STF" : vario_mode;
  canvas.SetTextColor(look.dimmed_color);
  canvas.SetBackgroundTransparent();
  canvas.DrawText({g.pivot.x - int(canvas.CalcTextWidth(mode)),
                   box.bottom - int(look.label_font.GetAscentHeight())}, mode);
}

/* the widget */

void
GlueGaugeVario::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  WindowStyle style;
  style.Hide();
  SetWindow(std::make_unique<GaugeVario>(blackboard, &parent, look,
                                         info_box_look, rc, style));
}

void
GlueGaugeVario::Show(const PixelRect &rc)
{
  WindowWidget::Show(rc);
  blackboard.AddListener(*this);
}

void
GlueGaugeVario::Hide() noexcept
{
  blackboard.RemoveListener(*this);
  WindowWidget::Hide();
}

void
GlueGaugeVario::UpdateLayout() noexcept
{
  if (IsDefined())
    static_cast<GaugeVario &>(GetWindow()).ComputeGeometry();
}

void
GlueGaugeVario::OnGPSUpdate(const MoreData &)
{
  GetWindow().Invalidate();
}
