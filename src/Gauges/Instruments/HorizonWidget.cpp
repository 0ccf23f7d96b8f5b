#include "HorizonWidget.hpp"
#include "AttitudePainter.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/MoreData.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Look/InfoBoxLook.hpp"

bool
HorizonWindow::OnMouseMove(PixelPoint p, unsigned)
{
  return input.OnMouseMove(p);
}

bool
HorizonWindow::OnMouseDown(PixelPoint p)
{
  return input.OnMouseDown(*this, p);
}

bool
HorizonWindow::OnMouseUp(PixelPoint)
{
  return input.OnMouseUp(*this);
}

bool
HorizonWindow::OnMouseDouble(PixelPoint)
{
  return input.OnMouseDouble(*this);
}

bool
HorizonWindow::OnKeyDown(unsigned key_code)
{
  return GaugePageInput::OnKeyDown(key_code);
}

void
HorizonWindow::OnCancelMode() noexcept
{
  AntiFlickerWindow::OnCancelMode();
  input.Cancel(*this);
}

void
HorizonWindow::OnPaintBuffer(Canvas &canvas)
{
  canvas.Clear(inverse ? COLOR_BLACK : COLOR_WHITE);
  if (!attitude.bank_angle_available && !attitude.pitch_angle_available)
    return;
  AttitudePainter::Draw(canvas, canvas.GetRect(), look, attitude);
}

void
HorizonWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  WindowStyle style;
  style.Hide();
  auto w = std::make_unique<HorizonWindow>(look, info_box_look.inverse);
  w->Create(&parent, rc, style);
  SetWindow(std::move(w));
}

void
HorizonWidget::Show(const PixelRect &rc)
{
  static_cast<HorizonWindow &>(GetWindow())
    .SetAttitude(blackboard.Basic().attitude);
  blackboard.AddListener(*this);
  WindowWidget::Show(rc);
}

void
HorizonWidget::Hide() noexcept
{
  WindowWidget::Hide();
  blackboard.RemoveListener(*this);
}

void
HorizonWidget::OnGPSUpdate(const MoreData &basic)
{
  static_cast<HorizonWindow &>(GetWindow()).SetAttitude(basic.attitude);
}
