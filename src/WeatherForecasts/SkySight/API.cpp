#include "API.hpp"
#include "Errors.hpp"
#include "ForecastFiles.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/Util/Exception.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>

#include <fmt/format.h>

using SkySight::Layer;

namespace {

constexpr std::int64_t TWELVE_HOURS = 43200;
constexpr std::int64_t POLL_GAP = 30;

/** The cache files of the catalog are answers of at most 4 MiB. */
constexpr std::size_t MAX_METADATA_FILE = 0x400000;

void
LogWith(std::exception_ptr e, const char *message) noexcept
{
  LogFormat("{}: {}", message, GetFullMessage(e));
}

/** Cuts @p s to @p max bytes at a UTF-8 character boundary. */
void
CutUtf8(std::string &s, std::size_t max)
{
  if (s.size() <= max)
    return;
  s.resize(max);
  s.resize(std::size_t(CropIncompleteUTF8(s.data()) - s.data()));
}

std::int64_t
ModificationSeconds(Path path) noexcept
{
  return std::chrono::duration_cast<std::chrono::seconds>(
    File::GetLastModification(path).time_since_epoch()).count();
}

/** A number as float, a string's leading decimal number, else 0. */
float
ParseFloat(const boost::json::value &v) noexcept
{
  if (v.is_double())
    return float(v.get_double());
  if (v.is_int64())
    return float(v.get_int64());
  if (v.is_uint64())
    return float(v.get_uint64());
  if (v.is_string()) {
    const auto &s = v.get_string();
    double d = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), d);
    return r.ec == std::errc{} ? float(d) : 0.f;
  }
  return 0.f;
}

/** A number converted exactly, a string's leading decimal integer,
    else 0. */
std::int64_t
ParseUpdateTime(const boost::json::value &v)
{
  if (v.is_int64())
    return v.get_int64();
  if (v.is_uint64()) {
    if (v.get_uint64() > std::uint64_t(INT64_MAX))
      throw std::runtime_error("time out of range");
    return std::int64_t(v.get_uint64());
  }
  if (v.is_double()) {
    const double d = v.get_double();
    if (!(d >= -9.2e18 && d <= 9.2e18) || std::trunc(d) != d)
      throw std::runtime_error("time is not an integer");
    return std::int64_t(d);
  }
  if (v.is_string()) {
    const auto &s = v.get_string();
    std::int64_t result = 0;
    if (std::from_chars(s.data(), s.data() + s.size(), result).ec != std::errc{})
      return 0;
    return result;
  }
  return 0;
}

/** One colour channel: an integer 0 to 255, anything else rejects the
    answer. */
std::uint8_t
ParseChannel(const boost::json::value &v)
{
  std::int64_t i;
  if (v.is_int64())
    i = v.get_int64();
  else if (v.is_uint64())
    i = v.get_uint64() > 255 ? 256 : std::int64_t(v.get_uint64());
  else if (v.is_double() && std::trunc(v.get_double()) == v.get_double() &&
           std::fabs(v.get_double()) < 1e6)
    i = std::int64_t(v.get_double());
  else
    throw std::runtime_error("legend colour is not an integer");

  if (i < 0 || i > 255)
    throw std::runtime_error("legend colour out of range");
  return std::uint8_t(i);
}

bool
TryGetJsonString(const boost::json::object &o, std::string_view key,
                 std::string_view &out) noexcept
{
  const auto *v = o.if_contains(key);
  if (v == nullptr || !v->is_string())
    return false;
  out = v->get_string();
  return true;
}

void
ParseLegend(const boost::json::object &o, SkySight::Legend &legend)
{
  legend.clear();

  const auto *l = o.if_contains("legend");
  if (l == nullptr || !l->is_object())
    return;
  const auto *colors = l->get_object().if_contains("colors");
  if (colors == nullptr || !colors->is_array())
    return;

  for (const auto &e : colors->get_array()) {
    if (!e.is_object())
      continue;
    const auto &entry = e.get_object();
    const auto *value = entry.if_contains("value");
    const auto *color = entry.if_contains("color");
    if (value == nullptr || color == nullptr || !color->is_array() ||
        color->get_array().size() <= 2)
      continue;

    const float threshold = ParseFloat(*value);
    if (!std::isfinite(threshold))
      continue;

    const auto &c = color->get_array();
    const SkySight::LegendColour colour{ParseChannel(c[0]), ParseChannel(c[1]),
                                        ParseChannel(c[2])};
    /* the first colour of a threshold stays */
    legend.emplace(threshold, colour);
  }
}

/** The runtime state that survives a catalog replacement. */
void
CarryLayerState(Layer &to, const Layer &from)
{
  to.steps = from.steps;
  to.newest_step_time = from.newest_step_time;
  to.oldest_step_time = from.oldest_step_time;
  to.update_time = from.update_time;
  to.request_state = from.request_state;
  to.decoding = from.decoding;
  to.pending_downloads = from.pending_downloads;
  to.live_time = from.live_time;
  to.live_time_confirmed = from.live_time_confirmed;
  to.last_updated_poll = from.last_updated_poll;
  to.last_updated_state = from.last_updated_state;
  to.selected_step_time = from.selected_step_time;
  to.step_pinned = from.step_pinned;
}

