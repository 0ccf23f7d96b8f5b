#include "PortPicker.hpp"
#include "Device/Config/PortList.hpp"
#include "Device/Serial/SerialPortDetection.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Controls/ListItemRenderer.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"

static const char *
KindName(SerialPortKind kind) noexcept
{
  switch (kind) {
  case SerialPortKind::Usb:
    return "usb";
  case SerialPortKind::Bluetooth:
    return "bluetooth";
  case SerialPortKind::BluetoothLe:
    return "bluetooth-le";
  case SerialPortKind::Other:
    break;
  }
  return "unknown";
}

void
FillPorts(DataFieldEnum &df, const DeviceConfig &config,
          std::span<const DeviceConfig> slots,
          const SerialPortDetection &detection)
{
  if (!detection.serial_ports_found)
    LogFormat("PortPicker: no serial ports (/sys/class/tty is missing)");
  else
    for (const auto &p : detection.ports)
      LogFormat("PortPicker: {} ({}) class={}{}{}", p.port_name,
                p.display_name,
                KindName(p.kind),
                p.hidden_reason != nullptr ? " hidden: " : "",
                p.hidden_reason != nullptr ? p.hidden_reason : "");

  const PortList list = FillPorts(config, detection, slots);

  df.ClearChoices();
  unsigned n = 0;
  for (const auto &e : list.GetEntries()) {
    const bool fixed = n++ < NUM_FIXED_PORTS;
    df.AddChoice(e.id, e.name.c_str(),
                 fixed ? TranslateText(e.display.c_str())
                       : (e.display.empty() ? nullptr : e.display.c_str()),
                 e.help.empty() ? nullptr : e.help.c_str());
  }

  if (const auto *selected = list.GetSelected())
    df.SetValue(selected->id);
}

PortType
GetSelectedPortType(const DataFieldEnum &df) noexcept
{
  if (df.Count() == 0)
    return PortType::Disabled;
  return GetPortEntryType(df.GetValue());
}

const char *
GetPortTypeTag(PortType type) noexcept
{
  switch (type) {
  case PortType::Bluetooth:
    return "Bluetooth";
  case PortType::BleSensor:
    return TranslateText("BLE sensor");
  case PortType::BlePort:
    return TranslateText("BLE port");
  case PortType::UsbSerial:
    return TranslateText("USB serial");
  default:
    return nullptr;
  }
}

namespace {

class PortPickerWidget final : public ListWidget {
  DataFieldEnum &df;
  const ComboList list;
  TextRowRenderer row_renderer;
  unsigned row_height = 0;
  WidgetDialog &dialog;

public:
  PortPickerWidget(DataFieldEnum &_df, WidgetDialog &_dialog)
    :df(_df), list(_df.CreateComboList(nullptr)), dialog(_dialog) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    const DialogLook &look = UIGlobals::GetDialogLook();
    row_height = row_renderer.CalculateLayout(look.text_font);
    ListControl &control = CreateList(parent, look, rc, row_height);
    control.SetLength(list.size());
    if (list.current_index >= 0 && unsigned(list.current_index) < list.size())
      control.SetCursorIndex(list.current_index);
  }

  bool Save(bool &changed) noexcept override {
    if (list.size() == 0)
      return true;
    const unsigned cursor = GetList().GetCursorIndex();
    if (cursor >= list.size())
      return true;
    const auto &item = list[cursor];
    if (unsigned(item.int_value) != df.GetValue()) {
      df.SetFromCombo(item.int_value, item.string_value.c_str());
      changed = true;
    }
    return true;
  }

  unsigned GetRowHeight() const noexcept override { return row_height; }

  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned i) noexcept override {
    if (i >= list.size())
      return;
    const auto &item = list[i];
    PixelRect text_rc = rc;
    if (const char *tag = GetPortTypeTag(GetPortEntryType(unsigned(item.int_value))))
      text_rc.right = row_renderer.DrawRightColumn(canvas, rc, tag);
    row_renderer.DrawTextRow(canvas, text_rc, item.display_string);
  }

  bool CanActivateItem(unsigned) const noexcept override { return true; }

  void OnActivateItem(unsigned) noexcept override {
    dialog.SetModalResult(IDOK);
  }
};

} // namespace

bool
ShowPortPicker(DataFieldEnum &df, const char *caption)
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return false;

  TWidgetDialog<PortPickerWidget> dialog(WidgetDialog::Auto{}, *parent,
                                         UIGlobals::GetDialogLook(), caption);
  auto &widget = dialog.CreateWidget(df, dialog);
  dialog.AddButton(TranslateText("Select"), IDOK);
  dialog.AddButton(TranslateText("Cancel"), IDCANCEL);
  if (dialog.ShowModal() != IDOK)
    return false;

  bool changed = false;
  widget.Save(changed);
  return changed;
}
