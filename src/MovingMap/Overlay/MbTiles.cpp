#include "MovingMap/Overlay/MbTiles.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "Toolkit/Image/LoadPNG.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace {

std::string_view
Trim(std::string_view s) noexcept
{
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

template<typename T>
std::optional<T>
ParseWhole(std::string_view s) noexcept
{
  s = Trim(s);
  T value{};
  const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || r.ec != std::errc{} || r.ptr != s.data() + s.size())
    return std::nullopt;
  return value;
}

/* "left,bottom,right,top" in degrees; nothing unless exactly four
   numbers */
std::optional<GeoBounds>
ParseBounds(std::string_view s) noexcept
{
  double v[4];
  for (unsigned i = 0; i < 4; ++i) {
    const auto comma = s.find(',');
    if ((i < 3) == (comma == std::string_view::npos))
      return std::nullopt;
    const auto number = ParseWhole<double>(s.substr(0, comma));
    if (!number)
      return std::nullopt;
    v[i] = *number;
    s = comma == std::string_view::npos ? std::string_view{}
                                        : s.substr(comma + 1);
  }
  return GeoBounds::FromEdges(Angle::Degrees(v[0]), Angle::Degrees(v[2]),
                              Angle::Degrees(v[1]), Angle::Degrees(v[3]));
}

double
RowToLatitude(double row, double n) noexcept
{
  const double a = M_PI - 2 * M_PI * row / n;
  return std::atan((std::exp(a) - std::exp(-a)) / 2) * 57.29577951308232;
}

} // namespace

MbTilesTileKey
LonLatToTmsTile(GeoPoint p, unsigned zoom) noexcept
{
  const double n = std::ldexp(1.0, int(zoom));
  const double lon = p.longitude.Degrees();
  const double lat = std::clamp(p.latitude.Degrees(), -85.0511287798,
                                85.0511287798) * (M_PI / 180);
  const double last = n - 1;
  const double x = std::clamp(std::floor((lon + 180) / 360 * n), 0., last);
  const double y_north =
    std::clamp(std::floor(n / 2 * (1 - std::asinh(std::tan(lat)) / M_PI)),
               0., last);
  return {std::int32_t(zoom), std::int32_t(x), std::int32_t(last - y_north)};
}

GeoQuadrilateral
TmsTileToGeoQuadrilateral(const MbTilesTileKey &key) noexcept
{
  const double n = std::ldexp(1.0, key.zoom);
  const double row = n - key.y - 1;
  const Angle west = Angle::Degrees(key.x / n * 360 - 180);
  const Angle east = Angle::Degrees((key.x + 1) / n * 360 - 180);
  const Angle north = Angle::Degrees(RowToLatitude(row, n));
  const Angle south = Angle::Degrees(RowToLatitude(row + 1, n));
  return {{west, north}, {east, north}, {west, south}, {east, south}};
}

MbTilesReader::MbTilesReader(Path path)
{
  db.Open(path);

  unsigned min = 0, max = 0;
  {
    SqliteStatement s = db.Prepare("SELECT name, value FROM metadata");
    while (s.Step()) {
      if (s.IsNull(0) || s.IsNull(1))
        continue;

      const std::string_view name = s.GetText(0), value = s.GetText(1);
      if (name == "format") {
        const std::size_t n = std::min(value.size(), sizeof(format) - 1);
        std::memcpy(format, value.data(), n);
        format[n] = 0;
      } else if (name == "bounds") {
        bounds = ParseBounds(value).value_or(GeoBounds::Invalid());
      } else if (name == "minzoom") {
        if (auto z = ParseWhole<unsigned>(value))
          min = *z;
      } else if (name == "maxzoom") {
        if (auto z = ParseWhole<unsigned>(value))
          max = *z;
      }
    }
  }

  /* a stored lowest zoom of 0 counts as not given */
  if (min == 0 || max == 0) {
    SqliteStatement s =
      db.Prepare("SELECT MIN(zoom_level), MAX(zoom_level) FROM tiles");
    if (s.Step()) {
      if (min == 0 && !s.IsNull(0) && s.GetInt(0) >= 0)
        min = unsigned(s.GetInt(0));
      if (max == 0 && !s.IsNull(1) && s.GetInt(1) >= 0)
        max = unsigned(s.GetInt(1));
    }
  }

  min = std::min(min, 30u);
  max = std::min(max, 30u);

  if (max < min) {
    if (max == 0)
      max = min;
    else
      std::swap(min, max);
  }

  if (min == 0) {
    if (max == 0)
      max = 1;
    min = max;
  } else if (max == 0)
    max = min;

  min_zoom = min;
  max_zoom = max;
}

bool
MbTilesReader::HasTile(const MbTilesTileKey &key)
{
  SqliteStatement s = db.Prepare("SELECT 1 FROM tiles WHERE zoom_level=? "
                                 "AND tile_column=? AND tile_row=?");
  s.Bind(1, key.zoom);
  s.Bind(2, key.x);
  s.Bind(3, key.y);
  return s.Step();
}

bool
MbTilesReader::LockedHasTile(const MbTilesTileKey &key)
{
  const std::lock_guard lock{mutex};
  return HasTile(key);
}

