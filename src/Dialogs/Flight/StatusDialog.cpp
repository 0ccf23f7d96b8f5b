#include "StatusDialog.hpp"
#include "FlightData/Blackboard/BlackboardListener.hpp"
#include "FlightData/Blackboard/UIBlackboard.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/BasicWidgets.hpp"
#include "Forms/Widget/TabWidget.hpp"
#include "Geodata/Types/Waypoint.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Recording/Logger/Logger.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainLoop.hpp"
#include "Toolkit/Controls/OpenWithShell.hpp"
#include "Foundation/Formatter/AngleFormatter.hpp"
#include "Foundation/Formatter/GeoPointFormatter.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/OS/Translation.hpp"

#include <chrono>
#include <cstdio>
#include <fmt/format.h>
#include <string>

const char *
GetGPSLockText(const NMEAInfo &basic) noexcept
{
  if (!basic.alive)
    return "Disconnected";
  if (basic.location_available)
    return basic.gps_altitude_available ? "3D fix" : "2D fix";
  return "Fix invalid";
}

namespace {

/** The page shown last, for the next opening. */
unsigned status_page = 0;

class StatusPanel : public RowFormWidget {
public:
  StatusPanel() noexcept :RowFormWidget(UIGlobals::GetDialogLook()) {}

  virtual void Refresh() noexcept = 0;

  void Show(const PixelRect &rc) override {
    Refresh();
    RowFormWidget::Show(rc);
  }
};

class FlightStatusPanel final : public StatusPanel {
  WaypointPtr nearest;
  Button *share = nullptr;

public:
  explicit FlightStatusPanel(WaypointPtr _nearest) noexcept
    :nearest(std::move(_nearest)) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    RowFormWidget::Prepare(parent, rc);
    AddReadOnly("Location");
    AddReadOnly("Altitude");
    AddReadOnly("Max. height gain");
    AddReadOnly("Near");
    AddReadOnly("Bearing");
    AddReadOnly("Distance");
    share = AddButton(TranslateText("Share location"), []{
      const MoreData &basic = GetUIBlackboard().Basic();
      if (basic.location_available)
        OpenWithShell(fmt::format("geo:{:.6f},{:.6f}",
                                  basic.location.latitude.Degrees(),
                                  basic.location.longitude.Degrees()));
    });
  }

  void Refresh() noexcept override {
    const MoreData &basic = GetUIBlackboard().Basic();
    const DerivedInfo &calculated = GetUIBlackboard().Calculated();
    char buffer[32];

    if (basic.location_available)
      SetText(0, FormatUserGeoPoint(basic.location, buffer, sizeof(buffer)));
    else
      ClearText(0);

    if (basic.gps_altitude_available) {
      FormatUserAltitude(basic.gps_altitude, buffer);
      SetText(1, buffer);
    } else
      ClearText(1);

    FormatUserAltitude(calculated.circling.max_height_gain, buffer);
    SetText(2, buffer);

    if (nearest != nullptr && basic.location_available) {
      SetText(3, nearest->name.c_str());
      FormatBearing(buffer, sizeof(buffer),
                    basic.location.Bearing(nearest->location));
      SetText(4, buffer);
      FormatUserDistanceSmart(basic.location.Distance(nearest->location),
                              buffer);
      SetText(5, buffer);
    } else {
      SetText(3, "-");
      SetText(4, "-");
      SetText(5, "-");
    }

    if (share != nullptr)
      share->SetEnabled(bool(basic.location_available));
  }
};

