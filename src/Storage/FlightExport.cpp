#include "FlightExport.hpp"
#include "Backup.hpp"
#include "StorageDevice.hpp"
#include "StorageLocationPicker.hpp"
#include "StorageManager.hpp"
#include "TransferJobs.hpp"
#include "RecordingReplay/FlightContainer.hpp"
#include "Forms/List/FileMultiSelectWidget.hpp"
#include "Forms/Progress/JobDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"

void
ExportFlights(FileMultiSelectWidget &list)
{
  const char *caption = TranslateTextInContext("Menu", "Export flights");

  const auto selected = list.GetSelectedPaths();
  if (selected.empty()) {
    ShowNoFlightSelectedMessage();
    return;
  }

  AllocatedPath target{nullptr};
  if (!GetLastStorageLocation().IsNull())
    target = AllocatedPath{GetLastStorageLocation()};
  else
    target = PickStorageLocation();
  if (target.IsNull())
    return;

  auto device = FindStorageDeviceForPath(target.c_str());
  if (device == nullptr) {
    show_message_box(FormatDeviceNotFound(TranslateTextInContext("Storage", "Target")).c_str(),
                     caption, MB_OK | MB_ICONERROR);
    return;
  }

  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return;

  std::vector<AllocatedPath> files;
  files.reserve(selected.size());
  for (const auto &path : selected)
    files.emplace_back(Path{path.c_str()});

  unsigned exported = 0, skipped = 0, failed = 0;
  ExportJob job{std::move(files), std::move(device), exported, skipped,
                failed};
  try {
    if (!JobDialog(*main, UIGlobals::GetDialogLook(), caption, job, true))
      return;
  } catch (...) {
    ShowError(std::current_exception(), caption);
    return;
  }

  show_message_box(FormatExportResult(exported, skipped, failed,
                                      job.failed_names).c_str(),
                   caption,
                   MB_OK | (failed > 0 ? MB_ICONERROR : MB_ICONINFORMATION));
}
