#include "Catalog.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "Foundation/OS/Translation.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <numbers>

namespace {

constexpr double INVALID = 2 * std::numbers::pi;
constexpr std::int64_t DAY = 86400;

/** The start of the UTC day of @p t; t <= 0 is on no day. */
constexpr std::int64_t
DayOf(std::int64_t t) noexcept
{
  return t / DAY;
}

std::string
FormatUtc(std::int64_t time, const char *format)
{
  const std::time_t t = std::time_t(time);
  struct tm tm;
  if (gmtime_r(&t, &tm) == nullptr)
    return {};
  char buffer[32];
  const std::size_t n = std::strftime(buffer, sizeof(buffer), format, &tm);
  return std::string(buffer, n);
}

} // namespace

bool
SkySightRegionEntry::HasBounds() const noexcept
{
  return bounds[2] < INVALID && bounds[3] < INVALID;
}

namespace SkySight {

const ForecastDatafile *
Layer::FindStep(std::int64_t time) const noexcept
{
  for (const auto &step : steps)
    if (step.time == time)
      return &step;
  return nullptr;
}

ForecastDatafile *
Layer::FindStep(std::int64_t time) noexcept
{
  for (auto &step : steps)
    if (step.time == time)
      return &step;
  return nullptr;
}

static Layer
MakeLiveLayer(const char *id, const char *name, const char *description,
              float opacity)
{
  Layer layer;
  layer.id = id;
  layer.name = name;
  layer.description = TranslateText(description);
  layer.needs_key = true;
  layer.live = layer.tiled = true;
  layer.min_zoom = 1;
  layer.max_zoom = 7;
  layer.opacity = opacity;
  return layer;
}

std::vector<Layer>
MakeLiveLayers()
{
  std::vector<Layer> layers;
  layers.reserve(2);
  layers.push_back(MakeLiveLayer("satellite",
                                 TranslateTextInContext("Weather layer", "Satellite"),
                                 N_("Live SkySight satellite tiles"), 1.0f));
  layers.push_back(MakeLiveLayer("rain",
                                 TranslateTextInContext("Weather layer", "Rain"),
                                 N_("Live SkySight precipitation tiles"), 0.7f));
  return layers;
}

std::vector<SkySightRegionEntry>
MakeBuiltinRegions()
{
  static constexpr const char *table[][2] = {
    {"EUROPE", "Europe"},
    {"SANEW", "South Africa"},
    {"WEST_US", "Western US"},
    {"EAST_US", "Eastern US"},
    {"ARGENTINA_CHILE", "Argentina/Chile"},
    {"BRAZIL", "Brazil"},
    {"JAPAN", "Japan"},
    {"NZ", "New Zealand"},
    {"WA", "Western Australia"},
    {"EAST_AUS", "Eastern Australia"},
  };

  std::vector<SkySightRegionEntry> regions;
  regions.reserve(std::size(table));
  for (const auto &row : table)
    regions.push_back({row[0], row[1], {}, {}, {0, 0, INVALID, INVALID}});
  return regions;
}

bool
ValidateId(std::string_view id) noexcept
{
  if (id.empty() || id.size() > 63)
    return false;
  return std::all_of(id.begin(), id.end(), [](char c){
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
      (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

bool
IsPfdTotLayer(std::string_view id) noexcept
{
  return id == "pfdtot";
}

std::int64_t
SelectStepForNow(const Layer &layer, std::int64_t now) noexcept
{
  if (IsPfdTotLayer(layer.id) && now > 0) {
    std::int64_t best = 0;
    for (const auto &step : layer.steps)
      if (step.time > 0 && DayOf(step.time) == DayOf(now) &&
          (best == 0 || step.time < best))
        best = step.time;
    if (best > 0)
      return best;
  }

  std::int64_t past = 0, future = 0;
  for (const auto &step : layer.steps) {
    if (step.time <= 0)
      continue;
    if (step.time <= now) {
      if (step.time > past)
        past = step.time;
    } else if (future == 0 || step.time < future)
      future = step.time;
  }

  return past > 0 ? past : future;
}

std::vector<ForecastDatafile>
CollectTodaySteps(const Layer &layer, std::int64_t now)
{
  const std::int64_t start = now > 0 ? DayOf(now) * DAY : 0;

  std::vector<ForecastDatafile> result;
  for (const auto &step : layer.steps)
    if (!step.link.empty() && step.time >= start)
      result.push_back(step);

  std::stable_sort(result.begin(), result.end(), [](const auto &a, const auto &b){
    return a.time < b.time;
  });

  if (IsPfdTotLayer(layer.id)) {
    /* the first of each day; times of 0 or less are on no day */
    std::vector<ForecastDatafile> daily;
    for (auto &step : result)
      if (daily.empty() || step.time <= 0 || daily.back().time <= 0 ||
          DayOf(step.time) != DayOf(daily.back().time))
        daily.push_back(std::move(step));
    result = std::move(daily);
  }

  return result;
}

bool
HasLinkedStep(const Layer &layer) noexcept
{
  return std::any_of(layer.steps.begin(), layer.steps.end(),
                     [](const auto &s){ return !s.link.empty(); });
}

std::int64_t
MergeCachedTimes(Layer &layer, const std::vector<std::int64_t> &times,
                 std::int64_t now)
{
  for (const auto t : times)
    if (t > 0 && layer.FindStep(t) == nullptr)
      layer.steps.push_back({t, {}});

  std::stable_sort(layer.steps.begin(), layer.steps.end(),
                   [](const auto &a, const auto &b){ return a.time > b.time; });

  if (!layer.steps.empty()) {
    layer.oldest_step_time = layer.steps.back().time;
    layer.newest_step_time = layer.steps.front().time;
  }

  if (layer.step_pinned && layer.selected_step_time > 0 &&
      layer.FindStep(layer.selected_step_time) != nullptr)
    return layer.selected_step_time;

  layer.selected_step_time = SelectStepForNow(layer, now);
  return layer.selected_step_time;
}

std::string
FormatFileTime(std::int64_t time)
{
  return FormatUtc(time, "%Y-%m-%d-%H%M");
}

std::string
FormatUrlTime(std::int64_t time)
{
  return FormatUtc(time, "%Y/%m/%d/%H%M");
}

std::string
ForecastFileSuffix(std::string_view link)
{
  if (const auto end = link.find_first_of("?#"); end != link.npos)
    link = link.substr(0, end);
  if (const auto slash = link.rfind('/'); slash != link.npos)
    link = link.substr(slash + 1);

  if (link.ends_with(".min")) {
    const auto rest = link.substr(0, link.size() - 4);
    if (const auto dot = rest.rfind('.'); dot != rest.npos)
      return std::string{link.substr(dot)};
  }

  if (const auto dot = link.rfind('.'); dot != link.npos)
    return std::string{link.substr(dot)};

  return ".zip";
}

std::vector<std::string>
SplitLayerList(std::string_view list)
{
  std::vector<std::string> ids;
  while (!list.empty()) {
    const auto comma = list.find(',');
    const auto id = list.substr(0, comma);
    if (!id.empty())
      ids.emplace_back(id);
    if (comma == list.npos)
      break;
    list.remove_prefix(comma + 1);
  }
  return ids;
}

std::string
JoinLayerList(const std::vector<std::string> &ids)
{
  std::string result;
  for (const auto &id : ids) {
    if (!result.empty())
      result.push_back(',');
    result += id;
  }
  return result;
}

std::vector<std::string>
ReadSelectedLayers(const ProfileMap &map)
{
  const char *value = map.Get(SELECTED_LAYERS_KEY);
  if (value == nullptr)
    value = map.Get(OLD_SELECTED_LAYERS_KEY);
  return value != nullptr ? SplitLayerList(value) : std::vector<std::string>{};
}

} // namespace SkySight
