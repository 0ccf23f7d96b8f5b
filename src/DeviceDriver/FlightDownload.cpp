#include "FlightDownload.hpp"
#include "DeviceText.hpp"
#include "FLARM/FlarmHub.hpp"
#include "Device/Descriptor/DeviceDescriptor.hpp"
#include "Device/Job/DeviceJobs.hpp"
#include "Device/Job/RecordedFlight.hpp"
#include "Device/Port/OperationCancelled.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Foundation/IO/FileTransaction.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/Event/CoInjectTask.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Recording/IGC/IGCFormat.hpp"
#include "NetClient/Curl/Global.hpp"

#include <fmt/format.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

Co::Task<void>
StoreResult(Co::Task<bool> task, bool &result)
{
  result = co_await task;
}

bool
IsValidTime(const BrokenTime &t) noexcept
{
  return t.hour <= 23 && t.minute <= 59 && t.second <= 59;
}

void
ShowInfo(const char *text, const char *caption)
{
  show_message_box(TranslateText(text), caption, MB_OK | MB_ICONINFORMATION);
}

void
ShowFailure(const char *text, const char *caption)
{
  show_message_box(TranslateText(text), caption, MB_OK | MB_ICONERROR);
}

/** The device type, or empty; nothing when the user cancelled. */
std::optional<std::string>
ReadDeviceType(DeviceDescriptor &device)
{
  char buffer[32] = "";
  try {
    TriStateJob<ReadFlarmDeviceTypeJob> job{device, buffer, sizeof(buffer)};
    if (!RunJobDialog("", job, true))
      return std::nullopt;

    switch (job.GetResult()) {
    case TriStateJobResult::Success:
      return std::string{buffer};
    case TriStateJobResult::Error:
      return std::string{};
    case TriStateJobResult::Cancelled:
      return std::nullopt;
    }
  } catch (const OperationCancelled &) {
    return std::nullopt;
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "FLARM DEVTYPE request failed");
  }
  return std::string{};
}

} // namespace

std::optional<bool>
RunCoOperationWaiting(const char *, const CoOperation &operation,
                      OperationEnvironment &env)
{
  if (global_curl == nullptr)
    return false;

  std::mutex mutex;
  std::condition_variable cond;
  bool done = false;
  std::exception_ptr error;
  bool result = false;

  Co::InjectTask inject{global_curl->GetEventLoop()};
  inject.Start(StoreResult(operation(env), result),
               [&](std::exception_ptr e) {
                 const std::lock_guard lock{mutex};
                 error = std::move(e);
                 done = true;
                 cond.notify_all();
               });

  std::unique_lock lock{mutex};
  while (!done) {
    if (env.IsCancelled()) {
      lock.unlock();
      inject.Cancel();
      return std::nullopt;
    }
    cond.wait_for(lock, 100ms);
  }

  if (error)
    std::rethrow_exception(error);
  return result;
}

std::string
GetFlarmHubAddress(const DeviceConfig &config)
{
  if (config.port_type == PortType::TcpClient && !config.ip_address.empty())
    return std::string{config.ip_address.c_str()};

  return Profile::Get(FlarmHub::ADDRESS_KEY, FlarmHub::DEFAULT_ADDRESS);
}

bool
IsFlarmHubDevice(std::string_view device_type) noexcept
{
  return device_type.find("Flex") != device_type.npos ||
    device_type.find("Fusion") != device_type.npos;
}

std::string
FormatDownloadItem(const RecordedFlightInfo &flight)
{
  char buffer[64];
  if (flight.date.IsPlausible())
    std::snprintf(buffer, sizeof(buffer), "%04u/%02u/%02u %02u:%02u",
                  flight.date.year, flight.date.month, flight.date.day,
                  flight.start_time.hour, flight.start_time.minute);
  else
    std::snprintf(buffer, sizeof(buffer), "----/--/-- %02u:%02u",
                  flight.start_time.hour, flight.start_time.minute);

  std::string item = buffer;
  if (IsValidTime(flight.end_time)) {
    std::snprintf(buffer, sizeof(buffer), "-%02u:%02u",
                  flight.end_time.hour, flight.end_time.minute);
    item += buffer;
  }
  return item;
}

