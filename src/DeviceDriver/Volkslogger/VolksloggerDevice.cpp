#include "Convert.hpp"
#include "Database.hpp"
#include "Protocol.hpp"
#include "Device/Config/DeviceConfig.hpp"
#include "DeviceDriver/Drivers.hpp"
#include "Device/Interface/AbstractDevice.hpp"
#include "Device/Job/Declaration.hpp"
#include "Device/Job/RecordedFlight.hpp"
#include "Device/NMEA/Checksum.hpp"
#include "Device/NMEA/FieldReader.hpp"
#include "Device/Port/Port.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"
#include "Foundation/OS/Path.hpp"

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace Volkslogger {

inline constexpr std::size_t FLIGHT_BUFFER_SIZE = 81920;

/** Stops the receive thread and runs the operation at 9600 baud; both
    come back on every path. */
class GroundOperation {
  PortRestore restore;

public:
  GroundOperation(Port &port) :restore(port, true) {
    port.StopRxThread();
    const unsigned rate = port.GetBaudrate();
    if (rate != 0 && rate != 9600)
      port.SetBaudrate(9600);
  }
};

class VolksloggerDevice final : public AbstractDevice {
  Port &port;
  const unsigned transfer_baud_rate;

public:
  VolksloggerDevice(Port &_port, unsigned _transfer_baud_rate) noexcept
    :port(_port), transfer_baud_rate(_transfer_baud_rate) {}

  bool ParseNMEA(const char *line, NMEAInfo &info) override {
    if (!VerifyNmeaChecksum(line))
      return false;
    NmeaFieldReader r{line};
    unsigned kind, value;
    if (r.ReadView() != "$PGCS" || !r.ReadUnsigned(kind) || kind != 1 ||
        !r.ReadHex(value))
      return false;
    /* the recorder's own wrap-around: FFFF is 0 m */
    const int altitude = value > 60000 ? int(value) - 65535 : int(value);
    info.ProvidePressureAltitude(altitude);
    return false;
  }

  bool Declare(const Declaration &declaration, const Waypoint *home,
               OperationEnvironment &env) override {
    if (declaration.Size() < 2)
      return false;

    const GroundOperation ground{port};
    ConnectAndFlush(port, env, 20s);

    std::vector<std::uint8_t> buffer(DATABASE_SIZE);
    if (ReadBulkWithBaudRate(port, env, transfer_baud_rate, READ_DATABASE, 0,
                             buffer, 0s) <= 0)
      return false;

    Database db;
    db.Load(buffer);
    db.WriteDeclaration(declaration, home);

    ConnectAndFlush(port, env, 10s);
    const bool accepted = SendCommand(port, env, WRITE_DATABASE);
    if (accepted) {
      WaitForACK(port, env);
      std::this_thread::sleep_for(100ms);
      WriteBulk(port, env, db.image);
      WaitForACK(port, env);
    }
    SendCommand(port, env, END_CONNECTION);
    return accepted;
  }

  bool ReadFlightList(RecordedFlightList &list,
                      OperationEnvironment &env) override {
    const GroundOperation ground{port};
    env.SetProgressRange(10);
    ConnectAndFlush(port, env, 20s);
    env.SetProgressPosition(3);

    std::vector<std::uint8_t> buffer(FLIGHT_BUFFER_SIZE);
    if (!SendCommand(port, env, READ_DIRECTORY))
      return false;
    const long n = ReadBulk(port, env, buffer, 0s);
    if (n < 0)
      return false;
    if (n == 0)
      return true;

    const auto directory = DecodeDirectory(std::span{buffer}.first(std::size_t(n)));
    if (!directory)
      return false;
    env.SetProgressPosition(8);

    for (std::size_t i = 0; i < directory->size() && !list.full(); ++i) {
      const auto &e = (*directory)[i];
      if (!e.takeoff)
        continue;
      auto plausible = [](const BrokenDateTime &t) {
        return t.year >= 1800 && t.year <= 2500 && t.month >= 1 &&
          t.month <= 12 && t.day >= 1 && t.day <= 31 && t.hour <= 23 &&
          t.minute < 60 && t.second < 60;
      };
      if (!e.first_fix_plausible || !plausible(e.first_fix) ||
          !plausible(e.last_fix))
        return false;

      auto &f = *list.Append();
      f.date = BrokenDate{e.first_fix.year, e.first_fix.month, e.first_fix.day};
      f.start_time = e.first_fix;
      f.end_time = e.last_fix;
      f.driver_data[0] = char(i);
    }
    env.SetProgressPosition(10);
    return true;
  }

  bool DownloadFlight(const RecordedFlightInfo &flight, Path path,
                      OperationEnvironment &env) override {
    const GroundOperation ground{port};
    ConnectAndFlush(port, env, 20s);

    std::vector<std::uint8_t> buffer(FLIGHT_BUFFER_SIZE);
    const std::size_t n =
      ReadFlight(port, env, transfer_baud_rate,
                 static_cast<std::uint8_t>(flight.driver_data[0]), buffer);
    if (n == 0)
      return false;

    /* a failed conversion leaves no file behind */
    FileOutputStream file{path};
    BufferedOutputStream out{file};
    const auto data = std::span{buffer}.first(n);
    const std::size_t signed_length = ConvertFlight(out, data, true);
    if (signed_length == 0) {
      LogFormat("Volkslogger: the flight data could not be converted");
      return false;
    }
    WriteGRecords(out, data.first(signed_length));
    out.Flush();
    file.Commit();
    return true;
  }
};

} // namespace Volkslogger

std::unique_ptr<Device>
CreateVolksloggerDevice(const DeviceConfig &config, Port &port)
{
  unsigned rate = config.bulk_baud_rate != 0
    ? config.bulk_baud_rate : config.baud_rate;
  rate = std::max(rate, 9600u);
  return std::make_unique<Volkslogger::VolksloggerDevice>(port, rate);
}
