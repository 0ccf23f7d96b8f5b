#include "XCThermGeoJSON.hpp"
#include "Foundation/IO/SizeLimit.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "XCThermAPI.hpp"
#include "XCThermPageOverlay.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/TruncateString.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <exception>

namespace XCThermGeoJSON {

namespace {

constexpr double DEG = M_PI / 180.;

bool
ToDouble(const boost::json::value &v, double &out) noexcept
{
  if (v.is_double())
    out = v.get_double();
  else if (v.is_int64())
    out = double(v.get_int64());
  else if (v.is_uint64())
    out = double(v.get_uint64());
  else
    return false;
  return true;
}

bool
ParseCoord(const boost::json::array &position, GeoPoint &out) noexcept
{
  if (position.size() < 2)
    return false;
  double lon, lat;
  if (!ToDouble(position[0], lon) || !ToDouble(position[1], lat) ||
      !std::isfinite(lon) || !std::isfinite(lat))
    return false;
  out = GeoPoint(Angle::Radians(lon * DEG), Angle::Radians(lat * DEG));
  return true;
}

Ring
ParseRing(const boost::json::array &ring)
{
  Ring result;
  result.reserve(ring.size());
  for (const auto &v : ring) {
    GeoPoint p;
    if (const auto *position = v.if_array();
        position != nullptr && ParseCoord(*position, p))
      result.push_back(p);
  }
  return result;
}

Polygon
ParsePolygon(const boost::json::array &polygon)
{
  Polygon result;
  for (const auto &v : polygon)
    if (const auto *ring = v.if_array())
      if (Ring r = ParseRing(*ring); !r.empty())
        result.push_back(std::move(r));
  return result;
}

std::vector<Polygon>
ParseMultiPolygonCoords(const boost::json::array &coordinates)
{
  std::vector<Polygon> result;
  for (const auto &v : coordinates)
    if (const auto *polygon = v.if_array())
      if (Polygon p = ParsePolygon(*polygon); !p.empty())
        result.push_back(std::move(p));
  return result;
}

bool
IsWeak(const WindBand &band) noexcept
{
  return band.lower >= -0.2 && band.upper <= 0.2;
}

double
CentreMagnitude(const WindBand &band) noexcept
{
  return std::fabs((band.lower + band.upper) / 2);
}

bool
PolygonCovers(const Polygon &polygon, GeoPoint point) noexcept
{
  if (polygon.empty() || polygon.front().size() < 3 ||
      !RingContains(polygon.front(), point))
    return false;
  for (std::size_t i = 1; i < polygon.size(); ++i)
    if (RingContains(polygon[i], point))
      return false;
  return true;
}

bool
BandCovers(const WindBand &band, GeoPoint point) noexcept
{
  return std::any_of(band.polygons.begin(), band.polygons.end(),
                     [point](const Polygon &p) {
                       return PolygonCovers(p, point);
                     });
}

GeoBounds
RingBounds(const Ring &ring) noexcept
{
  GeoBounds bounds = GeoBounds::Invalid();
  for (const GeoPoint &p : ring)
    bounds.Extend(p);
  return bounds;
}

} // namespace

bool
ParseFeature(std::string_view line, WindBand &band)
{
  try {
    boost::system::error_code ec;
    const boost::json::value root = boost::json::parse(line, ec);
    if (ec)
      return false;

    const auto *object = root.if_object();
    if (object == nullptr)
      return false;

    const auto *properties_value = object->if_contains("properties");
    const auto *geometry_value = object->if_contains("geometry");
    if (properties_value == nullptr || geometry_value == nullptr)
      return false;
    const auto *properties = properties_value->if_object();
    const auto *geometry = geometry_value->if_object();
    if (properties == nullptr || geometry == nullptr)
      return false;

    const auto *min = properties->if_contains("min");
    const auto *max = properties->if_contains("max");
    if (min == nullptr || max == nullptr ||
        !ToDouble(*min, band.lower) || !ToDouble(*max, band.upper))
      return false;

    const auto *coordinates_value = geometry->if_contains("coordinates");
    if (coordinates_value == nullptr)
      return false;
    const auto *coordinates = coordinates_value->if_array();
    if (coordinates == nullptr)
      return false;

    band.polygons = ParseMultiPolygonCoords(*coordinates);
    return true;
  } catch (const std::exception &) {
    return false;
  }
}

Data
Parse(std::string_view text, bool drop_weak)
{
  Data data;
  try {
    CheckInputSize("The XC Therm slice", text.size(), SizeLimit::JSON);
  } catch (const InputTooLargeError &) {
    /* an empty result is the callers' failure */
    LogError(std::current_exception());
    return data;
  }

  while (!text.empty()) {
    const auto eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text = eol == text.npos ? std::string_view{} : text.substr(eol + 1);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    if (line.empty())
      continue;

    WindBand band;
    if (!ParseFeature(line, band))
      continue;
    if ((drop_weak && IsWeak(band)) || band.polygons.empty())
      continue;

    for (const Polygon &polygon : band.polygons)
      for (const GeoPoint &p : polygon.front())
        data.bounds.Extend(p);
    data.bands.push_back(std::move(band));
  }

  return data;
}

bool
RingContains(const Ring &ring, GeoPoint point) noexcept
{
  const std::size_t n = ring.size();
  if (n < 3)
    return false;

  const double x = point.longitude.Degrees(), y = point.latitude.Degrees();
  bool inside = false;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = ring[i].longitude.Degrees();
    const double yi = ring[i].latitude.Degrees();
    const double xj = ring[j].longitude.Degrees();
    const double yj = ring[j].latitude.Degrees();
    if ((yi > y) != (yj > y) &&
        x < (xj - xi) * (y - yi) / (yj - yi) + xi)
      inside = !inside;
  }
  return inside;
}

