#include "EosDevice.hpp"
#include "BinaryLogger.hpp"
#include "LXDevice.hpp"
#include "Device/Config/DeviceConfig.hpp"
#include "DeviceDriver/Drivers.hpp"
#include "DeviceDriver/Internal.hpp"
#include "Device/Job/Declaration.hpp"
#include "Device/Job/RecordedFlight.hpp"
#include "Device/Port/OperationCancelled.hpp"
#include "Device/Port/Port.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "Foundation/Geo/AtmosphericPressure.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Path.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

using namespace std::chrono_literals;

namespace Eos {

static constexpr std::uint8_t ACK = 0x06;
static constexpr auto TIMEOUT = 3s;

JulianDate
JulianDayToDate(std::uint32_t jd) noexcept
{
  const long l0 = long(jd) + 68569;
  const long n = 4 * l0 / 146097;
  const long l1 = l0 - (146097 * n + 3) / 4;
  const long i = 4000 * (l1 + 1) / 1461001;
  const long l2 = l1 - 1461 * i / 4 + 31;
  const long j = 80 * l2 / 2447;
  const long day = l2 - 2447 * j / 80;
  const long l3 = j / 11;
  const long month = j + 2 - 12 * l3;
  const long year = 100 * (n - 49) + i + l3;
  return {unsigned(year), unsigned(month), unsigned(day),
          unsigned((jd + 1) % 7)};
}

static void
PutFloat(std::uint8_t *p, float value) noexcept
{
  const auto v = std::bit_cast<std::uint32_t>(value);
  for (unsigned i = 0; i < 4; ++i)
    p[i] = std::uint8_t(v >> (8 * i));
}

static void
PutLE(std::uint8_t *p, std::uint32_t v, unsigned n) noexcept
{
  for (unsigned i = 0; i < n; ++i)
    p[i] = std::uint8_t(v >> (8 * i));
}

static std::uint32_t
GetLE(const std::uint8_t *p, unsigned n) noexcept
{
  std::uint32_t v = 0;
  for (unsigned i = 0; i < n; ++i)
    v |= std::uint32_t(p[i]) << (8 * i);
  return v;
}

std::vector<std::uint8_t>
DeclarationFrame(const Declaration &declaration)
{
  const auto pilot = LX::MakePilotBlock(declaration, false);
  const auto task = LX::MakeTaskBlock(declaration, false);
  /* sized once and copied into: GCC 12 at -O3 warns of an overflow that
     cannot happen when the blocks are appended to a two-byte vector */
  std::vector<std::uint8_t> frame(2 + pilot.size() + task.size());
  frame[0] = 0x02;
  frame[1] = 0xca;
  std::copy(pilot.begin(), pilot.end(), frame.begin() + 2);
  std::copy(task.begin(), task.end(), frame.begin() + 2 + pilot.size());
  frame.push_back(LX::CRC8(std::span{frame}.subspan(2)));
  return frame;
}

std::array<std::uint8_t, 31>
ZoneFrame(const Declaration &declaration, unsigned i)
{
  const unsigned n = declaration.Size();
  if (i == 0 || i > n)
    throw std::runtime_error("Invalid TP number");

  const auto &tp = declaration.turnpoints[i - 1];
  using Shape = Declaration::TurnPoint::Shape;
  constexpr float pi = std::numbers::pi_v<float>;

  std::array<std::uint8_t, 31> f{};
  f[0] = 0x02;
  f[1] = 0xf4;
  f[2] = std::uint8_t(i);
  f[3] = i == 1 ? 2 : i == n ? 3 : 0;
  f[4] = 1;
  f[5] = tp.shape == Shape::Line ? 1 : 0;
  float a1 = pi / 4, a2 = 0;
  if (tp.shape == Shape::Line)
    a1 = pi / 2;
  else if (tp.shape == Shape::Cylinder)
    a1 = pi;
  else if (tp.shape == Shape::Keyhole)
    a2 = pi;
  PutFloat(f.data() + 6, a1);
  PutFloat(f.data() + 10, a2);
  PutFloat(f.data() + 14, 0);
  PutLE(f.data() + 18, tp.radius, 4);
  PutLE(f.data() + 22, tp.shape == Shape::Keyhole ? 500 : 0, 2);
  const auto &wp = tp.waypoint;
  PutFloat(f.data() + 26, wp.HasElevation() ? float(wp.elevation) : 0.f);
  f[30] = LX::CRC8(std::span{f}.first(30), 0x44);
  return f;
}

std::array<std::uint8_t, 7>
BlockRequest(unsigned flight, unsigned block) noexcept
{
  std::array<std::uint8_t, 7> r{0x02, 0xf1};
  PutLE(r.data() + 2, flight, 2);
  PutLE(r.data() + 4, block, 2);
  r[6] = LX::CRC8(std::span{r}.first(6));
  return r;
}

bool
CheckAnswer(std::span<const std::uint8_t> answer) noexcept
{
  const std::uint8_t ack = ACK;
  return LX::CRC8(answer, LX::CRC8({&ack, 1})) == 0;
}

static void
SendFrame(Port &port, OperationEnvironment &env,
          std::span<const std::uint8_t> frame)
{
  port.FlushUntilQuiet(env, 50ms, 200ms);
  port.FullWrite(std::as_bytes(frame), env, TIMEOUT);
  port.WaitForChar(static_cast<std::byte>(ACK), env, TIMEOUT);
}

static void
Read(Port &port, OperationEnvironment &env, std::span<std::uint8_t> dest)
{
  port.FullRead(std::as_writable_bytes(dest), env, TIMEOUT);
}

/** Runs @p f up to five times; the fifth failure passes on. */
template<typename F>
static auto
Retried(F &&f)
{
  for (unsigned attempt = 1;; ++attempt) {
    try {
      return f();
    } catch (const OperationCancelled &) {
      throw;
    } catch (...) {
      if (attempt >= 5)
        throw;
      LogError(std::current_exception());
    }
  }
}

/** Restarts the receive thread on every path. */
struct RxStopped {
  Port &port;
  explicit RxStopped(Port &_port) :port(_port) { port.StopRxThread(); }
  ~RxStopped() noexcept { port.StartRxThread(); }
};

} // namespace Eos

