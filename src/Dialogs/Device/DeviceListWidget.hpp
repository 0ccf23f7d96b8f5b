#pragma once

#include "DeviceListModel.hpp"
#include "Device/Descriptor/DeviceDescriptor.hpp"
#include "Device/Manager/MultipleDevices.hpp"
#include "Device/Port/PortListener.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Shell/MainWindow.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Foundation/OS/Translation.hpp"
#include "FlightDataBlackboard/BlackboardListener.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Toolkit/Window/Notify.hpp"

#include <array>
#include <string>
#include <vector>

class DeviceBlackboard;

/**
 * The rows of the device slots with their status; the buttons act on
 * the cursor's slot.
 */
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

    separator_height = GetDeviceListSeparatorHeight(count, 8 * Layout::scale_1024 / 1024);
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

  /** What a row shows. */
  struct RowContent {
    std::string title;
    /** the second line of a slot that is not alive */
    std::string status;
    /** with a "; " and a bold "Debug" after #status */
    bool status_debug = false;
    /** the flag line of an alive slot */
    std::vector<DeviceListItem> items;
  };

  unsigned GetRowCount() const noexcept {
    return count;
  }

  /** The slot of row @p row. */
  unsigned GetRowSlot(unsigned row) const noexcept {
    return indices[row];
  }

  [[gnu::pure]] RowContent GetRowContent(unsigned row) const;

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