class SystemStatusPanel final : public StatusPanel, NullBlackboardListener {
  std::chrono::steady_clock::time_point last{};

public:
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    RowFormWidget::Prepare(parent, rc);
    AddReadOnly("GPS lock");
    AddReadOnly("Satellites in view");
    AddReadOnly("Variometer");
    AddReadOnly("FLARM");
    AddReadOnly("Logger");
    AddReadOnly("Supply voltage");
  }

  void Show(const PixelRect &rc) override {
    StatusPanel::Show(rc);
    GetUIBlackboard().AddListener(*this);
  }

  void Hide() noexcept override {
    GetUIBlackboard().RemoveListener(*this);
    StatusPanel::Hide();
  }

  void Refresh() noexcept override {
    last = std::chrono::steady_clock::now();
    const MoreData &basic = GetUIBlackboard().Basic();
    char buffer[80];

    SetText(0, TranslateText(GetGPSLockText(basic)));

    if (!basic.alive)
      ClearText(1);
    else if (basic.gps.satellites_used_available) {
      snprintf(buffer, sizeof(buffer), "%d", basic.gps.satellites_used);
      SetText(1, buffer);
    } else
      SetText(1, TranslateText("Unknown"));

    if (basic.netto_vario_available)
      SetText(2, TranslateText("Netto"));
    else if (basic.total_energy_vario_available)
      SetText(2, TranslateText("Total energy"));
    else if (basic.noncomp_vario_available)
      SetText(2, TranslateText("Uncompensated"));
    else
      SetText(2, TranslateText("Disconnected"));

    std::string flarm = TranslateText(basic.flarm.status.available
                                      ? "Connected" : "Disconnected");
    if (basic.flarm.version.available &&
        !basic.flarm.version.software.empty()) {
      flarm += " (fw ";
      for (char c : std::string_view(basic.flarm.version.software.c_str()))
        if ((unsigned char)c < 0x80)
          flarm += c;
      flarm += ")";
    }
    if (flarm.size() > 79)
      flarm.resize(79);
    SetText(3, flarm.c_str());

    const bool logging = backend_components != nullptr &&
      backend_components->igc_logger != nullptr &&
      backend_components->igc_logger->IsLoggerActive();
    SetText(4, TranslateText(logging ? "On" : "Off"));

    std::string supply;
    const PowerInfo power = GetRealPowerSource().Read();
    if (power.percent != 255) {
      snprintf(buffer, sizeof(buffer), "%u %% ", power.percent);
      supply += buffer;
    }
    if (basic.voltage_available) {
      snprintf(buffer, sizeof(buffer), "%.1f V", basic.voltage);
      supply += buffer;
    } else if (basic.battery_level_available) {
      snprintf(buffer, sizeof(buffer), "%.0f%%", basic.battery_level);
      supply += buffer;
    }
    if (supply.size() > 79)
      supply.resize(79);
    SetText(5, supply.c_str());
  }

private:
  void OnGPSUpdate(const MoreData &) override {
    /* at most once per 2 s */
    if (std::chrono::steady_clock::now() - last >= std::chrono::seconds(2))
      Refresh();
  }
};

} // namespace

void
dlgStatusShowModal(int page)
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return;

  const MoreData &basic = GetUIBlackboard().Basic();
  WaypointPtr nearest;
  if (basic.location_available && data_components != nullptr &&
      data_components->waypoints != nullptr)
    nearest = data_components->waypoints->GetNearest(basic.location, 100000);

  WidgetDialog *dialog_ptr = nullptr;
  auto tabs_widget = std::make_unique<TabWidget>(
    TabWidget::Orientation::AUTO,
    std::make_unique<ButtonWidget>(UIGlobals::GetDialogLook().button,
                                   TranslateText("Close"),
                                   [&dialog_ptr]{
                                     if (dialog_ptr != nullptr)
                                       dialog_ptr->SetModalResult(2);
                                   }));
  TabWidget &tabs = *tabs_widget;
  tabs.AddTab(std::make_unique<FlightStatusPanel>(nearest),
              TranslateText("Flight"));
  tabs.AddTab(std::make_unique<SystemStatusPanel>(), TranslateText("System"));

  if (page >= 0)
    status_page = unsigned(page);
  if (status_page >= tabs.GetSize())
    status_page = 0;

  WidgetDialog dialog(WidgetDialog::Auto{}, *parent, UIGlobals::GetDialogLook(),
                      TranslateText("Status"), std::move(tabs_widget));
  dialog_ptr = &dialog;

  auto update_caption = [&dialog, &tabs]{
    const char *names[] = {"Flight", "System"};
    const unsigned i = tabs.GetCurrentIndex();
    std::string caption = TranslateText("Status");
    caption += ": ";
    caption += TranslateText(i < std::size(names) ? names[i] : "");
    if (caption.size() > 127)
      caption.resize(127);
    dialog.SetCaption(caption);
  };

  dialog.GetManagedWidget().Prepare();
  tabs.SetCurrent(status_page);
  update_caption();
  tabs.SetPageFlippedCallback(update_caption);

  dialog.ShowModal();
  status_page = tabs.GetCurrentIndex();
}