std::string
MakeDownloadFileName(Path downloaded, const RecordedFlightList &list,
                     const RecordedFlightInfo &flight)
{
  IGCHeader header;
  BrokenDate date;
  ReadIGCMetaData(downloaded, header, date);

  const unsigned number = header.flight != 0
    ? header.flight
    : list.FlightNumberOfDay(flight);

  /* the bytes of the A record come from the device: only letters and
     digits reach the file name */
  return FormatIGCFilename(date, DeviceText::FileNamePart(header.manufacturer),
                           DeviceText::FileNamePart(header.id), number);
}

void
DownloadFlarmFlights(DeviceDescriptor &device)
{
  const char *const caption = TranslateText("Download flight");

  const auto device_type = ReadDeviceType(device);
  if (!device_type)
    return;

  const bool hub = IsFlarmHubDevice(*device_type);
  const std::string address = hub ? GetFlarmHubAddress(device.GetConfig()) : "";

  RecordedFlightList list;
  if (!hub) {
    switch (RunReadFlightListJob(device, list)) {
    case TriStateJobResult::Success:
      break;
    case TriStateJobResult::Error:
      ShowFailure(N_("Failed to download flight list."), caption);
      return;
    case TriStateJobResult::Cancelled:
      return;
    }
  } else {
    LogFormat("FLARM: {} flight log is read from the Hub at {}",
              *device_type, address);

    /* the Hub takes over; the slot reconnects after the flow */
    device.ReopenAfterDelayBorrowed();

    QuietOperationEnvironment env;
    std::optional<bool> result = false;
    try {
      /* without the HTTP client the Hub is as good as unreachable */
      if (global_curl != nullptr)
        result = run_co_operation(caption, [&](ProgressListener &progress) {
          return FlarmHub::ReadFlightList(*global_curl, address, list,
                                          progress);
        }, env);
    } catch (...) {
      ShowErrorMessage(TranslateText("Failed to download flight list."),
                       std::current_exception(), caption);
      return;
    }

    if (!result)
      return;

    if (!*result) {
      ShowInfo(N_("Connect to the device Wi-Fi to download flights from this FLARM."),
               caption);
      return;
    }
  }

  if (list.empty()) {
    ShowInfo(N_("Logger is empty."), caption);
    return;
  }

  const AllocatedPath igc_folder = CreateLocalDirectory("igc");

  std::vector<std::string> items;
  for (const auto &flight : list)
    items.push_back(FormatDownloadItem(flight));

  while (true) {
    const auto choice = pick_flight_to_download(caption, items,
                                                unsigned(list.FindNewest()));
    if (!choice || *choice >= list.size())
      return;

    const RecordedFlightInfo &flight = list[*choice];

    FileTransaction transaction{AllocatedPath::Build(igc_folder, "temp.igc")};
    const Path tmp = transaction.GetTemporaryPath();

    if (hub) {
      QuietOperationEnvironment env;
      std::optional<bool> result;
      try {
        if (global_curl == nullptr)
          throw std::runtime_error("No HTTP client");
        result = run_co_operation(caption, [&](ProgressListener &progress) -> Co::Task<bool> {
          co_await FlarmHub::DownloadFlight(*global_curl, address,
                                            FlarmHub::GetFlightIndex(flight),
                                            AllocatedPath{tmp}, progress);
          co_return true;
        }, env);
      } catch (const OperationCancelled &) {
        continue;
      } catch (...) {
        ShowErrorMessage(TranslateText("Failed to download flight."),
                         std::current_exception(), caption);
        return;
      }

      if (!result)
        continue;
    } else {
      TriStateJobResult result;
      try {
        result = RunDownloadFlightJob(device, flight, tmp);
      } catch (const OperationCancelled &) {
        continue;
      } catch (...) {
        ShowErrorMessage(TranslateText("Failed to download flight."),
                         std::current_exception(), caption);
        return;
      }

      if (result == TriStateJobResult::Cancelled)
        continue;
      if (result == TriStateJobResult::Error) {
        ShowFailure(N_("Failed to download flight."), caption);
        return;
      }
    }

    const std::string name = MakeDownloadFileName(tmp, list, flight);
    const AllocatedPath final_path = AllocatedPath::Build(igc_folder, name);
    transaction.SetPath(final_path);
    try {
      transaction.Commit();
      LogFormat("Downloaded flight {}", name);
    } catch (...) {
      ShowError(std::current_exception(), caption);
    }

    update_logbook();
    prompt_weglide_upload(final_path);

    if (show_message_box(TranslateText("Do you want to download another flight?"),
                         caption, MB_YESNO | MB_ICONQUESTION) != IDYES)
      return;
  }
}
