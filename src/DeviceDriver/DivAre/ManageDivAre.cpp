#include "ManageDivAre.hpp"
#include "Device/Descriptor/DeviceDescriptor.hpp"
#include "Device/Descriptor/DeviceHooks.hpp"
#include "Foundation/OS/PluggableOperationEnvironment.hpp"
#include "Device/Job/DeviceJobs.hpp"
#include "Device/Port/OperationCancelled.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Toolkit/Job/MessageOperationEnvironment.hpp"
#include "Toolkit/Job/PopupOperationEnvironment.hpp"
#include "Toolkit/Window/ModalForm.hpp"
#include "Toolkit/Window/Timer.hpp"

#include <algorithm>
#include <cstdio>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr DivAreProductTexts remote_stick{
  "DivAre Remote Stick", N_("Reboot Remote Stick"), N_("Rebooting Remote Stick"),
  N_("Waiting for stick to reboot…"), N_("Waiting for stick to reconnect…"),
};

constexpr DivAreProductTexts rotary_panel{
  "DivAre Rotary Panel", N_("Reboot Rotary Panel"), N_("Rebooting Rotary Panel"),
  N_("Waiting for the panel to reboot…"), N_("Waiting for the panel to reconnect…"),
};

constexpr const char *
StateName(PortStatus state) noexcept
{
  switch (state) {
  case PortStatus::Ready:
    return "READY";
  case PortStatus::Failed:
    return "FAILED";
  case PortStatus::Connecting:
    return "CONNECTING";
  }
  return "?";
}

} // namespace

const DivAreProductTexts &
GetDivAreProductTexts(std::string_view driver_name) noexcept
{
  return driver_name == "RemoteStick" ? remote_stick : rotary_panel;
}

void
WaitForReconnectJob::Run(OperationEnvironment &env)
{
  LogString("RebootStick: wait job started");
  env.SetText(TranslateText(waiting_for_reboot));

  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (env.IsCancelled()) {
      LogString("RebootStick: cancelled");
      return;
    }

    if (state() != PortStatus::Ready) {
      if (!saw_disconnect) {
        saw_disconnect = true;
        env.SetText(TranslateText(waiting_for_reconnect));
        LogString("RebootStick: disconnect seen");
      }
    } else if (saw_disconnect) {
      reconnected = true;
      LogString("RebootStick: reconnect seen, state READY");
      return;
    }

    env.Sleep(200ms);
  }

  LogFormat("RebootStick: wait timed out (saw_disconnect={})",
            saw_disconnect ? "yes" : "no");
}

ManageRemoteWidget::ManageRemoteWidget(const DialogLook &look,
                                       DeviceDescriptor &_slot,
                                       DivAreDevice &_device,
                                       const DivAreProductTexts &_texts) noexcept
  :RowFormWidget(look), slot(_slot), texts(_texts),
   device(&_device), borrowed(true)
{
  settings.double_click_ms = 350;
  settings.long_press_ms = 900;
  settings.mouse_step = 4;
}

ManageRemoteWidget::~ManageRemoteWidget() noexcept
{
  ReturnSlot();
}

void
ManageRemoteWidget::ReturnSlot() noexcept
{
  if (!borrowed)
    return;

  NullOperationEnvironment env;
  slot.EnableNMEA(env);
  slot.Release();
  borrowed = false;
}

void
ManageRemoteWidget::Refresh()
{
  if (device == nullptr)
    return;

  PopupOperationEnvironment env;
  try {
    device->RequestInfo(env);
    device->WaitInfo(800ms);
    info = device->GetInfo();
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "DivAre info");
  }

  try {
    device->RequestSettings(env);
    device->WaitSettings(800ms);
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "DivAre settings");
    return;
  }

  layout = device->GetLayout();
  settings = device->GetGenericSettings();
}