bool
ReadJsonFile(Path path, boost::json::value &out) noexcept
try {
  std::ifstream in{path.c_str(), std::ios::binary};
  if (!in)
    return false;

  std::string text;
  char buffer[0x4000];
  while (in.read(buffer, sizeof(buffer)) || in.gcount() > 0) {
    text.append(buffer, std::size_t(in.gcount()));
    if (text.size() > MAX_METADATA_FILE)
      return false;
  }
  if (in.bad())
    return false;

  boost::system::error_code ec;
  auto value = boost::json::parse(text, ec);
  if (ec)
    return false;
  out = std::move(value);
  return true;
} catch (...) {
  return false;
}

const Layer *
FindIn(const std::vector<Layer> &layers, std::string_view id) noexcept
{
  for (const auto &l : layers)
    if (l.id == id)
      return &l;
  return nullptr;
}

Layer *
FindIn(std::vector<Layer> &layers, std::string_view id) noexcept
{
  for (auto &l : layers)
    if (l.id == id)
      return &l;
  return nullptr;
}

} // namespace

SkySightAPI::SkySightAPI(SkySightApiOwner &_client, CurlGlobal &curl,
                         Path _cache_directory,
                         SkySight::ApiSettings settings, Clock _clock,
                         SkySightRequestLimits limits)
  :client(_client),
   cache_directory(_cache_directory != nullptr ? AllocatedPath{_cache_directory} : AllocatedPath{}),
   base_url(settings.base_url),
   clock(std::move(_clock)),
   layers(SkySight::MakeLiveLayers()),
   regions(SkySight::MakeBuiltinRegions())
{
  request = std::make_unique<SkySightRequest>(*this, curl, cache_directory,
                                              std::move(settings), clock,
                                              limits);
}

SkySightAPI::~SkySightAPI() noexcept
{
  /* the owning client is being destroyed: tell it nothing */
  CloseQuietly(false);
}

std::int64_t
SkySightAPI::Now() const noexcept
{
  if (clock)
    return clock();
  return std::chrono::duration_cast<std::chrono::seconds>(
    std::chrono::system_clock::now().time_since_epoch()).count();
}

void
SkySightAPI::Close() noexcept
{
  CloseQuietly(true);
}

void
SkySightAPI::CloseQuietly(bool notify) noexcept
{
  if (closed)
    return;
  closed = true;
  CancelPreload(notify);
  CancelDecoding();
  request->Close();
}

void
SkySightAPI::CancelDecoding() noexcept
{
  decode_queue.clear();
  if (decoder)
    decoder->Cancel();
}

void
SkySightAPI::ResetRegions()
{
  regions = SkySight::MakeBuiltinRegions();
  regions_loaded = false;
  last_regions_poll = 0;
  regions_updated = 0;
}

void
SkySightAPI::Configure(std::string_view _username, std::string_view _password,
                       std::string_view _region_id)
{
  if (closed)
    return;

  CancelPreload();

  region_id = "EUROPE";
  for (const auto &r : SkySight::MakeBuiltinRegions())
    if (r.id == _region_id)
      region_id = r.id;

  ResetRegions();
  layers_loaded = false;
  last_layers_poll = 0;
  layers_updated = 0;
  for (auto &l : layers)
    l.last_updated_poll = 0;
  CancelDecoding();
  layers = SkySight::MakeLiveLayers();
  selection.clear();

  username = _username;
  password = _password;
  request->SetCredentials(username, password);

  LoadCachedRegions();
  LoadCachedLayers();
}

/* the metadata caches */

AllocatedPath
SkySightAPI::GetRegionsCachePath() const
{
  if (cache_directory == nullptr)
    return nullptr;
  return AllocatedPath::Build(cache_directory, "regions-v1.cache");
}

AllocatedPath
SkySightAPI::GetLayersCachePath() const
{
  if (cache_directory == nullptr)
    return nullptr;
  std::string name = fmt::format("layers-{}-v1.cache", region_id);
  CutUtf8(name, 127);
  return AllocatedPath::Build(cache_directory, name);
}

void
SkySightAPI::WriteMetadataCache(Path path, const boost::json::value &value) noexcept
{
  if (path == nullptr)
    return;

  try {
    std::error_code ec;
    std::filesystem::create_directories(cache_directory.c_str(), ec);

    const std::string text = boost::json::serialize(value);
    FileOutputStream file{path, FileOutputStream::Mode::CreateViaTemporary};
    file.Write(std::as_bytes(std::span{text.data(), text.size()}));
    file.Commit();
  } catch (...) {
    LogWith(std::current_exception(), "SkySight metadata cache write failed");
  }
}

void
SkySightAPI::LoadCachedRegions() noexcept
{
  const auto path = GetRegionsCachePath();
  boost::json::value value;
  if (path != nullptr && ReadJsonFile(path, value) &&
      ParseRegions(value, "SkySight cached regions parsing failed"))
    regions_updated = ModificationSeconds(path);
}

