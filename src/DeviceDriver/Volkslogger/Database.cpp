#include "Database.hpp"
#include "Device/Job/Declaration.hpp"
#include "Foundation/Geo/GeoPoint.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

namespace Volkslogger {

static std::string
Upper(std::string_view s, std::size_t max)
{
  std::string r{s.substr(0, std::min(max, s.size()))};
  for (char &ch : r)
    ch = char(std::toupper(static_cast<unsigned char>(ch)));
  return r;
}

std::array<std::uint8_t, 13>
EncodeWaypoint(std::string_view name, const GeoPoint &location)
{
  std::array<std::uint8_t, 13> r;
  const auto n = Upper(name, 6);
  for (std::size_t i = 0; i < 6; ++i)
    r[i] = i < n.size() ? std::uint8_t(n[i]) : ' ';

  const double lat_deg = location.latitude.Degrees();
  const double lon_deg = location.longitude.Degrees();
  const auto lat = std::uint32_t(std::lround(std::fabs(lat_deg) * 60000));
  const auto lon = std::uint32_t(std::lround(std::fabs(lon_deg) * 60000));
  r[6] = lon_deg < 0 ? 0x80 : 0;
  r[7] = std::uint8_t(((lat >> 16) & 0x7f) | (lat_deg < 0 ? 0x80 : 0));
  r[8] = std::uint8_t(lat >> 8);
  r[9] = std::uint8_t(lat);
  r[10] = std::uint8_t(lon >> 16);
  r[11] = std::uint8_t(lon >> 8);
  r[12] = std::uint8_t(lon);
  return r;
}

std::uint8_t
ZoneSize(bool line, double line_width_km, unsigned sector_radius_m,
         unsigned cylinder_radius_m) noexcept
{
  if (line) {
    const unsigned width = unsigned(line_width_km);
    for (unsigned a = 1; a <= 15; ++a)
      if (width % a == 0 && width / a < 16)
        return std::uint8_t(width / a + 16 * a);
    return 0;
  }
  return std::uint8_t(sector_radius_m / 1000 * 16 + cylinder_radius_m / 100);
}

DeclarationZone
DecodeDeclarationZone(std::span<const std::uint8_t, 16> point) noexcept
{
  DeclarationZone z;
  z.sector_angle = unsigned(point[13]) * 2;
  z.line = point[15] == 1;
  const unsigned size = point[14];
  if (z.line)
    z.line_width_km = double((size / 16) * (size % 16));
  else {
    z.cylinder_radius_m = (size % 16) * 100;
    z.sector_radius_m = (size / 16) * 1000;
  }
  return z;
}

bool
Database::AddRecord(unsigned t, std::span<const std::uint8_t> record) noexcept
{
  if (t >= tables.size())
    return false;
  Table &table = tables[t];
  if (table.last != 0xffff || record.size() != table.record_length ||
      db_cursor + record.size() > RECORD_LIMIT)
    return false;

  if (table.count == 0)
    table.first = unsigned(db_cursor);
  std::copy(record.begin(), record.end(), image.begin() + db_cursor);
  db_cursor += record.size();
  ++table.count;
  return true;
}

bool
Database::AddWaypoint(std::string_view name, const GeoPoint &location) noexcept
{
  return AddRecord(0, EncodeWaypoint(name, location));
}

/* upper case, blank-padded to @p n */
static void
PutPadded(std::uint8_t *dest, std::string_view text, std::size_t n)
{
  const auto s = Upper(text, n);
  for (std::size_t i = 0; i < n; ++i)
    dest[i] = i < s.size() ? std::uint8_t(s[i]) : ' ';
}

bool
Database::AddPilot(std::string_view name) noexcept
{
  std::array<std::uint8_t, 16> r;
  PutPadded(r.data(), name, r.size());
  return AddRecord(1, r);
}

bool
Database::AddRoute(std::string_view name,
                   std::span<const std::pair<std::string_view, GeoPoint>> points) noexcept
{
  if (points.size() > 10)
    return false;
  std::array<std::uint8_t, 144> r;
  PutPadded(r.data(), name, 14);
  for (std::size_t i = 0; i < 10; ++i) {
    const auto w = i < points.size()
      ? EncodeWaypoint(points[i].first, points[i].second)
      : EncodeWaypoint("", GeoPoint(Angle::Zero(), Angle::Zero()));
    std::copy(w.begin(), w.end(), r.begin() + 14 + 13 * i);
  }
  return AddRecord(3, r);
}

void
Database::CloseTable(unsigned t) noexcept
{
  if (t >= tables.size())
    return;
  Table &table = tables[t];
  if (table.count == 0 || table.last != 0xffff)
    return;

  table.last = table.first + table.record_length * (table.count - 1);
  std::uint8_t *e = image.data() + 6 * t;
  e[0] = std::uint8_t(table.first >> 8);
  e[1] = std::uint8_t(table.first);
  e[2] = std::uint8_t(table.last >> 8);
  e[3] = std::uint8_t(table.last);
  e[4] = std::uint8_t(table.record_length);
  e[5] = std::uint8_t(table.key_length);
}

Database::Database() noexcept
{
  image.fill(0xff);
  tables[0] = {0, 13, 6};
  tables[1] = {0, 16, 16};
  tables[2] = {0, 7, 7};
  tables[3] = {0, 144, 14};
}

void
Database::Load(std::span<const std::uint8_t> data) noexcept
{
  std::copy_n(data.begin(), std::min(data.size(), image.size()), image.begin());
  for (unsigned i = 0; i < 8; ++i) {
    const std::uint8_t *e = image.data() + 6 * i;
    const unsigned first = unsigned(e[0] << 8 | e[1]);
    if (first == 0xffff)
      continue;
    tables[i].first = first;
    tables[i].last = unsigned(e[2] << 8 | e[3]);
    tables[i].record_length = e[4];
    tables[i].key_length = e[5];
  }
}

void
Database::ClearDeclaration() noexcept
{
  const auto fdf = Fdf();
  std::fill(fdf.begin(), fdf.end(), 0xff);
  fdf_cursor = 0;
}

bool
Database::AddField(std::uint8_t id, std::span<const std::uint8_t> data) noexcept
{
  const std::size_t total = data.size() + 2;
  if (total > 0xff || fdf_cursor + total > FDF_SIZE)
    return false;
  auto fdf = Fdf();
  fdf[fdf_cursor] = std::uint8_t(total);
  fdf[fdf_cursor + 1] = id;
  std::copy(data.begin(), data.end(), fdf.begin() + fdf_cursor + 2);
  fdf_cursor += total;
  return true;
}

static std::vector<std::uint8_t>
TextField(std::string_view text, std::size_t max)
{
  const auto s = Upper(text, max);
  std::vector<std::uint8_t> r{s.begin(), s.end()};
  r.push_back(0);
  return r;
}

static std::array<std::uint8_t, 16>
DeclarationPoint(const Declaration::TurnPoint &tp)
{
  std::array<std::uint8_t, 16> r{};
  const auto w = EncodeWaypoint(tp.waypoint.name, tp.waypoint.location);
  std::copy(w.begin(), w.end(), r.begin());
  r[13] = 360 / 2;

  using Shape = Declaration::TurnPoint::Shape;
  switch (tp.shape) {
  case Shape::Line:
    r[14] = ZoneSize(true, 2. * tp.radius / 1000, 0, 0);
    r[15] = 1;
    break;
  case Shape::Cylinder:
    r[14] = ZoneSize(false, 0, 0, tp.radius);
    break;
  case Shape::Sector:
    r[14] = ZoneSize(false, 0, tp.radius, 0);
    break;
  case Shape::Keyhole:
    r[14] = ZoneSize(false, 0, 10000, 500);
    break;
  }
  return r;
}

void
Database::WriteDeclaration(const Declaration &d, const Waypoint *home)
{
  ClearDeclaration();

  const std::string_view pilot = d.pilot_name.c_str();
  for (unsigned i = 0; i < 4; ++i) {
    std::array<std::uint8_t, 17> part{};
    const auto s = Upper(i * 16 < pilot.size() ? pilot.substr(i * 16) : "", 16);
    std::copy(s.begin(), s.end(), part.begin());
    if (!AddField(std::uint8_t(1 + i), part))
      break;
  }

  AddField(5, TextField(d.aircraft_type.c_str(), 12));
  AddField(6, TextField(d.aircraft_registration.c_str(), 7));
  AddField(8, TextField("", 0));
  AddField(7, TextField("", 0));

  std::array<std::uint8_t, 16> takeoff{};
  if (home != nullptr) {
    const auto w = EncodeWaypoint(home->name, home->location);
    std::copy(w.begin(), w.end(), takeoff.begin());
  } else {
    const auto w = EncodeWaypoint("", GeoPoint{Angle::Zero(), Angle::Zero()});
    std::copy(w.begin(), w.end(), takeoff.begin());
  }
  AddField(32, takeoff);

  const unsigned n = d.Size();
  const unsigned turn_points = std::min(n - 2, 12u);
  const std::uint8_t count = std::uint8_t(turn_points);
  AddField(16, std::span{&count, 1});
  AddField(33, DeclarationPoint(d.turnpoints.front()));
  AddField(34, DeclarationPoint(d.turnpoints.back()));
  for (unsigned i = 0; i < turn_points; ++i)
    AddField(std::uint8_t(49 + i), DeclarationPoint(d.turnpoints[1 + i]));
}

static constexpr unsigned
FromBCD(std::uint8_t b) noexcept
{
  return (b >> 4) * 10 + (b & 0x0f);
}

std::optional<std::vector<DirectoryEntry>>
DecodeDirectory(std::span<const std::uint8_t> data)
{
  std::vector<DirectoryEntry> result;
  DirectoryEntry entry;
  unsigned version = 0;

  for (std::size_t p = 0; p < data.size();) {
    const std::uint8_t b = data[p];
    std::size_t length;
    switch (b & 0xe0) {
    case 0x40:
      version = b & 0x1f;
      if (version > 1)
        return std::nullopt;
      entry = {};
      length = 1;
      break;
    case 0xa0:
      length = 8;
      if (p + length > data.size())
        return std::nullopt;
      {
        const auto *r = data.data() + p;
        const unsigned sod = unsigned(r[2] << 16 | r[3] << 8 | r[4]);
        unsigned year = FromBCD(r[5]);
        year += year >= 80 ? 1900 : 2000;
        entry.first_fix = BrokenDateTime{year, FromBCD(r[6]), FromBCD(r[7]),
                                         sod / 3600, sod / 60 % 60, sod % 60};
        entry.first_fix_plausible = sod < 86400;
      }
      break;
    case 0x60:
      length = 7;
      if (p + length > data.size())
        return std::nullopt;
      {
        const auto *r = data.data() + p;
        entry.stored = std::uint32_t(r[1] << 16 | r[2] << 8 | r[3]);
        const unsigned duration = unsigned(r[4] << 16 | r[5] << 8 | r[6]);
        entry.last_fix = entry.first_fix.AddSeconds(duration);
        result.push_back(entry);
      }
      break;
    case 0x00:
    case 0x20:
      if (p + 1 >= data.size())
        return std::nullopt;
      length = data[p + 1];
      {
        const std::size_t head = b < 0x20 ? 4 : 3;
        if (length < head || p + length > data.size())
          return std::nullopt;
        const unsigned id = data[p + head - 1];
        const auto field = data.subspan(p + head, length - head);
        if (id == 0x50 && field.size() >= 2)
          entry.serial = unsigned(field[0] << 8 | field[1]);
        else if (id == 0x61)
          entry.takeoff = true;
      }
      break;
    case 0x80:
      length = version == 0 ? 11 : 12;
      break;
    case 0xe0:
      if (version == 0)
        /* no length: nothing after it could be found */
        return std::nullopt;
      length = 9;
      if (p + length > data.size())
        return std::nullopt;
      if (data[p + 2] & 0x80)
        return result;
      break;
    default:
      length = 1;
    }
    if (p + length > data.size())
      return std::nullopt;
    p += length;
  }
  return result;
}

} // namespace Volkslogger
