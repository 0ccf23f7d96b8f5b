#include "Convert.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace Volkslogger {

namespace {

/** Seconds since 1970 of a UTC date (proleptic Gregorian). */
constexpr std::int64_t
DaysFromCivil(int y, unsigned m, unsigned d) noexcept
{
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return std::int64_t(era) * 146097 + std::int64_t(doe) - 719468;
}

struct CivilTime {
  unsigned year, month, day, hour, minute, second;
};

constexpr CivilTime
FromEpoch(std::int64_t s) noexcept
{
  std::int64_t days = s >= 0 ? s / 86400 : (s - 86399) / 86400;
  const std::int64_t sod = s - days * 86400;
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned doe = unsigned(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = std::int64_t(yoe) + era * 400 + (m <= 2);
  return {unsigned(y), m, d, unsigned(sod / 3600), unsigned(sod / 60 % 60),
          unsigned(sod % 60)};
}

constexpr unsigned
FromBCD(std::uint8_t b) noexcept
{
  return (b >> 4) * 10 + (b & 0x0f);
}

/** Printable ASCII, without the characters IGC reserves; trailing white
    space removed. */
std::string
Clean(std::string_view s)
{
  std::string r;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c > 0x7e || std::strchr("!$*,\\^~", ch) != nullptr)
      r.push_back(' ');
    else
      r.push_back(ch);
  }
  while (!r.empty() && r.back() == ' ')
    r.pop_back();
  return r;
}

/** A text field: up to @p max bytes, stopping at a NUL. */
std::string
Text(std::span<const std::uint8_t> data, std::size_t max)
{
  std::string r;
  for (std::size_t i = 0; i < data.size() && i < max && data[i] != 0; ++i)
    r.push_back(char(data[i]));
  return r;
}

struct Point {
  std::string name;
  long lat = 0, lon = 0;
};

Point
DecodeWaypoint(std::span<const std::uint8_t> d)
{
  Point p;
  p.name = Text(d.first(6), 6);
  p.lat = long((d[7] & 0x7f) << 16 | d[8] << 8 | d[9]);
  if (d[7] & 0x80)
    p.lat = -p.lat;
  p.lon = long(d[10] << 16 | d[11] << 8 | d[12]);
  if (d[6] & 0x80)
    p.lon = -p.lon;
  return p;
}

/** One fix as the B record needs it. */
struct Fix {
  bool valid = false, end = false;
  unsigned pressure = 0, step = 0, gps_altitude = 0, accuracy = 0, enl = 0;
  long lat = 0, lon = 0;
};

/** Walks the records; knows their lengths and the flight clock. */
class Scanner {
  std::span<const std::uint8_t> data;
  std::size_t position = 0;
  unsigned version = 0;
  std::int64_t count = 0, base = 0;
  bool have_date = false;

public:
  std::optional<CivilTime> first_date;

  explicit Scanner(std::span<const std::uint8_t> _data) noexcept
    :data(_data) {}

  bool AtEnd() const noexcept { return position >= data.size(); }
  std::size_t Position() const noexcept { return position; }
  unsigned Version() const noexcept { return version; }
  std::int64_t Clock() const noexcept { return base + count; }

  /** The next record, or an empty span on a format error. */
  std::span<const std::uint8_t> Next() noexcept {
    const std::uint8_t b = data[position];
    std::size_t length;
    switch (b & 0xe0) {
    case 0x00:
    case 0x20:
      if (position + 1 >= data.size())
        return {};
      length = data[position + 1];
      /* a field shorter than its own head would never move on */
      if (length < (b < 0x20 ? 4u : 3u))
        return {};
      break;
    case 0x40: length = 1; break;
    case 0x60: length = 41; break;
    case 0x80: length = version == 0 ? 11 : 12; break;
    case 0xa0: length = 8; break;
    case 0xc0: length = 1; break;
    default:
      /* a compressed fix has no length in the first format */
      if (version == 0)
        return {};
      length = 9;
    }
    if (length > data.size() - position)
      return {};
    const auto r = data.subspan(position, length);
    position += length;
    return r;
  }