bool
FindValueAt(const Data &data, GeoPoint point,
            double &lower, double &upper) noexcept
{
  const WindBand *best = nullptr;
  for (const WindBand &band : data.bands) {
    if (best != nullptr && CentreMagnitude(band) <= CentreMagnitude(*best))
      continue;
    if (BandCovers(band, point))
      best = &band;
  }

  if (best == nullptr)
    return false;
  lower = best->lower;
  upper = best->upper;
  return true;
}

BandStyle
GetBandStyle(double lower, double upper) noexcept
{
  struct Step {
    double up_to;
    unsigned char red, green, blue;
  };
  static constexpr Step steps[] = {
    {-6, 0, 0, 200},
    {-4, 0, 208, 255},
    {-2, 96, 224, 255},
    {-1, 160, 232, 255},
    {-0.4, 200, 240, 255},
    {0.4, 240, 240, 192},
    {1, 255, 255, 0},
    {2, 255, 208, 0},
    {4, 255, 160, 0},
    {6, 255, 64, 0},
    {8, 255, 0, 0},
  };

  const double s = lower + upper;
  BandStyle style{160, 32, 240, 0};
  for (const Step &step : steps) {
    if (s <= step.up_to) {
      style = {step.red, step.green, step.blue, 0};
      break;
    }
  }

  const double a = std::round(140 - 18 * std::fabs(s / 2));
  style.alpha = (unsigned char)std::clamp(a, 60., 150.);
  return style;
}

std::string
FormatValue(bool found, double lower, double upper)
{
  if (!found)
    return "0.0 m/s";

  double value;
  if (lower <= -100)
    value = upper;
  else if (upper >= 100)
    value = lower;
  else
    value = (lower + upper) / 2;
  return fmt::format("{:+.1f} m/s", value);
}

} // namespace XCThermGeoJSON

XCThermGeoJSONOverlay::XCThermGeoJSONOverlay() noexcept = default;
XCThermGeoJSONOverlay::~XCThermGeoJSONOverlay() noexcept = default;

void
XCThermGeoJSONOverlay::SetData(XCThermGeoJSON::Data &&_data,
                               std::string_view _label,
                               std::string_view _parameter, unsigned _hour)
{
  const std::lock_guard lock{mutex};
  data = std::move(_data);
  label = _label.empty() ? std::string("XC Therm") : std::string(_label);
  parameter = _parameter;
  hour = _hour;
}

