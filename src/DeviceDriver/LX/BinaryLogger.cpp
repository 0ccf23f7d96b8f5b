#include "BinaryLogger.hpp"
#include "Convert.hpp"
#include "NanoLogger.hpp"
#include "Protocol.hpp"
#include "Device/Job/Declaration.hpp"
#include "Device/Job/RecordedFlight.hpp"
#include "Device/Port/Port.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"
#include "Foundation/OS/Path.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

using namespace std::chrono_literals;

namespace LX {

/* the address of a binary flight: after the empty file name */
static constexpr std::size_t ADDRESS_OFFSET = Nano::FILE_NAME_SIZE;

std::uint8_t
CRC8(std::span<const std::uint8_t> data, std::uint8_t crc) noexcept
{
  for (std::uint8_t b : data) {
    for (unsigned i = 0; i < 8; ++i) {
      const bool bit = ((crc ^ b) & 0x80) != 0;
      crc = std::uint8_t(crc << 1);
      if (bit)
        crc ^= 0x69;
      b = std::uint8_t(b << 1);
    }
  }
  return crc;
}

void
CopyPadded(std::uint8_t *dest, std::string_view text, std::size_t n) noexcept
{
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (i < text.size()) {
      const auto c = static_cast<std::uint8_t>(text[i]);
      dest[i] = (c & 0x60) == 0 ? ' ' : std::uint8_t(c & 0x7f);
    } else
      dest[i] = ' ';
  }
  dest[n - 1] = 0;
}