using namespace Eos;
using namespace DriverUtil;

void
LXEosDevice::LinkTimeout()
{
  const std::lock_guard lock{mutex};
  values_received = false;
  offset_known = false;
  new_firmware = false;
  inst_a = inst_b = inst_c = 0;
  mass_known = false;
}

bool
LXEosDevice::EnableNMEA(OperationEnvironment &env)
{
  PortWriteNMEA(port, "PFLX0,LXWP0,1,LXWP1,7,LXWP2,5,LXWP3,3", env);
  port.Flush();
  return true;
}

void
LXEosDevice::DeriveMass() noexcept
{
  const PolarCoefficients inst{inst_a, inst_b, inst_c};
  if (!inst.IsValid() || !system_polar.IsValid()) {
    mass_known = false;
    return;
  }
  const auto &sys = system_polar.GetIdealPolar();
  const float u = 100.f / 3.6f;
  const float x = std::sqrt(float(sys.c) / float(sys.a)) *
    std::sqrt((float(inst_a) / (u * u)) / float(inst_c));
  reference_mass = std::floor(x * x * float(system_polar.GetReferenceMass()) *
                              0.095f) * 10;
  mass_known = true;
}

bool
LXEosDevice::ParseNMEA(const char *line, NMEAInfo &info)
{
  if (!VerifyNmeaChecksum(line))
    return false;

  NmeaFieldReader r{line};
  const auto type = r.ReadView();

  if (type == "$LXWP0") {
    r.Skip();
    double airspeed, altitude;
    const bool have_airspeed = r.ReadDouble(airspeed);
    if (r.ReadDouble(altitude)) {
      const std::lock_guard lock{mutex};
      if (offset_known && new_firmware)
        info.ProvidePressureAltitude(altitude - offset_m);
      else
        info.ProvideBaroAltitudeTrue(altitude);
    }
    if (have_airspeed)
      info.ProvideTrueAirspeed(airspeed / 3.6);

    if (double vario; LX::ReadLXWP0Vario(r, vario))
      SetTotalEnergyVario(info, vario);
    r.Skip(); // heading
    SpeedVector wind;
    if (r.ReadBearingAndSpeed(wind))
      SetExternalWind(info, wind);
    return true;
  }

  if (type == "$LXWP1") {
    LX::ParseLXWP1(r, info.device);
    const std::string_view product = info.device.product.c_str();
    const std::string_view version = info.device.software_version.c_str();
    unsigned major = 0, minor = 0;
    const char *p = version.data(), *end = p + version.size();
    auto [next, ec] = std::from_chars(p, end, major);
    bool ok = ec == std::errc{} && next != p;
    if (ok && next != end && *next == '.')
      std::from_chars(next + 1, end, minor);
    const std::lock_guard lock{mutex};
    new_firmware = product == "LX Eos" && ok &&
      (major >= 2 || (major == 1 && minor >= 7));
    return true;
  }

  if (type == "$LXWP2") {
    double mc, load, bugs, a, b, c;
    if (!r.ReadDouble(mc) || !r.ReadDouble(load) || !r.ReadDouble(bugs) ||
        !r.ReadDouble(a) || !r.ReadDouble(b) || !r.ReadDouble(c))
      return false;

    const std::lock_guard lock{mutex};
    info.settings.ProvideMacCready(mc, info.clock);
    info.settings.ProvideBugs((100 - bugs) / 100, info.clock);

    const bool valid = PolarCoefficients{a, b, c}.IsValid() &&
      PolarCoefficients{inst_a, inst_b, inst_c}.IsValid();
    if (valid && std::fabs(a - inst_a) <= 0.01 &&
        std::fabs(b - inst_b) <= 0.01 && std::fabs(c - inst_c) <= 0.01) {
      if (!mass_known)
        DeriveMass();
    } else {
      inst_a = a;
      inst_b = b;
      inst_c = c;
      mass_known = false;
      DeriveMass();
    }
    if (mass_known) {
      const double ballast = reference_mass * load -
        (system_polar.GetDryMass() + system_polar.GetCrewMass());
      info.settings.ProvideBallastLitres(std::max(ballast, 0.), info.clock);
    }
    mac_cready = float(mc);
    bugs_percent = float(bugs);
    overload = float(load);
    values_received = true;
    return true;
  }

  if (type == "$LXWP3") {
    double feet;
    if (!r.ReadDouble(feet))
      return false;
    const std::lock_guard lock{mutex};
    const auto whole = std::int16_t(feet);
    if (offset_known && whole == offset_ft)
      return true;
    offset_ft = whole;
    offset_m = float(whole * 0.3048);
    info.settings.ProvideQNH(AtmosphericPressure::FromPressureAltitude(-offset_m),
                             info.clock);
    offset_known = true;
    return true;
  }

  return false;
}