void
XCThermGeoJSONOverlay::TakeData(XCThermGeoJSON::Data &_data,
                                std::string &_label,
                                std::string &_parameter, unsigned &_hour)
{
  const std::lock_guard lock{mutex};
  _data = std::move(data);
  _label = std::move(label);
  _parameter = std::move(parameter);
  _hour = hour;

  data = {};
  label = "XC Therm";
  parameter.clear();
  hour = 0;
}

bool
XCThermGeoJSONOverlay::Shows(std::string_view _parameter,
                             unsigned _hour) const noexcept
{
  const std::lock_guard lock{mutex};
  return !data.empty() && hour == _hour && !_parameter.empty() &&
    parameter == _parameter;
}

const char *
XCThermGeoJSONOverlay::GetLabel() const noexcept
{
  return "XC Therm";
}

bool
XCThermGeoJSONOverlay::IsInside(GeoPoint p) const noexcept
{
  const std::lock_guard lock{mutex};
  return !data.empty() && data.bounds.IsValid() && data.bounds.IsInside(p);
}

bool
XCThermGeoJSONOverlay::GetInfoAt(GeoPoint p, char *buffer,
                                 std::size_t size) const noexcept
try {
  if (buffer == nullptr || size == 0)
    return false;

  std::string _label, _parameter;
  unsigned _hour;
  double lower = 0, upper = 0;
  bool found;
  {
    const std::lock_guard lock{mutex};
    if (data.empty())
      return false;
    _label = label;
    _parameter = parameter;
    _hour = hour;
    found = XCThermGeoJSON::FindValueAt(data, p, lower, upper);
  }

  std::string suffix;
  if (!_parameter.empty()) {
    const XCThermCacheStats stats =
      XCTherm::GetAPI().GetCacheStats(_parameter);
    if (stats.newest_run_date.size() == 8 && stats.newest_run_hour.size() == 2)
      suffix += fmt::format(" | run {}-{}-{} {}Z",
                            stats.newest_run_date.substr(0, 4),
                            stats.newest_run_date.substr(4, 2),
                            stats.newest_run_date.substr(6, 2),
                            stats.newest_run_hour);
    if (stats.newest_download > 0) {
      const std::time_t t = std::time_t(stats.newest_download);
      struct tm tm;
      if (localtime_r(&t, &tm) != nullptr)
        suffix += fmt::format(" | dl {:02}:{:02}", tm.tm_hour, tm.tm_min);
    }
  }

  const std::string text =
    fmt::format("{} @ {} ({:02}Z){}",
                XCThermGeoJSON::FormatValue(found, lower, upper),
                _label, _hour, suffix);
  CopyTruncateString(buffer, std::min<std::size_t>(size, 256), text);
  return true;
} catch (...) {
  return false;
}

void
XCThermGeoJSONOverlay::Draw(Canvas &canvas, const WindowProjection &projection)
{
  const std::lock_guard lock{mutex};
  if (data.empty())
    return;

  const GeoBounds &screen = projection.GetScreenBounds();

  OpenGL::EnableAlphaBlend();
  canvas.SelectNullPen();

  if (points.empty())
    points.resize(256);

  for (const auto &band : data.bands) {
    const auto style = XCThermGeoJSON::GetBandStyle(band.lower, band.upper);
    canvas.Select(Brush(Color(style.red, style.green, style.blue,
                              style.alpha)));

    for (const auto &polygon : band.polygons) {
      const auto &outer = polygon.front();
      if (outer.size() <= 2)
        continue;
      if (screen.IsValid() &&
          !XCThermGeoJSON::RingBounds(outer).Overlaps(screen))
        continue;

      while (points.size() < outer.size())
        points.resize(points.size() * 2);
      for (std::size_t i = 0; i < outer.size(); ++i)
        points[i] = projection.GeoToScreen(outer[i]);
      canvas.DrawPolygon(points.data(), outer.size());
    }
  }

  glDisable(GL_BLEND);
}
