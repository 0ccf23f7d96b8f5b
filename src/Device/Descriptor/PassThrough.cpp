#include "PassThrough.hpp"
#include "DriverQueries.hpp"
#include "Device/Interface/Device.hpp"
#include "Device/Port/OperationCancelled.hpp"
#include "Device/Port/Port.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <exception>

static constexpr const char *RESTORE_FAILED = "Failed to restore passthrough baudrate";

PassThroughBaudRestore::~PassThroughBaudRestore() noexcept
{
  if (!active || port->GetBaudrate() == baud_rate)
    return;

  try {
    port->SetBaudrate(baud_rate);
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), RESTORE_FAILED);
  }
}

void
PassThroughBaudRestore::Restore(OperationEnvironment &env) noexcept
{
  if (!active)
    return;

  if (port->GetBaudrate() != baud_rate) {
    try {
      port->FlushInputPaused(env);
    } catch (const OperationCancelled &) {
      return;
    } catch (...) {
      LogErrorWithMessage(std::current_exception(), RESTORE_FAILED);
      return;
    }

    try {
      port->SetBaudrate(baud_rate);
    } catch (...) {
      LogErrorWithMessage(std::current_exception(), RESTORE_FAILED);
      return;
    }
  }

  active = false;
}

bool
EnterSecondDevicePassThrough(Device &device, Port &port,
                             OperationEnvironment &env,
                             PassThroughBaudRestore &restore,
                             PassThroughBaudCache &cache)
{
  unsigned gps_baud_rate = 0;
  if (auto *lx = dynamic_cast<LXDriverQueries *>(&device);
      lx != nullptr && lx->UsesPassThroughBaudRate()) {
    if (const auto rate = lx->ReadGPSPortBaudRate(env); rate && *rate != 0) {
      cache.baud_rate = *rate;
      cache.known = true;
      gps_baud_rate = *rate;
    } else if (cache.known)
      gps_baud_rate = cache.baud_rate;
  }

  restore.port = &port;
  restore.baud_rate = port.GetBaudrate();
  restore.active = restore.baud_rate != 0;

  port.FlushInputPaused(env);

  if (!device.EnablePassThrough(env))
    return false;

  if (gps_baud_rate != 0) {
    port.FlushInputPaused(env);
    port.SetBaudrate(gps_baud_rate);
  }

  return true;
}
