#pragma once

#include "RadarOverlay.hpp"
#include "Composite.hpp"
#include "Foundation/Geo/GeoBounds.hpp"
#include "Foundation/OS/Path.hpp"
#include "Toolkit/Window/CoInjectRun.hpp"
#include "Toolkit/Window/Timer.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class CurlGlobal;

/** What the radar overlay needs of the map and the aircraft. */
struct RadarView {
  /** the visible map area */
  GeoBounds visible = GeoBounds::Invalid();
  /** the map's web-map tile zoom */
  unsigned zoom = 0;
  /** the aircraft, when the GPS location is valid */
  std::optional<GeoPoint> location;
};

/** What the program gives the radar overlay. */
class RadarContext {
public:
  using TimePoint = std::chrono::system_clock::time_point;

  virtual ~RadarContext() noexcept = default;

  /** The map's overlay slots; null without a map window. */
  virtual OPERA::RadarMapSlots *GetMapSlots() noexcept = 0;
  virtual RadarView GetView() noexcept = 0;
  /** UTC; nothing without a plausible clock */
  virtual std::optional<TimePoint> Now() noexcept = 0;

  /** The picture of a tile as a map overlay; throws when it cannot be
      loaded. */
  virtual std::unique_ptr<MapOverlay>
  LoadOverlay(Path path, const GeoBitmap::TileData &tile) = 0;

  /** Tells the user once that the old picture was removed. */
  virtual void ShowStaleWarning() noexcept = 0;
};

/**
 * Keeps the map's radar slots filled with the tiles around the aircraft
 * from the current composite: one tile download at a time on the I/O
 * loop, each rendered into its own PNG, and the whole overlay removed
 * once the composite is more than 20 minutes old.  UI thread, except
 * for the job.
 */
class RadarDownloadGlue {
public:
  using TimePoint = std::chrono::system_clock::time_point;

private:
  CurlGlobal &curl;
  const std::string base_url;
  RadarContext &context;

  /* running from Start() until OnComplete(): the I/O side ends before
     the UI thread has seen the result */
  UI::CoInjectRun run;
  UI::PeriodicTimer age_timer;

  OPERA::RadarOverlayState state;
  bool shutting_down = false;
  bool progress_shown = false;

  /* the running job; the UI thread does not change them meanwhile */
  OPERA::RadarComposite composite;
  std::string url;
  GeoBitmap::TileData reference, tile;
  TimePoint time{};
  unsigned slot = 0;
  AllocatedPath output_path;
  bool rendered = false;

public:
  /** @param base_url the object store with its bucket, e.g.
      "https://host/openradar-24h" */
  RadarDownloadGlue(CurlGlobal &curl, std::string base_url,
                    RadarContext &context);
  ~RadarDownloadGlue() noexcept;

  RadarDownloadGlue(const RadarDownloadGlue &) = delete;
  RadarDownloadGlue &operator=(const RadarDownloadGlue &) = delete;

  const OPERA::RadarOverlayState &GetState() const noexcept { return state; }
  bool IsBusy() const noexcept;
  bool IsEnabled() const noexcept { return state.enabled; }
  bool IsProgressShown() const noexcept { return progress_shown; }

  /** Switches the overlay on (if needed) and fetches what is missing. */
  void Refresh();

  /** Switches the overlay off and empties its slots. */
  void Disable() noexcept;

  /** Starts the job for one slot; false when it did not start. */
  bool Start(std::string url, GeoBitmap::TileData reference,
             GeoBitmap::TileData tile, TimePoint time, unsigned slot);

  /** The completion pass (public for the tests). */
  void OnComplete();

  /** The age check of the periodic timer (public for the tests). */
  void OnAgeTimer();

  /** Stops everything; nothing starts or is reported any more. */
  void Shutdown() noexcept;

private:
  void HideProgress() noexcept;
  Co::Task<void> CoRun();
};

/** A rendered radar tile as the map shows it: at 60 % over the map,
    with the source named in its label.  Throws when the file cannot be
    loaded. */
std::unique_ptr<MapOverlay>
LoadRadarTileOverlay(Path path, const GeoBitmap::TileData &tile);
