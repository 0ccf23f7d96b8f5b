#include "ThermalAssistant.hpp"
#include "GaugeHooks.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "Forms/Controls/Button.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Look/ThermalAssistantLook.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Window/ContainerWindow.hpp"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr Color kHighlight{255, 255, 0, 80};

void
DrawTranslucentDisc(Canvas &canvas, PixelPoint c, unsigned r,
                    const Color &fill, const Pen &pen)
{
  OpenGL::EnableAlphaBlend();
  canvas.Select(Brush(fill));
  canvas.Select(pen);
  canvas.DrawCircle(c, r);
  glDisable(GL_BLEND);
}

} // namespace

ThermalAssistantPainter::ThermalAssistantPainter(const ThermalAssistantLook &_look,
                                                 unsigned _margin,
                                                 bool _small) noexcept
  :look(_look), margin(_margin), small(_small)
{
  circling.Reset();
  lift.Clear();
}

void
ThermalAssistantPainter::TakeData(const AttitudeState &attitude,
                                  const DerivedInfo &calculated) noexcept
{
  direction = attitude.heading.Radians();
  circling = calculated.circling;
  average = calculated.average;
  lift = calculated.lift_database;
}

double
ThermalAssistantPainter::LiftScale() const noexcept
{
  double max = 1;
  for (double v : lift.values)
    max = std::max(max, v);
  return max;
}

double
ThermalAssistantPainter::LiftToRadiusFraction(double v, double max) noexcept
{
  return std::clamp((v + max) * 0.5 / max, 0., 1.);
}

ThermalAssistantPainter::Polygon
ThermalAssistantPainter::BuildLiftPolygon(double max) const noexcept
{
  Polygon points;
  const double r = circle.radius;
  const bool right = circling.turn_rate >= 0;
  for (unsigned i = 0; i < LiftDatabase::SECTORS; ++i) {
    const double a = i * 10 * kDegToRad - direction;
    const double d = LiftToRadiusFraction(lift.values[i], max);
    int x = int(FastCosine(a) * r * d);
    int y = int(FastSine(a) * r * d);
    if (right) {
      x = -x;
      y = -y;
    }
    points[i] = {circle.centre.x + x, circle.centre.y + y};
  }
  return points;
}

int
ThermalAssistantPainter::GliderX(double max) const noexcept
{
  const int d = int(circle.radius * LiftToRadiusFraction(average, max));
  return circling.turn_rate < 0 ? circle.centre.x + d : circle.centre.x - d;
}

void
ThermalAssistantPainter::DrawCircles(Canvas &canvas, double max) const
{
  const PixelPoint c = circle.centre;
  const unsigned r = circle.radius;
  canvas.SelectHollowBrush();
  canvas.Select(look.inner_circle_pen);
  canvas.DrawCircle(c, r / 2);
  /* a circle takes only the pen's colour and width */
  canvas.Select(Pen(look.outer_circle_pen.width, look.outer_circle_pen.color));
  canvas.DrawCircle(c, r);

  if (small)
    return;

  canvas.Select(look.circle_label_font);
  canvas.SetTextColor(look.circle_color);
  canvas.SetBackgroundColor(look.background_color);
  canvas.SetBackgroundOpaque();

  auto label = [&](double value, int bottom) {
    char text[32];
    FormatUserVerticalSpeed(value, text, true, true);
    const PixelSize size = canvas.CalcTextSize(text);
    canvas.DrawText({c.x - int(size.width) / 2,
                     bottom - int(size.height) * 3 / 4}, text);
  };
  label(max, c.y + int(r));
  label(0, c.y + int(r) / 2);
  canvas.SetBackgroundTransparent();
}

void
ThermalAssistantPainter::Draw(Canvas &canvas) const
{
  const double max = std::ceil(LiftScale());
  DrawCircles(canvas, max);

  const PixelPoint c = circle.centre;
  if (!circling.circling) {
    if (!small) {
      const char *text = TranslateText("Not Circling");
      canvas.Select(look.overlay_font);
      canvas.SetTextColor(look.circle_color);
      canvas.SetBackgroundTransparent();
      const unsigned w = canvas.CalcTextWidth(text);
      canvas.DrawText({c.x - int(w) / 2, c.y - int(circle.radius) * 3 / 4},
                      text);
    }
    return;
  }

  const Polygon points = BuildLiftPolygon(max);

  OpenGL::EnableAlphaBlend();
  canvas.Select(look.polygon_brush);
  canvas.Select(look.polygon_pen);
  canvas.DrawPolygon(points.data(), points.size());
  glDisable(GL_BLEND);

  long sx = 0, sy = 0;
  for (const PixelPoint &p : points) {
    sx += p.x;
    sy += p.y;
  }
  canvas.DrawLine(c, {int(sx / long(points.size())),
                      int(sy / long(points.size()))});

  const int s = std::max(1, GaugeScale(1));
  const int x = GliderX(max);
  const int w = small ? 5 * s : 10 * s;
  const int k = small ? 3 * s : 6 * s;
  const int t = small ? 2 * s : 4 * s;
  const int wy = c.y - (2 - int(small)) * s;
  canvas.Select(look.plane_pen);
  canvas.DrawLine({x + w, wy}, {x - w, wy});
  canvas.DrawLine({x, c.y - k}, {x, c.y + k});
  canvas.DrawLine({x + t, c.y + t}, {x - t, c.y + t});
}

/* windows */

void
ThermalAssistantWindow::Update(const AttitudeState &attitude,
                               const DerivedInfo &calculated) noexcept
{
  painter.TakeData(attitude, calculated);
  Invalidate();
}