void
SkySightAPI::LoadCachedLayers() noexcept
{
  boost::json::value value;
  try {
    const auto path = GetLayersCachePath();
    if (path != nullptr && ReadJsonFile(path, value) &&
        ParseLayers(value, "SkySight cached layers parsing failed"))
      layers_updated = ModificationSeconds(path);
  } catch (...) {
  }
}

/* the answers */

bool
SkySightAPI::ParseRegions(const boost::json::value &value,
                          const char *message) noexcept
try {
  std::vector<SkySightRegionEntry> list;

  for (const auto &e : value.as_array()) {
    const auto &o = e.as_object();
    const std::string_view id = o.at("id").as_string();
    if (!SkySight::ValidateId(id))
      continue;

    SkySightRegionEntry entry{std::string{id}, std::string{id}, {}, {},
                              {0, 0, 2 * std::numbers::pi, 2 * std::numbers::pi}};

    std::string_view s;
    if (TryGetJsonString(o, "name", s) && ValidateUTF8View(s))
      entry.name = s;
    if (TryGetJsonString(o, "projection", s))
      entry.projection = s;
    if (TryGetJsonString(o, "tz", s) && ValidateUTF8View(s))
      entry.tz = s;

    if (const auto *b = o.if_contains("bounds");
        b != nullptr && b->is_array() && b->get_array().size() == 4) {
      const auto &a = b->get_array();
      const double lat1 = ParseFloat(a[0]), lon1 = ParseFloat(a[1]);
      const double lat2 = ParseFloat(a[2]), lon2 = ParseFloat(a[3]);
      if (std::isfinite(lat1) && std::isfinite(lon1) &&
          std::isfinite(lat2) && std::isfinite(lon2) &&
          GeoPoint::FromDegrees(lon1, lat1).Check() &&
          GeoPoint::FromDegrees(lon2, lat2).Check() &&
          lat2 >= lat1) {
        entry.bounds[0] = Angle::Degrees(lon1).Radians();
        entry.bounds[1] = Angle::Degrees(lon2).Radians();
        entry.bounds[2] = Angle::Degrees(lat1).Radians();
        entry.bounds[3] = Angle::Degrees(lat2).Radians();
      }
    }

    list.push_back(std::move(entry));
  }

  if (list.empty())
    return false;

  regions = std::move(list);
  regions_loaded = true;
  if (std::none_of(regions.begin(), regions.end(),
                   [this](const auto &r){ return r.id == region_id; }))
    region_id = "EUROPE";
  return true;
} catch (...) {
  LogWith(std::current_exception(), message);
  return false;
}

bool
SkySightAPI::ParseLayers(const boost::json::value &value,
                         const char *message) noexcept
try {
  auto list = SkySight::MakeLiveLayers();
  for (auto &entry : list)
    if (const auto *old = FindLayer(entry.id))
      CarryLayerState(entry, *old);

  for (const auto &e : value.as_array()) {
    const auto &o = e.as_object();
    const std::string_view id = o.at("id").as_string();
    if (!SkySight::ValidateId(id))
      continue;

    Layer *entry = FindIn(list, id);
    if (entry == nullptr) {
      Layer layer;
      layer.id = id;
      layer.name = id;
      if (const auto *old = FindLayer(id))
        CarryLayerState(layer, *old);
      list.push_back(std::move(layer));
      entry = &list.back();
    }

    std::string_view s;
    if (TryGetJsonString(o, "name", s))
      entry->name = ValidateUTF8View(s) ? s : id;
    if (TryGetJsonString(o, "description", s))
      entry->description = ValidateUTF8View(s) ? s : std::string_view{};
    if (TryGetJsonString(o, "projection", s))
      entry->projection = s;
    if (TryGetJsonString(o, "data_type", s))
      entry->data_type = s;

    ParseLegend(o, entry->legend);
  }

  if (std::all_of(list.begin(), list.end(),
                  [](const auto &l){ return l.IsLiveTile(); }))
    return false;

  layers = std::move(list);
  layers_loaded = true;
  return true;
} catch (...) {
  LogWith(std::current_exception(), message);
  return false;
}

void
SkySightAPI::OnRegions(boost::json::value &&value)
{
  if (closed)
    return;

  if (!ParseRegions(value, "SkySight regions parsing failed"))
    return;

  regions_updated = Now();
  WriteMetadataCache(GetRegionsCachePath(), value);
  client.Invalidate();
}

void
SkySightAPI::OnLayers(boost::json::value &&value)
{
  if (closed)
    return;

  std::string active_id, shown_id;
  try {
    active_id = client.GetActiveLayerId();
    shown_id = client.GetShownLayerId();
  } catch (...) {
    LogWith(std::current_exception(), "SkySight layer catalog update failed");
    return;
  }

  if (!ParseLayers(value, "SkySight layers parsing failed"))
    return;

  layers_updated = Now();
  WriteMetadataCache(GetLayersCachePath(), value);

  try {
    client.RestoreLayers(active_id, shown_id);
    client.LoadSelectedLayers();
  } catch (...) {
    LogWith(std::current_exception(), "SkySight layer catalog update failed");
    return;
  }

  client.Invalidate();
}

