#include "Install.hpp"
#include "Dialogs/Config/ConfigChanges.hpp"
#include "Dialogs/System/SiteConfigPanel.hpp"
#include "Dialogs/WeGlide/WeGlideUpload.hpp"
#include "Shell/Input/EventSeams.hpp"
#include "Storage/DataManagementDialog.hpp"
#include "Foundation/OS/Translation.hpp"

#include <string_view>

void
InstallStorageDialogs() noexcept
{
  InputEvents::InstallEventSeam("DataManagement", [](std::string_view) {
    ShowDataManagementDialog();
  });

  show_site_files_panel.Install([]{
    ShowConfigPanelDialog(TranslateText("Site Files"), CreateSiteConfigPanel);
  });
  show_export_flights_dialog.Install([]{
    ShowExportFlightsDialog(ExportFlightsMode::EXPORT);
  });
}
