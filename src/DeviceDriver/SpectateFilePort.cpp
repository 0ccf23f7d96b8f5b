#include "SpectateFilePort.hpp"
#include "TextUtil.hpp"
#include "Device/Port/DataHandler.hpp"
#include "Device/NMEA/Checksum.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace {

constexpr unsigned MAX_AIRCRAFT = 64;
constexpr std::size_t MAX_LINES = 384;
constexpr std::size_t MAX_LINE_LENGTH = 127;

/* metres per degree of latitude */
constexpr double METRES_PER_DEGREE = 111319.49079327357;

using DriverUtil::Trim;

bool
ParseDecimal(std::string_view s, double &value) noexcept
{
  s = Trim(s);
  if (!s.empty() && s.front() == '+')
    s.remove_prefix(1);
  if (s.empty())
    return false;
  double v;
  const auto result = std::from_chars(s.data(), s.data() + s.size(), v,
                                      std::chars_format::fixed);
  if (result.ec != std::errc{} || result.ptr != s.data() + s.size() ||
      !std::isfinite(v))
    return false;
  value = v;
  return true;
}

std::string_view
GetString(const boost::json::object &o, std::string_view key) noexcept
{
  const auto *v = o.if_contains(key);
  if (v == nullptr || !v->is_string())
    return {};
  const auto &s = v->get_string();
  return {s.data(), s.size()};
}

/** A JSON number or a numeric string. */
bool
GetNumber(const boost::json::object &o, std::string_view key,
          double &value) noexcept
{
  const auto *v = o.if_contains(key);
  if (v == nullptr)
    return false;
  if (v->is_double()) {
    value = v->get_double();
    return std::isfinite(value);
  }
  if (v->is_int64()) {
    value = double(v->get_int64());
    return true;
  }
  if (v->is_uint64()) {
    value = double(v->get_uint64());
    return true;
  }
  if (v->is_string()) {
    const auto &s = v->get_string();
    return ParseDecimal({s.data(), s.size()}, value);
  }
  return false;
}

/** "N47.5", "W8.25" and the like. */
bool
ParseHemisphereDegrees(std::string_view s, double &value) noexcept
{
  s = Trim(s);
  if (s.size() < 2)
    return false;

  double sign;
  switch (s.front()) {
  case 'N':
  case 'E':
    sign = 1;
    break;
  case 'S':
  case 'W':
    sign = -1;
    break;
  default:
    return false;
  }

  double v;
  if (!ParseDecimal(s.substr(1), v))
    return false;
  value = sign * v;
  return true;
}

struct Position {
  double latitude, longitude, altitude;
};

bool
ReadPosition(const boost::json::object &o, Position &p) noexcept
{
  if (!ParseHemisphereDegrees(GetString(o, "latitude"), p.latitude) ||
      !ParseHemisphereDegrees(GetString(o, "longitude"), p.longitude))
    return false;
  if (!GetNumber(o, "altitude", p.altitude))
    p.altitude = 0;
  return true;
}

/** FNV-1a: stable within a run, which is all an id needs. */
std::uint64_t
HashBytes(std::string_view s) noexcept
{
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char ch : s) {
    hash ^= ch;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

unsigned
GetAircraftId(const boost::json::object &o) noexcept
{
  const auto *v = o.if_contains("ID");
  if (v == nullptr || !v->is_string())
    return 1;

  const auto &s = v->get_string();
  const std::string_view text{s.data(), s.size()};

  std::uint64_t id;
  if (!text.empty() && text.front() >= '0' && text.front() <= '9') {
    /* the leading number; digits beyond 64 bits keep the low bits */
    id = 0;
    for (char ch : text) {
      if (ch < '0' || ch > '9')
        break;
      id = id * 10 + unsigned(ch - '0');
    }
  } else
    id = HashBytes(text);

  const unsigned low = unsigned(id & 0xffffff);
  return low == 0 ? 1 : low;
}

long
Round(double value) noexcept
{
  /* halves away from zero; the bound keeps absurd inputs in range */
  return std::lround(std::clamp(value, -1e9, 1e9));
}

/** Appends "*XX" and cuts the line to the length limit first. */
std::string
Finish(std::string line)
{
  if (line.size() > MAX_LINE_LENGTH - 3)
    line.resize(MAX_LINE_LENGTH - 3);
  char suffix[4];
  std::snprintf(suffix, sizeof(suffix), "*%02X", NmeaChecksum(line));
  line += suffix;
  return line;
}

std::string
StatusLine(unsigned count)
{
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "$PFLAU,%u,1,2,1,0,,0,,,", count);
  return Finish(buffer);
}

