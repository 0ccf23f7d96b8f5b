#include "DeviceListDialog.hpp"
#include "DeviceListModel.hpp"
#include "DeviceEditWidget.hpp"
#include "PortMonitor.hpp"
#include "Device/Config/DevicePortsFile.hpp"
#include "Device/Descriptor/DeviceBorrowGuard.hpp"
#include "Device/Descriptor/DeviceDescriptor.hpp"
#include "Device/Descriptor/DeviceHooks.hpp"
#include "Foundation/OS/PluggableOperationEnvironment.hpp"
#include "Device/Driver/ManageDialogs.hpp"
#include "Device/Job/DeviceFlows.hpp"
#include "Device/Manager/MultipleDevices.hpp"
#include "Device/Port/PortListener.hpp"
#include "FlightData/Blackboard/BlackboardListener.hpp"
#include "FlightData/Blackboard/DeviceBlackboard.hpp"
#include "FlightData/Blackboard/UIBlackboard.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Info/HelpDialog.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Job/MessageOperationEnvironment.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Toolkit/Window/Notify.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

constexpr const char *HELP_TEXT =
  "Zeplor uses the first device that supplies each value (device A before "
  "B, and so on). Bold flags are the values Zeplor is using from this "
  "device. Flags that are not bold mean an earlier device already supplies "
  "the same data. Baro is height with the current QNH; QNE is pressure "
  "altitude; Alt IGC is the altitude the logger writes. QNE and Pressure "
  "are the same ambient pressure, so only the earlier of those two is bold. "
  "Bad GPS and a battery below 10% are shown in red on a colour display, "
  "and in bold on e-paper.";

unsigned
Scale(unsigned v) noexcept
{
  return v * Layout::scale_1024 / 1024;
}

class DeviceListWidget final : public ListWidget, NullBlackboardListener,
                               PortListener {
  DeviceBlackboard &blackboard;
  MultipleDevices *const devices;
  const DialogLook &look;

  std::array<unsigned, 10> indices{};
  unsigned count = 0;

  std::array<DeviceListFlags, 10> flags{};
  std::array<std::string, 10> error_messages;

  unsigned separator_height = 0;
  unsigned line_height = 0;
  unsigned row_height = 0;

  Button *disable_button = nullptr, *reconnect_button = nullptr,
    *flight_download_button = nullptr, *edit_button = nullptr,
    *manage_button = nullptr, *monitor_button = nullptr,
    *debug_button = nullptr;

  UI::Notify port_state_notify{[this]{
    if (RefreshList())
      UpdateButtons();
  }};

public:
  DeviceListWidget(DeviceBlackboard &_blackboard, MultipleDevices *_devices,
                   const DialogLook &_look) noexcept
    :blackboard(_blackboard), devices(_devices), look(_look) {}

  void CreateButtons(WidgetDialog &dialog) {
    edit_button = &dialog.AddButton(TranslateText("Edit"), [this]{ EditCurrent(); });
    flight_download_button = &dialog.AddButton(TranslateText("Flight download"),
                                               [this]{ DownloadFlightsCurrent(); });
    manage_button = &dialog.AddButton(TranslateText("Manage"), [this]{ ManageCurrent(); });
    monitor_button = &dialog.AddButton(TranslateText("Monitor"), [this]{ MonitorCurrent(); });
    reconnect_button = &dialog.AddButton(TranslateText("Reconnect"), [this]{ ReconnectCurrent(); });
    disable_button = &dialog.AddButton(TranslateText("Disable"), [this]{ ToggleEnabledCurrent(); });
    debug_button = &dialog.AddButton(TranslateText("Debug"), [this]{ EnableDebugCurrent(); });
  }

  /* Widget */
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    count = 0;
    for (unsigned i = 0; i < 10; ++i) {
      if (i >= 8 &&
          (devices == nullptr ||
           !IsStreamPortType((*devices)[i].GetConfig().port_type)))
        continue;
      indices[count++] = i;
    }

    separator_height = GetDeviceListSeparatorHeight(count, Scale(8));
    line_height = look.text_font.GetHeight();
    row_height = 3 * Layout::GetTextPadding() + look.small_font.GetHeight() +
      line_height + separator_height;

    CreateList(parent, look, rc, row_height).SetLength(count);
    flags = {};
    UpdateButtons();
  }

  void Show(const PixelRect &rc) override {
    ListWidget::Show(rc);
    if (devices != nullptr)
      devices->AddPortListener(*this);
    GetUIBlackboard().AddListener(*this);
    RefreshList();
    UpdateButtons();
  }

  void Hide() noexcept override {
    GetUIBlackboard().RemoveListener(*this);
    if (devices != nullptr)
      devices->RemovePortListener(*this);
    port_state_notify.ClearNotification();
    ListWidget::Hide();
  }

  unsigned GetRowHeight() const noexcept override {
    return row_height;
  }

  /* ListItemRenderer */
  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned i) noexcept override;

  /* ListCursorHandler */
  void OnCursorMoved(unsigned) noexcept override {
    UpdateButtons();
  }

