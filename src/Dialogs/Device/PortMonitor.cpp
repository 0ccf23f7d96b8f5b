#include "PortMonitor.hpp"
#include "Device/Descriptor/DeviceDescriptor.hpp"
#include "Device/Descriptor/DeviceHooks.hpp"
#include "Foundation/OS/PluggableOperationEnvironment.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/Widget.hpp"
#include "Shell/MainWindow.hpp"
#include "Toolkit/Controls/TerminalWindow.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Look/Look.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/StaticString.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

bool
PortTerminalBridge::DataReceived(std::span<const std::byte> src) noexcept
{
  {
    const std::lock_guard lock{mutex};
    if (read > 0) {
      std::memmove(buffer, buffer + read, fill - read);
      fill -= read;
      read = 0;
    }

    const std::size_t n = std::min(src.size(), BUFFER_SIZE - fill);
    std::memcpy(buffer + fill, src.data(), n);
    fill += n;
  }

  notify.SendNotification();
  return true;
}

void
PortTerminalBridge::Flush() noexcept
{
  while (true) {
    char chunk[CHUNK_SIZE];
    std::size_t n;
    {
      const std::lock_guard lock{mutex};
      n = std::min(fill - read, CHUNK_SIZE);
      if (n == 0) {
        fill = read = 0;
        return;
      }
      std::memcpy(chunk, buffer + read, n);
      read += n;
    }
    sink(chunk, n);
  }
}

namespace {

class PortMonitorWidget final : public WindowWidget {
  DeviceDescriptor &device;
  const Font &font;
  std::unique_ptr<PortTerminalBridge> bridge;
  Button *pause_button = nullptr;
  bool paused = false;

public:
  PortMonitorWidget(DeviceDescriptor &_device, const Font &_font) noexcept
    :device(_device), font(_font) {}

  ~PortMonitorWidget() noexcept override {
    /* the bridge may go only once the descriptor no longer knows it */
    RemoveBridge();
  }

  void CreateButtons(WidgetDialog &dialog) {
    dialog.AddButton(TranslateText("Clear"), [this]{
      GetTerminal().Clear();
    });
    dialog.AddButton(TranslateText("Reconnect"), [this]{ Reconnect(); });
    pause_button = &dialog.AddButton(TranslateText("Pause"), [this]{
      TogglePause();
    });
  }

  TerminalWindow &GetTerminal() const noexcept {
    return static_cast<TerminalWindow &>(GetWindow());
  }

  /* Widget */
  PixelSize GetMinimumSize() const noexcept override {
    return {320, 160};
  }

  PixelSize GetMaximumSize() const noexcept override {
    return {4096, 4096};
  }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    WindowStyle style;
    style.Hide();
    auto terminal = std::make_unique<TerminalWindow>(font);
    terminal->Create(&parent, rc, style);
    TerminalWindow &t = *terminal;
    SetWindow(std::move(terminal));

    RemoveBridge();
    bridge = std::make_unique<PortTerminalBridge>([&t](const char *data,
                                                       std::size_t length) {
      t.Write(data, length);
    });
    if (!paused)
      device.SetMonitor(bridge.get());
  }

  void Unprepare() noexcept override {
    device.SetMonitor(nullptr);
    DeleteWindow();
  }

private:
  void RemoveBridge() noexcept {
    /* SetMonitor() waits for a delivery in progress */
    device.SetMonitor(nullptr);
    bridge.reset();
  }

  void Reconnect() {
    if (device.IsOccupied()) {
      show_message_box(TranslateText("Device is occupied"),
                     TranslateText("Reconnect"), MB_OK | MB_ICONERROR);
      return;
    }
    device.Reopen(GetSharedBackgroundEnvironment());
  }

  void TogglePause() {
    paused = !paused;
    device.SetMonitor(paused ? nullptr : bridge.get());
    if (pause_button != nullptr)
      pause_button->SetCaption(paused ? TranslateText("Resume") : TranslateText("Pause"));
  }
};

/** Cut at a whole UTF-8 character. */
void
TruncateUtf8(char *s, std::size_t size) noexcept
{
  std::size_t n = std::strlen(s);
  if (n + 1 < size)
    return;
  n = size - 1;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
    --n;
  s[n] = 0;
}

} // namespace

void
ShowPortMonitor(DeviceDescriptor &device)
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return;

  char port_name[64];
  device.GetConfig().GetPortName(port_name, sizeof(port_name));

  char caption[160];
  std::snprintf(caption, sizeof(caption), "%s: %s",
                TranslateText("Port monitor"), port_name);
  TruncateUtf8(caption, 128);

  const MainWindow *main = GetMainWindow();
  const Font &font = main != nullptr && main->GetLook() != nullptr
    ? main->GetLook()->monitor_font
    : UIGlobals::GetDialogLook().text_font;

  TWidgetDialog<PortMonitorWidget> dialog(WidgetDialog::Auto{}, *parent,
                                          UIGlobals::GetDialogLook(), caption);
  dialog.AddButton(TranslateText("Close"), IDOK);
  auto &widget = dialog.CreateWidget(device, font);
  widget.CreateButtons(dialog);
  dialog.ShowModal();
}
