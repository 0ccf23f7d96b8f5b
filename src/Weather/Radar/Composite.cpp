#include "Composite.hpp"
#include "Foundation/Geo/GeoBounds.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"
#include "NetClient/FetchRange.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <ctime>
#include <fmt/format.h>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace OPERA {

namespace {

[[noreturn]] void
Fail(const char *msg)
{
  throw std::runtime_error(msg);
}

/** Bounds-checked reads in the file's byte order. */
class HeaderReader {
  std::span<const std::byte> data;
  bool big_endian;

public:
  HeaderReader(std::span<const std::byte> _data, bool _big_endian) noexcept
    :data(_data), big_endian(_big_endian) {}

  bool Fits(std::uint64_t offset, std::uint64_t size) const noexcept {
    return offset <= data.size() && size <= data.size() - offset;
  }

  std::uint64_t Read(std::uint64_t offset, unsigned size) const {
    if (!Fits(offset, size))
      Fail("Truncated radar image");
    std::uint64_t v = 0;
    for (unsigned i = 0; i < size; ++i) {
      const auto b = std::to_integer<std::uint64_t>(data[offset + i]);
      if (big_endian)
        v = (v << 8) | b;
      else
        v |= b << (8 * i);
    }
    return v;
  }

  std::uint16_t U16(std::uint64_t offset) const {
    return static_cast<std::uint16_t>(Read(offset, 2));
  }

  std::uint32_t U32(std::uint64_t offset) const {
    return static_cast<std::uint32_t>(Read(offset, 4));
  }

  double F64(std::uint64_t offset) const {
    return std::bit_cast<double>(Read(offset, 8));
  }
};

constexpr unsigned
TypeSize(unsigned type) noexcept
{
  return type == 3 ? 2 : type == 12 ? 8 : 4;
}

struct Entry {
  std::uint16_t tag, type;
  std::uint32_t count;
  /** where the value is: inside the entry or at its offset */
  std::uint64_t value_offset;
};

std::vector<std::uint32_t>
ReadArray(const HeaderReader &r, const Entry &e)
{
  if (e.count > 65536)
    Fail("Unusable radar image");
  const unsigned size = e.type == 3 ? 2 : 4;
  if (!r.Fits(e.value_offset, std::uint64_t(e.count) * size))
    Fail("Truncated radar image");
  std::vector<std::uint32_t> v;
  v.reserve(e.count);
  for (std::uint32_t i = 0; i < e.count; ++i)
    v.push_back(size == 2 ? r.U16(e.value_offset + 2 * i)
                : r.U32(e.value_offset + 4 * i));
  return v;
}

std::uint32_t
ReadScalar(const HeaderReader &r, const Entry &e)
{
  return e.type == 3 ? r.U16(e.value_offset) : r.U32(e.value_offset);
}

struct Threshold {
  float dbz;
  std::uint32_t rgb;
};

constexpr std::array<Threshold, N_LEVELS> levels_table{{
  {18.77f, 0x33FFFF}, {21.16f, 0x1ACC9A}, {23.56f, 0x019934},
  {25.95f, 0x4DB31B}, {30.43f, 0x99CC01}, {34.62f, 0xCCE601},
  {38.68f, 0xFFFF01}, {42.82f, 0xFFC401}, {47.81f, 0xFF8901},
  {50.77f, 0xFF4501}, {53.73f, 0xFE0000}, {56.69f, 0xE5004C},
  {60.7f, 0xCC0098}, {62.96f, 0x6600CB}, {66.14f, 0x0000FE},
}};

constexpr double RADIUS = 6378140;
constexpr double LAT0 = 55 * std::numbers::pi / 180;
constexpr double LON0_DEG = 10;
constexpr double FALSE_EASTING = 1950000;
constexpr double FALSE_NORTHING = -2100000;

struct ProjectedBox {
  double min_x, max_x, min_y, max_y;
};

/** The 5 x 5 grid of @p bounds, projected. */
ProjectedBox
ProjectBox(const GeoBounds &bounds) noexcept
{
  ProjectedBox box{std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity()};
  const double west = bounds.GetWest().Degrees();
  const double east = bounds.GetEast().Degrees();
  const double south = bounds.GetSouth().Degrees();
  const double north = bounds.GetNorth().Degrees();
  for (unsigned i = 0; i <= 4; ++i) {
    const double lat = south + (north - south) * i / 4;
    for (unsigned j = 0; j <= 4; ++j) {
      const double lon = west + (east - west) * j / 4;
      const auto p = Project(lat, lon);
      box.min_x = std::min(box.min_x, p.x);
      box.max_x = std::max(box.max_x, p.x);
      box.min_y = std::min(box.min_y, p.y);
      box.max_y = std::max(box.max_y, p.y);
    }
  }
  return box;
}

/** A tile of at least one pixel and sample and at most
    MAX_TILE_SAMPLES samples; the product must not overflow. */
bool
TileSizeIsUsable(const CompositeLevel &level) noexcept
{
  const std::uint64_t pixels = std::uint64_t(level.tile_width) * level.tile_length;
  return pixels > 0 && level.samples_per_pixel > 0 &&
    pixels <= MAX_TILE_SAMPLES &&
    level.samples_per_pixel <= MAX_TILE_SAMPLES / pixels;
}

} // namespace

