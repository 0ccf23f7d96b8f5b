#include "DeviceDescriptor.hpp"
#include "DeviceDispatcher.hpp"
#include "FixListener.hpp"
#include "NmeaLoggerInterface.hpp"
#include "Device/Interface/Device.hpp"
#include "Device/Interface/DriverRegistry.hpp"
#include "Device/NMEA/Writer.hpp"
#include "Device/Port/DumpPort.hpp"
#include "Device/Port/OperationCancelled.hpp"
#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"

#include <cstring>
#include <exception>
#include <optional>
#include <string_view>

bool
DeviceDescriptor::DataReceived(std::span<const std::byte> src) noexcept
{
  const std::lock_guard lock{receive_mutex};

  if (monitor != nullptr)
    monitor->DataReceived(src);

  const DriverRegistryEntry *const entry = driver;

  if (entry != nullptr && device != nullptr && entry->UsesRawData()) {
    /* a binary driver decodes without the lock, on a copy */
    NMEAInfo copy;
    {
      auto slot = blackboard.LockSlot(index);
      slot->UpdateClock();
      copy = *slot;
    }

    const ExternalSettings old_settings = copy.settings;

    bool used;
    try {
      used = device->DataReceived(src, copy);
    } catch (...) {
      LogErrorWithMessage(std::current_exception(), "DataReceived() failed");
      used = false;
    }

    if (used) {
      auto slot = blackboard.LockSlot(index);
      if (!config.sync_from_device)
        copy.settings = old_settings;
      /* a binary record carries a whole fix */
      const bool new_fix = copy.time_available && copy.location_available &&
        (!slot->time_available || slot->time != copy.time);
      *slot = copy;
      if (new_fix && fix_listener != nullptr)
        fix_listener->OnFixCompleted(index, copy);
      blackboard.ScheduleMerge();
    }

    return true;
  }

  if (entry == nullptr || !entry->IsNMEAOut())
    PortLineSplitter::DataReceived(src);

  return true;
}

/** Whether @p line is one of the sentences with which a GPS begins the
    fix of a new second. */
static bool
MayBeginFix(const char *line) noexcept
{
  if (std::strlen(line) < 7 || line[0] != '$' || line[6] != ',')
    return false;
  const std::string_view type{line + 3, 3};
  return type == "RMC" || type == "GGA" || type == "GLL" ||
    type == "GNS" || type == "ZDA";
}

bool
DeviceDescriptor::LineReceived(const char *line) noexcept
{
  /* the LX vario's frequent settings echo is of no use in the log */
  if (nmea_logger != nullptr && std::strncmp(line, "$LXWP2,", 7) != 0)
    nmea_logger->Log(line);

  if (dispatcher != nullptr)
    dispatcher->LineReceived(line);

  auto slot = blackboard.LockSlot(index);
  slot->UpdateClock();

  /* a fix is complete when the next one begins: kept for the merge
     thread, which a fast feed outruns */
  const bool had_fix = slot->time_available && slot->location_available;
  const double old_time = slot->time;
  std::optional<NMEAInfo> before;
  if (had_fix && MayBeginFix(line))
    before.emplace(*slot);

  ParseNMEA(line, *slot);

  if (had_fix && slot->time_available && slot->time != old_time &&
      fix_listener != nullptr)
    fix_listener->OnFixCompleted(index, before ? *before : *slot);

  blackboard.ScheduleMerge();
  return true;
}

bool
DeviceDescriptor::ParseNMEA(const char *line, NMEAInfo &info) noexcept
{
  const ExternalSettings old_settings = info.settings;

  /* the driver updates what it reported itself, not merged values */
  info.settings = settings_received;

  bool understood = false;
  if (device != nullptr) {
    try {
      understood = device->ParseNMEA(line, info);
    } catch (...) {
      LogErrorWithMessage(std::current_exception(), "ParseNMEA() failed");
    }
  }

  if (understood) {
    info.alive.Update(info.clock);

    const ExternalSettings previous = settings_received;
    settings_received = info.settings;

    if (!config.sync_from_device)
      /* remembered as received, but not taken over */
      info.settings = old_settings;
    else
      info.settings.EliminateRedundant(settings_sent, previous);

    return true;
  }

  info.settings = old_settings;

  if (parser.ParseLine(line, info)) {
    info.alive.Update(info.clock);
    return true;
  }

  return false;
}

void
DeviceDescriptor::ForwardLine(const char *line) noexcept
{
  const DriverRegistryEntry *const entry = driver;
  if (entry == nullptr || !entry->IsNMEAOut())
    return;

  /* several slots forward from their own threads: one line at a time */
  const std::lock_guard lock{output_mutex};
  if (port == nullptr)
    return;

  try {
    port->Write(std::string_view{line});
    port->Write(std::string_view{"\r\n"});
  } catch (...) {
    /* an output slot that fails reports it through its listener */
  }
}

bool
DeviceDescriptor::WriteNMEA(const char *sentence,
                            OperationEnvironment &env) noexcept
{
  const std::lock_guard lock{output_mutex};
  if (port == nullptr)
    return false;

  try {
    PortWriteNMEA(*port, sentence, env);
    return true;
  } catch (const OperationCancelled &) {
    return false;
  } catch (...) {
    env.SetError(std::current_exception());
    return false;
  }
}