void
ManageRemoteWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  RowFormWidget::Prepare(parent, rc);

  AddEnumEmpty(TranslateText("Key Configuration"),
               TranslateText("Default Key Configuration"));
  AddInteger(TranslateText("Double click time"),
             TranslateText("Time within which a second click counts as a "
                           "double click. Longer is more forgiving with "
                           "gloves, shorter makes the single click of "
                           "buttons with a double click action react "
                           "faster."),
             "%d ms", "%d", 100, 1000, 10, 350);
  AddInteger(TranslateText("Long press time"),
             TranslateText("How long a button has to be held for its long "
                           "press action. The reset with the Enter button "
                           "keeps its 2 s."),
             "%d ms", "%d", 300, 1900, 50, 900);
  AddInteger(TranslateText("Mouse step"),
             TranslateText("Distance of one mouse step in mouse mode, in "
                           "quarters of the distance in the key layout. "
                           "Smaller values place the cursor more "
                           "precisely."),
             "%d", "%d", 1, 16, 1, 4);
  AddReadOnly(TranslateText("Device name"));
  AddReadOnly(TranslateText("Firmware version"));
  AddReadOnly(TranslateText("Config file"));
  AddReadOnly(TranslateText("Serial number"));
  AddButton(TranslateText(texts.reboot_button), [this]{ RebootDevice(); });

  UpdateRows();
}

void
ManageRemoteWidget::UpdateRows() noexcept
{
  auto &df = static_cast<DataFieldEnum &>(GetDataField(KEY_CONFIGURATION));
  df.ClearChoices();
  const bool have_layouts = !info.layouts.empty();
  if (have_layouts) {
    bool listed = false;
    for (const auto &choice : info.layouts) {
      df.AddChoice(choice.number, choice.name.c_str());
      listed |= choice.number == layout;
    }
    if (layout == DivAreDevice::CUSTOM_LAYOUT) {
      df.AddChoice(DivAreDevice::CUSTOM_LAYOUT,
                   TranslateText("User (custom keys)"));
    } else if (!listed) {
      char name[32];
      std::snprintf(name, sizeof(name), TranslateText("Layout %u"), layout);
      df.AddChoice(layout, name);
    }
    df.SetValue(layout);
    GetControl(KEY_CONFIGURATION).RefreshDisplay();
  }
  SetRowAvailable(KEY_CONFIGURATION, have_layouts);

  LoadValue(DOUBLE_CLICK, int(settings.double_click_ms));
  LoadValue(LONG_PRESS, int(settings.long_press_ms));
  LoadValue(MOUSE_STEP, int(settings.mouse_step));
  for (unsigned i : {DOUBLE_CLICK, LONG_PRESS, MOUSE_STEP})
    SetRowAvailable(i, settings.valid);

  const std::string *texts_of_info[] = {
    &info.device_name, &info.firmware_version, &info.config_file,
    &info.serial_number,
  };
  for (unsigned i = 0; i < 4; ++i) {
    const std::string &text = *texts_of_info[i];
    const bool shown = info.info_received && !text.empty();
    if (shown)
      SetText(DEVICE_NAME + i, text.c_str());
    SetRowAvailable(DEVICE_NAME + i, shown);
  }
}

bool
ManageRemoteWidget::Save(bool &changed) noexcept
{
  if (device == nullptr)
    return false;

  unsigned new_layout = layout;
  if (!info.layouts.empty()) {
    const unsigned chosen = GetValueEnum(KEY_CONFIGURATION);
    if (chosen != DivAreDevice::CUSTOM_LAYOUT)
      new_layout = chosen;
  }

  DivAreGenericSettings new_settings = settings;
  if (settings.valid) {
    new_settings.double_click_ms = unsigned(GetValueInteger(DOUBLE_CLICK));
    new_settings.long_press_ms = unsigned(GetValueInteger(LONG_PRESS));
    new_settings.mouse_step = unsigned(GetValueInteger(MOUSE_STEP));
  }

  try {
    PopupOperationEnvironment env;
    device->SetLayout(new_layout, env);
    if (settings.valid)
      device->WriteGenericSettings(new_settings, env);
  } catch (const OperationCancelled &) {
    return false;
  } catch (...) {
    ShowError(std::current_exception(), TranslateText(texts.title));
    return false;
  }

  if (new_layout != layout ||
      new_settings.double_click_ms != settings.double_click_ms ||
      new_settings.long_press_ms != settings.long_press_ms ||
      new_settings.mouse_step != settings.mouse_step)
    changed = true;

  layout = new_layout;
  settings = new_settings;
  return true;
}

