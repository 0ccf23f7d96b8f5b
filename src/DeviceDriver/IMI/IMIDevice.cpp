#include "Convert.hpp"
#include "IMIProtocol.hpp"
#include "Device/Config/DeviceConfig.hpp"
#include "DeviceDriver/Drivers.hpp"
#include "Device/Interface/AbstractDevice.hpp"
#include "Device/Job/Declaration.hpp"
#include "Device/Job/RecordedFlight.hpp"
#include "Device/NMEA/Checksum.hpp"
#include "Device/NMEA/FieldReader.hpp"
#include "Device/Port/DeviceTimeout.hpp"
#include "Device/Port/Port.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"

#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>

using namespace std::chrono_literals;

namespace IMI {

/** The 32 bytes of a task point: its location and name. */
static void
PutPoint(std::uint8_t *p, const Waypoint &wp)
{
  auto put = [](std::uint8_t *q, double degrees) {
    const long total = std::lround(std::fabs(degrees) * 60000);
    q[0] = std::uint8_t(total % 60000);
    q[1] = std::uint8_t((total % 60000) >> 8);
    q[2] = std::uint8_t(total / 60000);
    q[3] = degrees < 0 ? 1 : 0;
  };
  put(p, wp.location.longitude.Degrees());
  put(p + 4, wp.location.latitude.Degrees());
  const std::size_t n = std::min<std::size_t>(wp.name.size(), 11);
  std::memcpy(p + 8, wp.name.data(), n);
}

std::array<std::uint8_t, 768>
DeclarationPayload(const Declaration &d)
{
  const unsigned n = d.Size();
  if (n < 2)
    throw std::runtime_error("Task is too small");
  if (n > 13)
    throw std::runtime_error("Task is too large");

  std::array<std::uint8_t, 768> b{};
  auto text = [&](std::size_t at, std::string_view s, std::size_t size) {
    std::memcpy(b.data() + at, s.data(), std::min(s.size(), size - 1));
  };
  text(0, d.pilot_name.c_str(), 30);
  text(68, d.aircraft_type.c_str(), 20);
  text(88, d.aircraft_registration.c_str(), 12);
  text(100, d.competition_id.c_str(), 4);
  text(164, "ZEPLORTASK", 30);

  std::uint8_t *points = b.data() + 240;
  PutPoint(points, d.GetWaypoint(0));
  PutPoint(points + 32 * (n + 1), d.GetWaypoint(n - 1));
  using Shape = Declaration::TurnPoint::Shape;
  for (unsigned i = 0; i < n; ++i) {
    std::uint8_t *p = points + 32 * (i + 1);
    const auto &tp = d.turnpoints[i];
    PutPoint(p, tp.waypoint);
    const bool start = i == 0, finish = i + 1 == n;
    std::uint32_t zone = start ? 3 : finish ? 4 : 2;
    const std::uint32_t radius = std::min(tp.radius, 250000u);
    if (tp.shape == Shape::Cylinder)
      zone |= 1800u << 3 | radius << 14;
    else if (tp.shape == Shape::Sector || tp.shape == Shape::Keyhole)
      zone |= 450u << 3 | radius << 14;
    else if (start || finish) {
      zone |= radius << 14;
      p[24] |= 0x04;
    }
    for (unsigned k = 0; k < 4; ++k)
      p[20 + k] = std::uint8_t(zone >> (8 * k));
    p[24] &= ~0x03;
  }
  return b;
}

static BrokenDateTime
FromIMITime(std::uint32_t t) noexcept
{
  return BrokenDateTime::FromUnixTime(946684800 + std::int64_t(t));
}

/** The receive thread runs again on every path. */
struct RxStopped {
  Port &port;
  explicit RxStopped(Port &_port) :port(_port) { port.StopRxThread(); }
  ~RxStopped() noexcept { port.StartRxThread(); }
};

class IMIDevice final : public AbstractDevice {
  Port &port;
  /* this slot's recorder: another slot has its own */
  std::uint16_t device_id = 0;

public:
  explicit IMIDevice(Port &_port) noexcept :port(_port) {}

  bool EnableNMEA(OperationEnvironment &env) override {
    Link link{port, env};
    link.device_id = device_id;
    link.Send(MSG_NMEA);
    return true;
  }

