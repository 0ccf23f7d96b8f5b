#include "InstallHooks.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "RecordingLogger/Logger.hpp"
#include "RecordingLogger/NMEALogger.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "Storage/DataLayoutMigration.hpp"
#include "Storage/Download/BackgroundDownloadProgress.hpp"
#include "Storage/StorageHooks.hpp"

#include <vector>

void
ShellHooks::InstallStorageHooks() noexcept
{
  /* the background download bar stands above the map */
  set_main_top_widget.Install([](std::unique_ptr<Widget> w) {
    MainWindow *main_window = GetMainWindow();
    if (main_window == nullptr)
      return false;
    const bool remove = w == nullptr;
    main_window->SetTopWidget(std::move(w));
    return remove || main_window->GetTopWidget() != nullptr;
  });
  get_main_top_widget.Install([]() -> const Widget * {
    const MainWindow *main_window = GetMainWindow();
    return main_window != nullptr ? main_window->GetTopWidget() : nullptr;
  });

  /* backup and restore: the files being recorded, the type folders of
     an older layout, the flying state */
  get_files_being_written.Install([] {
    std::vector<AllocatedPath> paths;
    if (backend_components == nullptr)
      return paths;
    if (auto *nmea = backend_components->nmea_logger.get())
      if (auto path = nmea->GetPath(); !path.IsNull())
        paths.push_back(std::move(path));
    if (auto *igc = backend_components->igc_logger.get();
        igc != nullptr && igc->IsLoggerActive())
      if (auto path = igc->GetFilename(); !path.IsNull())
        paths.push_back(std::move(path));
    return paths;
  });
  guess_data_file_directory.Install([](Path file) {
    return GetMigrationTarget(file);
  });
  is_flying.Install([] {
    return GetUIBlackboard().Calculated().flight.flying;
  });
}