  /** Applies what the record means to the format and the clock. */
  bool Apply(std::span<const std::uint8_t> r) noexcept {
    switch (r[0] & 0xe0) {
    case 0x40:
      version = r[0] & 0x1f;
      return version <= 1;
    case 0x00:
      count += r[2];
      return true;
    case 0xa0: {
      count += r[1];
      const unsigned sod = unsigned(r[2] << 16 | r[3] << 8 | r[4]);
      unsigned year = FromBCD(r[5]);
      year += year >= 80 ? 1900 : 2000;
      const unsigned month = std::clamp(FromBCD(r[6]), 1u, 12u);
      const unsigned day = std::clamp(FromBCD(r[7]), 1u, 31u);
      base = DaysFromCivil(int(year), month, day) * 86400 + sod - count;
      if (!have_date) {
        have_date = true;
        first_date = FromEpoch(base + count);
      }
      return true;
    }
    case 0x80:
    case 0xe0:
      count += r[2] & 0x7f;
      return true;
    }
    return true;
  }
};

Fix
DecodeFix(std::span<const std::uint8_t> r, Fix previous)
{
  Fix f;
  f.valid = (r[0] & 0x10) != 0;
  f.pressure = unsigned((r[0] & 0x0f) << 8 | r[1]);
  f.step = r[2] & 0x7f;
  f.end = (r[2] & 0x80) != 0;
  if ((r[0] & 0xe0) == 0x80) {
    f.lat = long((r[3] & 0x7f) << 16 | r[4] << 8 | r[5]);
    if (r[3] & 0x80)
      f.lat = -f.lat;
    f.lon = long(r[6] << 16 | r[7] << 8 | r[8]);
    if (r[9] & 0x80)
      f.lon = -f.lon;
    f.gps_altitude = unsigned((r[9] & 0x70) << 4 | r[10]);
    f.accuracy = r[9] & 0x0f;
    f.enl = r.size() > 11 ? r[11] : 0;
  } else {
    long dlat = long((r[3] & 0x07) << 8 | r[4]);
    if (r[3] & 0x80)
      dlat = -dlat;
    long dlon = long((r[3] & 0x78) << 5 | r[5]);
    if (r[6] & 0x80)
      dlon = -dlon;
    f.lat = previous.lat + dlat;
    f.lon = previous.lon + dlon;
    f.gps_altitude = unsigned((r[6] & 0x70) << 4 | r[7]);
    f.accuracy = r[6] & 0x0f;
    f.enl = r[8];
  }
  return f;
}

void
WriteTime(BufferedOutputStream &out, std::int64_t clock)
{
  const auto t = FromEpoch(clock);
  out.Format("{:02}{:02}{:02}", t.hour, t.minute, t.second);
}

void
WriteLocation(BufferedOutputStream &out, long lat, long lon)
{
  unsigned long alat = std::min<unsigned long>(std::labs(lat), 90 * 60000);
  unsigned long alon = std::min<unsigned long>(std::labs(lon), 180 * 60000);
  out.Format("{:02}{:05}{}{:03}{:05}{}", alat / 60000, alat % 60000,
             lat < 0 ? 'S' : 'N', alon / 60000, alon % 60000,
             lon < 0 ? 'W' : 'E');
}

struct Header {
  std::array<std::string, 4> pilot_parts;
  std::string glider_type, glider_id, competition_id, competition_class;
  std::optional<int> time_zone;
  unsigned turn_points = 0, task_id = 0;
  bool declared = false;
  std::int64_t declaration_time = 0;
  /* take-off, start, finish, landing, then the turn points 1..12 */
  std::array<Point, 16> points;
  bool recorder_data = false;
  unsigned serial = 0, datum = 0, hardware = 0, firmware = 0, accuracy = 0;
};

/** The header fields of one field record. */
bool
ReadField(Header &h, unsigned id, std::span<const std::uint8_t> d,
          std::int64_t clock)
{
  if (id >= 1 && id <= 4)
    h.pilot_parts[id - 1] = Text(d, 39);
  else if (id == 5)
    h.glider_type = Text(d, 49);
  else if (id == 6)
    h.glider_id = Text(d, 49);
  else if (id == 7)
    h.competition_id = Text(d, 49);
  else if (id == 8)
    h.competition_class = Text(d, 49);
  else if (id == 9) {
    if (d.empty())
      return false;
    h.time_zone = int(std::int8_t(d[0])) * 15;
  } else if (id == 16) {
    if (d.empty())
      return false;
    h.turn_points = d[0];
    h.declared = true;
    h.declaration_time = clock;
  } else if (id == 18) {
    if (d.size() < 2)
      return false;
    h.task_id = unsigned(d[0] << 8 | d[1]);
    h.declared = true;
    h.declaration_time = clock;
  } else if ((id >= 32 && id <= 35) || (id >= 49 && id <= 60)) {
    if (d.size() < 13)
      return false;
    h.points[id >= 49 ? id - 49 + 4 : id - 32] = DecodeWaypoint(d);
  } else if (id == 0x50) {
    if (d.size() < 7)
      return false;
    h.recorder_data = true;
    h.serial = unsigned(d[0] << 8 | d[1]);
    h.datum = d[2];
    h.hardware = d[3];
    h.firmware = d[4];
    h.accuracy = d[6];
  }
  return true;
}