/** Unfiltered: the characters, spaces up to the last byte, a 0. */
static void
CopyRaw(std::uint8_t *dest, std::string_view text, std::size_t n) noexcept
{
  for (std::size_t i = 0; i + 1 < n; ++i)
    dest[i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ';
  dest[n - 1] = 0;
}

std::int32_t
ToMilliMinutes(double radians) noexcept
{
  return std::int32_t(radians * 3437746.770786);
}

static void
PutBE32(std::uint8_t *p, std::int32_t value) noexcept
{
  const auto v = std::uint32_t(value);
  p[0] = std::uint8_t(v >> 24);
  p[1] = std::uint8_t(v >> 16);
  p[2] = std::uint8_t(v >> 8);
  p[3] = std::uint8_t(v);
}

std::array<std::uint8_t, PILOT_BLOCK_SIZE>
MakePilotBlock(const Declaration &d, bool filtered)
{
  std::array<std::uint8_t, PILOT_BLOCK_SIZE> b{};
  const auto copy = filtered ? CopyPadded : CopyRaw;
  copy(b.data() + 3, d.pilot_name.c_str(), 19);
  copy(b.data() + 22, d.aircraft_type.c_str(), 12);
  copy(b.data() + 34, d.aircraft_registration.c_str(), 8);
  copy(b.data() + 42, d.competition_id.c_str(), 4);
  return b;
}

std::array<std::uint8_t, TASK_BLOCK_SIZE>
MakeTaskBlock(const Declaration &d, bool filtered)
{
  std::array<std::uint8_t, TASK_BLOCK_SIZE> b{};
  const auto copy = filtered ? CopyPadded : CopyRaw;
  const unsigned n = d.Size();
  if (filtered) {
    b[5] = 1; b[6] = 1; b[7] = 10;
    b[8] = 1; b[9] = 1; b[10] = 10;
    b[13] = std::uint8_t(n);
  } else
    b[13] = std::uint8_t(n - 2);

  b[14] = 3;
  copy(b.data() + 122, "TAKEOFF", 9);
  for (unsigned i = 0; i < n && i < 10; ++i) {
    b[15 + i] = 1;
    const auto &location = d.GetLocation(i);
    PutBE32(b.data() + 26 + 4 * (i + 1), ToMilliMinutes(location.longitude.Radians()));
    PutBE32(b.data() + 74 + 4 * (i + 1), ToMilliMinutes(location.latitude.Radians()));
    copy(b.data() + 122 + 9 * (i + 1), d.GetWaypoint(i).name, 9);
  }
  if (n + 1 < 12) {
    b[15 + n] = 2;
    copy(b.data() + 122 + 9 * (n + 1), "LANDING", 9);
  }
  return b;
}

bool
ParseTime(std::string_view text, BrokenTime &out) noexcept
{
  if (text.size() != 8 || text[2] != ':' || text[5] != ':')
    return false;
  unsigned v[3];
  for (unsigned i = 0; i < 3; ++i) {
    const char *s = text.data() + 3 * i;
    if (s[0] < '0' || s[0] > '9' || s[1] < '0' || s[1] > '9')
      return false;
    v[i] = unsigned((s[0] - '0') * 10 + (s[1] - '0'));
  }
  if (v[0] >= 24 || v[1] > 59 || v[2] > 59)
    return false;
  out = BrokenTime(v[0], v[1], v[2]);
  return true;
}

static bool
ParseDate(std::string_view text, BrokenDate &out) noexcept
{
  unsigned v[3];
  const char *p = text.data(), *end = text.data() + text.size();
  for (unsigned i = 0; i < 3; ++i) {
    const auto [next, ec] = std::from_chars(p, end, v[i]);
    if (ec != std::errc{} || next == p)
      return false;
    p = next;
    if (i < 2) {
      if (p == end || *p != '.')
        return false;
      ++p;
    }
  }
  if (p != end || v[0] < 1 || v[0] > 31 || v[1] < 1 || v[1] > 12 || v[2] > 99)
    return false;
  out = BrokenDate(v[2] + 2000, v[1], v[0]);
  return true;
}

bool
IsBinaryFlight(const RecordedFlightInfo &flight) noexcept
{
  return flight.driver_data[0] == 0;
}

static void
SendCommand(Port &port, OperationEnvironment &env, std::uint8_t command,
            std::span<const std::uint8_t> data = {})
{
  const std::uint8_t head[2] = {std::uint8_t(STX), command};
  port.FullWrite(std::as_bytes(std::span{head}), env, 5s);
  if (data.empty())
    return;
  port.FullWrite(std::as_bytes(data), env, 5s);
  const std::uint8_t crc = CRC8(data);
  port.FullWrite(std::as_bytes(std::span{&crc, 1}), env, 5s);
}

static bool
ReceiveBlock(Port &port, OperationEnvironment &env,
             std::span<std::uint8_t> buffer, Port::Duration first,
             Port::Duration next, Port::Duration total)
{
  port.FullRead(std::as_writable_bytes(buffer), env, first, next, total);
  std::uint8_t crc;
  port.FullRead(std::as_writable_bytes(std::span{&crc, 1}), env, next);
  return CRC8(buffer) == crc;
}

static bool
RequestBlock(Port &port, OperationEnvironment &env, std::uint8_t command,
             std::span<std::uint8_t> buffer, Port::Duration first,
             Port::Duration next, Port::Duration total)
{
  port.Flush();
  SendCommand(port, env, command);
  return ReceiveBlock(port, env, buffer, first, next, total);
}

static bool
RequestBlockRetried(Port &port, OperationEnvironment &env,
                    std::uint8_t command, std::span<std::uint8_t> buffer,
                    Port::Duration first, Port::Duration next,
                    Port::Duration total, unsigned retries)
{
  while (true) {
    if (RequestBlock(port, env, command, buffer, first, next, total))
      return true;
    if (retries-- == 0)
      return false;
    LogFormat("LX: CRC error on block {:02X}, retrying", command);
    CommandMode(port, env);
    port.Flush();
  }
}

bool
WriteDeclaration(Port &port, const Declaration &declaration,
                 OperationEnvironment &env)
{
  env.SetProgressRange(5);
  env.SetProgressPosition(0);
  CommandMode(port, env);
  env.SetProgressPosition(1);

  const unsigned n = declaration.Size();
  if (n < 2 || n > 10)
    return false;

  const auto pilot = MakePilotBlock(declaration, true);
  const auto task = MakeTaskBlock(declaration, true);

  env.SetProgressPosition(2);
  SendCommand(port, env, 0xca);
  port.FullWrite(std::as_bytes(std::span{pilot}), env, 5s);
  std::uint8_t crc = CRC8(pilot);
  env.SetProgressPosition(3);
  port.FullWrite(std::as_bytes(std::span{task}), env, 5s);
  crc = CRC8(task, crc);
  port.FullWrite(std::as_bytes(std::span{&crc, 1}), env, 5s);
  port.WaitForChar(ACK, env, 2s);

  env.SetProgressPosition(4);
  static constexpr std::uint8_t class_block[9] = {' ', ' ', ' ', ' ', ' ',
                                                  ' ', ' ', ' ', 0};
  SendCommand(port, env, 0xd0, class_block);
  env.SetProgressPosition(5);
  port.WaitForChar(ACK, env, 2s);
  SendSyncBurst(port, env);
  return true;
}

bool
ReadFlightList(Port &port, RecordedFlightList &list, OperationEnvironment &env)
{
  CommandMode(port, env);
  port.Flush();
  SendCommand(port, env, 0xcd);

  bool result = false;
  while (!list.full()) {
    std::array<std::uint8_t, FLIGHT_ENTRY_SIZE> e;
    if (!ReceiveBlock(port, env, e, 20s, 2s, 180s))
      break;
    if (e[0] != 1 || e[17] != 0 || e[26] != 0 || e[35] != 0) {
      result = true;
      break;
    }
    result = true;

    BrokenDate date;
    BrokenTime start, end;
    auto text = [&](std::size_t offset) {
      return std::string_view{reinterpret_cast<const char *>(e.data() + offset)};
    };
    if (!ParseDate(text(9), date) || !ParseTime(text(18), start) ||
        !ParseTime(text(27), end)) {
      LogFormat("LX: flight list entry skipped, it does not parse");
      continue;
    }

    auto &f = *list.Append();
    f.date = date;
    f.start_time = start;
    f.end_time = end;
    f.driver_data[0] = 0;
    static constexpr std::size_t order[6] = {2, 1, 4, 6, 5, 8};
    for (std::size_t i = 0; i < 6; ++i)
      f.driver_data[ADDRESS_OFFSET + i] = char(e[order[i]]);
  }

  SendSyncBurst(port, env);
  return result;
}

bool
DownloadFlight(Port &port, const RecordedFlightInfo &flight, Path path,
               OperationEnvironment &env)
{
  FileOutputStream file{path};
  BufferedOutputStream out{file};

  CommandMode(port, env);
  port.Flush();
  std::uint8_t address[6];
  std::memcpy(address, flight.driver_data.data() + ADDRESS_OFFSET, 6);
  SendCommand(port, env, 0xce, address);
  port.WaitForChar(ACK, env, 2s);

  std::array<std::uint8_t, 32> sizes;
  if (!RequestBlockRetried(port, env, 0xcc, sizes, 5s, 2s, 60s, 2))
    return false;

  std::size_t total = 0;
  for (unsigned i = 0; i < 16; ++i)
    total += unsigned(sizes[2 * i] << 8 | sizes[2 * i + 1]);
  env.SetProgressRange(unsigned(total));
  std::vector<std::uint8_t> image(total, 0);

  std::size_t done = 0;
  for (unsigned i = 0; i < 16; ++i) {
    const std::size_t size = unsigned(sizes[2 * i] << 8 | sizes[2 * i + 1]);
    if (size == 0)
      break;
    if (!RequestBlockRetried(port, env, std::uint8_t(0xe6 + i),
                             std::span{image}.subspan(done, size),
                             20s, 2s, 300s, 2))
      return false;
    done += size;
    env.SetProgressPosition(unsigned(done));
  }

  const bool ok = ConvertFlightToIGC(std::span{image}.first(done), out);
  if (ok) {
    out.Flush();
    file.Commit();
  } else
    LogFormat("LX: the flight image could not be converted");
  SendSyncBurst(port, env);
  return ok;
}

} // namespace LX
