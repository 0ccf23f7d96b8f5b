#include "NmeaReplay.hpp"
#include "Device/Config/DeviceConfig.hpp"
#include "Device/Interface/Device.hpp"
#include "Device/Interface/DriverRegistry.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <cstring>
#include <exception>

NmeaReplay::NmeaReplay(Path path, const DeviceConfig &config)
  :reader(path)
{
  parser.real = false;

  const DriverRegistryEntry &driver = FindDriverByName(config.driver_name.c_str());
  if (driver.create_on_port != nullptr) {
    try {
      device = driver.create_on_port(config, port);
    } catch (...) {
      LogErrorWithMessage(std::current_exception(), "Replay driver failed");
    }
  }
}

NmeaReplay::~NmeaReplay() noexcept = default;

void
NmeaReplay::ParseLine(const char *line, NMEAInfo &data)
{
  if (data.time_available && last_fix_time >= 0) {
    const double d = data.time - last_fix_time;
    clock += d > 0 ? d : (d == 0 ? 0.01 : 1);
  } else
    clock += 1;
  last_fix_time = data.time_available ? data.time : -1;
  data.clock = clock;

  bool taken = false;
  if (device != nullptr) {
    try {
      taken = device->ParseNMEA(line, data);
    } catch (...) {
      taken = false;
    }
  }
  if (!taken)
    taken = parser.ParseLine(line, data);

  if (taken) {
    data.gps.replay = true;
    data.alive.Update(clock);
  }
}

bool
NmeaReplay::Update(NMEAInfo &data)
{
  const char *line;
  while ((!keep_reading || keep_reading()) &&
         (line = reader.ReadLine()) != nullptr) {
    ParseLine(line, data);

    const std::size_t length = std::strlen(line);
    if ((length >= 6 && line[0] == '$' && line[1] == 'G' &&
         std::strncmp(line + 3, "RMC", 3) == 0) ||
        std::strncmp(line, "$FLYSEN", 7) == 0)
      return true;
  }

  return false;
}