bool
LXEosDevice::SendSettings(OperationEnvironment &env)
{
  std::string body;
  {
    const std::lock_guard lock{mutex};
    if (!values_received)
      return false;
    body = fmt::format("PFLX2,{:.1f},{:.2f},{:.0f},,,,,", mac_cready, overload,
                       bugs_percent);
  }
  PortWriteNMEA(port, body, env);
  return true;
}

bool
LXEosDevice::PutMacCready(double mc, OperationEnvironment &env)
{
  {
    const std::lock_guard lock{mutex};
    mac_cready = float(mc);
  }
  return SendSettings(env);
}

bool
LXEosDevice::PutBugs(double bugs, OperationEnvironment &env)
{
  {
    const std::lock_guard lock{mutex};
    bugs_percent = float((1 - bugs) * 100);
  }
  return SendSettings(env);
}

bool
LXEosDevice::PutBallast([[maybe_unused]] double fraction, double load,
                        OperationEnvironment &env)
{
  {
    const std::lock_guard lock{mutex};
    if (!mass_known)
      return false;
    overload = float((system_polar.GetDryMass() + system_polar.GetCrewMass()) *
                     load / reference_mass);
  }
  return SendSettings(env);
}

void
LXEosDevice::OnCalculatedUpdate([[maybe_unused]] const MoreData &basic,
                                const DerivedInfo &calculated)
{
  const GlidePolar &p = calculated.glide_polar_task;
  const std::lock_guard lock{mutex};
  const auto &a = p.GetIdealPolar(), &b = system_polar.GetIdealPolar();
  if (a.IsValid() && b.IsValid() && std::fabs(a.a - b.a) <= 0.01 &&
      std::fabs(a.b - b.b) <= 0.01 && std::fabs(a.c - b.c) <= 0.01 &&
      p.GetDryMass() + p.GetCrewMass() ==
      system_polar.GetDryMass() + system_polar.GetCrewMass() &&
      p.GetReferenceMass() == system_polar.GetReferenceMass())
    return;
  system_polar = p;
  DeriveMass();
}

std::vector<std::uint8_t>
LXEosDevice::Request(std::span<const std::uint8_t> request,
                     std::size_t answer_size, OperationEnvironment &env)
{
  SendFrame(port, env, request);
  std::vector<std::uint8_t> answer(answer_size);
  Read(port, env, answer);
  if (!CheckAnswer(answer))
    throw std::runtime_error("Bad CRC");
  return answer;
}

