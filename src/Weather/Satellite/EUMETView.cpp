#include "EUMETView.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Weather/Radar/RadarOverlay.hpp"
#include "NetClient/Download.hpp"
#include "Foundation/Geo/GeoBounds.hpp"
#include "Foundation/IO/WholeFile.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace EUMETView {

namespace {

constexpr std::array<SatelliteLayer, 6> layers{{
  {0, "msg_fes:rgb_eview", N_("European HRV RGB"), 15, 65},
  {1, "mtg_fd:vis06_hrfi", N_("Visible 0.6 µm (MTG)"), 10, 50},
  {2, "mtg_fd:ir105_hrfi", N_("Infrared 10.5 µm (MTG)"), 10, 50},
  {3, "mtg_fd:rgb_truecolour", N_("True colour (MTG)"), 10, 55},
  {4, "mtg_fd:rgb_geocolour", N_("Geo colour (MTG)"), 10, 55},
  {5, "msg_rss:rgb_natural_nrt", N_("Rapid scan natural colour"), 5, 30},
}};

/** The layer shown for an index outside the table. */
constexpr unsigned DEFAULT_LAYER = 2;

/** How much of an answer is searched for an exception. */
constexpr std::size_t EXCEPTION_SCAN = 4096;

constexpr std::string_view PNG_SIGNATURE{"\x89PNG\r\n\x1a\n", 8};

bool
IsPlausible(TimePoint t) noexcept
{
  using namespace std::chrono;
  const year_month_day ymd{floor<days>(t)};
  /* a clock that was never set gives 1970 or a date out of range */
  return ymd.ok() && ymd.year() >= year{2000} && ymd.year() <= year{9999};
}

constexpr bool
IsBlank(char ch) noexcept
{
  return ch == '\t' || ch == '\n' || ch == '\r' || ch == ' ';
}

std::string
Collapse(std::string_view text)
{
  std::string result;
  bool blank = false;
  for (char ch : text) {
    if (IsBlank(ch)) {
      blank = true;
      continue;
    }
    if (blank && !result.empty())
      result.push_back(' ');
    blank = false;
    result.push_back(ch);
  }
  return result;
}

/** Refuses an answer that is not a PNG, with what the server said. */
void
CheckImage(Path path)
{
  std::array<char, 9> signature{};
  if (ReadFileToBuffer(path, signature.data(), signature.size()) &&
      std::memcmp(signature.data(), PNG_SIGNATURE.data(), 8) == 0)
    return;

  /* an exception is text: the first NUL ends what is searched */
  std::array<char, EXCEPTION_SCAN + 1> buffer{};
  if (!ReadFileToBuffer(path, buffer.data(), buffer.size()))
    throw std::runtime_error("The server did not return an image");
  const std::string_view head{buffer.data()};

  const std::string text = ExtractServiceException(head);
  if (text.empty())
    throw std::runtime_error("The server did not return an image");
  if (head.find("InvalidDimensionValue") != head.npos)
    throw MissingFrame(text);
  throw std::runtime_error(text);
}

} // namespace

std::span<const SatelliteLayer>
GetSatelliteLayers() noexcept
{
  return layers;
}

const SatelliteLayer &
GetSatelliteLayer(int index) noexcept
{
  return index >= 0 && unsigned(index) < layers.size()
    ? layers[index]
    : layers[DEFAULT_LAYER];
}

std::optional<TimePoint>
GetFrameTime(const SatelliteLayer &layer, TimePoint now) noexcept
{
  using namespace std::chrono;
  if (!IsPlausible(now))
    return std::nullopt;
  const auto mins = floor<minutes>(now).time_since_epoch().count();
  const std::int64_t interval = layer.interval;
  /* minutes since midnight rounded, the same as since the epoch: a day
     is a whole number of intervals of 5, 10 and 15 minutes */
  return TimePoint{minutes{mins - ((mins % interval) + interval) % interval}};
}

