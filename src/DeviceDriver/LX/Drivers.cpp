#include "LXDevice.hpp"
#include "DeviceDriver/Drivers.hpp"
#include "Device/Config/DeviceConfig.hpp"
#include "Device/NMEA/Checksum.hpp"
#include "Device/NMEA/FieldReader.hpp"
#include "Device/NMEA/Format.hpp"
#include "Device/NMEA/Writer.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

#include <cstring>

namespace {

class LX160Device final : public AbstractDevice {
  Port &port;
  const bool send_position;

public:
  LX160Device(Port &_port, bool _send_position) noexcept
    :port(_port), send_position(_send_position) {}

  bool ParseNMEA(const char *line, NMEAInfo &info) override {
    if (!VerifyNmeaChecksum(line))
      return false;

    NmeaFieldReader r{line};
    const auto type = r.ReadView();
    if (type == "$LXWP0")
      return LX::ParseLXWP0(r, info, true);
    if (type == "$LXWP1") {
      LX::ParseLXWP1(r, info.device);
      return true;
    }
    if (type == "$LXWP2") {
      LX::ParseLXWP2(r, info);
      return true;
    }
    if (type == "$LXWP3") {
      LX::ParseLXWP3(r, info, 0, false);
      return true;
    }
    /* the vario echoes the position we send it */
    if (send_position && (type == "$GPGGA" || type == "$GPRMC"))
      return true;
    return false;
  }

  void OnCalculatedUpdate(const MoreData &basic,
                          const DerivedInfo &calculated) override {
    NullOperationEnvironment env;
    char buffer[100];
    try {
      if (send_position) {
        if (FormatGPGGA(buffer, sizeof(buffer), basic))
          PortWriteNMEA(port, buffer, env);
        if (FormatGPRMC(buffer, sizeof(buffer), basic))
          PortWriteNMEA(port, buffer, env);
      }

      const GeoPoint here = basic.location_available
        ? basic.location : GeoPoint::Invalid();
      if (FormatGPRMB(buffer, sizeof(buffer), here,
                      calculated.task_stats.current_leg.location_remaining,
                      ""))
        PortWriteNMEA(port, buffer, env);
    } catch (...) {
      LogError(std::current_exception());
    }
  }
};

class PGDevice final : public LXDevice {
public:
  PGDevice(Port &port, unsigned baud_rate, unsigned bulk_baud_rate) noexcept
    :LXDevice(port, baud_rate, bulk_baud_rate, 0, true) {}

  bool ParseNMEA(const char *line, NMEAInfo &info) override {
    if (std::strncmp(line, "$GPWIN,", 7) == 0) {
      /* no checksum test: the logger's own sentence */
      NmeaFieldReader r{line};
      r.Skip(3);
      double value;
      if (r.ReadDouble(value))
        info.ProvidePressureAltitude(value * 0.1);
      return false;
    }
    return LXDevice::ParseNMEA(line, info);
  }
};

} // namespace

std::unique_ptr<Device>
CreateLXDevice(const DeviceConfig &config, Port &port)
{
  return LXDevice::Create(config, port);
}

std::unique_ptr<Device>
CreateLX160Device(const DeviceConfig &config, Port &port)
{
  return std::make_unique<LX160Device>(port, config.send_position);
}

std::unique_ptr<Device>
CreatePosiGraphDevice(const DeviceConfig &config, Port &port)
{
  /* always behind a second driver, never syncs the polar */
  const auto [baud_rate, bulk_baud_rate] = LXDevice::PortBaudRates(config);
  return std::make_unique<PGDevice>(port, baud_rate, bulk_baud_rate);
}
