#pragma once

#include "Legend.hpp"
#include "Weather/GeoBitmap.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ProfileMap;

/** One SkySight region. */
struct SkySightRegionEntry {
  std::string id, name, projection, tz;

  /** radians: first longitude, second longitude, first latitude, second
      latitude; invalid bounds are (0, 0, 2π, 2π) */
  double bounds[4];

  /** Whether #bounds describe a box (a latitude of 2π marks none). */
  [[gnu::pure]] bool HasBounds() const noexcept;
};

namespace SkySight {

/** A live tile: zoom, x, y. */
using Tile = GeoBitmap::TileData;

/** One forecast step of a layer. */
struct ForecastDatafile {
  std::int64_t time = 0;

  /** the download URL; empty for a step known only from the cache */
  std::string link;
};

/** One catalog layer with its runtime state. */
struct Layer {
  std::string id, name, description, projection, data_type;
  Legend legend;

  /** newest first, one per time */
  std::vector<ForecastDatafile> steps;
  std::int64_t oldest_step_time = 0, newest_step_time = 0;

  /** modification time of the newest image shown for the layer */
  std::int64_t update_time = 0;

  bool needs_key = true;

  /** 0 nothing wanted, 1 metadata wanted, 2 data of the selected step
      wanted, 3 all of today's steps wanted (preload) */
  std::uint8_t request_state = 0;

  bool decoding = false;
  bool live = false, tiled = false;

  /** forecast files queued and not yet finished */
  int pending_downloads = 0;

  int min_zoom = 1, max_zoom = 20;
  float opacity = 0.6f;

  /** live tile layer: time of the newest tiles; forecast layer: the
      newest step time for which data arrived */
  std::int64_t live_time = 0;
  bool live_time_confirmed = false;

  std::int64_t last_updated_poll = 0;

  /** 0 not asked, 1 answered, 2 the answer did not name the layer */
  std::uint8_t last_updated_state = 0;

  /** 0 = none */
  std::int64_t selected_step_time = 0;

  /** chosen by the user or a page: stays selected */
  bool step_pinned = false;

  bool IsLiveTile() const noexcept {
    return live && tiled;
  }

  /** the step of @p time, or null */
  [[gnu::pure]] const ForecastDatafile *FindStep(std::int64_t time) const noexcept;
  [[gnu::pure]] ForecastDatafile *FindStep(std::int64_t time) noexcept;
};

/** "satellite" and "rain", the first two entries of every catalog. */
std::vector<Layer>
MakeLiveLayers();

/** The regions the catalog knows before the service answers. */
std::vector<SkySightRegionEntry>
MakeBuiltinRegions();

/** 1 to 63 characters of A-Z, a-z, 0-9, "-", "_". */
[[gnu::pure]] bool
ValidateId(std::string_view id) noexcept;

/** The daily total layer: one step per day counts. */
[[gnu::pure]] bool
IsPfdTotLayer(std::string_view id) noexcept;

/**
 * "pfdtot": today's earliest step.  Otherwise the latest step not after
 * @p now, else the earliest after it; 0 without steps.
 */
[[gnu::pure]] std::int64_t
SelectStepForNow(const Layer &layer, std::int64_t now) noexcept;

/** The linked steps from the start of now's UTC day on, ascending;
    "pfdtot" keeps the first step of each day. */
std::vector<ForecastDatafile>
CollectTodaySteps(const Layer &layer, std::int64_t now);

[[gnu::pure]] bool
HasLinkedStep(const Layer &layer) noexcept;

/**
 * Adds the cached @p times as steps without link; the selected step
 * time afterwards (kept when pinned and present, else the step for now).
 */
std::int64_t
MergeCachedTimes(Layer &layer, const std::vector<std::int64_t> &times,
                 std::int64_t now);

/** "%Y-%m-%d-%H%M" in UTC */
std::string
FormatFileTime(std::int64_t time);

/** "%Y/%m/%d/%H%M" in UTC */
std::string
FormatUrlTime(std::int64_t time);

/**
 * The suffix of the file a download link is stored in: ".nc.min" for
 * "x.nc.min?q", ".min" for "x.min", ".zip" without any ".".
 */
std::string
ForecastFileSuffix(std::string_view link);

/** The profile key of the selection, and the older spelling read when
    it is absent. */
constexpr const char *SELECTED_LAYERS_KEY = "SkySightSelectedLayers";
constexpr const char *OLD_SELECTED_LAYERS_KEY = "SkysightSelectedLayers";

/** The non-empty ids of a ","-joined list ("A,,B" gives A and B). */
std::vector<std::string>
SplitLayerList(std::string_view list);

/** The ids joined by ",". */
std::string
JoinLayerList(const std::vector<std::string> &ids);

/** The stored selection (the older key when the new one is absent). */
std::vector<std::string>
ReadSelectedLayers(const ProfileMap &map);

/** At most this many layers are selected. */
constexpr unsigned MAX_SELECTED_LAYERS = 8;

} // namespace SkySight
