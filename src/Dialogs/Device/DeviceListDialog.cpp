#include "DeviceListDialog.hpp"
#include "DeviceListWidget.hpp"
#include "DeviceEditWidget.hpp"
#include "PortMonitor.hpp"
#include "Device/Config/DevicePortsFile.hpp"
#include "Device/Descriptor/DeviceBorrowGuard.hpp"
#include "Device/Descriptor/DeviceDescriptor.hpp"
#include "Device/Descriptor/DeviceHooks.hpp"
#include "Foundation/OS/PluggableOperationEnvironment.hpp"
#include "DeviceDriver/ManageDialogs.hpp"
#include "Device/Job/DeviceFlows.hpp"
#include "Device/Manager/MultipleDevices.hpp"
#include "Device/Port/PortListener.hpp"
#include "FlightDataBlackboard/BlackboardListener.hpp"
#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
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

constexpr const char *HELP_TEXT = /* xgettext:no-c-format */ N_(
  "Zeplor uses the first device that supplies each value (device A before "
  "B, and so on). Bold flags are the values Zeplor is using from this "
  "device. Flags that are not bold mean an earlier device already supplies "
  "the same data. Baro is height with the current QNH; QNE is pressure "
  "altitude; Alt IGC is the altitude the logger writes. QNE and Pressure "
  "are the same ambient pressure, so only the earlier of those two is bold. "
  "Bad GPS and a battery below 10% are shown in red on a colour display, "
  "and in bold on e-paper.");

unsigned
Scale(unsigned v) noexcept
{
  return v * Layout::scale_1024 / 1024;
}

} // namespace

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
  disable_button->SetCaption(b.enable_caption ? TranslateText("Enable") : TranslateText("Disable"));
  reconnect_button->SetEnabled(b.reconnect);
  flight_download_button->SetEnabled(b.flight_download);
  manage_button->SetEnabled(b.manage);
  monitor_button->SetEnabled(b.monitor);
  debug_button->SetEnabled(b.debug);
  edit_button->SetEnabled(b.edit);
}

DeviceListWidget::RowContent
DeviceListWidget::GetRowContent(unsigned row) const
{
  RowContent c;
  if (row >= count)
    return c;

  const unsigned s = indices[row];
  const DeviceConfig &config = GetDeviceConfigs()[s];
  c.title = GetDeviceRowTitle(s, config);

  if (flags[s].alive) {
    c.items = BuildDeviceFlagItems(flags, s);
    return c;
  }

  const std::string text =
    GetDeviceStatusText(config, flags[s], error_messages[s],
                        is_simulator_mode());
  /* the device's own error message is shown as it is */
  const bool own_message = flags[s].error && !error_messages[s].empty() &&
    text == error_messages[s];
  c.status = own_message ? text : std::string{TranslateText(text.c_str())};
  c.status_debug = text == "No data" && flags[s].debug;
  return c;
}

void
DeviceListWidget::OnPaintItem(Canvas &canvas, const PixelRect &rc,
                              unsigned i) noexcept
{
  if (i >= count)
    return;

  const unsigned s = indices[i];
  const unsigned padding = Layout::GetTextPadding();
  const Color separator = look.dark_mode ? Color(170, 201, 228)
                                         : Color(0, 49, 94);

  int y0 = rc.top + int(separator_height / 2);
  if (i == 8 && separator_height > 0) {
    y0 = rc.top + int(separator_height);
    canvas.DrawFilledRectangle({rc.left, rc.top, rc.right,
                                rc.top + int(separator_height)},
                               look.background_color);
    const int w = std::max(int(Scale(2)), 1);
    const int yc = rc.top + int(Scale(2)) + int(Scale(2)) / 2;
    canvas.DrawFilledRectangle({rc.left, yc - w / 2, rc.right, yc - w / 2 + w},
                               separator);
    canvas.DrawHLine(rc.left, rc.right, rc.top + int(Scale(6)), separator);
  }

  /* the reserved slots stand apart */
  if (s >= 8 && canvas.GetTextColor() == look.list.text_color &&
      !(look.dark_mode && GetList().GetCursorIndex() == i))
    canvas.SetTextColor(separator);
  const Color text_color = canvas.GetTextColor();

  const RowContent content = GetRowContent(i);

  canvas.SetBackgroundTransparent();
  canvas.Select(look.text_font);
  canvas.DrawText({rc.left + int(padding), y0 + int(padding)}, content.title);

  PixelPoint p{rc.left + int(padding),
               y0 + int(line_height + 2 * padding)};

  if (!flags[s].alive) {
    canvas.Select(look.small_font);
    canvas.DrawText(p, content.status);
    if (content.status_debug) {
      p.x += int(canvas.CalcTextWidth(content.status));
      canvas.DrawText(p, "; ");
      p.x += int(canvas.CalcTextWidth("; "));
      canvas.Select(look.bold_small_font);
      canvas.DrawText(p, TranslateText("Debug"));
    }
    return;
  }

  bool first = true;
  for (const auto &item : content.items) {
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
    show_message_box(TranslateText("Device is occupied"),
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
    show_message_box(TranslateText("Device is not connected"),
                   TranslateText("Manage"), MB_OK | MB_ICONERROR);
    return;
  }

  if (!d.Reserve()) {
    show_message_box(TranslateText("Device is occupied"),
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
      show_message_box(TranslateText("Device is not connected"),
                     TranslateText("Manage"), MB_OK | MB_ICONERROR);
      return;
    }
    if (d.IsOccupied()) {
      show_message_box(TranslateText("Device is occupied"),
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
  show_message_box(text, TranslateText("Debug"), MB_OK | MB_ICONINFORMATION);
}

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
