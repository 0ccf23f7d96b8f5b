#include "DeviceJobs.hpp"
#include "Device/Descriptor/DeviceDescriptor.hpp"
#include "Device/Descriptor/DriverQueries.hpp"
#include "Device/Interface/Device.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

template<typename T>
void
TriStateJob<T>::Run(OperationEnvironment &env)
{
  if (job.Run(env))
    result = TriStateJobResult::Success;
  else if (env.IsCancelled())
    result = TriStateJobResult::Cancelled;
  else
    result = TriStateJobResult::Error;
}

template class TriStateJob<DeclareJob>;
template class TriStateJob<ReadFlightListJob>;
template class TriStateJob<DownloadFlightJob>;
template class TriStateJob<ReadFlarmDeviceTypeJob>;

bool
DeclareJob::Run(OperationEnvironment &env)
{
  bool result;
  try {
    result = device.Declare(declaration, home, env);
  } catch (...) {
    device.EnableNMEA(env);
    throw;
  }

  device.EnableNMEA(env);
  return result;
}

bool
ReadFlightListJob::Run(OperationEnvironment &env)
{
  return device.ReadFlightList(flight_list, env);
}

bool
DownloadFlightJob::Run(OperationEnvironment &env)
{
  return device.DownloadFlight(flight, path, env);
}

bool
ReadFlarmDeviceTypeJob::Run(OperationEnvironment &env)
{
  buffer[0] = 0;

  if (!device.IsDriver("FLARM"))
    return true;

  auto *flarm = dynamic_cast<FlarmDriverQueries *>(device.GetDevice());
  return flarm != nullptr && flarm->GetDeviceType(buffer, size, env);
}

bool
RunJobDialog(const char *caption, Job &job, bool cancellable)
{
  auto dialog = create_job_progress_dialog(caption);
  if (dialog == nullptr) {
    QuietOperationEnvironment env;
    job.Run(env);
    return true;
  }

  return JobDialog(*dialog, job, cancellable);
}

template<typename T>
static TriStateJobResult
RunTriStateJob(TriStateJob<T> &job)
{
  if (!RunJobDialog("", job, true))
    return TriStateJobResult::Cancelled;
  return job.GetResult();
}

TriStateJobResult
RunReadFlightListJob(DeviceDescriptor &device, RecordedFlightList &flight_list)
{
  TriStateJob<ReadFlightListJob> job(device, flight_list);
  return RunTriStateJob(job);
}

TriStateJobResult
RunDownloadFlightJob(DeviceDescriptor &device, const RecordedFlightInfo &flight,
                     Path path)
{
  TriStateJob<DownloadFlightJob> job(device, flight, path);
  return RunTriStateJob(job);
}