CompositeHeader
ParseCompositeHeader(std::span<const std::byte> data)
{
  if (data.size() <= 7)
    Fail("Truncated radar image");

  CompositeHeader header;
  const auto b0 = std::to_integer<char>(data[0]);
  const auto b1 = std::to_integer<char>(data[1]);
  if (b0 == 'I' && b1 == 'I')
    header.big_endian = false;
  else if (b0 == 'M' && b1 == 'M')
    header.big_endian = true;
  else
    Fail("Not a TIFF radar image");

  const HeaderReader r{data, header.big_endian};
  if (r.U16(2) != 42)
    Fail("Unsupported radar image format");

  std::uint64_t ifd = r.U32(4);
  for (unsigned n_ifd = 0; ifd != 0 && n_ifd < RadarComposite::MAX_LEVELS;
       ++n_ifd) {
    const unsigned n = r.U16(ifd);
    if (!r.Fits(ifd, 12ULL * n + 6))
      Fail("Truncated radar image");

    CompositeLevel level;
    unsigned compression = 0;
    bool have_scale = false, have_tiepoint = false;

    for (unsigned i = 0; i < n; ++i) {
      const std::uint64_t p = ifd + 2 + 12ULL * i;
      Entry e{r.U16(p), r.U16(p + 2), r.U32(p + 4), p + 8};
      if (std::uint64_t(e.count) * TypeSize(e.type) > 4)
        e.value_offset = r.U32(p + 8);

      switch (e.tag) {
      case 256: level.width = ReadScalar(r, e); break;
      case 257: level.height = ReadScalar(r, e); break;
      case 259: compression = ReadScalar(r, e); break;
      case 277: level.samples_per_pixel = ReadScalar(r, e); break;
      case 322: level.tile_width = ReadScalar(r, e); break;
      case 323: level.tile_length = ReadScalar(r, e); break;
      case 324: level.tile_offsets = ReadArray(r, e); break;
      case 325: level.tile_byte_counts = ReadArray(r, e); break;
      case 33550:
        if (e.count > 1) {
          level.scale = r.F64(e.value_offset);
          have_scale = true;
        }
        break;
      case 33922:
        if (e.count >= 6) {
          level.origin_x = r.F64(e.value_offset + 3 * 8);
          level.origin_y = r.F64(e.value_offset + 4 * 8);
          have_tiepoint = true;
        }
        break;
      default:
        break;
      }
    }

    ifd = r.U32(ifd + 2 + 12ULL * n);

    if (level.width == 0)
      continue;
    if (compression != 8)
      Fail("Unsupported radar image compression");

    if (header.levels.empty()) {
      if (!(level.scale > 0))
        Fail("Radar image without a georeference");
    } else if (!have_scale) {
      const auto &first = header.levels.front();
      level.scale = double(first.width) * first.scale / level.width;
      level.origin_x = first.origin_x;
      level.origin_y = first.origin_y;
    } else if (!have_tiepoint) {
      level.origin_x = header.levels.front().origin_x;
      level.origin_y = header.levels.front().origin_y;
    }

    header.levels.push_back(std::move(level));
  }

  if (header.levels.empty())
    Fail("Empty radar image");
  return header;
}