void
SkySightAPI::OnLastUpdates(const std::string &layer_id,
                           boost::json::value &&value)
{
  if (closed)
    return;

  try {
    /* read everything first: a bad element changes nothing */
    std::vector<std::pair<std::string, std::int64_t>> updates;
    bool named = false;
    for (const auto &e : value.as_array()) {
      const auto &o = e.as_object();
      const std::string_view id = o.at("layer_id").as_string();
      if (FindLayer(id) == nullptr)
        continue;
      const auto time = ParseUpdateTime(o.at("time"));
      if (id == layer_id)
        named = true;
      if (time > 0)
        updates.emplace_back(id, time);
    }

    const auto active_id = client.GetActiveLayerId();
    bool active_changed = false;
    for (const auto &[id, time] : updates) {
      Layer &layer = *FindLayer(id);
      const bool changed = time != layer.live_time || layer.live_time_confirmed;
      layer.live_time = time;
      layer.live_time_confirmed = false;
      layer.last_updated_state = 1;
      if (changed && id == active_id)
        active_changed = true;
    }

    if (!named)
      if (auto *layer = FindLayer(layer_id)) {
        layer->last_updated_state = 2;
        layer->live_time_confirmed = true;
      }

    if (active_changed)
      client.Invalidate();
  } catch (...) {
    LogWith(std::current_exception(), "SkySight last-updated parsing failed");
  }
}

void
SkySightAPI::OnDatafiles(const std::string &layer_id,
                         boost::json::value &&value)
{
  if (closed)
    return;

  Layer *layer = FindLayer(layer_id);
  if (layer == nullptr)
    return;

  const std::uint8_t requested = layer->request_state;
  layer->request_state = 0;

  std::vector<SkySight::ForecastDatafile> steps;
  std::int64_t newest = 0;
  bool matched = false;

  try {
    for (const auto &e : value.as_array()) {
      const auto &o = e.as_object();
      const std::string_view id = o.at("layer_id").as_string();
      if (id != layer_id)
        continue;
      const auto time = ParseUpdateTime(o.at("time"));
      if (time <= 0)
        continue;

      matched = true;
      newest = std::max(newest, time);

      std::string_view link;
      if (!TryGetJsonString(o, "link", link))
        continue;

      auto i = std::find_if(steps.begin(), steps.end(),
                            [time](const auto &s){ return s.time == time; });
      if (i != steps.end())
        i->link = link;
      else
        steps.push_back({time, std::string{link}});
    }
  } catch (...) {
    LogWith(std::current_exception(), "SkySight datafiles parsing failed");
    OnDatafilesFailed(layer_id);
    return;
  }

  try {
    const auto now = Now();

    std::stable_sort(steps.begin(), steps.end(),
                     [](const auto &a, const auto &b){ return a.time > b.time; });
    layer->steps = std::move(steps);
    SkySight::MergeCachedTimes(*layer,
                               cache_directory != nullptr
                               ? SkySightCache::CollectForecastTimes(cache_directory,
                                                                     region_id,
                                                                     layer->id)
                               : std::vector<std::int64_t>{},
                               now);

    if (matched) {
      layer->live_time = std::max(layer->live_time, newest);
      if (!layer->step_pinned || layer->selected_step_time == 0)
        layer->selected_step_time = SkySight::SelectStepForNow(*layer, now);

      if (requested == 3) {
        for (const auto &step : SkySight::CollectTodaySteps(*layer, now))
          QueueForecastStep(*layer, step.time, step.link);
      } else if (const auto *step = layer->FindStep(layer->selected_step_time);
                 step != nullptr &&
                 (requested == 2 ||
                  (client.IsSkySightAutoUpdate() &&
                   layer->id == client.GetActiveLayerId()))) {
        const std::string link = step->link;
        QueueDatafile(*layer, step->time, link);
      }
    } else {
      if (!layer->step_pinned)
        layer->selected_step_time = 0;
      layer->newest_step_time = layer->oldest_step_time = 0;
    }
  } catch (...) {
    LogWith(std::current_exception(), "SkySight datafiles parsing failed");
  }

  RemoveWaiting(layer_id, false);
  client.Invalidate();
  PollDatafiles();
  ReportPreloadProgress();
}

void
SkySightAPI::OnDatafilesFailed(const std::string &layer_id)
{
  if (closed)
    return;

  if (auto *layer = FindLayer(layer_id))
    layer->request_state = 0;
  RemoveWaiting(layer_id, true);
  client.Invalidate();
  PollDatafiles();
  ReportPreloadProgress();
}

void
SkySightAPI::OnDatafilesRetryLater(const std::string &)
{
  if (closed)
    return;

  client.Invalidate();
  ReportPreloadProgress();
}

void
SkySightAPI::OnLoggedIn()
{
  if (closed)
    return;

  PollRegions();
  PollLayers();
  for (auto &l : layers)
    l.last_updated_poll = 0;
  PollDatafiles();
  client.Invalidate();
}

void
SkySightAPI::OnThrottled()
{
  if (closed)
    return;

  client.OnRateLimited();
  client.Invalidate();
  ReportPreloadProgress();
}

void
SkySightAPI::OnLiveTileFinished()
{
  if (!closed)
    client.Invalidate();
}

/* polling */