private:
  unsigned GetCurrentSlot() const noexcept {
    if (!IsDefined() || count == 0)
      return 10;
    const unsigned cursor = GetList().GetCursorIndex();
    return cursor < count ? indices[cursor] : 10;
  }

  bool RefreshList() noexcept;
  void UpdateButtons() noexcept;

  void StoreConfig(unsigned slot, const DeviceConfig &config);

  void EditCurrent();
  void ToggleEnabledCurrent();
  void ReconnectCurrent();
  void DownloadFlightsCurrent();
  void ManageCurrent();
  void MonitorCurrent();
  void EnableDebugCurrent();

  /* BlackboardListener */
  void OnGPSUpdate(const MoreData &) override {
    if (RefreshList())
      UpdateButtons();
  }

  /* PortListener: any thread */
  void PortStatusChanged() noexcept override {
    port_state_notify.SendNotification();
  }

  void PortError(const char *) noexcept override {}
};

bool
DeviceListWidget::RefreshList() noexcept
{
  bool changed = false;
  const auto &configs = GetDeviceConfigs();

  for (unsigned i = 0; i < 10; ++i) {
    DeviceSlotState state;
    DeviceSlotState *slot = nullptr;
    if (devices != nullptr) {
      const DeviceDescriptor &d = (*devices)[i];
      state.config = d.GetConfig();
      state.status = d.GetPortStatus();
      state.dumping = d.IsDumping();
      slot = &state;
    }

    DeviceListFlags f;
    {
      const std::lock_guard lock{blackboard.mutex};
      f = ComputeDeviceListFlags(configs[i], slot, blackboard.RealState(i));
    }

    if (f != flags[i]) {
      flags[i] = f;
      changed = true;
    }

    if (devices != nullptr) {
      std::string message = (*devices)[i].GetErrorMessage();
      if (message != error_messages[i]) {
        error_messages[i] = std::move(message);
        changed = true;
      }
    }
  }

  if (changed && IsDefined())
    GetList().Invalidate();
  return changed;
}

void
DeviceListWidget::UpdateButtons() noexcept
{
  if (edit_button == nullptr)
    return;

  const unsigned s = GetCurrentSlot();
  const auto &configs = GetDeviceConfigs();

  DeviceButtonState state;
  const DeviceButtonState *d = nullptr;
  if (devices != nullptr && s <= 9) {
    DeviceDescriptor &descriptor = (*devices)[s];
    state.config = descriptor.GetConfig();
    state.status = descriptor.GetPortStatus();
    state.reopen_pending = descriptor.IsReopenPending();
    state.logger = descriptor.IsLogger();
    state.manageable = descriptor.IsManageable();
    d = &state;
  }

  const auto b = ComputeDeviceListButtons(s, s <= 9 ? &configs[s] : nullptr, d,
                                          is_simulator_mode());
  disable_button->SetEnabled(b.disable);
  disable_button->SetCaption(TranslateText(b.enable_caption ? "Enable" : "Disable"));
  reconnect_button->SetEnabled(b.reconnect);
  flight_download_button->SetEnabled(b.flight_download);
  manage_button->SetEnabled(b.manage);
  monitor_button->SetEnabled(b.monitor);
  debug_button->SetEnabled(b.debug);
  edit_button->SetEnabled(b.edit);
}