int
ClassifyReflectivity(float dbz) noexcept
{
  /* NaN fails every comparison: no echo */
  int level = -1;
  for (unsigned i = 0; i < N_LEVELS; ++i) {
    if (dbz >= levels_table[i].dbz)
      level = int(i);
    else
      break;
  }
  return level;
}

std::uint32_t
LevelColour(int level) noexcept
{
  return levels_table[std::clamp(level, 0, int(N_LEVELS) - 1)].rgb;
}

ProjectedPoint
Project(double latitude_deg, double longitude_deg) noexcept
{
  constexpr double deg = std::numbers::pi / 180;
  const double phi = latitude_deg * deg;
  const double dl = (longitude_deg - LON0_DEG) * deg;
  const double sin_lat0 = std::sin(LAT0), cos_lat0 = std::cos(LAT0);
  const double sin_phi = std::sin(phi), cos_phi = std::cos(phi);
  const double cos_dl = std::cos(dl);
  const double d = sin_lat0 * sin_phi + cos_lat0 * cos_phi * cos_dl;
  if (d <= -1)
    return {0, 0};
  const double k = std::sqrt(2 / (1 + d)) * RADIUS;
  return {
    k * cos_phi * std::sin(dl) + FALSE_EASTING,
    k * (cos_lat0 * sin_phi - sin_lat0 * cos_phi * cos_dl) + FALSE_NORTHING,
  };
}

std::optional<std::chrono::system_clock::time_point>
GetCompositeTime(std::chrono::system_clock::time_point now) noexcept
{
  using namespace std::chrono;
  const auto t = floor<minutes>(now - seconds{420});
  const year_month_day ymd{floor<days>(t)};
  /* a clock that was never set gives 1970 or a date out of range */
  if (!ymd.ok() || ymd.year() < year{2000} || ymd.year() > year{9999})
    return std::nullopt;
  const auto mins = t.time_since_epoch().count();
  return system_clock::time_point{minutes{mins - ((mins % 5) + 5) % 5}};
}

std::string
GetCompositeURL(std::string_view base_url,
                std::chrono::system_clock::time_point now)
{
  using namespace std::chrono;
  const auto t = GetCompositeTime(now);
  if (!t)
    return {};
  const auto day = floor<days>(*t);
  const year_month_day ymd{day};
  const hh_mm_ss hms{floor<minutes>(*t - day)};
  const int y = int(ymd.year());
  const unsigned m = unsigned(ymd.month()), d = unsigned(ymd.day());
  return fmt::format("{}/{:04}/{:02}/{:02}/OPERA/COMP/"
                     "OPERA@{:04}{:02}{:02}T{:02}{:02}@0@DBZH.tiff",
                     base_url, y, m, d, y, m, d,
                     hms.hours().count(), hms.minutes().count());
}

const RadarComposite::SourceTile *
RadarComposite::FindTile(unsigned level, unsigned tile) const noexcept
{
  for (const auto &t : source_tiles)
    if (t.level == level && t.tile == tile)
      return &t;
  return nullptr;
}

unsigned
RadarComposite::ChooseLevel(const GeoBounds &bounds,
                            unsigned pixels) const noexcept
{
  double metres_per_pixel = 0;
  if (bounds.IsValid() && pixels > 0) {
    const auto box = ProjectBox(bounds);
    metres_per_pixel = std::max(box.max_x - box.min_x,
                                box.max_y - box.min_y) / pixels;
  }

  for (unsigned i = levels.size(); i-- > 0;)
    if (levels[i].IsValid() && levels[i].scale <= 2 * metres_per_pixel)
      return i;
  return 0;
}

