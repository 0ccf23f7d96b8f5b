#include "DeviceFlows.hpp"
#include "DeviceJobs.hpp"
#include "Device/Descriptor/DeviceBorrowGuard.hpp"
#include "Device/Manager/MultipleDevices.hpp"
#include "Device/Port/OperationCancelled.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Toolkit/Job/MessageOperationEnvironment.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"

#include <exception>

namespace {

/** The outcome of one declaration, or nothing after a cancel. */
void
DeclareToDevice(DeviceDescriptor &device, const Declaration &declaration,
                const Waypoint *home, const char *caption)
{
  const char *const failed = TranslateText("Error occurred,\nTask NOT declared!");

  TriStateJobResult result;
  try {
    MessageOperationEnvironment env;
    const DeviceBorrowGuard guard{device, env};

    TriStateJob<DeclareJob> job{device, declaration, home};
    RunJobDialog("", job, true);
    result = job.GetResult();
  } catch (const OperationCancelled &) {
    return;
  } catch (...) {
    ShowErrorMessage(failed, std::current_exception(), caption);
    return;
  }

  switch (result) {
  case TriStateJobResult::Success:
    show_message_box(TranslateText("Task declared!"), caption,
                     MB_OK | MB_ICONINFORMATION);
    break;

  case TriStateJobResult::Error:
    show_message_box(failed, caption, MB_OK | MB_ICONERROR);
    break;

  case TriStateJobResult::Cancelled:
    break;
  }
}

} // namespace

void
DeclareTaskToDevices(MultipleDevices &devices, const Declaration &declaration,
                     const Waypoint *home)
{
  bool found_logger = false;

  for (unsigned i = 0; i < MultipleDevices::COUNT; ++i) {
    DeviceDescriptor &device = devices[i];
    if (!device.CanDeclare() || device.GetPortStatus() != PortStatus::Ready)
      continue;

    found_logger = true;

    if (device.IsOccupied())
      continue;

    const char *const display_name = device.GetDisplayName();
    const char *const caption = display_name != nullptr
      ? TranslateText(display_name)
      : TranslateText("Declare task");

    if (show_message_box(TranslateText("Declare task?"), caption,
                         MB_YESNO | MB_ICONQUESTION) != IDYES)
      continue;

    if (!device.Reserve())
      continue;

    DeclareToDevice(device, declaration, home, caption);
  }

  if (!found_logger)
    show_message_box(TranslateText("No logger connected"),
                     TranslateText("Declare task"),
                     MB_OK | MB_ICONINFORMATION);
}

bool
DownloadFlightsFromDevice(MultipleDevices &devices, const LoggerSettings &logger,
                          unsigned recorder, bool automatic)
{
  const char *const caption = TranslateText("Download flight");

  const unsigned slot = recorder == 0
    ? logger.recorder1_device
    : (recorder == 1 ? logger.recorder2_device : 0);

  if (slot == 0 || slot > MultipleDevices::COUNT) {
    if (!automatic)
      show_message_box(TranslateText("No device is set for this recorder in the logger settings."),
                       caption, MB_OK | MB_ICONINFORMATION);
    return false;
  }

  DeviceDescriptor &device = devices[slot - 1];

  if (!device.IsLogger() || device.GetPortStatus() != PortStatus::Ready) {
    if (!automatic)
      show_message_box(TranslateText("Device is not connected"), caption,
                       MB_OK | MB_ICONERROR);
    return false;
  }

  if (!device.Reserve()) {
    if (!automatic)
      show_message_box(TranslateText("Device is occupied"), caption,
                       MB_OK | MB_ICONERROR);
    return false;
  }

  try {
    MessageOperationEnvironment env;
    const DeviceBorrowGuard guard{device, env};

    if (!automatic) {
      run_interactive_flight_download(device, env);
      return false;
    }

    return run_automatic_flight_download(device, recorder, env);
  } catch (const OperationCancelled &) {
    return false;
  } catch (...) {
    if (automatic)
      LogError(std::current_exception());
    else
      ShowError(std::current_exception(), caption);
    return false;
  }
}
