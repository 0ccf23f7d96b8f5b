#include "DeviceDescriptor.hpp"
#include "Device/Interface/Device.hpp"
#include "Device/Interface/DriverRegistry.hpp"
#include "Device/Job/RecordedFlight.hpp"
#include "Device/NMEA/Writer.hpp"
#include "Device/Port/DumpPort.hpp"
#include "Device/Port/OperationCancelled.hpp"
#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/StaticString.hpp"

#include <chrono>

using namespace std::chrono_literals;

bool
DeviceDescriptor::HasSecondDevice() const noexcept
{
  const DriverRegistryEntry *const entry = driver;
  return entry != nullptr && entry->HasPassThrough() &&
    second_device != nullptr;
}

void
DeviceDescriptor::SetJobText(OperationEnvironment &env, const char *what,
                             const DriverRegistryEntry *entry) const noexcept
{
  StaticString<256> text;
  text.Format("%s: %s.", TranslateText(what),
              entry != nullptr ? TranslateText(entry->display_name) : "");
  env.SetText(text.c_str());
}

bool
DeviceDescriptor::Declare(const Declaration &declaration, const Waypoint *home,
                          OperationEnvironment &env)
{
  const DriverRegistryEntry *const entry = driver;
  if (device == nullptr || port == nullptr)
    return false;

  SetJobText(env, N_("Sending declaration"), entry);
  bool result = device->Declare(declaration, home, env);

  if (HasSecondDevice()) {
    SetJobText(env, N_("Sending declaration"), second_driver);
    port->StartRxThread();

    PassThroughBaudRestore restore;
    if (!EnterSecondDevicePassThrough(*device, *port, env, restore,
                                      pass_through_baud_cache))
      return result;

    /* wake a FLARM behind the device up; it may not answer */
    port->StopRxThread();
    port->FlushUntilQuiet(env, 50ms, 500ms);
    PortWriteNMEA(*port, "PFLAV,R", env);
    try {
      port->ExpectString("PFLAV,A", env, 2s);
    } catch (const OperationCancelled &) {
      throw;
    } catch (...) {
    }
    port->StartRxThread();

    second_device->LinkTimeout();
    if (second_device->Declare(declaration, home, env))
      result = true;

    if (result && second_driver != nullptr &&
        std::string_view{second_driver->name} == "FLARM") {
      /* the FLARM stores the declaration only after the line is idle */
      port->Drain();
      env.Sleep(250ms);
    }

    restore.Restore(env);
    return result;
  }

  bool flarm_seen;
  {
    auto slot = blackboard.LockSlot(index);
    flarm_seen = slot->flarm.IsDetected();
  }

  if (!flarm_seen || IsDriver("FLARM"))
    return result;

  /* the FLARM behind a driver that does not declare to it */
  StaticString<60> text;
  text.Format("%s: FLARM.", TranslateText("Sending declaration"));
  env.SetText(text.c_str());

  PassThroughBaudRestore restore;
  PassThroughBaudCache cache;
  if (entry != nullptr && entry->HasPassThrough() &&
      !EnterSecondDevicePassThrough(*device, *port, env, restore, cache))
    return result;

  const DriverRegistryEntry &flarm_driver = FindDriverByName("FLARM");
  bool flarm_result = false;
  if (std::string_view{flarm_driver.name} == "FLARM" &&
      flarm_driver.create_on_port != nullptr) {
    auto flarm = flarm_driver.create_on_port(config, *port);
    flarm_result = flarm->Declare(declaration, home, env);
  }

  restore.Restore(env);
  return result || flarm_result;
}

bool
DeviceDescriptor::ReadFlightList(RecordedFlightList &flight_list,
                                 OperationEnvironment &env)
{
  if (device == nullptr || port == nullptr)
    return false;

  if (HasSecondDevice()) {
    SetJobText(env, N_("Reading flight list"), second_driver);

    PassThroughBaudRestore restore;
    if (!EnterSecondDevicePassThrough(*device, *port, env, restore,
                                      pass_through_baud_cache))
      return false;

    second_device->LinkTimeout();
    const bool result = second_device->ReadFlightList(flight_list, env);
    restore.Restore(env);
    return result;
  }

  SetJobText(env, N_("Reading flight list"), driver);
  return device->ReadFlightList(flight_list, env);
}

bool
DeviceDescriptor::DownloadFlight(const RecordedFlightInfo &flight, Path path,
                                 OperationEnvironment &env)
{
  const DriverRegistryEntry *const entry = driver;
  if (port == nullptr || entry == nullptr || device == nullptr)
    return false;

  const bool second = HasSecondDevice();
  const DriverRegistryEntry *const meant = second ? second_driver : entry;

  const auto label = FormatFlightLabel(flight, meant != nullptr ? meant->name : "");

  StaticString<128> port_name;
  config.GetPortName(port_name);

  const char *const format = TranslateText("%s: %s");
  StaticString<128> line1, line2, line3;
  line1.Format(format, TranslateText("Flight download"), label.c_str());
  line2.Format(format, TranslateText("Port"), port_name.c_str());
  line3.Format(format, TranslateText("Driver"),
               meant != nullptr ? TranslateText(meant->display_name) : "");

  StaticString<512> text;
  text.Format("%s\n%s\n%s", line1.c_str(), line2.c_str(), line3.c_str());
  env.SetText(text.c_str());

  if (second) {
    PassThroughBaudRestore restore;
    if (!EnterSecondDevicePassThrough(*device, *port, env, restore,
                                      pass_through_baud_cache))
      return false;

    second_device->LinkTimeout();
    const bool result = second_device->DownloadFlight(flight, path, env);
    restore.Restore(env);
    return result;
  }

  return device->DownloadFlight(flight, path, env);
}