unsigned
ChooseZoom(const GeoBounds &visible) noexcept
{
  if (!visible.IsValid())
    return 10;

  const Angle middle = (visible.GetNorth() + visible.GetSouth()) / 2;
  const double north_south =
    GeoPoint(visible.GetWest(), visible.GetNorth())
    .EllipsoidDistance(GeoPoint(visible.GetWest(), visible.GetSouth()));
  const double east_west =
    GeoPoint(visible.GetWest(), middle)
    .EllipsoidDistance(GeoPoint(visible.GetEast(), middle));
  const double extent = std::max(north_south, east_west);
  if (!(extent > 0))
    return 10;

  const double f = visible.GetCenter().latitude.cos() * 200375085 / extent;
  if (!(f > 1))
    return 6;

  return unsigned(std::clamp(std::floor(std::log2(f)), 6.0, 10.0));
}

std::vector<GeoBitmap::TileData>
CollectTiles(const GeoBitmap::TileData &tile)
{
  return OPERA::CollectTiles(tile);
}

std::string
MakeGetMapURL(std::string_view base_url, std::string_view layer_name,
              const GeoBitmap::TileData &tile, TimePoint time)
{
  using namespace std::chrono;

  if (!tile.IsDefined() || !IsPlausible(time))
    return {};
  const GeoBounds box = GeoBitmap::GetTileBounds(tile);
  if (!box.IsValid())
    return {};

  std::string layer;
  for (char ch : layer_name)
    if (ch == ':')
      layer += "%3A";
    else
      layer.push_back(ch);

  const auto day = floor<days>(time);
  const year_month_day ymd{day};
  const hh_mm_ss hms{floor<minutes>(time - day)};
  return fmt::format("{}?SERVICE=WMS&VERSION=1.3.0&REQUEST=GetMap&LAYERS={}"
                     "&STYLES=&CRS=CRS:84&BBOX={:.6f},{:.6f},{:.6f},{:.6f}"
                     "&WIDTH={}&HEIGHT={}&FORMAT=image/png&TRANSPARENT=TRUE"
                     "&TIME={:04}-{:02}-{:02}T{:02}:{:02}:00Z",
                     base_url, layer,
                     box.GetWest().Degrees(), box.GetSouth().Degrees(),
                     box.GetEast().Degrees(), box.GetNorth().Degrees(),
                     TILE_PIXELS, TILE_PIXELS,
                     int(ymd.year()), unsigned(ymd.month()),
                     unsigned(ymd.day()),
                     hms.hours().count(), hms.minutes().count());
}

std::string
ExtractServiceException(std::string_view text)
{
  constexpr std::string_view open_tag{"<ServiceException"};
  constexpr std::string_view close_tag{"</ServiceException>"};

  for (std::size_t pos = text.find(open_tag); pos != text.npos;
       pos = text.find(open_tag, pos + 1)) {
    const std::size_t after = pos + open_tag.size();
    if (after >= text.size())
      return {};
    const char ch = text[after];
    /* "<ServiceExceptionReport" is the envelope, not the exception */
    if (!IsBlank(ch) && ch != '>')
      continue;

    const std::size_t start = text.find('>', after);
    if (start == text.npos)
      return {};
    const std::size_t end = text.find(close_tag, start + 1);
    if (end == text.npos)
      return {};
    return Collapse(text.substr(start + 1, end - start - 1));
  }
  return {};
}

Co::Task<AllocatedPath>
CoFetchTile(CurlGlobal &curl, std::string base_url, std::string layer_name,
            GeoBitmap::TileData tile, TimePoint time,
            OperationEnvironment &env)
{
  std::string url = MakeGetMapURL(base_url, layer_name, tile, time);
  if (url.empty())
    throw std::runtime_error("No tile to fetch");

  AllocatedPath path =
    AllocatedPath::Build(MakeCacheSubdirectory("eumetview"),
                         fmt::format("satellite-{}-{}-{}.png",
                                     tile.zoom, tile.x, tile.y));

  /* an exception page must not replace the picture of an earlier frame
     that the map may draw again */
  Net::DownloadChecks checks;
  checks.web_only = true;
  checks.before_commit = CheckImage;
  checks.kind = Curl::RequestKind::IMAGE;
  co_await Net::CoDownloadToFile(curl, std::move(url), AllocatedPath{Path{path}},
                                 std::move(checks), env);
  co_return path;
}

} // namespace EUMETView