void
DeviceListWidget::OnPaintItem(Canvas &canvas, const PixelRect &rc,
                              unsigned i) noexcept
{
  if (i >= count)
    return;

  const unsigned s = indices[i];
  const unsigned padding = Layout::GetTextPadding();
  const DeviceConfig &config = GetDeviceConfigs()[s];

  int y0 = rc.top + int(separator_height / 2);
  if (i == 8 && separator_height > 0) {
    y0 = rc.top + int(separator_height);
    const Color separator = look.dark_mode ? Color(170, 201, 228)
                                           : Color(0, 49, 94);
    canvas.DrawFilledRectangle({rc.left, rc.top, rc.right,
                                rc.top + int(separator_height)},
                               look.background_color);
    const int w = std::max(int(Scale(2)), 1);
    const int yc = rc.top + int(Scale(2)) + int(Scale(2)) / 2;
    canvas.DrawFilledRectangle({rc.left, yc - w / 2, rc.right, yc - w / 2 + w},
                               separator);
    canvas.DrawHLine(rc.left, rc.right, rc.top + int(Scale(6)), separator);
  }

  if (s >= 8 && canvas.GetTextColor() == look.list.text_color &&
      !(look.dark_mode && GetList().GetCursorIndex() == i))
    canvas.SetTextColor(look.dark_mode ? Color(170, 201, 228)
                                       : Color(0, 49, 94));
  const Color text_color = canvas.GetTextColor();

  canvas.SetBackgroundTransparent();
  canvas.Select(look.text_font);
  canvas.DrawText({rc.left + int(padding), y0 + int(padding)},
                  GetDeviceRowTitle(s, config));

  PixelPoint p{rc.left + int(padding),
               y0 + int(line_height + 2 * padding)};

  if (!flags[s].alive) {
    const std::string text =
      GetDeviceStatusText(config, flags[s], error_messages[s],
                          is_simulator_mode());
    const bool translated = !(flags[s].error && text == error_messages[s] &&
                              !text.empty());
    canvas.Select(look.small_font);
    canvas.DrawText(p, translated ? TranslateText(text.c_str()) : text.c_str());
    if (text == "No data" && flags[s].debug) {
      p.x += int(canvas.CalcTextWidth(TranslateText("No data")));
      canvas.DrawText(p, "; ");
      p.x += int(canvas.CalcTextWidth("; "));
      canvas.Select(look.bold_small_font);
      canvas.DrawText(p, TranslateText("Debug"));
    }
    return;
  }

  bool first = true;
  for (const auto &item : BuildDeviceFlagItems(flags, s)) {
    if (!first) {
      canvas.Select(look.small_font);
      canvas.SetTextColor(text_color);
      canvas.DrawText(p, "; ");
      p.x += int(canvas.CalcTextWidth("; "));
    }
    first = false;

    canvas.Select(item.bold ? look.bold_small_font : look.small_font);
    canvas.SetTextColor(item.error ? Color(1, 0, 0) : text_color);
    canvas.DrawText(p, item.text);
    p.x += int(canvas.CalcTextWidth(item.text));
    if (p.x >= rc.right)
      break;
  }
  canvas.SetTextColor(text_color);
}

void
DeviceListWidget::StoreConfig(unsigned slot, const DeviceConfig &config)
{
  auto &configs = GetDeviceConfigs();
  configs[slot] = config;
  if (!SaveDevicePorts(configs, slot, config))
    LogFormat("Failed to save the device configuration of slot {}",
              char('A' + slot));

  GetList().Invalidate();
  UpdateButtons();

  if (devices != nullptr) {
    DeviceDescriptor &d = (*devices)[slot];
    d.SetConfig(config);
    d.Reopen(GetSharedBackgroundEnvironment());
  }
}

void
DeviceListWidget::EditCurrent()
{
  const unsigned s = GetCurrentSlot();
  if (s >= 8)
    return;

  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return;

  DeviceEditWidget widget{GetDeviceConfigs()[s]};
  if (!ShowOkCancelWidgetDialog(*parent, look, TranslateText("Edit device"),
                                widget))
    return;

  StoreConfig(s, widget.GetConfig());
}

