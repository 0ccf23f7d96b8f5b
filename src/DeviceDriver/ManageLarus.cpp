#include "ManageLarus.hpp"
#include "FlightData/DeviceInfo.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Toolkit/Window/ModalForm.hpp"

ManageLarusWidget::ManageLarusWidget(const DialogLook &look,
                                     const DeviceInfo &info)
  :RowFormWidget(look), version(GetVersionText(info))
{
}

std::string
ManageLarusWidget::GetVersionText(const DeviceInfo &info)
{
  std::string text;
  for (const char ch : std::string_view{info.software_version}) {
    if (text.size() >= 63)
      break;
    if (static_cast<unsigned char>(ch) < 0x80)
      text.push_back(ch);
  }

  return text.empty() ? std::string{TranslateText("Unknown")} : text;
}

void
ManageLarusWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  RowFormWidget::Prepare(parent, rc);
  AddReadOnly(TranslateText("Firmware version"), nullptr, version.c_str());
}

void
ShowManageLarusDialog(const DeviceInfo &info)
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return;

  const DialogLook &look = UIGlobals::GetDialogLook();
  WidgetDialog dialog(WidgetDialog::Auto{}, *main, look, "Larus",
                      std::make_unique<ManageLarusWidget>(look, info));
  dialog.AddButton(TranslateText("Close"), UI::ModalForm::RESULT_CANCEL);
  dialog.ShowModal();
}
