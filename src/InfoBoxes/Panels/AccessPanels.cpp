#include "AccessPanels.hpp"
#include "OffsetButtonsWidget.hpp"
#include "InfoBoxes/InfoBoxesHooks.hpp"
#include "InfoBoxes/MacCreadyStep.hpp"

#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Forms/Controls/CheckBoxControl.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

std::array<double, 4>
GetMacCreadyOffsets() noexcept
{
  const double s = GetUserVerticalSpeedStep();
  return {-5 * s, -s, s, 5 * s};
}

void
ApplyMacCreadyOffset(double offset) noexcept
{
  const double step =
    Units::ToSysUnit(offset, Units::GetUserVerticalSpeedUnit());
  const bool abort_mode =
    InfoBoxHooks::get_ui_blackboard().Calculated().task_mode == 2;
  ApplyMacCreadyStep(InfoBoxHooks::get_computer_settings(), step, abort_mode);
}

void
SetAutoMacCready(bool value) noexcept
{
  ComputerSettings &settings = InfoBoxHooks::get_computer_settings();
  settings.task.auto_mc = value;
  Profile::Set("AutoMc", value ? "1" : "0");
  SettingsActions::MarkComputerSettingsChanged();
  SettingsActions::PushComputerSettings(settings);
}

/** The simulator's blackboard while the program simulates, else null. */
static DeviceBlackboard *
SimulatorBlackboard() noexcept
{
  return is_simulator_mode() ? InfoBoxHooks::get_device_blackboard() : nullptr;
}

void
ApplyAltitudeSimulatorOffset(double offset) noexcept
{
  DeviceBlackboard *device = SimulatorBlackboard();
  if (device == nullptr)
    return;

  const double altitude =
    InfoBoxHooks::get_ui_blackboard().Basic().gps_altitude;
  device->SetSimulatorAltitude(
    altitude + Units::ToSysUnit(offset, Units::GetUserAltitudeUnit()));
}

void
ApplySimulatorTrackOffset(double degrees) noexcept
{
  DeviceBlackboard *device = SimulatorBlackboard();
  if (device == nullptr)
    return;

  const Angle track = InfoBoxHooks::get_ui_blackboard().Basic().track;
  device->SetSimulatorTrack(track + Angle::Degrees(degrees));
}

void
ApplySimulatorSpeedOffset(double offset) noexcept
{
  DeviceBlackboard *device = SimulatorBlackboard();
  if (device == nullptr)
    return;

  const double speed = InfoBoxHooks::get_ui_blackboard().Basic().ground_speed;
  device->SetSimulatorSpeed(std::max(0., speed + offset));
}

std::string
FormatSimulatorButtonLabel(bool speed, double offset)
{
  char amount[24];
  if (speed)
    FormatUserSpeed(std::fabs(offset), amount, true, false);
  else
    std::snprintf(amount, sizeof(amount), "%u°",
                  unsigned(std::lround(std::fabs(offset))));

  char label[32];
  std::snprintf(label, sizeof(label), "%s %c%s",
                speed ? TranslateTextInContext("Abbreviation", "Spd")
                : TranslateTextInContext("Abbreviation", "Brg"),
                offset < 0 ? '-' : '+', amount);
  return label;
}

namespace {

class MacCreadyOffsetButtons final : public OffsetButtonsWidget {
public:
  explicit MacCreadyOffsetButtons(const ButtonLook &look)
    :OffsetButtonsWidget(look, GetUserVerticalSpeedFormat(false, true),
                         GetMacCreadyOffsets()) {}

protected:
  void OnOffset(double offset) noexcept override {
    ApplyMacCreadyOffset(offset);
  }
};

class AltitudeSimulatorOffsetButtons final : public OffsetButtonsWidget {
public:
  explicit AltitudeSimulatorOffsetButtons(const ButtonLook &look)
    :OffsetButtonsWidget(look, "%+.0f", ALTITUDE_SIMULATOR_OFFSETS) {}

protected:
  void OnOffset(double offset) noexcept override {
    ApplyAltitudeSimulatorOffset(offset);
  }
};

/** Track −5°, track +5°, speed −x, speed +x. */
class SpeedSimulatorWidget final : public OffsetButtonsWidget {
  const DialogLook &look;

  static std::array<double, 4> Offsets() noexcept {
    const double x = Units::ToSysUnit(10, Units::GetUserSpeedUnit());
    return {-5, 5, -x, x};
  }

  static std::array<std::string, 4> Labels(const std::array<double, 4> &o) {
    return {FormatSimulatorButtonLabel(false, o[0]),
            FormatSimulatorButtonLabel(false, o[1]),
            FormatSimulatorButtonLabel(true, o[2]),
            FormatSimulatorButtonLabel(true, o[3])};
  }

public:
  explicit SpeedSimulatorWidget(const DialogLook &_look)
    :OffsetButtonsWidget(_look.button, Offsets(), Labels(Offsets())),
     look(_look) {}

  PixelSize GetMinimumSize() const noexcept override {
    const Font &font = *look.button.font;
    unsigned widest = 0;
    for (const auto &label : GetLabels())
      widest = std::max(widest, font.TextSize(label).width);

    const unsigned padding = Layout::GetTextPadding();
    return {8 * padding + 4 * widest,
            std::max(font.GetHeight() + 2 * padding,
                     Layout::min_control_height)};
  }

  PixelSize GetMaximumSize() const noexcept override {
    return GetMinimumSize();
  }

protected:
  void OnButton(unsigned k) noexcept override {
    const double offset = GetOffsets()[k];
    if (k < 2)
      ApplySimulatorTrackOffset(offset);
    else
      ApplySimulatorSpeedOffset(offset);
  }

  void OnOffset(double) noexcept override {}
};

/** One check box: automatic MacCready. */
class MacCreadySetupPanel final : public WindowWidget {
  const DialogLook &look;

public:
  explicit MacCreadySetupPanel(const DialogLook &_look) noexcept
    :look(_look) {}

  PixelSize GetMinimumSize() const noexcept override {
    return {80 * Layout::scale_1024 / 1024, 30 * Layout::scale_1024 / 1024};
  }

  PixelSize GetMaximumSize() const noexcept override {
    return GetMinimumSize();
  }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    auto box = std::make_unique<CheckBoxControl>();
    box->Create(parent, look, TranslateTextInContext("Setting", "Auto"), rc,
                [](bool checked){ SetAutoMacCready(checked); });
    SetWindow(std::move(box));
  }

  void Show(const PixelRect &rc) override {
    static_cast<CheckBoxControl &>(GetWindow())
      .SetState(InfoBoxHooks::get_computer_settings().task.auto_mc);
    WindowWidget::Show(rc);
  }
};

} // namespace

std::unique_ptr<Widget>
CreateMacCreadyEditPanel(unsigned)
{
  return std::make_unique<MacCreadyOffsetButtons>(
    UIGlobals::GetDialogLook().button);
}

std::unique_ptr<Widget>
CreateMacCreadySetupPanel(unsigned)
{
  return std::make_unique<MacCreadySetupPanel>(UIGlobals::GetDialogLook());
}

std::unique_ptr<Widget>
CreateAltitudeSimulatorPanel(unsigned)
{
  if (!is_simulator_mode())
    return nullptr;
  return std::make_unique<AltitudeSimulatorOffsetButtons>(
    UIGlobals::GetDialogLook().button);
}

std::unique_ptr<Widget>
CreateSpeedSimulatorPanel(unsigned)
{
  return std::make_unique<SpeedSimulatorWidget>(UIGlobals::GetDialogLook());
}