void
SkySightAPI::Tick() noexcept
{
  if (closed)
    return;

  try {
    if (request->TakeThrottleEnded()) {
      client.OnDownloadsResumed();
      client.Invalidate();
      ReportPreloadProgress();
    }
  } catch (...) {
    LogWith(std::current_exception(), "SkySight tick failed");
  }

  PollRegions();
  PollLayers();
  PollLastUpdates();
  PollDatafiles();
  ReportPreloadProgress();
}

void
SkySightAPI::PollRegions() noexcept
{
  if (closed || !IsConfigured())
    return;

  try {
    const auto now = Now();
    if (regions_loaded && now <= regions_updated + TWELVE_HOURS - 1)
      return;
    if (now <= last_regions_poll + POLL_GAP - 1)
      return;
    if (request->RequestRegions())
      last_regions_poll = now;
  } catch (...) {
    LogWith(std::current_exception(), "SkySight regions polling failed");
  }
}

void
SkySightAPI::PollLayers() noexcept
{
  if (closed || !IsConfigured())
    return;

  try {
    const auto now = Now();
    if (layers_loaded && now <= layers_updated + TWELVE_HOURS - 1)
      return;
    if (now <= last_layers_poll + POLL_GAP - 1)
      return;
    if (region_id.empty())
      return;
    if (request->RequestLayers(region_id))
      last_layers_poll = now;
  } catch (...) {
    LogWith(std::current_exception(), "SkySight layers polling failed");
  }
}

void
SkySightAPI::PollLastUpdates() noexcept
{
  if (closed || !IsConfigured())
    return;

  try {
    if (region_id.empty() || request->HasPendingLiveTiles())
      return;

    Layer *layer = FindLayer(client.GetActiveLayerId());
    if (layer == nullptr || !layer->IsLiveTile() ||
        layer->last_updated_state == 2)
      return;

    const auto now = Now();
    if (layer->last_updated_poll != 0 &&
        now - layer->last_updated_poll < (layer->live_time > 0 ? 300 : 30))
      return;

    if (request->RequestLastUpdates(region_id, layer->id))
      layer->last_updated_poll = now;
  } catch (...) {
    LogWith(std::current_exception(), "SkySight last-updated polling failed");
  }
}

bool
SkySightAPI::NeedsDatafiles(const Layer &layer) const noexcept
{
  return layer.request_state != 0 && !layer.IsLiveTile();
}

void
SkySightAPI::PollDatafiles() noexcept
{
  if (closed || !IsConfigured())
    return;

  try {
    if (region_id.empty())
      return;

    const Layer *chosen = nullptr;

    const auto active_id = client.GetActiveLayerId();
    if (IsSelected(active_id))
      if (const auto *layer = FindLayer(active_id);
          layer != nullptr && NeedsDatafiles(*layer))
        chosen = layer;

    if (chosen == nullptr)
      for (const auto &id : selection)
        if (const auto *layer = FindLayer(id);
            layer != nullptr && NeedsDatafiles(*layer) &&
            layer->request_state > 1) {
          chosen = layer;
          break;
        }

    if (chosen == nullptr)
      for (const auto &id : selection)
        if (const auto *layer = FindLayer(id);
            layer != nullptr && NeedsDatafiles(*layer)) {
          chosen = layer;
          break;
        }

    if (chosen == nullptr)
      return;

    const std::string id = chosen->id;
    request->RequestDatafiles(region_id, id, Now());
  } catch (...) {
    LogWith(std::current_exception(), "SkySight datafiles polling failed");
  }
}

/* lookups and selection */

Layer *
SkySightAPI::FindLayer(std::string_view id) noexcept
{
  return id.empty() ? nullptr : FindIn(layers, id);
}

const Layer *
SkySightAPI::FindLayer(std::string_view id) const noexcept
{
  return id.empty() ? nullptr : FindIn(layers, id);
}

Layer *
SkySightAPI::GetLayer(std::size_t index) noexcept
{
  return index < layers.size() ? &layers[index] : nullptr;
}

const SkySightRegionEntry *
SkySightAPI::GetCurrentRegion() const noexcept
{
  for (const auto &r : regions)
    if (r.id == region_id)
      return &r;
  return nullptr;
}

bool
SkySightAPI::IsSelected(std::string_view id) const noexcept
{
  return std::find(selection.begin(), selection.end(), id) != selection.end();
}

Layer *
SkySightAPI::GetSelectedLayer(std::string_view id) noexcept
{
  return IsSelected(id) ? FindLayer(id) : nullptr;
}

Layer *
SkySightAPI::GetSelectedLayerAt(std::size_t index) noexcept
{
  return index < selection.size() ? FindLayer(selection[index]) : nullptr;
}

bool
SkySightAPI::SelectLayer(std::string_view id)
{
  if (IsSelectionFull() || IsSelected(id) || FindLayer(id) == nullptr)
    return false;
  selection.emplace_back(id);
  return true;
}

bool
SkySightAPI::DeselectLayer(std::string_view id) noexcept
{
  const auto i = std::find(selection.begin(), selection.end(), id);
  if (i == selection.end())
    return false;
  selection.erase(i);
  return true;
}

void
SkySightAPI::ClearSelection() noexcept
{
  selection.clear();
}