std::vector<unsigned>
RadarComposite::CoveringTiles(unsigned level_index,
                              const GeoBounds &bounds) const noexcept
{
  std::vector<unsigned> result;
  if (level_index >= levels.size() || !bounds.IsValid())
    return result;
  const auto &level = levels[level_index];
  if (!level.IsValid())
    return result;

  const auto box = ProjectBox(bounds);
  const double c0 = (box.min_x - level.origin_x) / level.scale;
  const double c1 = (box.max_x - level.origin_x) / level.scale;
  const double r0 = (level.origin_y - box.max_y) / level.scale;
  const double r1 = (level.origin_y - box.min_y) / level.scale;
  if (!(c1 >= 0) || !(r1 >= 0) || !(c0 < level.width) ||
      !(r0 < level.height))
    return result;

  const auto clamp = [](double v, std::uint32_t size) {
    return unsigned(std::clamp(v, 0.0, double(size - 1)));
  };
  const unsigned tc0 = clamp(c0, level.width) / level.tile_width;
  const unsigned tc1 = clamp(c1, level.width) / level.tile_width;
  const unsigned tr0 = clamp(r0, level.height) / level.tile_length;
  const unsigned tr1 = clamp(r1, level.height) / level.tile_length;
  const unsigned across = level.TilesAcross();

  for (unsigned row = tr0; row <= tr1; ++row)
    for (unsigned col = tc0; col <= tc1; ++col) {
      const std::size_t index = std::size_t(row) * across + col;
      if (index < level.tile_offsets.size() &&
          level.tile_byte_counts[index] != 0)
        result.push_back(unsigned(index));
    }
  return result;
}

void
RadarComposite::AddTile(unsigned level_index, unsigned tile,
                        std::span<const std::byte> deflated)
{
  const auto &level = levels.at(level_index);
  const std::size_t pixels = std::size_t(level.tile_width) * level.tile_length;
  if (!TileSizeIsUsable(level))
    Fail("Unusable radar image");
  const std::size_t samples = pixels * level.samples_per_pixel;
  std::vector<std::byte> raw(samples * 4);

  uLongf raw_size = raw.size();
  if (uncompress(reinterpret_cast<Bytef *>(raw.data()), &raw_size,
                 reinterpret_cast<const Bytef *>(deflated.data()),
                 deflated.size()) != Z_OK ||
      raw_size != raw.size())
    Fail("Damaged radar image");

  SourceTile t{level_index, tile, std::vector<std::int8_t>(pixels)};
  const std::size_t stride = std::size_t(level.samples_per_pixel) * 4;
  for (std::size_t i = 0; i < pixels; ++i) {
    std::uint32_t bits;
    std::memcpy(&bits, raw.data() + i * stride, 4);
    if (big_endian != (std::endian::native == std::endian::big))
      bits = __builtin_bswap32(bits);
    t.classes[i] = std::int8_t(ClassifyReflectivity(std::bit_cast<float>(bits)));
  }

  while (source_tiles.size() >= MAX_SOURCE_TILES)
    source_tiles.erase(source_tiles.begin());
  source_tiles.push_back(std::move(t));
}

