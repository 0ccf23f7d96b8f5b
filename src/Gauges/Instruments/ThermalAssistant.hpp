#pragma once

#include "GaugeGeometry.hpp"
#include "GaugeClick.hpp"
#include "PageInput.hpp"
#include "FlightData/CirclingInfo.hpp"
#include "FlightData/ClimbInfo.hpp"
#include "FlightDataBlackboard/BlackboardListener.hpp"
#include "Forms/Widget/Widget.hpp"
#include "Toolkit/Window/BufferWindow.hpp"

#include <array>
#include <memory>

class Canvas;
class Button;
class ContainerWindow;
class UIBlackboard;
struct ThermalAssistantLook;
struct ButtonLook;
struct AttitudeState;
struct DerivedInfo;

/** The lift around the circle as a polygon. */
class ThermalAssistantPainter {
  const ThermalAssistantLook &look;
  GaugeCircle circle;
  unsigned margin;
  bool small;

  double direction = 0;
  CirclingInfo circling;
  double average = 0;
  LiftDatabase lift;

public:
  using Polygon = std::array<PixelPoint, LiftDatabase::SECTORS>;

  ThermalAssistantPainter(const ThermalAssistantLook &_look, unsigned _margin,
                          bool _small) noexcept;

  const GaugeCircle &GetCircle() const noexcept {
    return circle;
  }

  void FitToRect(const PixelRect &rc) noexcept {
    circle = FitGaugeCircle(rc, margin, margin);
  }

  void TakeData(const AttitudeState &attitude,
                const DerivedInfo &calculated) noexcept;

  /* the same from plain values (tests) */
  void TakeData(double heading, const CirclingInfo &c, double avg,
                const LiftDatabase &l) noexcept {
    direction = heading;
    circling = c;
    average = avg;
    lift = l;
  }

  /** The largest lift, at least 1 m/s. */
  [[gnu::pure]] double LiftScale() const noexcept;

  /** -max at the centre, 0 at half the radius, +max on the rim. */
  [[gnu::const]] static double LiftToRadiusFraction(double v,
                                                    double max) noexcept;

  [[gnu::pure]] Polygon BuildLiftPolygon(double max) const noexcept;

  /** The glider's x on the horizontal axis. */
  [[gnu::pure]] int GliderX(double max) const noexcept;

  void Draw(Canvas &canvas) const;

private:
  void DrawCircles(Canvas &canvas, double max) const;
};

/** The painter in a window; transparent: a disc over the map. */
class ThermalAssistantWindow : public AntiFlickerWindow {
protected:
  ThermalAssistantPainter painter;
  const ThermalAssistantLook &look;
  const bool transparent;

public:
  ThermalAssistantWindow(const ThermalAssistantLook &_look, unsigned margin,
                         bool small, bool _transparent) noexcept
    :painter(_look, margin, small), look(_look), transparent(_transparent) {}

  const ThermalAssistantPainter &GetPainter() const noexcept {
    return painter;
  }

  void Update(const AttitudeState &attitude,
              const DerivedInfo &calculated) noexcept;

protected:
  void OnResize(PixelSize new_size) override;
  void OnPaintBuffer(Canvas &canvas) override;
};

/** The floating gauge: a tap opens the full-screen page. */
class GaugeThermalAssistantWindow final : public ThermalAssistantWindow {
  GaugeClick click;

public:
  explicit GaugeThermalAssistantWindow(const ThermalAssistantLook &look) noexcept
    :ThermalAssistantWindow(look, 5, true, true) {}

  bool IsHighlighted() const noexcept {
    return click.IsHighlighted();
  }

protected:
  bool OnMouseMove(PixelPoint p, unsigned keys) override;
  bool OnMouseDown(PixelPoint p) override;
  bool OnMouseUp(PixelPoint p) override;
  void OnCancelMode() noexcept override;
  void OnPaint(Canvas &canvas) override;
};

class BigThermalAssistantWindow final : public ThermalAssistantWindow {
  GaugePageInput input;

public:
  explicit BigThermalAssistantWindow(const ThermalAssistantLook &look) noexcept
    :ThermalAssistantWindow(look, unsigned(GaugeScale(10)), false, false) {}

protected:
  bool OnMouseMove(PixelPoint p, unsigned keys) override;
  bool OnMouseDown(PixelPoint p) override;
  bool OnMouseUp(PixelPoint p) override;
  bool OnMouseDouble(PixelPoint p) override;
  bool OnKeyDown(unsigned key_code) override;
  void OnCancelMode() noexcept override;
};

/** The thermal assistant floating over the map while circling. */
class GaugeThermalAssistant final : public WindowWidget,
                                    NullBlackboardListener {
  UIBlackboard &blackboard;
  const ThermalAssistantLook &look;

public:
  GaugeThermalAssistant(UIBlackboard &_blackboard,
                        const ThermalAssistantLook &_look) noexcept
    :blackboard(_blackboard), look(_look) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Show(const PixelRect &rc) override;
  void Hide() noexcept override;
  bool SetFocus() noexcept override {
    return false;
  }

private:
  void OnCalculatedUpdate(const MoreData &basic,
                          const DerivedInfo &calculated) override;
};

/** The page "TA": the big thermal assistant with a "Close" button. */
class BigThermalAssistantWidget final : public WindowWidget,
                                        NullBlackboardListener {
  UIBlackboard &blackboard;
  const ThermalAssistantLook &look;
  const ButtonLook &button_look;
  std::unique_ptr<Button> close_button;
  std::unique_ptr<BigThermalAssistantWindow> view;

public:
  BigThermalAssistantWidget(UIBlackboard &_blackboard,
                            const ThermalAssistantLook &_look,
                            const ButtonLook &_button_look) noexcept;
  ~BigThermalAssistantWidget() noexcept override;

  BigThermalAssistantWindow &GetView() noexcept {
    return *view;
  }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Show(const PixelRect &rc) override;
  void Hide() noexcept override;
  void Move(const PixelRect &rc) override;
  bool SetFocus() noexcept override {
    return false;
  }

private:
  void UpdateLayout() noexcept;
  void OnCalculatedUpdate(const MoreData &basic,
                          const DerivedInfo &calculated) override;
};