void
DeviceListWidget::ToggleEnabledCurrent()
{
  const unsigned s = GetCurrentSlot();
  if (s > 7)
    return;

  DeviceConfig config = GetDeviceConfigs()[s];
  if (config.port_type == PortType::Disabled)
    return;
  config.enabled = !config.enabled;
  StoreConfig(s, config);
}

void
DeviceListWidget::ReconnectCurrent()
{
  const unsigned s = GetCurrentSlot();
  if (s > 9 || devices == nullptr)
    return;

  DeviceDescriptor &d = (*devices)[s];
  if (d.IsOccupied()) {
    ShowMessageBox(TranslateText("Device is occupied"),
                   TranslateText("Reconnect"), MB_OK | MB_ICONERROR);
    return;
  }

  d.ResetFailures();
  d.ReopenAfterDelay();
  UpdateButtons();
}

void
DeviceListWidget::DownloadFlightsCurrent()
{
  const unsigned s = GetCurrentSlot();
  if (s > 9 || devices == nullptr)
    return;

  DeviceDescriptor &d = (*devices)[s];
  if (!d.IsLogger())
    return;

  if (d.GetPortStatus() != PortStatus::Ready) {
    ShowMessageBox(TranslateText("Device is not connected"),
                   TranslateText("Manage"), MB_OK | MB_ICONERROR);
    return;
  }

  if (!d.Reserve()) {
    ShowMessageBox(TranslateText("Device is occupied"),
                   TranslateText("Manage"), MB_OK | MB_ICONERROR);
    return;
  }

  MessageOperationEnvironment env;
  const DeviceBorrowGuard guard{d, env};
  run_interactive_flight_download(d, env);
}

void
DeviceListWidget::ManageCurrent()
{
  const unsigned s = GetCurrentSlot();
  if (s > 9 || devices == nullptr)
    return;

  DeviceDescriptor &d = (*devices)[s];
  if (!d.IsManageable())
    return;

  if (!d.IsDriver("GDL90")) {
    if (d.GetPortStatus() != PortStatus::Ready) {
      ShowMessageBox(TranslateText("Device is not connected"),
                     TranslateText("Manage"), MB_OK | MB_ICONERROR);
      return;
    }
    if (d.IsOccupied()) {
      ShowMessageBox(TranslateText("Device is occupied"),
                     TranslateText("Manage"), MB_OK | MB_ICONERROR);
      return;
    }
  }

  ShowManageDialogByDriver(d);
}

void
DeviceListWidget::MonitorCurrent()
{
  const unsigned s = GetCurrentSlot();
  if (s > 9 || devices == nullptr)
    return;

  ShowPortMonitor((*devices)[s]);
}

void
DeviceListWidget::EnableDebugCurrent()
{
  const unsigned s = GetCurrentSlot();
  if (s > 9 || devices == nullptr)
    return;

  DeviceDescriptor &d = (*devices)[s];
  if (!IsStreamPortType(d.GetConfig().port_type) ||
      d.GetPortStatus() != PortStatus::Ready)
    return;

  d.EnableDump(std::chrono::minutes{10});
  RefreshList();

  char text[256];
  std::snprintf(text, sizeof(text),
                TranslateText("Communication with this device will be logged for the next %u minutes."),
                10u);
  ShowMessageBox(text, TranslateText("Debug"), MB_OK | MB_ICONINFORMATION);
}

} // namespace

void
ShowDeviceList(MultipleDevices *devices)
{
  if (backend_components == nullptr || device_blackboard == nullptr)
    return;

  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return;

  const DialogLook &look = UIGlobals::GetDialogLook();
  TWidgetDialog<DeviceListWidget> dialog(WidgetDialog::Full{}, *parent, look,
                                         TranslateText("Devices"));
  auto &widget = dialog.CreateWidget(*device_blackboard, devices, look);
  widget.CreateButtons(dialog);
  dialog.AddButton(TranslateText("Help"), []{
    HelpDialog(TranslateText("Devices"), TranslateText(HELP_TEXT));
  });
  dialog.AddButton(TranslateText("Close"), IDCANCEL);
  dialog.ShowModal();
}