/* names */

AllocatedPath
SkySightAPI::GetForecastFilePath(const Layer &layer, std::int64_t time,
                                 std::string_view suffix) const
{
  if (cache_directory == nullptr)
    return nullptr;
  std::string name = fmt::format("{}-{}-{}{}", region_id, layer.id,
                                 SkySight::FormatFileTime(time), suffix);
  CutUtf8(name, 127);
  return AllocatedPath::Build(cache_directory, name);
}

AllocatedPath
SkySightAPI::GetLiveTilePath(const Layer &layer, std::int64_t time,
                             SkySight::Tile tile) const
{
  if (cache_directory == nullptr)
    return nullptr;
  std::string name = fmt::format("{}-{}-{}-{}-{}.jpg", layer.id,
                                 unsigned(tile.zoom), tile.x, tile.y,
                                 SkySight::FormatFileTime(time));
  CutUtf8(name, 127);
  return AllocatedPath::Build(cache_directory, name);
}

std::string
SkySightAPI::GetLiveTileUrl(const Layer &layer, std::int64_t time,
                            SkySight::Tile tile) const
{
  return fmt::format("{}/{}/{}/{}/{}/{}", base_url, layer.id,
                     unsigned(tile.zoom), tile.x, tile.y,
                     SkySight::FormatUrlTime(time));
}

/* forecast files */

int
SkySightAPI::QueueDatafileAnswer(Layer &layer, std::int64_t time,
                                 std::string_view link) noexcept
{
  if (closed || link.empty())
    return -1;

  try {
    const auto path = GetForecastFilePath(layer, time,
                                          SkySight::ForecastFileSuffix(link));
    if (path == nullptr)
      return -1;

    const bool urgent = layer.id == client.GetActiveLayerId();
    const std::string id = layer.id;
    const int answer = request->QueueForecastFile(id, time, link, path, urgent);
    if (answer == 1)
      ++layer.pending_downloads;
    else if (answer == 0 && !request->IsFilePending(path))
      /* refused for good (suppressed, or failing): nobody will report it */
      return -2;
    return answer;
  } catch (...) {
    LogWith(std::current_exception(), "SkySight forecast queueing failed");
    return -1;
  }
}

bool
SkySightAPI::QueueDatafile(Layer &layer, std::int64_t time,
                           std::string_view link) noexcept
{
  return QueueDatafileAnswer(layer, time, link) != -1;
}

bool
SkySightAPI::QueueDatafileById(std::string_view id, std::int64_t time,
                               std::string_view link)
{
  Layer *layer = FindLayer(id);
  return layer != nullptr && QueueDatafile(*layer, time, link);
}

bool
SkySightAPI::QueueForecastStep(Layer &layer, std::int64_t time,
                               std::string_view link) noexcept
{
  const std::string id = layer.id;

  try {
    if (std::none_of(preload_targets.begin(), preload_targets.end(),
                     [&](const auto &t){ return t.layer == id && t.time == time; }))
      preload_targets.push_back({id, time, false});
  } catch (...) {
    LogWith(std::current_exception(), "SkySight preload tracking failed");
  }

  const int answer = QueueDatafileAnswer(layer, time, link);
  if (answer < 0)
    /* a step that will never arrive still counts, as a failure */
    MarkTargetDone(id, time, true);

  /* a refused download was queueing that succeeded */
  return answer != -1;
}

bool
SkySightAPI::RequestLayerData(std::string_view id)
{
  if (closed)
    return false;

  Layer *layer = FindLayer(id);
  if (layer == nullptr || layer->IsLiveTile())
    return false;

  const SkySight::ForecastDatafile *step = layer->FindStep(layer->selected_step_time);
  if ((step == nullptr || step->link.empty()) && !layer->step_pinned) {
    const auto t = SkySight::SelectStepForNow(*layer, Now());
    if (t > 0)
      step = layer->FindStep(t);
  }

  bool result;
  if (step != nullptr && !step->link.empty()) {
    const auto time = step->time;
    const std::string link = step->link;
    result = QueueDatafile(*layer, time, link);
  } else if (SkySight::HasLinkedStep(*layer)) {
    client.Invalidate();
    result = false;
  } else {
    layer->request_state = std::max<std::uint8_t>(layer->request_state, 2);
    result = true;
  }

  client.Invalidate();
  if (layer->request_state != 0)
    PollDatafiles();
  return result;
}

void
SkySightAPI::MarkMetadataWanted(std::string_view id)
{
  if (closed)
    return;

  Layer *layer = FindLayer(id);
  if (layer == nullptr || layer->IsLiveTile() || SkySight::HasLinkedStep(*layer))
    return;

  if (layer->request_state == 0)
    layer->request_state = 1;
  client.Invalidate();
  PollDatafiles();
}

/* preload */

void
SkySightAPI::ResetPreload()
{
  preload_targets.clear();
  preload_waiting.clear();
  preload_failed = 0;
  preload_active = preload_starting = true;
  client.OnPreloadProgress(0, 0, 0, 0, 0);
}