  bool ParseNMEA(const char *line, NMEAInfo &info) override {
    if (!VerifyNmeaChecksum(line))
      return false;
    NmeaFieldReader r{line};
    if (r.ReadView() != "$PGRMZ")
      return false;
    double altitude;
    if (r.ReadDouble(altitude)) {
      const char unit = r.ReadChar();
      if (unit == 'F' || unit == 'f')
        altitude *= 0.3048;
      info.ProvidePressureAltitude(altitude);
    }
    return true;
  }

  bool Declare(const Declaration &declaration,
               [[maybe_unused]] const Waypoint *home,
               OperationEnvironment &env) override {
    const auto payload = DeclarationPayload(declaration);
    const RxStopped rx{port};
    Link link{port, env};
    if (!Connect(link))
      return false;
    link.SendAndReceive(MSG_DECLARATION, payload, MSG_ACK, 0, 255, 0, 0, 2s, 4);
    return true;
  }

  bool ReadFlightList(RecordedFlightList &list,
                      OperationEnvironment &env) override {
    list.clear();
    const RxStopped rx{port};
    Link link{port, env};
    if (!Connect(link))
      return false;

    std::uint8_t p1 = 0;
    std::uint16_t p2 = 0, p3 = 0xffff;
    while (!list.full()) {
      const auto m = link.SendAndReceive(MSG_FLIGHT_LIST, {}, MSG_FLIGHT_LIST,
                                         std::nullopt, p1, p2, p3, 2s, 6);
      env.SetProgressRange(m.p1);
      if (m.payload.empty())
        break;
      if (m.payload.size() % 96 != 0)
        throw std::runtime_error("Invalid flight list page");
      for (std::size_t o = 0; o < m.payload.size() && !list.full(); o += 96) {
        const std::uint8_t *r = m.payload.data() + o;
        auto u32 = [](const std::uint8_t *p) {
          return std::uint32_t(p[0] | p[1] << 8 | p[2] << 16) |
            std::uint32_t(p[3]) << 24;
        };
        const auto start = FromIMITime(u32(r + 8)), end = FromIMITime(u32(r + 12));
        auto &f = *list.Append();
        f.date = start;
        f.start_time = start;
        f.end_time = end;
        std::memcpy(f.driver_data.data(), r, 4);
      }
      if (m.p2 == 0xffff)
        break;
      env.SetProgressPosition(unsigned(m.p2));
      p1 = m.p1;
      p2 = m.p2;
      p3 = m.p3;
    }
    return true;
  }

  bool DownloadFlight(const RecordedFlightInfo &flight, Path path,
                      OperationEnvironment &env) override {
    const RxStopped rx{port};
    Link link{port, env};
    if (!Connect(link))
      return false;

    const auto *a = reinterpret_cast<const std::uint8_t *>(flight.driver_data.data());
    const std::uint32_t address = std::uint32_t(a[0] | a[1] << 8 | a[2] << 16) |
      std::uint32_t(a[3]) << 24;

    std::array<std::uint8_t, HEADER_SIZE> header;
    try {
      link.ReadFlash(address, header);
    } catch (const DeviceTimeout &) {
      throw;
    } catch (const std::runtime_error &) {
      return false;
    }

    FileOutputStream file{path};
    BufferedOutputStream out{file};
    WriteHeader(out, header);

    FixState state = MakeFixState(header);
    const std::uint32_t count = FixCount(header, address);
    env.SetProgressRange(count);
    std::array<std::uint8_t, 128 * FIX_SIZE> buffer;
    for (std::uint32_t done = 0; done < count;) {
      const std::uint32_t n = std::min<std::uint32_t>(128, count - done);
      const auto piece = std::span{buffer}.first(n * FIX_SIZE);
      try {
        link.ReadFlash(address + HEADER_SIZE + done * FIX_SIZE, piece);
      } catch (const DeviceTimeout &) {
        throw;
      } catch (const std::runtime_error &) {
        /* the uncommitted file goes away */
        return false;
      }
      ConvertFixes(out, state, piece);
      done += n;
      env.SetProgressPosition(done);
    }

    WriteSignature(out, header);
    out.Flush();
    file.Commit();
    return true;
  }

private:
  bool Connect(Link &link) {
    const bool ok = link.Connect();
    device_id = link.device_id;
    return ok;
  }
};

} // namespace IMI

std::unique_ptr<Device>
CreateIMIERIXXDevice([[maybe_unused]] const DeviceConfig &config, Port &port)
{
  return std::make_unique<IMI::IMIDevice>(port);
}
