#pragma once

#include "Weather/GeoBitmap.hpp"

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Bitmap;
class MapOverlay;

namespace OPERA {

/** The 5 x 5 neighbourhood of @p tile, nearest first; rows that leave
    the map are left out, columns wrap around. */
std::vector<GeoBitmap::TileData>
CollectTiles(const GeoBitmap::TileData &tile);

/** The map's overlay slots 0 .. RADAR_SLOTS-1 belong to the radar. */
constexpr unsigned RADAR_SLOTS = 25;

/** The composite is removed when it is older than this. */
constexpr std::chrono::seconds RADAR_MAX_AGE{1200};

/** Where the radar tiles go; the map window in the program. */
class RadarMapSlots {
public:
  virtual ~RadarMapSlots() noexcept = default;
  [[gnu::pure]] virtual const MapOverlay *Get(unsigned slot) const noexcept = 0;
  virtual void Set(unsigned slot, std::unique_ptr<MapOverlay> overlay) noexcept = 0;
  virtual void ClearIf(unsigned slot, const MapOverlay *expected) noexcept = 0;
};

/** @p map, or slots that hold nothing and take nothing while there is
    no map window (null). */
RadarMapSlots &SlotsOrNone(RadarMapSlots *map) noexcept;

/** A picture of one tile as the slots show it (radar and satellite):
    over the tile's corners at @p alpha, with its label. */
std::unique_ptr<MapOverlay>
MakeTileOverlay(Bitmap &&bitmap, const GeoBitmap::TileData &tile,
                std::string label, float alpha);

/**
 * What the radar overlay shows and still wants: which radar slot holds
 * which tile of which composite, in which order the missing tiles are
 * fetched and how many fetches failed in a row.  UI thread only.
 */
class RadarOverlayState {
public:
  using TimePoint = std::chrono::system_clock::time_point;

  struct Slot {
    /** what was put into the map's slot of the same index */
    const MapOverlay *overlay = nullptr;
    GeoBitmap::TileData tile;
    std::optional<TimePoint> time;
    /** a download runs, or the tile had no echo */
    bool occupied = false;

    bool IsFree() const noexcept { return overlay == nullptr && !occupied; }
  };

  struct Download {
    GeoBitmap::TileData tile;
    unsigned slot;
  };

private:
  std::array<Slot, RADAR_SLOTS> slots{};
  std::vector<GeoBitmap::TileData> wanted;
  GeoBitmap::TileData reference;
  std::optional<TimePoint> time;
  unsigned failures = 0;

public:
  bool enabled = false;
  /** removed for age, nothing new arrived yet */
  bool stale = false;

  const Slot &GetSlot(unsigned i) const noexcept { return slots[i]; }
  const std::vector<GeoBitmap::TileData> &GetWanted() const noexcept {
    return wanted;
  }
  const GeoBitmap::TileData &GetReference() const noexcept { return reference; }
  const std::optional<TimePoint> &GetTime() const noexcept { return time; }
  unsigned GetFailures() const noexcept { return failures; }
  void ResetFailures() noexcept { failures = 0; }

  /** A new reference tile or composite time makes the wanted tiles new. */
  void Update(const GeoBitmap::TileData &reference, TimePoint time);

  [[gnu::pure]] bool IsWanted(const GeoBitmap::TileData &tile) const noexcept;

  /** Whether slot @p i holds a picture (or the no-echo mark) of the
      current composite that is still in the map. */
  [[gnu::pure]] bool IsCurrent(unsigned i,
                               const RadarMapSlots &map) const noexcept;

  /** Whether a slot holds @p tile of the current composite. */
  [[gnu::pure]] bool HasTile(const GeoBitmap::TileData &tile,
                             const RadarMapSlots &map) const noexcept;

  /**
   * The next tile to fetch and its slot, which is cleared; nothing when
   * every wanted tile is present, the failures reached the number of
   * wanted tiles or every slot holds a wanted tile.
   */
  std::optional<Download> NextDownload(RadarMapSlots &map);

  /** Whether there is nothing more to fetch for now. */
  [[gnu::pure]] bool IsIdle(const RadarMapSlots &map) const noexcept;

  /** Records the running download in its slot. */
  void MarkOccupied(unsigned slot, const GeoBitmap::TileData &tile) noexcept;

  /** The slot's picture arrived (@p overlay is placed into the map). */
  void Place(unsigned slot, const GeoBitmap::TileData &tile, TimePoint time,
             std::unique_ptr<MapOverlay> overlay, RadarMapSlots &map) noexcept;

  /** A fetch failed: its tile goes to the end of the queue. */
  void Fail(unsigned slot, const GeoBitmap::TileData &tile,
            RadarMapSlots &map) noexcept;

  void ClearSlot(unsigned slot, RadarMapSlots &map) noexcept;

  /** Every slot, the reference, the time, the wanted tiles, the count. */
  void Clear(RadarMapSlots &map) noexcept;

  /**
   * Removes everything when @p now is more than RADAR_MAX_AGE after the
   * composite time, and marks the overlay stale.
   * @return whether it was removed
   */
  bool CheckAge(std::optional<TimePoint> now, RadarMapSlots &map) noexcept;
};

} // namespace OPERA