void
SkySightAPI::CancelPreload(bool notify) noexcept
{
  if (notify) {
    try {
      client.OnPreloadCancelled();
    } catch (...) {
      LogWith(std::current_exception(), "SkySight preload cancel failed");
    }
  }

  preload_targets.clear();
  preload_waiting.clear();
  preload_active = preload_starting = false;
  preload_failed = 0;
}

bool
SkySightAPI::PreloadLayer(std::string_view id)
{
  return PreloadLayerSteps(id, true);
}

bool
SkySightAPI::PreloadAll()
{
  if (closed)
    return false;

  ResetPreload();

  bool result = false;
  const auto ids = selection;
  for (const auto &id : ids)
    if (const auto *layer = FindLayer(id);
        layer != nullptr && !layer->IsLiveTile())
      result |= PreloadLayerSteps(id, false);

  preload_starting = false;
  ReportPreloadProgress();
  return result;
}

bool
SkySightAPI::PreloadLayerSteps(std::string_view _id, bool reset) noexcept
{
  if (closed)
    return false;

  try {
    const std::string id{_id};
    Layer *layer = FindLayer(id);
    if (layer == nullptr || layer->IsLiveTile())
      return false;

    if (reset)
      ResetPreload();

    bool result = false;
    /* steps known only from the cache cannot be downloaded: ask the
       server for today's links first */
    if (SkySight::HasLinkedStep(*layer)) {
      for (const auto &step : SkySight::CollectTodaySteps(*layer, Now()))
        result |= QueueForecastStep(*layer, step.time, step.link);
    } else {
      layer->request_state = 3;
      if (std::find(preload_waiting.begin(), preload_waiting.end(), id) ==
          preload_waiting.end())
        preload_waiting.push_back(id);
      result = true;
    }

    client.Invalidate();
    if (layer->request_state != 0)
      PollDatafiles();
    if (reset)
      preload_starting = false;
    ReportPreloadProgress();
    return result;
  } catch (...) {
    LogWith(std::current_exception(), "SkySight forecast preload failed");
    if (reset)
      preload_starting = false;
    ReportPreloadProgress();
    return false;
  }
}

void
SkySightAPI::RemoveWaiting(std::string_view id, bool failed) noexcept
{
  const auto i = std::find(preload_waiting.begin(), preload_waiting.end(), id);
  if (i == preload_waiting.end())
    return;
  preload_waiting.erase(i);
  if (failed)
    ++preload_failed;
}

void
SkySightAPI::MarkTargetDone(std::string_view id, std::int64_t time,
                            bool failed) noexcept
{
  for (auto &t : preload_targets)
    if (t.layer == id && t.time == time) {
      if (!t.done) {
        t.done = true;
        if (failed)
          ++preload_failed;
      }
      return;
    }
}

void
SkySightAPI::ReportPreloadProgress() noexcept
{
  if (!preload_active || preload_starting)
    return;

  const unsigned total = unsigned(preload_targets.size());
  const unsigned done = unsigned(std::count_if(preload_targets.begin(),
                                               preload_targets.end(),
                                               [](const auto &t){ return t.done; }));
  unsigned seconds = GetThrottleRemaining();

  std::uint8_t phase;
  if (IsThrottled())
    phase = 3;
  else if (const unsigned retry = GetRetryRemaining(); retry > 0) {
    phase = 4;
    seconds = retry;
  } else if (preload_waiting.empty()) {
    if (decoder && decoder->GetState() != SkySightFileDecodeJob::IDLE)
      phase = 2;
    else if (done < total)
      phase = 1;
    else
      phase = 5;
  } else
    phase = 0;

  try {
    client.OnPreloadProgress(phase, total, done, preload_failed, seconds);
  } catch (...) {
    LogWith(std::current_exception(), "SkySight preload progress failed");
  }

  if (phase == 5)
    preload_active = false;
}

/* decoding */

void
SkySightAPI::OnForecastFile(const std::string &layer_id,
                            std::int64_t forecast_time,
                            SkySightDecodeRequest &&r)
{
  if (closed)
    return;

  if (Layer *layer = FindLayer(layer_id)) {
    if (r.kind != SkySightDecodeRequest::ReadyFile) {
      layer->decoding = true;
      client.Invalidate();
      if (ScheduleDecode(std::move(r), *layer, forecast_time)) {
        StartNextDecodeJob();
        ReportPreloadProgress();
      }
      return;
    }

    layer->decoding = false;
    if (layer->pending_downloads > 0)
      --layer->pending_downloads;
    layer->live_time = std::max(layer->live_time, forecast_time);
    layer->update_time = ModificationSeconds(r.output);
    client.Invalidate();
  }

  MarkTargetDone(layer_id, forecast_time, false);
  StartNextDecodeJob();
  ReportPreloadProgress();
}

void
SkySightAPI::OnForecastFailed(const std::string &layer_id,
                              std::int64_t forecast_time)
{
  if (Layer *layer = FindLayer(layer_id)) {
    if (layer->pending_downloads > 0)
      --layer->pending_downloads;
    layer->decoding = false;
  }

  MarkTargetDone(layer_id, forecast_time, true);
  if (closed)
    return;

  client.Invalidate();
  StartNextDecodeJob();
  ReportPreloadProgress();
}