void
AddName(std::vector<std::string> &lines, unsigned id, const char *key,
        std::string_view text)
{
  if (text.empty())
    return;

  text = text.substr(0, 17);
  std::string hex;
  for (unsigned char ch : text) {
    char pair[3];
    std::snprintf(pair, sizeof(pair), "%02X", ch);
    hex += pair;
  }

  char buffer[128];
  std::snprintf(buffer, sizeof(buffer), "$PFLAM,U,2,%06X,%s,%s",
                id, key, hex.c_str());
  lines.push_back(Finish(buffer));
}

void
AddAircraft(std::vector<std::string> &lines, const boost::json::object &o,
            const Position &p, const Position &reference)
{
  const long north = Round((p.latitude - reference.latitude)
                           * METRES_PER_DEGREE);
  const long east = Round(std::cos(p.latitude * M_PI / 180)
                          * (p.longitude - reference.longitude)
                          * METRES_PER_DEGREE);
  const long vertical = Round(p.altitude - reference.altitude);

  const unsigned id = GetAircraftId(o);
  const auto cn = GetString(o, "CN");
  const auto rn = GetString(o, "RN");

  std::string name{Trim(std::string{GetString(o, "firstname")} + " " +
                        std::string{GetString(o, "lastname")})};
  AddName(lines, id, "PNAME", name);
  AddName(lines, id, "ACALL", cn);
  AddName(lines, id, "AREG", rn);
  AddName(lines, id, "ATYPE", GetString(o, "plane"));

  double value;
  int track = 0;
  if (GetNumber(o, "heading", value)) {
    track = int(std::fmod(std::clamp(value, -1e9, 1e9), 360.));
    if (track < 0)
      track += 360;
  }

  double speed = 0;
  if (GetNumber(o, "speed", value) && value > 0)
    speed = value / 3.6;

  double climb = 0;
  if (GetNumber(o, "vario", value))
    climb = value;

  char id_text[32];
  std::snprintf(id_text, sizeof(id_text), "%06X", id);
  std::string id_string = id_text;
  if (!cn.empty())
    (id_string += '!') += cn;
  else if (!rn.empty())
    (id_string += '!') += rn;
  if (id_string.size() > 31)
    id_string.resize(31);

  char buffer[256];
  std::snprintf(buffer, sizeof(buffer),
                "$PFLAA,0,%ld,%ld,%ld,1,%s,%d,0,%.0f,%.1f,1",
                north, east, vertical, id_string.c_str(), track, speed,
                climb);
  lines.push_back(Finish(buffer));
}

} // namespace