void
ThermalAssistantWindow::OnResize(PixelSize new_size)
{
  AntiFlickerWindow::OnResize(new_size);
  painter.FitToRect(PixelRect{new_size});
}

void
ThermalAssistantWindow::OnPaintBuffer(Canvas &canvas)
{
  if (transparent) {
    const GaugeCircle &c = painter.GetCircle();
    DrawTranslucentDisc(canvas, c.centre, c.radius,
                        look.background_color.WithAlpha(208),
                        look.inner_circle_pen);
  } else
    canvas.Clear(look.background_color);

  painter.Draw(canvas);
}

bool
GaugeThermalAssistantWindow::OnMouseDown(PixelPoint)
{
  click.Down(*this);
  return true;
}

bool
GaugeThermalAssistantWindow::OnMouseMove(PixelPoint p, unsigned)
{
  return click.Move(*this, p);
}

bool
GaugeThermalAssistantWindow::OnMouseUp(PixelPoint p)
{
  if (!click.IsPressed())
    return false;
  if (click.Up(*this, p))
    GaugeHooks::run_event("ThermalAssistant", "");
  return true;
}

void
GaugeThermalAssistantWindow::OnCancelMode() noexcept
{
  click.Cancel(*this);
  ThermalAssistantWindow::OnCancelMode();
}

void
GaugeThermalAssistantWindow::OnPaint(Canvas &canvas)
{
  ThermalAssistantWindow::OnPaint(canvas);
  if (click.IsHighlighted()) {
    const GaugeCircle &c = painter.GetCircle();
    DrawTranslucentDisc(canvas, c.centre, c.radius, kHighlight, Pen());
  }
}

bool
BigThermalAssistantWindow::OnMouseMove(PixelPoint p, unsigned)
{
  return input.OnMouseMove(p);
}

bool
BigThermalAssistantWindow::OnMouseDown(PixelPoint p)
{
  return input.OnMouseDown(*this, p);
}

bool
BigThermalAssistantWindow::OnMouseUp(PixelPoint)
{
  return input.OnMouseUp(*this);
}

bool
BigThermalAssistantWindow::OnMouseDouble(PixelPoint)
{
  return input.OnMouseDouble(*this);
}

bool
BigThermalAssistantWindow::OnKeyDown(unsigned key_code)
{
  return GaugePageInput::OnKeyDown(key_code);
}

void
BigThermalAssistantWindow::OnCancelMode() noexcept
{
  ThermalAssistantWindow::OnCancelMode();
  input.Cancel(*this);
}

/* widgets */

void
GaugeThermalAssistant::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  WindowStyle style;
  style.Hide();
  auto w = std::make_unique<GaugeThermalAssistantWindow>(look);
  w->Create(&parent, rc, style);
  SetWindow(std::move(w));
}

void
GaugeThermalAssistant::Show(const PixelRect &rc)
{
  static_cast<ThermalAssistantWindow &>(GetWindow())
    .Update(blackboard.Basic().attitude, blackboard.Calculated());
  WindowWidget::Show(rc);
  blackboard.AddListener(*this);
}

void
GaugeThermalAssistant::Hide() noexcept
{
  blackboard.RemoveListener(*this);
  WindowWidget::Hide();
}

void
GaugeThermalAssistant::OnCalculatedUpdate(const MoreData &basic,
                                          const DerivedInfo &calculated)
{
  static_cast<ThermalAssistantWindow &>(GetWindow())
    .Update(basic.attitude, calculated);
}

BigThermalAssistantWidget::BigThermalAssistantWidget(UIBlackboard &_blackboard,
                                                     const ThermalAssistantLook &_look,
                                                     const ButtonLook &_button_look) noexcept
  :blackboard(_blackboard), look(_look), button_look(_button_look) {}

BigThermalAssistantWidget::~BigThermalAssistantWidget() noexcept
{
  /* the children go before their container */
  close_button.reset();
  view.reset();
}

void
BigThermalAssistantWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  WindowStyle hidden;
  hidden.Hide();
  auto container = std::make_unique<ContainerWindow>();
  container->Create(&parent, rc, hidden);

  const PixelRect client{rc.GetSize()};
  view = std::make_unique<BigThermalAssistantWindow>(look);
  view->Create(container.get(), client, WindowStyle());

  close_button = std::make_unique<Button>(*container, button_look,
                                          TranslateText("Close"), client,
                                          hidden, [] {
    GaugeHooks::leave_temporary_page();
  });

  SetWindow(std::move(container));
}

void
BigThermalAssistantWidget::UpdateLayout() noexcept
{
  const PixelRect client = GetWindow().GetClientRect();
  view->Move(client);

  const int s = std::max(1, GaugeScale(1));
  const PixelRect button{client.right - s - GaugeScale(50),
                         client.bottom - s - int(Layout::control_height),
                         client.right - s, client.bottom - s};
  close_button->Move(button);
  if (GaugeHooks::is_temporary_page(-1)) {
    close_button->Show();
    close_button->BringToTop();
  } else
    close_button->Hide();
}

void
BigThermalAssistantWidget::Show(const PixelRect &rc)
{
  view->Update(blackboard.Basic().attitude, blackboard.Calculated());
  WindowWidget::Show(rc);
  UpdateLayout();
  blackboard.AddListener(*this);
}

void
BigThermalAssistantWidget::Hide() noexcept
{
  blackboard.RemoveListener(*this);
  WindowWidget::Hide();
}

void
BigThermalAssistantWidget::Move(const PixelRect &rc)
{
  WindowWidget::Move(rc);
  UpdateLayout();
}

void
BigThermalAssistantWidget::OnCalculatedUpdate(const MoreData &basic,
                                              const DerivedInfo &calculated)
{
  view->Update(basic.attitude, calculated);
}