bool
SkySightAPI::ScheduleDecode(SkySightDecodeRequest &&r, const Layer &layer,
                            std::int64_t time) noexcept
{
  const std::string id = layer.id;

  if (closed) {
    OnForecastFailed(id, time);
    return false;
  }

  try {
    decode_queue.push_back({std::move(r), id, layer.legend, id, time});
    return true;
  } catch (...) {
    LogWith(std::current_exception(), "SkySight forecast decode scheduling failed");
    OnForecastFailed(id, time);
    return false;
  }
}

void
SkySightAPI::StartNextDecodeJob() noexcept
{
  if (closed || decode_queue.empty())
    return;

  if (!decoder) {
    try {
      decoder = std::make_unique<SkySightFileDecodeJob>();
    } catch (...) {
      auto job = std::move(decode_queue.front());
      decode_queue.pop_front();
      LogWith(std::current_exception(), "SkySight forecast decoder allocation failed");
      OnForecastFailed(job.layer, job.time);
      return;
    }
  }

  if (decoder->GetState() != SkySightFileDecodeJob::IDLE)
    return;

  auto job = std::move(decode_queue.front());
  decode_queue.pop_front();

  if (Layer *layer = FindLayer(job.layer))
    layer->decoding = true;

  const std::string layer_id = job.layer;
  const std::int64_t time = job.time;

  try {
    /* the file that made the decoder fail is the one to delete */
    std::string blame{!job.request.cleanup2.empty()
                      ? job.request.cleanup2.ToStringView()
                      : job.request.input.ToStringView()};

    decoder->Start(std::move(job.request), std::move(job.variable),
                   std::move(job.legend),
                   [this, layer_id, time](Path image){
                     SkySightDecodeRequest ready;
                     ready.kind = SkySightDecodeRequest::ReadyFile;
                     ready.output = AllocatedPath{image};
                     OnForecastFile(layer_id, time, std::move(ready));
                   },
                   [this, layer_id, time, blame](std::exception_ptr e){
                     const Path path{blame.c_str()};
                     try {
                       std::rethrow_exception(e);
                     } catch (const SkySight::ResourceLimitError &) {
                       request->SuppressDatafile(path);
                     } catch (...) {
                     }
                     DeleteDownloadedForecast(path);
                     LogWith(e, "SkySight forecast decode failed");
                     OnForecastFailed(layer_id, time);
                   });
  } catch (...) {
    LogWith(std::current_exception(), "SkySight forecast decode start failed");
    OnForecastFailed(layer_id, time);
  }
}

/* live tiles */

void
SkySightAPI::QueueLiveTile(const Layer &layer, std::int64_t time,
                           SkySight::Tile tile)
{
  if (closed)
    return;

  const auto path = GetLiveTilePath(layer, time, tile);
  if (path == nullptr)
    return;
  const auto url = GetLiveTileUrl(layer, time, tile);
  if (request->QueueLiveTile(url, path, layer.needs_key))
    LogFormat("SkySight live tile: queued layer='{}' time={} z={} x={} y={}",
              layer.id, SkySight::FormatFileTime(time),
              unsigned(tile.zoom), tile.x, tile.y);
}

void
SkySightAPI::SetLiveTime(std::string_view id, std::int64_t time)
{
  Layer *layer = FindLayer(id);
  if (layer == nullptr || time <= 0)
    return;

  layer->live_time = time;
  layer->live_time_confirmed = true;
  client.Invalidate();
}

void
SkySightAPI::CancelLiveTiles()
{
  request->CancelLiveTiles();
}

void
SkySightAPI::RetainLiveTiles(const std::function<bool(std::string_view key)> &wanted)
{
  request->RetainLiveTiles(wanted);
}

SkySightCache::Usage
SkySightAPI::ClearDownloadedData()
{
  request->CancelAllFiles();
  CancelDecoding();
  CancelPreload();

  for (auto &layer : layers) {
    std::erase_if(layer.steps, [](const auto &s){ return s.link.empty(); });
    layer.oldest_step_time = layer.steps.empty() ? 0 : layer.steps.back().time;
    layer.newest_step_time = layer.steps.empty() ? 0 : layer.steps.front().time;
    layer.decoding = false;
    layer.update_time = 0;
    layer.request_state = 0;
    layer.pending_downloads = 0;
  }

  if (cache_directory == nullptr)
    return {};
  return SkySightCache::ClearDownloadedData(cache_directory);
}

/* state for the widgets */

bool
SkySightAPI::IsThrottled() const noexcept
{
  return Now() < request->GetThrottledUntil();
}

unsigned
SkySightAPI::GetThrottleRemaining() const noexcept
{
  const auto left = request->GetThrottledUntil() - Now();
  return left > 0 ? unsigned(std::min<std::int64_t>(left, UINT32_MAX)) : 0;
}

unsigned
SkySightAPI::GetRetryRemaining() const noexcept
{
  const auto left = request->GetDatafilesRetryTime() - Now();
  return left > 0 ? unsigned(std::min<std::int64_t>(left, UINT32_MAX)) : 0;
}

bool
SkySightAPI::HasPendingLiveTiles() const noexcept
{
  return request->HasPendingLiveTiles();
}