UncompressedImage
MbTilesReader::ReadTileImage(const MbTilesTileKey &key)
{
  SqliteStatement s = db.Prepare("SELECT tile_data FROM tiles WHERE "
                                 "zoom_level=? AND tile_column=? AND tile_row=?");
  s.Bind(1, key.zoom);
  s.Bind(2, key.x);
  s.Bind(3, key.y);
  if (!s.Step())
    throw std::runtime_error("MBTiles tile not found");

  try {
    UncompressedImage image = LoadPNG(s.GetBlob(0));
    if (!image.IsDefined())
      throw std::runtime_error("Failed to decode MBTiles tile image");
    return image;
  } catch (...) {
    LogFormat("Failed to decode MBTiles tile image: z={} x={} y={}",
              key.zoom, key.x, key.y);
    throw;
  }
}

Bitmap
MbTilesReader::LoadTileBitmap(const MbTilesTileKey &key)
{
  const std::lock_guard lock{mutex};
  const UncompressedImage image = ReadTileImage(key);
  Bitmap bitmap;
  if (!bitmap.Load(image)) {
    LogFormat("Failed to load MBTiles tile bitmap: z={} x={} y={}",
              key.zoom, key.x, key.y);
    throw std::runtime_error("Failed to decode MBTiles tile image");
  }
  return bitmap;
}

MbTilesOverlay::MbTilesOverlay(Path path, std::string _label)
  :reader(path), label(std::move(_label)), current_zoom(reader.GetMaxZoom())
{
}

bool
MbTilesOverlay::IsInside(GeoPoint p) const noexcept
{
  const GeoBounds &b = reader.GetBounds();
  if (!b.IsValid())
    return true;
  return p.longitude.IsBetween(b.GetWest(), b.GetEast()) &&
    p.latitude.IsBetween(b.GetSouth(), b.GetNorth());
}

unsigned
MbTilesOverlay::GetZoom(const WindowProjection &projection) const noexcept
{
  const double z = std::round(projection.GetWebMapZoom());
  const double lo = reader.GetMinZoom(), hi = reader.GetMaxZoom();
  return unsigned(std::isfinite(z) ? std::clamp(z, lo, hi) : lo);
}

MbTilesOverlay::Entry &
MbTilesOverlay::Fetch(const MbTilesTileKey &key) noexcept
{
  auto [i, inserted] = tiles.try_emplace(key, Entry{std::nullopt, frame});
  Entry &entry = i->second;
  if (!inserted)
    return entry;

  ++query_count;
  try {
    if (reader.LockedHasTile(key)) {
      entry.bitmap.emplace(reader.LoadTileBitmap(key),
                           TmsTileToGeoQuadrilateral(key), std::string{});
      entry.bitmap->SetSimpleQuad(true);
      ++loaded_count;
    }
  } catch (...) {
    /* remembered as empty until the zoom changes */
    entry.bitmap.reset();
  }
  return entry;
}

void
MbTilesOverlay::TrimCache() noexcept
{
  if (loaded_count <= kMaxCachedTiles)
    return;

  /* only pictures count; empty entries are small and keep a broken tile
     from being read (and logged) again */
  std::vector<decltype(tiles)::iterator> old;
  for (auto i = tiles.begin(); i != tiles.end(); ++i)
    if (i->second.bitmap && i->second.last_drawn != frame)
      old.push_back(i);

  std::sort(old.begin(), old.end(), [](const auto &a, const auto &b) {
    return a->second.last_drawn != b->second.last_drawn
      ? a->second.last_drawn < b->second.last_drawn
      : a->first < b->first;
  });

  for (auto i : old) {
    if (loaded_count <= kMaxCachedTiles)
      break;
    tiles.erase(i);
    --loaded_count;
  }
}

void
MbTilesOverlay::Draw(Canvas &canvas,
                     const WindowProjection &projection) noexcept
{
  const GeoBounds &screen = projection.GetScreenBounds();
  if (!screen.IsValid())
    return;

  const GeoBounds &bounds = reader.GetBounds();
  if (bounds.IsValid() && !bounds.Overlaps(screen))
    return;

  const unsigned z = GetZoom(projection);
  if (z != current_zoom) {
    tiles.clear();
    loaded_count = 0;
    current_zoom = z;
  }

  const MbTilesTileKey a = LonLatToTmsTile(screen.GetSouthWest(), z);
  const MbTilesTileKey b = LonLatToTmsTile(screen.GetNorthEast(), z);
  /* across the antimeridian */
  if (a.x > b.x)
    return;

  const std::int64_t last = (std::int64_t(1) << z) - 1;
  const std::int64_t x1 = std::min<std::int64_t>(b.x, last);
  const std::int64_t y1 = std::min<std::int64_t>(b.y, last);
  if ((x1 - a.x + 1) * (y1 - a.y + 1) > kMaxTilesPerFrame)
    return;

  ++frame;
  for (std::int64_t y = a.y; y <= y1; ++y)
    for (std::int64_t x = a.x; x <= x1; ++x) {
      Entry &entry = Fetch({std::int32_t(z), std::int32_t(x), std::int32_t(y)});
      entry.last_drawn = frame;
      if (entry.bitmap)
        entry.bitmap->Draw(canvas, projection);
    }

  TrimCache();
}