bool
LXEosDevice::Declare(const Declaration &declaration,
                     [[maybe_unused]] const Waypoint *home,
                     OperationEnvironment &env)
{
  const unsigned n = declaration.Size();
  if (n < 2 || n > 10)
    return false;

  const RxStopped rx{port};
  try {
    env.SetProgressRange(n + 2);
    SendFrame(port, env, DeclarationFrame(declaration));
    env.SetProgressPosition(1);
    for (unsigned i = 1; i <= n; ++i) {
      SendFrame(port, env, ZoneFrame(declaration, i));
      env.SetProgressPosition(i + 1);
    }
    std::array<std::uint8_t, 12> class_frame{0x02, 0xd0, ' ', ' ', ' ', ' ',
                                             ' ', ' ', ' ', ' ', 0};
    class_frame[11] = LX::CRC8(std::span{class_frame}.subspan(2, 9));
    SendFrame(port, env, class_frame);
    env.SetProgressPosition(n + 2);
    return true;
  } catch (const OperationCancelled &) {
    throw;
  } catch (...) {
    LogError(std::current_exception());
    return false;
  }
}

bool
LXEosDevice::ReadFlightList(RecordedFlightList &list, OperationEnvironment &env)
{
  const RxStopped rx{port};
  try {
    env.SetProgressRange(1);
    env.SetProgressPosition(0);
    static constexpr std::uint8_t count_request[3] = {0x02, 0xf2, 0x1f};
    const auto count_answer = Request(count_request, 2, env);
    const unsigned count = std::min(unsigned(count_answer[0]), 128u);
    env.SetProgressRange(count + 1);
    env.SetProgressPosition(1);

    for (unsigned i = 1; i <= count && !list.full(); ++i) {
      std::array<std::uint8_t, 4> request{0x02, 0xf0, std::uint8_t(i)};
      request[3] = LX::CRC8(std::span{request}.first(3));
      const auto info = Retried([&] { return Request(request, 93, env); });

      const auto date = JulianDayToDate(GetLE(info.data() + 12, 4));
      const unsigned start = GetLE(info.data() + 16, 4) % 86400;
      const unsigned end = GetLE(info.data() + 20, 4) % 86400;
      auto &f = *list.Append();
      f.date = BrokenDate{date.year, date.month, date.day};
      f.start_time = BrokenTime{start / 3600, start / 60 % 60, start % 60};
      f.end_time = BrokenTime{end / 3600, end / 60 % 60, end % 60};
      const std::uint16_t index = std::uint16_t(i);
      const std::uint32_t size = GetLE(info.data() + 88, 4);
      std::memcpy(f.driver_data.data(), &index, sizeof(index));
      std::memcpy(f.driver_data.data() + 2, &size, sizeof(size));
      env.SetProgressPosition(i + 1);
    }
    return true;
  } catch (const OperationCancelled &) {
    throw;
  } catch (...) {
    LogError(std::current_exception());
    return false;
  }
}

bool
LXEosDevice::DownloadFlight(const RecordedFlightInfo &flight, Path path,
                            OperationEnvironment &env)
{
  std::uint16_t index;
  std::uint32_t size;
  std::memcpy(&index, flight.driver_data.data(), sizeof(index));
  std::memcpy(&size, flight.driver_data.data() + 2, sizeof(size));

  FileOutputStream file{path};
  BufferedOutputStream out{file};
  const RxStopped rx{port};
  try {
    std::uint32_t remaining = size;
    env.SetProgressRange(100);
    env.SetProgressPosition(0);
    for (unsigned block = 0;; ++block) {
      if (remaining == 0) {
        port.Flush();
        out.Flush();
        file.Commit();
        env.SetProgressPosition(100);
        return true;
      }

      const auto data = Retried([&] {
        SendFrame(port, env, BlockRequest(index, block));
        std::array<std::uint8_t, 4> head;
        Read(port, env, head);
        const std::uint32_t length = GetLE(head.data(), 2);
        /* refused before a byte of it is read */
        if (length > remaining)
          throw std::runtime_error("Oversize read");
        std::vector<std::uint8_t> answer(head.begin(), head.end());
        answer.resize(4 + length + 1);
        Read(port, env, std::span{answer}.subspan(4));
        if (!CheckAnswer(answer))
          throw std::runtime_error("Bad CRC");
        if (GetLE(head.data() + 2, 2) != block)
          throw std::runtime_error("Bad ID");
        return std::vector<std::uint8_t>(answer.begin() + 4, answer.end() - 1);
      });

      out.Write(std::as_bytes(std::span{data}));
      remaining -= std::uint32_t(data.size());
      env.SetProgressExtra(size - remaining);
      env.SetProgressPosition(unsigned((1 - double(remaining) / size) * 100));
    }
  } catch (const OperationCancelled &) {
    throw;
  } catch (...) {
    LogError(std::current_exception());
    return false;
  }
}

std::unique_ptr<Device>
CreateLxEosDevice([[maybe_unused]] const DeviceConfig &config, Port &port)
{
  return std::make_unique<LXEosDevice>(port);
}
