#include "Install.hpp"
#include "WeGlideTasks.hpp"
#include "WeGlideUpload.hpp"
#include "Dialogs/Config/InternalLinks.hpp"
#include "Dialogs/Task/TaskManagerDialog.hpp"
#include "DeviceDriver/FlightDownload.hpp"
#include "RecordingLogbook/GlueRecorderDownload.hpp"
#include "Shell/Input/EventSeams.hpp"

#include <string>

void
InstallWeGlideDialogs() noexcept
{
  /* the event passes "upload" or the link of the settings page */
  InputEvents::InstallEventSeam("UploadIGCFile", [](std::string_view argument) {
    if (argument == "upload")
      ShowExportFlightsDialog(ExportFlightsMode::WEGLIDE_UPLOAD);
    else
      HandleInternalLink(std::string{argument}.c_str());
  });
  InputEvents::InstallEventSeam("ExportFlights", [](std::string_view) {
    ShowExportFlightsDialog(ExportFlightsMode::EXPORT);
  });

  prompt_weglide_upload.Install(PromptWeGlideUpload);
  prompt_weglide_upload_after_auto_download.Install(PromptWeGlideUpload);

  create_weglide_task_page.Install(CreateWeGlidePanel);
}