std::vector<std::uint8_t>
RadarComposite::RenderPixels(unsigned level_index, const GeoBounds &bounds,
                             unsigned width, unsigned height,
                             bool &any_echo) const
{
  any_echo = false;
  if (!IsValid() || level_index >= levels.size() ||
      !levels[level_index].IsValid() || !bounds.IsValid() ||
      width == 0 || height == 0)
    Fail("Unusable radar image");

  const auto &level = levels[level_index];
  bool any_held = false;
  for (unsigned tile : CoveringTiles(level_index, bounds))
    if (FindTile(level_index, tile) != nullptr) {
      any_held = true;
      break;
    }
  if (!any_held)
    return {};

  const unsigned across = level.TilesAcross();
  const std::size_t tile_pixels = std::size_t(level.tile_width) * level.tile_length;

  /* the last tile looked up is the likely next one */
  const SourceTile *last = nullptr;
  std::size_t last_index = std::numeric_limits<std::size_t>::max();

  const auto cell = [&](double row, double col) -> int {
    if (!(row >= 0) || !(col >= 0) || row >= level.height ||
        col >= level.width)
      return -1;
    const std::size_t r = std::size_t(row), c = std::size_t(col);
    const std::size_t index = (r / level.tile_length) * across +
      c / level.tile_width;
    if (index != last_index) {
      last_index = index;
      last = index <= std::numeric_limits<unsigned>::max()
        ? FindTile(level_index, unsigned(index))
        : nullptr;
    }
    if (last == nullptr)
      return -1;
    const std::size_t pos = (r % level.tile_length) * level.tile_width +
      c % level.tile_width;
    if (pos >= last->classes.size() || pos >= tile_pixels)
      return -1;
    return last->classes[pos];
  };

  constexpr double deg = std::numbers::pi / 180;
  const double west = bounds.GetWest().Degrees();
  const double east = bounds.GetEast().Degrees();
  const double north = bounds.GetNorth().Degrees();
  const double south = bounds.GetSouth().Degrees();

  std::vector<double> sin_dl(width), cos_dl(width);
  for (unsigned c = 0; c < width; ++c) {
    const double lon = west + (c + 0.5) * (east - west) / width;
    sin_dl[c] = std::sin((lon - LON0_DEG) * deg);
    cos_dl[c] = std::cos((lon - LON0_DEG) * deg);
  }

  const double sin_lat0 = std::sin(LAT0), cos_lat0 = std::cos(LAT0);
  std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4, 0);
  for (unsigned r = 0; r < height; ++r) {
    const double lat = north + (r + 0.5) * (south - north) / height;
    const double sin_phi = std::sin(lat * deg), cos_phi = std::cos(lat * deg);
    std::uint8_t *out = rgba.data() + std::size_t(r) * width * 4;
    for (unsigned c = 0; c < width; ++c, out += 4) {
      const double d = sin_lat0 * sin_phi + cos_lat0 * cos_phi * cos_dl[c];
      double x = 0, y = 0;
      if (d > -1) {
        const double k = std::sqrt(2 / (1 + d)) * RADIUS;
        x = k * cos_phi * sin_dl[c] + FALSE_EASTING;
        y = k * (cos_lat0 * sin_phi - sin_lat0 * cos_phi * cos_dl[c]) +
          FALSE_NORTHING;
      }
      const double col = (x - level.origin_x) / level.scale;
      const double row = (level.origin_y - y) / level.scale;
      const int cls = std::max({cell(row, col), cell(row, col + 1),
                                cell(row + 1, col), cell(row + 1, col + 1)});
      if (cls >= 0) {
        const std::uint32_t rgb = LevelColour(cls);
        out[0] = std::uint8_t(rgb >> 16);
        out[1] = std::uint8_t(rgb >> 8);
        out[2] = std::uint8_t(rgb);
        out[3] = 255;
        any_echo = true;
      }
    }
  }
  return rgba;
}

bool
RadarComposite::Render(unsigned level, const GeoBounds &bounds,
                       unsigned width, unsigned height, Path path) const
{
  bool any_echo;
  const auto rgba = RenderPixels(level, bounds, width, height, any_echo);
  if (rgba.empty())
    return false;

  const std::string png = EncodePNG(rgba, width, height);
  FileOutputStream file{path};
  file.Write(std::as_bytes(std::span{png}));
  file.Commit();
  return any_echo;
}

namespace {

void
AppendBE32(std::string &s, std::uint32_t v)
{
  s.push_back(char(v >> 24));
  s.push_back(char(v >> 16));
  s.push_back(char(v >> 8));
  s.push_back(char(v));
}

void
AppendChunk(std::string &s, const char *type, std::string_view data)
{
  AppendBE32(s, std::uint32_t(data.size()));
  const std::size_t start = s.size();
  s.append(type, 4);
  s.append(data);
  const auto crc = crc32(0, reinterpret_cast<const Bytef *>(s.data() + start),
                         uInt(s.size() - start));
  AppendBE32(s, std::uint32_t(crc));
}

} // namespace

