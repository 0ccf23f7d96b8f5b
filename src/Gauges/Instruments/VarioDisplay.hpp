#pragma once

#include "PageInput.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "TaskGlide/GlideSettings.hpp"
#include "FlightDataBlackboard/BlackboardListener.hpp"
#include "Forms/Widget/Widget.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Window/BufferWindow.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class Canvas;
class UIBlackboard;
struct Look;
struct MapSettings;
struct ComputerSettings;
struct UISettings;
struct MoreData;

/** One wind as the vario page shows it. */
struct VarioDisplayWind {
  double direction = 0;  // radians, where it comes from
  double speed = 0;      // m/s
  bool valid = false;
};

/** What the vario page draws, copied at each update. */
struct VarioDisplayData {
  double vario = 0;
  bool vario_valid = false;
  double average = 0, mac_cready = 0;
  double ias = 0, tas = 0;
  bool airspeed_valid = false;
  double stf = 0;
  bool stf_valid = false;
  double thermal_average = 0;
  bool thermal_time = false;
  VarioDisplayWind primary, calculated_wind;
  double heading = 0;
  bool heading_valid = false;
  double track = 0;
  bool track_valid = false;
  double bank = 0, pitch = 0;
  bool bank_valid = false, pitch_valid = false;
  double g_load = 0;
  bool g_available = false;
  double voltage = 0;
  bool voltage_valid = false;
  double pressure_altitude = 0;
  bool pressure_altitude_valid = false;
  double turn_rate = 0;  // degrees per second, absolute
  bool turning = false, turn_left = false;
  unsigned hour = 0, minute = 0, second = 0;
  bool time_plausible = false;
  bool circling = false;
  bool device_alive = false, location_valid = false;
  bool simulator = false, replay = false;
  /** centre and info kinds 1..3 of the mode in effect */
  std::uint8_t centre = 0, info1 = 0, info2 = 0, info3 = 0;
  /** final glide bar: shown, and the map's settings for it */
  std::uint8_t bar_mode = 0;
  bool bar_mc0 = false;
  /** 1 circling, 3 final glide, other cruise */
  std::uint8_t display_mode = 0;
  bool abort_task = false;
};

/** The 24 heading sectors' lift collected while circling. */
struct VarioSectorLift {
  std::array<double, 24> values{};
  bool collecting = false;

  /** After each update: @p gross minus the 30 s average in the sector of
      @p heading (radians). */
  void Collect(bool circling, bool valid, double heading, double gross,
               double average) noexcept;

  /** Largest minus smallest. */
  [[gnu::pure]] double Spread() const noexcept;
};

/** The value text of info kind @p kind; "--" when not available. */
struct VarioInfoText {
  std::string value, unit;
  /** kinds 17 and 18: the second line */
  std::string line2;
  bool shown = false;  // kind known
};

VarioInfoText
FormatVarioInfo(const VarioDisplayData &d, const VarioSectorLift &lift,
                unsigned kind);

/** The needle's angle from the zero position for @p v m/s. */
double
VarioDisplayNeedleAngle(double v, double k = 1.);

/** The speed-to-fly arc in degrees (0: none). */
[[gnu::const]] double
VarioDisplaySpeedToFlyArc(double ias, double stf) noexcept;

/** The scale numbers and their angles (clockwise from up). */
struct VarioDisplayMark {
  double angle;
  int label;
  bool numbered;
};
[[gnu::pure]] std::vector<VarioDisplayMark>
VarioDisplayScale();

/** The length of a wind arrow for @p speed m/s at radius @p r. */
[[gnu::const]] double
VarioDisplayWindArrowLength(double speed, int r) noexcept;

/** The drawn direction of @p wind (radians, clockwise from up). */
[[gnu::pure]] double
VarioDisplayRelativeWindDirection(const VarioDisplayData &d,
                                  const VarioDisplayWind &wind) noexcept;

/** Whether the centre kind 1 draws the pink difference arc. */
[[gnu::pure]] bool
VarioDisplayHasWindArc(const VarioDisplayData &d) noexcept;

/** The window's geometry: radius (0 when too small) and centre. */
struct VarioDisplayFrame {
  int mm = 2;
  int radius = 0;
  PixelPoint centre{0, 0};
};
[[gnu::pure]] VarioDisplayFrame
ComputeVarioDisplayFrame(PixelSize size, unsigned dpi) noexcept;

/** The full-screen variometer. */
class VarioDisplayWindow final : public AntiFlickerWindow {
  const Look &look;
  VarioDisplayData data;
  VarioSectorLift lift;
  DerivedInfo calculated;
  GlideSettings glide_settings;
  Font large, medium, small;
  int font_radius = -1;
  GaugePageInput input;

public:
  explicit VarioDisplayWindow(const Look &_look) noexcept;

  const VarioDisplayData &GetData() const noexcept {
    return data;
  }

  const VarioSectorLift &GetSectorLift() const noexcept {
    return lift;
  }

  void Update(const MoreData &basic, const DerivedInfo &calculated,
              const ComputerSettings &settings, const UISettings &ui);

  /** For tests: the snapshot as it stands. */
  void SetData(const VarioDisplayData &d) noexcept {
    data = d;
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

private:
  void UpdateFonts(int r);
  void PaintScale(Canvas &canvas, PixelPoint c, int r);
  void PaintCentre(Canvas &canvas, PixelPoint c, int r);
  void PaintWind(Canvas &canvas, PixelPoint c, int r);
  void PaintLiftSectors(Canvas &canvas, PixelPoint c, int r);
  void PaintInfo(Canvas &canvas, PixelPoint at, int r, unsigned kind);
  void PaintCentreValue(Canvas &canvas, PixelPoint c, int r, unsigned kind);
  void PaintGpsStatus(Canvas &canvas, PixelPoint c, int r);
  void PaintSpeedToFly(Canvas &canvas, PixelPoint c, int r);
  void PaintNeedles(Canvas &canvas, PixelPoint c, int r);
  void PaintStatusLine(Canvas &canvas, int mm);
};

/** The page "Vario". */
class VarioDisplayWidget final : public WindowWidget, NullBlackboardListener {
  UIBlackboard &blackboard;
  const Look &look;

public:
  VarioDisplayWidget(UIBlackboard &_blackboard, const Look &_look) noexcept
    :blackboard(_blackboard), look(_look) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Show(const PixelRect &rc) override;
  void Hide() noexcept override;

private:
  void Update();
  void OnGPSUpdate(const MoreData &basic) override;
  void OnCalculatedUpdate(const MoreData &basic,
                          const DerivedInfo &calculated) override;
  void OnUISettingsUpdate(const UISettings &settings) override;
};