void
ManageRemoteWidget::RebootDevice()
{
  const char *const product = TranslateText(texts.title);

  if (device == nullptr) {
    show_message_box(TranslateText("No active device."), product,
                     MB_OK | MB_ICONWARNING);
    return;
  }

  LogString("RebootStick: sending reboot sentence");
  try {
    MessageOperationEnvironment env;
    device->Reboot(env);
  } catch (...) {
    ShowError(std::current_exception(), TranslateText("Reboot"));
    return;
  }

  device = nullptr;
  LogString("RebootStick: returning borrow");
  ReturnSlot();

  /* the job thread sees the slot's state through this sample, taken on
     the UI thread; once the control has gone, the slot tries to open
     again every second instead of waiting for its automatic reopen */
  std::atomic<PortStatus> state{slot.GetPortStatus()};
  bool gone = false;
  auto last_reopen = std::chrono::steady_clock::time_point{};
  UI::PeriodicTimer sampler{[&]{
    const PortStatus s = slot.GetPortStatus();
    state = s;
    gone |= s != PortStatus::Ready;
    const auto now = std::chrono::steady_clock::now();
    if (gone && s == PortStatus::Failed && !slot.IsOccupied() &&
        now - last_reopen >= 1s) {
      last_reopen = now;
      slot.Reopen(GetSharedBackgroundEnvironment());
    }
  }};
  sampler.Schedule(100ms);

  WaitForReconnectJob job{[&state]{ return state.load(); }, 20000ms,
                          texts.waiting_for_reboot,
                          texts.waiting_for_reconnect};
  bool completed = false;
  try {
    completed = RunJobDialog(TranslateText(texts.progress_title), job, true);
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "RebootStick");
  }
  sampler.Cancel();

  if (!completed || !job.HasReconnected()) {
    show_message_box(TranslateText("Device did not reconnect after reboot."),
                     product, MB_OK | MB_ICONERROR);
    return;
  }

  for (unsigned attempt = 1; attempt <= 50; ++attempt) {
    if (slot.Reserve()) {
      borrowed = true;
      LogFormat("RebootStick: reborrow ok after {} attempts", attempt);
      device = dynamic_cast<DivAreDevice *>(slot.GetDevice());
      if (device == nullptr) {
        show_message_box(TranslateText("Reopen left no active device."),
                         product, MB_OK | MB_ICONERROR);
        ReturnSlot();
        return;
      }

      Refresh();
      UpdateRows();
      return;
    }

    if (attempt == 1 || attempt == 50)
      LogFormat("RebootStick: borrow attempt {} failed (state={}, "
                "has_device={})", attempt, StateName(slot.GetPortStatus()),
                slot.GetDevice() != nullptr);
    std::this_thread::sleep_for(100ms);
  }

  show_message_box(TranslateText("Could not re-acquire device after reboot."),
                   product, MB_OK | MB_ICONERROR);
}

void
ShowManageDivAreDialog(DeviceDescriptor &slot)
{
  auto *device = dynamic_cast<DivAreDevice *>(slot.GetDevice());
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (device == nullptr || main == nullptr) {
    NullOperationEnvironment env;
    slot.EnableNMEA(env);
    slot.Release();
    return;
  }

  const auto &texts =
    GetDivAreProductTexts(slot.IsDriver("RemoteStick") ? "RemoteStick"
                                                       : "RotaryPanel");
  const DialogLook &look = UIGlobals::GetDialogLook();
  auto widget = std::make_unique<ManageRemoteWidget>(look, slot, *device,
                                                     texts);
  widget->Refresh();

  WidgetDialog dialog(WidgetDialog::Auto{}, *main, look, texts.title,
                      std::move(widget));
  dialog.AddButton(TranslateText("OK"), 2);
  dialog.AddButton(TranslateText("Cancel"), UI::ModalForm::RESULT_CANCEL);
  dialog.ShowModal();
}