std::string
EncodePNG(std::span<const std::uint8_t> rgba, unsigned width, unsigned height)
{
  const std::size_t row_size = std::size_t(width) * 4;
  std::string raw;
  raw.reserve((row_size + 1) * height);
  for (unsigned r = 0; r < height; ++r) {
    raw.push_back('\0');
    raw.append(reinterpret_cast<const char *>(rgba.data() + r * row_size),
               row_size);
  }

  uLongf size = compressBound(raw.size());
  std::string idat(size, '\0');
  if (compress2(reinterpret_cast<Bytef *>(idat.data()), &size,
                reinterpret_cast<const Bytef *>(raw.data()), raw.size(),
                6) != Z_OK)
    Fail("Failed to compress the radar image");
  idat.resize(size);

  std::string ihdr;
  AppendBE32(ihdr, width);
  AppendBE32(ihdr, height);
  ihdr += std::string_view{"\x08\x06\x00\x00\x00", 5};

  std::string png{"\x89PNG\r\n\x1a\n", 8};
  AppendChunk(png, "IHDR", ihdr);
  AppendChunk(png, "IDAT", idat);
  AppendChunk(png, "IEND", {});
  return png;
}

void
CheckTileRequest(const RadarComposite &composite,
                 unsigned level_index, unsigned tile)
{
  if (level_index >= composite.levels.size())
    Fail("Unusable radar image");
  const auto &level = composite.levels[level_index];
  if (!level.IsValid() || tile >= level.tile_offsets.size())
    Fail("Unusable radar image");

  if (!TileSizeIsUsable(level))
    Fail("Unusable radar image");

  /* the byte count comes from outside: a damaged header must not make
     us ask for, and hold, up to 4 GiB */
  static const uLong max_bytes = compressBound(MAX_TILE_SAMPLES * 4);
  if (level.tile_byte_counts[tile] > max_bytes)
    Fail("Unusable radar image");
}

Co::Task<void>
CoLoadHeader(CurlGlobal &curl, RadarComposite &composite, std::string url)
{
  if (composite.url == url && composite.IsValid())
    co_return;

  composite.Clear();
  const std::string data = co_await Net::CoFetchRange(curl, url, 0,
                                                      HEADER_SIZE);
  auto header = ParseCompositeHeader(std::as_bytes(std::span{data}));
  composite.levels = std::move(header.levels);
  composite.big_endian = header.big_endian;
  composite.url = std::move(url);
}

Co::Task<void>
CoLoadTile(CurlGlobal &curl, RadarComposite &composite,
           unsigned level, unsigned tile)
{
  if (!composite.IsValid() || composite.FindTile(level, tile) != nullptr)
    co_return;

  CheckTileRequest(composite, level, tile);
  const auto &l = composite.levels[level];
  const std::uint32_t count = l.tile_byte_counts[tile];
  if (count == 0)
    co_return;

  const std::string url = composite.url;
  const std::string data = co_await Net::CoFetchRange(curl, url,
                                                      l.tile_offsets[tile],
                                                      count);
  if (data.size() < count)
    Fail("Truncated radar image");

  /* the composite may have changed while we waited */
  if (composite.url != url || level >= composite.levels.size() ||
      composite.FindTile(level, tile) != nullptr)
    co_return;

  composite.AddTile(level, tile, std::as_bytes(std::span{data}));
}

Co::Task<AllocatedPath>
CoRenderArea(CurlGlobal &curl, GeoBounds bounds,
             unsigned width, unsigned height,
             std::string base_url, std::chrono::system_clock::time_point now,
             OperationEnvironment &env)
{
  width = std::max(width, 1u);
  height = std::max(height, 1u);
  if (!bounds.IsValid())
    Fail("No map area to cover");
  std::string url = GetCompositeURL(base_url, now);
  if (url.empty())
    Fail("The clock is not set");

  RadarComposite composite;
  co_await CoLoadHeader(curl, composite, std::move(url));
  const unsigned level = composite.ChooseLevel(bounds, width);
  const auto tiles = composite.CoveringTiles(level, bounds);
  if (tiles.empty())
    Fail("Outside the radar composite");

  env.SetProgressRange(unsigned(tiles.size()));
  unsigned done = 0;
  for (unsigned tile : tiles) {
    co_await CoLoadTile(curl, composite, level, tile);
    env.SetProgressPosition(++done);
  }

  AllocatedPath path = AllocatedPath::Build(MakeCacheSubdirectory("opera"),
                                            "area.png");
  composite.Render(level, bounds, width, height, path);
  co_return path;
}

} // namespace OPERA
