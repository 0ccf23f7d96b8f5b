#pragma once

#include "GaugeClick.hpp"
#include "FlightDataBlackboard/BlackboardListener.hpp"
#include "Forms/Widget/Widget.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"
#include "Toolkit/Window/BufferWindow.hpp"

#include <vector>

class Canvas;
class UIBlackboard;
struct VarioLook;
struct InfoBoxLook;
enum class Unit : std::uint8_t;

/** One value box of the vario gauge. */
struct VarioValueBox {
  int right = 0, top = 0;
  int label_baseline = 0, label_top = 0;
  int value_right = 0, value_top = 0, value_baseline = 0, value_text_top = 0;
};

/** Everything the vario gauge places, in window pixels. */
struct VarioGeometry {
  int needle_base = 1, needle_tip = 1, needle_half_width = 1;
  int radius = 1;
  PixelPoint pivot{0, 0};
  /** the tick length and the arc pen's offset (f and w) */
  int tick = 1, offset_w = 1, m5 = 1;
  int scale_half_height = 0;
  VarioValueBox boxes[3];
  PixelPoint ballast_label{0, 0}, ballast_value{0, 0};
  PixelPoint bugs_label{0, 0}, bugs_value{0, 0};
};

/** The font sizes the geometry needs (pixels). */
struct VarioFontMetrics {
  int cap = 0, ascent = 0;
  int value_cap = 0, value_ascent = 0;
  int scale_line_height = 0, minus5_half_width = 0;
  int unit_width = 0;
};

/** S(x) of the look: x × scale percent / 100, at least 1. */
[[gnu::const]] int
VarioScale(int x, unsigned scale_percent) noexcept;

[[gnu::pure]] VarioGeometry
ComputeVarioGeometry(const PixelRect &rc, const VarioFontMetrics &m,
                     unsigned layout_size, unsigned scale_percent) noexcept;

/** The needle angle for @p v m/s: 18 degrees per m/s within ±92. */
[[gnu::const]] int
VarioValueToAngle(double v) noexcept;

/** @p x, @p y relative to the pivot, turned by @p degrees (table). */
[[gnu::const]] PixelPoint
VarioRotate(PixelPoint pivot, int x, int y, int degrees) noexcept;

/** One scale mark: needle angle and number. */
struct VarioScaleMark {
  double angle;
  int label;
};

std::vector<VarioScaleMark>
VarioScaleMarks(Unit unit);

/** The speed command in m/s (multiple of 4 within ±16); 0 for none. */
[[gnu::const]] int
VarioSpeedCommand(double speed_to_fly, double true_airspeed) noexcept;

/** The half-dial vario gauge beside the InfoBoxes. */
class GaugeVario final : public AntiFlickerWindow {
  const UIBlackboard &blackboard;
  const VarioLook &look;
  const InfoBoxLook &info_box_look;
  VarioGeometry geometry;
  GaugeClick click;

public:
  /** @p parent: null for a window of its own (the benchmark) */
  GaugeVario(const UIBlackboard &_blackboard, ContainerWindow *parent,
             const VarioLook &_look, const InfoBoxLook &_info_box_look,
             const PixelRect &rc, const WindowStyle style);

  const VarioGeometry &GetGeometry() const noexcept {
    return geometry;
  }

  void ComputeGeometry() noexcept;

protected:
  void OnResize(PixelSize new_size) override;
  bool OnMouseMove(PixelPoint p, unsigned keys) override;
  bool OnMouseDown(PixelPoint p) override;
  bool OnMouseUp(PixelPoint p) override;
  void OnCancelMode() noexcept override;
  void OnPaintBuffer(Canvas &canvas) override;

private:
  void DrawDial(Canvas &canvas);
  void DrawValueBox(Canvas &canvas, const VarioValueBox &box,
                    const char *label, double value, const Color &color);
  void DrawPointer(Canvas &canvas, int angle, bool filled);
};

/** The vario gauge's widget in the main window's vario place. */
class GlueGaugeVario final : public WindowWidget, NullBlackboardListener {
  UIBlackboard &blackboard;
  const VarioLook &look;
  const InfoBoxLook &info_box_look;

public:
  GlueGaugeVario(UIBlackboard &_blackboard, const VarioLook &_look,
                 const InfoBoxLook &_info_box_look) noexcept
    :blackboard(_blackboard), look(_look), info_box_look(_info_box_look) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Show(const PixelRect &rc) override;
  void Hide() noexcept override;

  /** The geometry again after the look was re-scaled. */
  void UpdateLayout() noexcept;

private:
  void OnGPSUpdate(const MoreData &basic) override;
};
