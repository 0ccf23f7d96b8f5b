#pragma once

#include "EUMETView.hpp"
#include "Enhance.hpp"
#include "Weather/Radar/RadarOverlay.hpp"
#include "Foundation/Geo/GeoBounds.hpp"
#include "Foundation/OS/Path.hpp"
#include "Toolkit/Window/CoInjectRun.hpp"
#include "Toolkit/Window/Timer.hpp"

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CurlGlobal;
class MapOverlay;
class UncompressedImage;

/** What the satellite overlay needs of the map and the aircraft. */
struct SatelliteView {
  /** the visible map area */
  GeoBounds visible = GeoBounds::Invalid();
  /** the aircraft, when the GPS location is valid */
  std::optional<GeoPoint> location;
};

/** What the program gives the satellite overlay. */
class SatelliteContext {
public:
  using TimePoint = std::chrono::system_clock::time_point;
  using SteadyTime = std::chrono::steady_clock::time_point;

  virtual ~SatelliteContext() noexcept = default;

  /** The map's overlay slots (shared with the radar); null without a
      map window. */
  virtual OPERA::RadarMapSlots *GetMapSlots() noexcept = 0;
  virtual SatelliteView GetView() noexcept = 0;
  /** UTC; nothing without a plausible clock */
  virtual std::optional<TimePoint> Now() noexcept = 0;
  virtual SteadyTime SteadyNow() noexcept {
    return std::chrono::steady_clock::now();
  }

  /** The enhanced picture of a tile as a map overlay; throws when it
      cannot be made. */
  virtual std::unique_ptr<MapOverlay>
  MakeOverlay(const UncompressedImage &image, const GeoBitmap::TileData &tile,
              std::string label) = 0;

  virtual void ShowStatusMessage(const char *text,
                                 const char *data) noexcept = 0;
};

/**
 * Keeps the map's overlay slots filled with the satellite tiles of the
 * selected layer around the aircraft: one GetMap download at a time on
 * the I/O loop, stepping back in time while the newest image is not
 * there yet, contrast-stretched over the whole frame and removed once
 * older than the layer allows.  UI thread, except for the job.
 */
class SatelliteDownloadGlue {
public:
  using TimePoint = std::chrono::system_clock::time_point;

  static constexpr unsigned SLOTS = OPERA::RADAR_SLOTS;

  struct Slot {
    /** what was put into the map's slot of the same index */
    const MapOverlay *overlay = nullptr;
    GeoBitmap::TileData tile;
    int layer = -1;
    std::optional<TimePoint> time;
    AllocatedPath path = nullptr;
  };

private:
  CurlGlobal &curl;
  const std::string base_url;
  SatelliteContext &context;

  /* running from Start() until OnComplete() */
  UI::CoInjectRun run;
  UI::PeriodicTimer timer;
  std::optional<bool> poll_fast;

  std::array<Slot, SLOTS> slots{};

  int selected = -1;
  /* what the wanted tiles were computed for */
  int wanted_layer = -1;
  GeoBitmap::TileData reference;
  std::optional<TimePoint> wanted_time;
  std::vector<GeoBitmap::TileData> wanted;

  unsigned failures = 0;
  unsigned step_back = 0;
  std::optional<TimePoint> newest;

  LuminanceHistogram histogram;
  SatelliteRange display;
  std::optional<SatelliteContext::SteadyTime> blended;
  int warned_layer = -1;

  /** the page in effect shows the satellite overlay */
  bool page_holds = false;

  bool shutting_down = false;

  /* the running job; the UI thread does not change them meanwhile */
  int job_layer = -1;
  GeoBitmap::TileData job_tile;
  TimePoint job_time{};
  AllocatedPath path = nullptr;

  static SatelliteDownloadGlue *instance;

public:
  /** @param base_url the WMS, e.g. "https://host/geoserver/wms" */
  SatelliteDownloadGlue(CurlGlobal &curl, std::string base_url,
                        SatelliteContext &context);
  ~SatelliteDownloadGlue() noexcept;

  SatelliteDownloadGlue(const SatelliteDownloadGlue &) = delete;
  SatelliteDownloadGlue &operator=(const SatelliteDownloadGlue &) = delete;

  /** The program's glue (null before start-up and after shutdown). */
  static SatelliteDownloadGlue *Get() noexcept { return instance; }
  static void Set(SatelliteDownloadGlue *glue) noexcept { instance = glue; }

  int GetSelectedLayer() const noexcept { return selected; }
  int GetWarnedLayer() const noexcept { return warned_layer; }
  bool IsBusy() const noexcept { return run.IsRunning(); }
  const Slot &GetSlot(unsigned i) const noexcept { return slots[i]; }
  const std::vector<GeoBitmap::TileData> &GetWanted() const noexcept {
    return wanted;
  }
  const std::optional<TimePoint> &GetFrameTime() const noexcept {
    return wanted_time;
  }
  unsigned GetFailures() const noexcept { return failures; }
  unsigned GetStepBack() const noexcept { return step_back; }
  SatelliteRange GetDisplayRange() const noexcept { return display; }
  /** the polling period: nothing when off */
  std::optional<bool> IsPollingFast() const noexcept {
    return timer.IsActive() ? poll_fast : std::nullopt;
  }
  /** Whether every wanted tile is on the map. */
  [[gnu::pure]] bool IsComplete() const noexcept;

  void SetPageHolds(bool value) noexcept { page_holds = value; }
  bool PageHolds() const noexcept { return page_holds; }

  /** Selects a layer (an index outside the table gives layer 2) and
      fetches or redraws what is missing; a negative index does
      nothing. */
  void Show(int layer);

  /** Switches the overlay off and empties its slots. */
  void Hide() noexcept;

  /** Starts the job for one tile; false when it did not start. */
  bool Start(int layer, GeoBitmap::TileData tile, TimePoint time);

  /** The completion pass (public for the tests). */
  void OnComplete();

  /** The polling timer's pass (public for the tests). */
  void OnTimer();

  /** Stops everything; nothing starts or is reported any more. */
  void Shutdown() noexcept;

private:
  OPERA::RadarMapSlots &Map() noexcept;
  void SetPollFast(bool fast) noexcept;
  [[gnu::pure]] bool IsWanted(const GeoBitmap::TileData &tile) const noexcept;
  [[gnu::pure]] bool IsPresent(const GeoBitmap::TileData &tile) const noexcept;
  void ClearSlot(unsigned i) noexcept;
  void ClearOverlay() noexcept;
  void UpdateDisplayRange();
  /** Draws the file into a slot; false when the tile is not shown. */
  bool RenderSlot(Path file, int layer, const GeoBitmap::TileData &tile,
                  TimePoint time);
  bool RenderInto(unsigned i, Path file, int layer,
                  const GeoBitmap::TileData &tile, TimePoint time,
                  bool count);
  Co::Task<void> CoRun();
};

/** A satellite tile as the map shows it: at 55 % over the map, with its
    label.  Throws when no texture can be made. */
std::unique_ptr<MapOverlay>
MakeSatelliteTileOverlay(const UncompressedImage &image,
                         const GeoBitmap::TileData &tile, std::string label);
