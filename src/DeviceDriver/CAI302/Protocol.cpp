#include "Protocol.hpp"
#include "DeviceDriver/DeviceText.hpp"
#include "Device/Port/Port.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/OS/Event/ClockStamp.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

using namespace std::chrono_literals;

namespace CAI302 {

namespace {

constexpr auto SHORT_REPLY_TIMEOUT = 3s;
constexpr auto PROMPT_TIMEOUT = 2s;

std::string
RecordText(std::span<const std::uint8_t> field)
{
  std::string text;
  for (const auto b : field) {
    if (b == 0)
      break;
    text.push_back(char(b));
  }
  return text;
}

void
StoreText(std::span<std::uint8_t> field, std::string_view text) noexcept
{
  std::fill(field.begin(), field.end(), 0);
  std::copy_n(text.begin(), std::min(text.size(), field.size()), field.begin());
}

ClockStamp
Deadline(std::chrono::steady_clock::duration d) noexcept
{
  ClockStamp s;
  s.UpdateWithOffset(d);
  return s;
}

/** Fills all of @p dest before @p deadline. */
void
ReadAll(Port &port, std::span<std::uint8_t> dest, OperationEnvironment &env,
        const ClockStamp &deadline)
{
  auto bytes = std::as_writable_bytes(dest);
  while (!bytes.empty()) {
    const std::size_t n = port.WaitAndRead(bytes, env, deadline);
    bytes = bytes.subspan(n);
  }
}

/** Reads @p length answer bytes into @p dest (at most its size) and
    zeroes the rest. */
int
ReadPayload(Port &port, std::span<std::uint8_t> dest, std::size_t length,
            OperationEnvironment &env, const ClockStamp &deadline)
{
  const std::size_t n = std::min(length, dest.size());
  ReadAll(port, dest.first(n), env, deadline);
  std::fill(dest.begin() + n, dest.end(), 0);
  return int(n);
}

void
WaitPrompt(Port &port, std::string_view prompt, OperationEnvironment &env,
           std::chrono::steady_clock::duration timeout = PROMPT_TIMEOUT)
{
  port.ExpectString(prompt, env, timeout);
}

/** A command of the command mode, then its prompt. */
void
CommandAndPrompt(Port &port, std::string_view text, OperationEnvironment &env,
                 std::chrono::steady_clock::duration timeout)
{
  SendCommand(port, text, env);
  WaitPrompt(port, "cmd>", env, timeout);
}

void
DownloadLine(Port &port, std::string_view line, OperationEnvironment &env,
             std::chrono::steady_clock::duration timeout = PROMPT_TIMEOUT)
{
  SendCommandQuick(port, line, env);
  WaitPrompt(port, "dn>", env, timeout);
}

template<typename... Args>
std::string
Printf(const char *format, Args... args)
{
  char buffer[256];
  std::snprintf(buffer, sizeof(buffer), format, args...);
  return buffer;
}

bool
UploadExact(Port &port, std::string_view command, std::span<std::uint8_t> dest,
            OperationEnvironment &env)
{
  return UploadShort(port, command, dest, env) == int(dest.size());
}

bool
UploadAny(Port &port, std::string_view command, std::span<std::uint8_t> dest,
          OperationEnvironment &env)
{
  return UploadShort(port, command, dest, env) >= 1;
}

bool
UploadLargeExact(Port &port, unsigned block, std::span<std::uint8_t> dest,
                 OperationEnvironment &env)
{
  return UploadLarge(port, Printf("B %u\r", block), dest, env, 8s) ==
    int(dest.size());
}

} // namespace

std::string
CAI302Pilot::GetName() const
{
  return RecordText(std::span{bytes}.first(NAME_SIZE));
}

void
CAI302Pilot::SetName(std::string_view name) noexcept
{
  StoreText(std::span{bytes}.first(NAME_SIZE), name);
}

std::string
CAI302Polar::GetText(std::size_t offset) const
{
  return RecordText(std::span{bytes}.subspan(offset, 12));
}

void
CAI302Polar::SetText(std::size_t offset, std::string_view text) noexcept
{
  StoreText(std::span{bytes}.subspan(offset, 12), text);
}

unsigned
BaudRateCode(unsigned baud_rate)
{
  switch (baud_rate) {
  case 1200: return 4;
  case 2400: return 5;
  case 4800: return 6;
  case 9600: return 7;
  case 19200: return 8;
  case 38400: return 9;
  case 57600: return 10;
  case 115200: return 11;
  }
  throw std::runtime_error("Baud rate not supported by CAI302");
}

std::string
FormatLocation(const GeoPoint &location)
{
  /* whole ten-thousandths of a minute first, so that the carry reaches
     the degrees */
  auto split = [](double degrees, unsigned &whole, double &minutes) {
    const long long units = std::llround(std::fabs(degrees) * 600000.);
    whole = unsigned(units / 600000);
    minutes = double(units % 600000) / 10000.;
  };
  unsigned lat_d, lon_d;
  double lat_m, lon_m;
  split(location.latitude.Degrees(), lat_d, lat_m);
  split(location.longitude.Degrees(), lon_d, lon_m);
  return Printf("%02u%07.4f%c,%03u%07.4f%c", lat_d, lat_m,
                location.latitude.Degrees() < 0 ? 'S' : 'N', lon_d, lon_m,
                location.longitude.Degrees() < 0 ? 'W' : 'E');
}

void
CommandModeQuick(Port &port, OperationEnvironment &env)
{
  port.FullWrite("\x03", env, PROMPT_TIMEOUT);
}

void
CommandMode(Port &port, OperationEnvironment &env)
{
  port.Flush();
  CommandModeQuick(port, env);
  WaitPrompt(port, "cmd>", env);
}

void
SendCommandQuick(Port &port, std::string_view text, OperationEnvironment &env)
{
  port.FullWrite(text, env, PROMPT_TIMEOUT);
}

void
SendCommand(Port &port, std::string_view text, OperationEnvironment &env)
{
  CommandMode(port, env);
  port.Flush();
  SendCommandQuick(port, text, env);
}

void
LogModeQuick(Port &port, OperationEnvironment &env)
{
  CommandModeQuick(port, env);
  SendCommandQuick(port, "LOG 0\r", env);
}

void
LogMode(Port &port, OperationEnvironment &env)
{
  SendCommand(port, "LOG 0\r", env);
}

void
UploadMode(Port &port, OperationEnvironment &env)
{
  SendCommand(port, "UPLOAD 1\r", env);
  WaitPrompt(port, "up>", env);
}

void
DownloadMode(Port &port, OperationEnvironment &env)
{
  SendCommand(port, "DOWNLOAD 1\r", env);
  WaitPrompt(port, "dn>", env);
}

void
StartLogging(Port &port, OperationEnvironment &env)
{
  CommandAndPrompt(port, "START\r", env, 2s);
}

void
StopLogging(Port &port, OperationEnvironment &env)
{
  CommandAndPrompt(port, "STOP\r", env, 2s);
}

void
ClearPoints(Port &port, OperationEnvironment &env)
{
  CommandAndPrompt(port, "CLEAR POINTS\r", env, 5s);
}

void
ClearPilot(Port &port, OperationEnvironment &env)
{
  CommandAndPrompt(port, "CLEAR PILOT\r", env, 5s);
}

void
ClearLog(Port &port, OperationEnvironment &env)
{
  CommandAndPrompt(port, "CLEAR LOG\r", env, 60s);
}

void
SetVolume(Port &port, unsigned level, OperationEnvironment &env)
{
  CommandAndPrompt(port, Printf("VOL %u\r", level), env, 2s);
}

void
Reboot(Port &port, OperationEnvironment &env)
{
  SendCommand(port, "SIF 0 0\r", env);
}

void
PowerOff(Port &port, OperationEnvironment &env)
{
  SendCommand(port, "DIE\r", env);
}

void
SetBaudRate(Port &port, unsigned code, OperationEnvironment &env)
{
  SendCommand(port, Printf("BAUD %u\r", code), env);
}

void
PutMacCready(Port &port, double mc, OperationEnvironment &env)
{
  const long knots10 = std::lround(mc / 0.514444 * 10);
  port.FullWrite(Printf("!g,m%u\r", unsigned(std::max(knots10, 0L))), env,
                 100ms);
}

void
PutBugs(Port &port, double bugs, OperationEnvironment &env)
{
  port.FullWrite(Printf("!g,u%u\r",
                        unsigned(std::max(std::lround(bugs * 100), 0L))),
                 env, 100ms);
}

void
PutBallast(Port &port, double fraction, OperationEnvironment &env)
{
  port.FullWrite(Printf("!g,b%u\r",
                        unsigned(std::max(std::lround(fraction * 10), 0L))),
                 env, 100ms);
}

int
ReadShortReply(Port &port, std::span<std::uint8_t> dest,
               OperationEnvironment &env, const ClockStamp &deadline)
{
  std::array<std::uint8_t, 3> head;
  ReadAll(port, head, env, deadline);
  if (head[0] < 3)
    return -1;
  return ReadPayload(port, dest, head[0] - 3u, env, deadline);
}

int
ReadLargeReply(Port &port, std::span<std::uint8_t> dest,
               OperationEnvironment &env, const ClockStamp &deadline)
{
  std::array<std::uint8_t, 5> head;
  ReadAll(port, head, env, deadline);
  if (head[0] == 0x09 && head[1] > 0x0f && head[3] == 0x0d &&
      head[4] == 0x0a) {
    std::array<std::uint8_t, 4> tail;
    ReadAll(port, tail, env, deadline);
    return tail == std::array<std::uint8_t, 4>{0x0a, 'u', 'p', '>'} ? -2 : -1;
  }

  const unsigned length = unsigned(head[0]) << 8 | head[1];
  if (length <= 4)
    return -1;
  return ReadPayload(port, dest, length - 5, env, deadline);
}

int
UploadShort(Port &port, std::string_view command, std::span<std::uint8_t> dest,
            OperationEnvironment &env)
{
  port.Flush();
  SendCommandQuick(port, command, env);
  const int n = ReadShortReply(port, dest, env, Deadline(SHORT_REPLY_TIMEOUT));
  if (n < 0)
    return n;
  WaitPrompt(port, "up>", env);
  return n;
}

int
UploadLarge(Port &port, std::string_view command, std::span<std::uint8_t> dest,
            OperationEnvironment &env, std::chrono::steady_clock::duration timeout)
{
  const ClockStamp deadline = Deadline(timeout);
  port.Flush();
  SendCommandQuick(port, command, env);
  int n = ReadLargeReply(port, dest, env, deadline);
  if (n == -2) {
    /* rejected: once more, without a second flush */
    SendCommandQuick(port, command, env);
    n = ReadLargeReply(port, dest, env, deadline);
  }
  if (n < 0)
    return -1;
  WaitPrompt(port, "up>", env);
  return n;
}

bool
UploadPilotMeta(Port &port, std::span<std::uint8_t, 2> dest,
                OperationEnvironment &env)
{
  return UploadAny(port, "O\r", dest, env);
}

bool
UploadPilotMetaActive(Port &port, std::span<std::uint8_t, 3> dest,
                      OperationEnvironment &env)
{
  return UploadAny(port, "O A\r", dest, env);
}

bool
UploadPilot(Port &port, unsigned n, CAI302Pilot &pilot,
            OperationEnvironment &env)
{
  return UploadAny(port, Printf("O %u\r", n), pilot.bytes, env);
}

int
UploadPilotBlock(Port &port, unsigned start, unsigned count,
                 unsigned record_size, std::uint8_t *dest,
                 OperationEnvironment &env)
{
  if (record_size == 0)
    return -1;
  const int n = UploadShort(port, Printf("O B %u %u\r", start, count),
                            std::span{dest, std::size_t(count) * record_size},
                            env);
  if (n < 0 || unsigned(n) % record_size != 0)
    return -1;
  return int(unsigned(n) / record_size);
}

bool
UploadPolarMeta(Port &port, std::span<std::uint8_t, 1> dest,
                OperationEnvironment &env)
{
  return UploadAny(port, "G\r", dest, env);
}

bool
UploadPolar(Port &port, CAI302Polar &polar, OperationEnvironment &env)
{
  return UploadAny(port, "G 0\r", polar.bytes, env);
}

bool
UploadNavpointMeta(Port &port, std::span<std::uint8_t, 3> dest,
                   OperationEnvironment &env)
{
  return UploadAny(port, "C\r", dest, env);
}

bool
UploadNavpoint(Port &port, unsigned n,
               std::span<std::uint8_t, NAVPOINT_SIZE> dest,
               OperationEnvironment &env)
{
  return UploadAny(port, Printf("C %u\r", n), dest, env);
}

bool
UploadWaypointMeta(Port &port, std::span<std::uint8_t, WAYPOINT_META_SIZE> dest,
                   OperationEnvironment &env)
{
  return UploadExact(port, "W\r", dest, env);
}

bool
UploadFileList(Port &port, unsigned block,
               std::span<std::uint8_t, FILE_LIST_SIZE> dest,
               OperationEnvironment &env)
{
  return UploadLargeExact(port, 196 + block, dest, env);
}

bool
UploadFileASCII(Port &port, unsigned flight,
                std::span<std::uint8_t, FILE_ASCII_SIZE> dest,
                OperationEnvironment &env)
{
  return UploadLargeExact(port, 64 + flight, dest, env);
}

bool
UploadFileBinary(Port &port, unsigned flight, std::span<std::uint8_t, 8> dest,
                 OperationEnvironment &env)
{
  return UploadLargeExact(port, 256 + flight, dest, env);
}

int
UploadFileData(Port &port, bool next, std::span<std::uint8_t> dest,
               OperationEnvironment &env)
{
  return UploadLarge(port, next ? "B N\r" : "B R\r", dest, env, 15s);
}

bool
UploadFileSignatureASCII(Port &port, std::span<std::uint8_t, SIGNATURE_SIZE> dest,
                         OperationEnvironment &env)
{
  return UploadLarge(port, "B S\r", dest, env, 8s) == int(SIGNATURE_SIZE);
}

std::string
FormatPilotLine(const CAI302Pilot &pilot, unsigned ordinal)
{
  const auto &b = pilot.bytes;
  const std::string name =
    DeviceText::CleanCommandText(pilot.GetName(), CAI302Pilot::NAME_SIZE);
  return Printf("O,%-24s,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d\r",
                name.c_str(), int(ordinal << 8 | b[24]), b[25], b[26], b[27],
                b[28], b[29], pilot.GetWord(30), pilot.GetWord(32),
                pilot.GetWord(34), pilot.GetWord(36), pilot.GetWord(38),
                pilot.GetWord(40), b[42], b[43], pilot.GetUnitWord(),
                pilot.GetWord(48));
}

std::string
FormatPolarLine(const CAI302Polar &polar)
{
  const auto &b = polar.bytes;
  const std::string type = DeviceText::CleanCommandText(polar.GetText(0), 12);
  const std::string id = DeviceText::CleanCommandText(polar.GetText(12), 12);
  return Printf("G,%-12s,%-12s,%d,%d,%d,%d,%d,%d,%d,%d\r", type.c_str(),
                id.c_str(), b[24], b[25], b[26], polar.GetWord(28),
                polar.GetWord(30), 0, polar.GetWord(34), polar.GetWord(36));
}

void
DownloadPilot(Port &port, const CAI302Pilot &pilot, unsigned ordinal,
              OperationEnvironment &env)
{
  DownloadLine(port, FormatPilotLine(pilot, ordinal), env);
}

void
DownloadPolar(Port &port, const CAI302Polar &polar, OperationEnvironment &env)
{
  DownloadLine(port, FormatPolarLine(polar), env);
}

void
DownloadNavpoint(Port &port, const GeoPoint &location, unsigned number,
                 int altitude, std::string_view name,
                 OperationEnvironment &env)
{
  const std::string clean = DeviceText::CleanCommandText(name);
  DownloadLine(port, Printf("D,%d,%s,%s,%d\r", int(128 + number),
                            FormatLocation(location).c_str(), clean.c_str(),
                            altitude),
               env);
}

void
CloseNavpoints(Port &port, OperationEnvironment &env)
{
  DownloadLine(port, "D,255\r", env, 5s);
}

void
DownloadWaypoint(Port &port, const GeoPoint &location, int altitude,
                 unsigned number, unsigned attributes, std::string_view name,
                 std::string_view remark, OperationEnvironment &env)
{
  const std::string n = DeviceText::CleanCommandText(name, 63);
  const std::string r = DeviceText::CleanCommandText(remark, 63);
  DownloadLine(port, Printf("C,0,%s,%d,%u,%u,%-12s,%-12s\r",
                            FormatLocation(location).c_str(), altitude, number,
                            attributes, n.c_str(), r.c_str()),
               env);
}

void
CloseWaypoints(Port &port, OperationEnvironment &env)
{
  DownloadLine(port, "C,-1\r", env, 5s);
}

} // namespace CAI302
