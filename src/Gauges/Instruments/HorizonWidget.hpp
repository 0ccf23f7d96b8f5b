#pragma once

#include "PageInput.hpp"
#include "FlightData/SensorStates.hpp"
#include "FlightDataBlackboard/BlackboardListener.hpp"
#include "Forms/Widget/Widget.hpp"
#include "Toolkit/Window/BufferWindow.hpp"

struct HorizonLook;
struct InfoBoxLook;
class UIBlackboard;

/** The full-screen artificial horizon. */
class HorizonWindow final : public AntiFlickerWindow {
  const HorizonLook &look;
  const bool &inverse;
  AttitudeState attitude;
  GaugePageInput input;

public:
  HorizonWindow(const HorizonLook &_look, const bool &_inverse) noexcept
    :look(_look), inverse(_inverse) {
    attitude.Reset();
  }

  void SetAttitude(const AttitudeState &a) noexcept {
    attitude = a;
    Invalidate();
  }

protected:
  bool OnMouseMove(PixelPoint p, unsigned keys) override;
  bool OnMouseDown(PixelPoint p) override;
  bool OnMouseUp(PixelPoint p) override;
  bool OnMouseDouble(PixelPoint p) override;
  bool OnKeyDown(unsigned key_code) override;
  void OnCancelMode() noexcept override;
  void OnPaintBuffer(Canvas &canvas) override;
};

/** The page "Horizon". */
class HorizonWidget final : public WindowWidget, NullBlackboardListener {
  UIBlackboard &blackboard;
  const HorizonLook &look;
  const InfoBoxLook &info_box_look;

public:
  HorizonWidget(UIBlackboard &_blackboard, const HorizonLook &_look,
                const InfoBoxLook &_info_box_look) noexcept
    :blackboard(_blackboard), look(_look), info_box_look(_info_box_look) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Show(const PixelRect &rc) override;
  void Hide() noexcept override;

private:
  void OnGPSUpdate(const MoreData &basic) override;
};