std::string
VersionText(unsigned v)
{
  return fmt::format("{:X}.{:X}", v >> 4, v & 0xf);
}

} // namespace

long
PressureAltitude(unsigned c) noexcept
{
  /* no reading: the logarithm would be infinite */
  if (c == 0)
    return 0;
  double h;
  if (c < 843)
    h = 11000 + 6341.620029163533 * std::log(842.7357639574683 / c);
  else
    h = 44330.76923076923 *
      (1 - std::pow(c / 3772.9745454545455, 0.19026323650848354));
  return long(h);
}

unsigned
EngineNoiseLevel(unsigned r) noexcept
{
  unsigned v;
  if (r <= 124)
    v = 2 * r;
  else if (r <= 187)
    v = 8 * r - 750;
  else
    v = unsigned((4. * r - 750) * 1.5 + 750);
  return std::min(v, 999u);
}

std::size_t
ConvertFlight(BufferedOutputStream &out, std::span<const std::uint8_t> data,
              bool optional_headers)
{
  /* the first pass: header fields and the declaration */
  Header h;
  std::size_t signed_length = 0;
  bool fixes_ended = false;
  std::optional<CivilTime> flight_date;
  {
    Scanner s{data};
    while (!s.AtEnd()) {
      const auto r = s.Next();
      if (r.empty() || !s.Apply(r))
        return 0;
      const unsigned kind = r[0] & 0xe0;
      if (kind == 0x60) {
        signed_length = s.Position();
        break;
      }
      if (fixes_ended)
        /* the rest only leads to the end of the signed part */
        continue;
      if (kind == 0x00 || kind == 0x20) {
        const std::size_t head = kind == 0x00 ? 4 : 3;
        if (!ReadField(h, r[head - 1], r.subspan(head), s.Clock()))
          return 0;
      } else if ((kind == 0x80 || kind == 0xe0) && (r[2] & 0x80) != 0)
        fixes_ended = true;
    }
    flight_date = s.first_date;
  }
  if (signed_length == 0)
    return 0;

  std::string pilot;
  for (const auto &part : h.pilot_parts)
    pilot += part;
  if (pilot.size() > 79)
    pilot.resize(79);

  static constexpr char base36[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  out.Format("AGCS{}{}{}\r\n", base36[h.serial / 1296 % 36],
             base36[h.serial / 36 % 36], base36[h.serial % 36]);
  const CivilTime date = flight_date.value_or(CivilTime{2000, 1, 1, 0, 0, 0});
  out.Format("HFDTE{:02}{:02}{:02}\r\n", date.day, date.month,
             date.year % 100);
  out.Format("HFFXA{:03}\r\n", h.accuracy);

  auto optional = [&](const char *f, const char *o, std::string_view value) {
    const auto v = Clean(value);
    if (!v.empty() || !optional_headers)
      out.Format("{}{}\r\n", f, v);
    else
      out.Format("{}\r\n", o);
  };
  optional("HFPLTPILOT:", "HOPLTPILOT:", pilot);
  optional("HFGTYGLIDERTYPE:", "HOGTYGLIDERTYPE:", h.glider_type);
  optional("HFGIDGLIDERID:", "HOGIDGLIDERID:", h.glider_id);

  out.Format("HFDTM{:03}GPSDATUM:WGS84\r\n", h.datum);
  const std::string hardware = VersionText(h.hardware);
  out.Format("HFRFWFIRMWAREVERSION:{}\r\nHFRHWHARDWAREVERSION:{}\r\n",
             VersionText(h.firmware), hardware);
  if (h.recorder_data)
    out.Write("HFFTYFR TYPE:GARRECHT INGENIEURGESELLSCHAFT,VOLKSLOGGER 1.0\r\n");
  if (const auto v = Clean(h.competition_id); !v.empty())
    out.Format("HFCIDCOMPETITIONID:{}\r\n", v);
  if (const auto v = Clean(h.competition_class); !v.empty())
    out.Format("HFCCLCOMPETITIONCLASS:{}\r\n", v);
  if (h.time_zone) {
    const int m = std::abs(*h.time_zone);
    out.Format("HFTZNTIMEZONE:UTC{}{:02}:{:02}\r\n",
               *h.time_zone < 0 ? '-' : '+', m / 60, m % 60);
  }
  const bool with_enl = hardware >= std::string_view{"3.3"};
  out.Write(with_enl ? "I023638FXA3941ENL\r\n" : "I013638FXA\r\n");
  if (optional_headers)
    out.Format("LCONV-VER:{:01}.{:02}\r\n", 4, 24);

  if (h.declared) {
    const auto t = FromEpoch(h.declaration_time);
    const unsigned count = std::min(h.turn_points, 12u);
    out.Format("C{:02}{:02}{:02}{:02}{:02}{:02}{:02}{:02}{:02}{:04}{:02}\r\n",
               t.day, t.month, t.year % 100, t.hour, t.minute, t.second,
               0, 0, 0, std::min(h.task_id, 9999u), count);
    auto point = [&](const Point &p) {
      out.WriteChar('C');
      WriteLocation(out, p.lat, p.lon);
      out.Format("{}\r\n", Clean(p.name));
    };
    point(h.points[0]);
    point(h.points[1]);
    for (unsigned i = 0; i < count; ++i)
      point(h.points[4 + i]);
    point(h.points[2]);
    point(h.points[3]);
  }

  /* the second pass: fixes and events */
  Scanner s{data};
  Fix previous;
  while (!s.AtEnd()) {
    const auto r = s.Next();
    if (r.empty() || !s.Apply(r))
      return 0;
    const unsigned kind = r[0] & 0xe0;
    if (kind == 0x60)
      break;
    if (kind == 0x00 || kind == 0x20) {
      const unsigned id = r[kind == 0x00 ? 3 : 2];
      if (id == 0x60) {
        out.WriteChar('E');
        WriteTime(out, s.Clock());
        out.Write("PEVEVENTBUTTON PRESSED\r\n");
      } else if (id == 0x61) {
        out.Write("LGCSTKF");
        WriteTime(out, s.Clock());
        out.Write("TAKEOFF DETECTED\r\n");
      }
    } else if (kind == 0x80 || kind == 0xe0) {
      const Fix f = DecodeFix(r, previous);
      if (f.end)
        break;
      previous = f;
      out.WriteChar('B');
      WriteTime(out, s.Clock());
      WriteLocation(out, f.lat, f.lon);
      out.Format("{}{:05}{:05}{:03}", f.valid ? 'A' : 'V',
                 PressureAltitude(f.pressure),
                 long(f.gps_altitude) * 10 - 1000,
                 unsigned(f.accuracy * 33.336666666666666));
      if (with_enl)
        out.Format("{:03}", EngineNoiseLevel(f.enl));
      out.Write("\r\n");
    }
  }

  return signed_length;
}

void
WriteGRecords(BufferedOutputStream &out, std::span<const std::uint8_t> data)
{
  static constexpr char alphabet[] =
    "0123456789@ABCDEFGHIJKLMNOPQRSTUVWXYZ`abcdefghijklmnopqrstuvwxyz";
  std::string line;
  auto group = [&](std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    line.push_back(alphabet[a >> 2]);
    line.push_back(alphabet[(a & 0x03) << 4 | b >> 4]);
    line.push_back(alphabet[(b & 0x0f) << 2 | c >> 6]);
    line.push_back(alphabet[c & 0x3f]);
    if (line.size() == 72) {
      out.Format("G{}\r\n", line);
      line.clear();
    }
  };

  std::size_t i = 0;
  for (; i + 3 <= data.size(); i += 3)
    group(data[i], data[i + 1], data[i + 2]);

  const std::size_t rest = data.size() - i;
  if (rest > 0 || !line.empty()) {
    std::uint8_t pad[3] = {0xff, 0xff, 0xff};
    for (std::size_t j = 0; j < rest; ++j)
      pad[j] = data[i + j];
    group(pad[0], pad[1], pad[2]);
    if (!line.empty())
      out.Format("G{}\r\n", line);
  }
}

} // namespace Volkslogger