std::vector<std::string>
SpectateToFlarmLines(std::string_view contents, std::string_view own_cn,
                     const SpectateOwnPosition &own)
{
  if (contents.starts_with("\xEF\xBB\xBF"))
    contents.remove_prefix(3);

  boost::json::error_code ec;
  const auto root = boost::json::parse(contents, ec);
  if (ec)
    return {StatusLine(0)};

  /* one object counts as an array of one */
  std::vector<const boost::json::object *> aircraft;
  if (root.is_array()) {
    if (root.get_array().empty())
      return {StatusLine(0)};
    for (const auto &i : root.get_array())
      if (i.is_object())
        aircraft.push_back(&i.get_object());
  } else if (root.is_object())
    aircraft.push_back(&root.get_object());
  else
    return {};

  const boost::json::object *own_entry = nullptr;
  if (!own_cn.empty()) {
    for (const auto *o : aircraft) {
      const auto *cn = o->if_contains("CN");
      if (cn != nullptr && cn->is_string() &&
          std::string_view{cn->get_string()} == own_cn) {
        own_entry = o;
        break;
      }
    }
  }

  Position reference, p;
  if (own.valid) {
    reference = {own.latitude, own.longitude, own.altitude};
    if (own_entry != nullptr && ReadPosition(*own_entry, p))
      reference.altitude = p.altitude;
  } else if (own_entry != nullptr) {
    if (!ReadPosition(*own_entry, reference))
      return {};
  } else {
    const auto first = std::find_if(aircraft.begin(), aircraft.end(),
                                    [&](const auto *o) {
                                      return ReadPosition(*o, reference);
                                    });
    if (first == aircraft.end())
      return {};
  }

  const boost::json::value *own_id = own_entry != nullptr
    ? own_entry->if_contains("ID")
    : nullptr;

  std::vector<std::string> lines;
  unsigned count = 0;
  for (const auto *o : aircraft) {
    if (count >= MAX_AIRCRAFT)
      break;
    if (o == own_entry)
      continue;
    if (own_id != nullptr) {
      const auto *id = o->if_contains("ID");
      if (id != nullptr && *id == *own_id)
        continue;
    }
    if (!ReadPosition(*o, p))
      continue;

    AddAircraft(lines, *o, p, reference);
    ++count;
  }

  lines.push_back(StatusLine(count));
  if (lines.size() > MAX_LINES)
    lines.resize(MAX_LINES);
  return lines;
}

SpectateFilePort::SpectateFilePort(const char *_path, const char *_own_cn,
                                   PortListener *_listener,
                                   DataHandler &_handler)
  :Port(_listener, _handler), path(_path),
   own_cn(std::string_view{_own_cn}.substr(0, 127))
{
}

SpectateFilePort::~SpectateFilePort() noexcept
{
  worker.Stop();
}

void
SpectateFilePort::SetOwnPositionSource(const SpectateOwnPositionSource *s) noexcept
{
  const std::lock_guard lock{source_mutex};
  source = s;
}

std::vector<std::string>
SpectateFilePort::Poll() const
{
  std::string contents;
  {
    std::ifstream file{path, std::ios::binary};
    if (!file)
      return {StatusLine(0)};

    char buffer[65536];
    while (file.read(buffer, sizeof(buffer)) || file.gcount() > 0) {
      contents.append(buffer, std::size_t(file.gcount()));
      if (contents.size() > MAX_FILE_SIZE)
        return {StatusLine(0)};
    }
    if (file.bad())
      return {StatusLine(0)};
  }

  if (contents.empty())
    return {StatusLine(0)};

  SpectateOwnPosition own;
  {
    const std::lock_guard lock{source_mutex};
    if (source != nullptr)
      own = source->GetOwnPosition();
  }

  return SpectateToFlarmLines(contents, own_cn, own);
}

void
SpectateFilePort::Worker::Run() noexcept
{
  do {
    std::vector<std::string> lines;
    try {
      lines = port.Poll();
    } catch (...) {
      lines = {StatusLine(0)};
    }

    for (auto &line : lines) {
      line += "\r\n";
      port.handler.DataReceived(std::as_bytes(std::span{line.data(),
                                                        line.size()}));
    }
  } while (!WaitForStop(std::chrono::seconds{1}));
}

bool
SpectateFilePort::StopRxThread()
{
  worker.Stop();
  return true;
}

bool
SpectateFilePort::StartRxThread()
{
  worker.Stop();
  worker.Start();
  return true;
}

void
SpectateFilePort::WaitRead(Duration)
{
  throw std::runtime_error("Cannot read from SpectateFilePort");
}
