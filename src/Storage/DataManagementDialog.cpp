#include "DataManagementDialog.hpp"
#include "AdvancedFileExplorer.hpp"
#include "BackupManagerDialog.hpp"
#include "ImportDataDialog.hpp"
#include "StorageLocationPicker.hpp"
#include "FileManager/ManagedFileListWidget.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/Translation.hpp"

void
DataManagementWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  RowFormWidget::Prepare(parent, rc);

  if (!embedded) {
    AddButton(TranslateTextInContext("Button", "Navigation & Flight Resources"),
              []{ show_site_files_panel(); });
    AddButton(TranslateTextInContext("Button", "Download manager"),
              ShowFileManager);
  }
  AddButton(TranslateTextInContext("Button", "Export flights"),
            []{ show_export_flights_dialog(); });
  AddButton(TranslateTextInContext("Button", "Import data"),
            ShowImportDataDialog);
  AddButton(TranslateTextInContext("Button", "Backup manager"),
            ShowBackupManagerForChosenLocation);
  AddButton(TranslateTextInContext("Button", "Advanced File Explorer"),
            ShowAdvancedFileExplorerDialog);
}

FileManagerPanel::FileManagerPanel(std::unique_ptr<ManagedFileListWidget> list) noexcept
  :ButtonPanelWidget(std::move(list), Alignment::BOTTOM) {}

ManagedFileListWidget &
FileManagerPanel::GetList() const noexcept
{
  return static_cast<ManagedFileListWidget &>(GetWidget());
}

void
FileManagerPanel::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  /* the page is prepared each time it is shown; its buttons stay */
  if (!buttons_created) {
    GetList().CreateButtons(GetButtonPanel());
    buttons_created = true;
  }
  ButtonPanelWidget::Prepare(parent, rc);
}

void
ShowBackupManagerForChosenLocation()
{
  if (const auto location = PickStorageLocation(); !location.IsNull())
    ShowBackupManagerDialogWithTarget(location.c_str());
}

void
ShowDataManagementDialog()
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return;

  TWidgetDialog<DataManagementWidget>
    dialog(WidgetDialog::Auto{}, *main, UIGlobals::GetDialogLook(),
           TranslateTextInContext("Menu", "Data Management"));
  dialog.AddButton(TranslateTextInContext("Button", "Back"), 3);
  dialog.CreateWidget(UIGlobals::GetDialogLook(), false);
  dialog.ShowModal();
}

std::unique_ptr<Widget>
CreateDataManagementPanel()
{
  return std::make_unique<DataManagementWidget>(UIGlobals::GetDialogLook(),
                                                true);
}

std::unique_ptr<Widget>
CreateFileManagerPanel()
{
  return std::make_unique<FileManagerPanel>(std::make_unique<ManagedFileListWidget>());
}
