#include "Install.hpp"
#include "Dialogs/Config/ConfigChanges.hpp"
#include "Dialogs/System/SiteConfigPanel.hpp"
#include "Dialogs/WeGlide/WeGlideUpload.hpp"
#include "Shell/Input/EventSeams.hpp"
#include "Storage/DataManagementDialog.hpp"
#include "Storage/FlightExport.hpp"
#include "Storage/StorageLocationPicker.hpp"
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

  /* the flight list's "Choose location" and "Export" */
  pick_storage_location.Install([]() -> std::optional<std::string> {
    if (const auto chosen = PickStorageLocation(); !chosen.IsNull())
      return std::string{chosen.c_str()};
    return std::nullopt;
  });
  export_selected_flights.Install([](FileMultiSelectWidget &list,
                                     const std::string &) {
    /* the target is the last location, which the picker keeps */
    ExportFlights(list);
  });
}
