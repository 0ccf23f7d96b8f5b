#include "GlueRecorderDownload.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "DeviceDriver/DeviceText.hpp"
#include "DeviceDriver/FlightDownload.hpp"
#include "Device/Job/DeviceFlows.hpp"
#include "Device/Job/DeviceJobs.hpp"
#include "Device/Job/RecordedFlight.hpp"
#include "Device/Manager/MultipleDevices.hpp"
#include "Recording/IGC/IGCFormat.hpp"
#include "Foundation/IO/FileTransaction.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"

#include <fmt/printf.h>

bool
AutoDownloadFlight(DeviceDescriptor &device, std::string_view recorder_id)
{
  RecordedFlightList list;
  try {
    if (RunReadFlightListJob(device, list) != TriStateJobResult::Success ||
        list.empty())
      return false;
  } catch (...) {
    LogErrorWithMessage(std::current_exception(),
                        "Automatic flight list download failed");
    return false;
  }

  const RecordedFlightInfo &flight = list[list.FindNewest()];
  const AllocatedPath igc_folder = CreateLocalDirectory("igc");

  /* downloaded before: the file of the configured recorder is there */
  if (recorder_id.size() > 5 && flight.date.IsPlausible()) {
    const std::string name =
      FormatIGCFilename(flight.date,
                        DeviceText::FileNamePart(recorder_id.substr(0, 3)),
                        DeviceText::FileNamePart(recorder_id.substr(3, 3)),
                        list.FlightNumberOfDay(flight));
    if (File::Exists(AllocatedPath::Build(igc_folder, name)))
      return false;
  }

  FileTransaction transaction{AllocatedPath::Build(igc_folder, "temp.igc")};
  try {
    if (RunDownloadFlightJob(device, flight, transaction.GetTemporaryPath()) !=
        TriStateJobResult::Success)
      return false;
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "Automatic flight download failed");
    return false;
  }

  try {
    /* the header's bytes come from the device: only letters and digits
       reach the file name */
    const std::string name =
      MakeDownloadFileName(transaction.GetTemporaryPath(), list, flight);
    const AllocatedPath final_path = AllocatedPath::Build(igc_folder, name);
    transaction.SetPath(final_path);
    transaction.Commit();
    LogFormat("Downloaded flight {}", name);

    update_logbook();
    prompt_weglide_upload_after_auto_download(final_path);
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "Automatic flight download failed");
    return false;
  }

  return true;
}

GlueRecorderDownload::GlueRecorderDownload(UIBlackboard &_blackboard,
                                           MultipleDevices *_devices)
  :blackboard(_blackboard), devices(_devices)
{
  blackboard.AddListener(*this);
}

GlueRecorderDownload::~GlueRecorderDownload() noexcept
{
  blackboard.RemoveListener(*this);
  timer.Cancel();
}

void
GlueRecorderDownload::OnCalculatedUpdate(const MoreData &basic,
                                         const DerivedInfo &calculated)
{
  if (basic.gps.replay || basic.gps.simulator)
    return;

  const bool flying = calculated.flight.flying;
  if (flying == last_flying)
    return;

  last_flying = flying;
  if (flying)
    timer.Cancel();
  else
    timer.Schedule(DELAY);
}

void
GlueRecorderDownload::OnTimer()
{
  if (blackboard.Calculated().flight.flying || devices == nullptr)
    return;

  const LoggerSettings &logger = blackboard.GetComputerSettings().logger;
  for (unsigned recorder = 0; recorder < 2; ++recorder) {
    const unsigned slot = recorder == 0 ? logger.recorder1_device
      : logger.recorder2_device;
    if (slot == 0)
      continue;

    LogFormat("Recorder {}: automatic download after the landing", recorder + 1);
    if (DownloadFlightsFromDevice(*devices, logger, recorder, true)) {
      LogFormat("Recorder {}: flight downloaded", recorder + 1);
      const std::string text =
        fmt::sprintf(TranslateText("Recorder %u: flight downloaded"), recorder + 1);
      AddStatusMessage(text.c_str());
    } else
      LogFormat("Recorder {}: nothing downloaded (not connected, no new flight or an error)",
                recorder + 1);
  }
}
