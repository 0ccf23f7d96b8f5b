#include "RadarOverlay.hpp"
#include "MovingMap/Overlay/MapOverlayBitmap.hpp"

#include <algorithm>

namespace OPERA {

namespace {

struct NoMapSlots final : RadarMapSlots {
  const MapOverlay *Get(unsigned) const noexcept override { return nullptr; }
  void Set(unsigned, std::unique_ptr<MapOverlay>) noexcept override {}
  void ClearIf(unsigned, const MapOverlay *) noexcept override {}
};

NoMapSlots no_map;

} // namespace

RadarMapSlots &
SlotsOrNone(RadarMapSlots *map) noexcept
{
  return map != nullptr ? *map : no_map;
}

std::unique_ptr<MapOverlay>
MakeTileOverlay(Bitmap &&bitmap, const GeoBitmap::TileData &tile,
                std::string label, float alpha)
{
  const auto c = GeoBitmap::GetTileCorners(tile);
  auto overlay = std::make_unique<MapOverlayBitmap>(
    std::move(bitmap), GeoQuadrilateral{c[0], c[1], c[3], c[2]},
    std::move(label));
  overlay->SetSimpleQuad(true);
  overlay->SetAlpha(alpha);
  return overlay;
}

std::vector<GeoBitmap::TileData>
CollectTiles(const GeoBitmap::TileData &tile)
{
  struct Candidate {
    GeoBitmap::TileData tile;
    int distance;
  };

  const std::int64_t n = std::int64_t(1) << std::min<unsigned>(tile.zoom, GeoBitmap::MAX_ZOOM);
  std::vector<Candidate> candidates;
  candidates.reserve(25);
  for (int dx = -2; dx <= 2; ++dx) {
    for (int dy = -2; dy <= 2; ++dy) {
      const std::int64_t y = std::int64_t(tile.y) + dy;
      if (y < 0 || y >= n)
        continue;
      const std::int64_t x = ((std::int64_t(tile.x) + dx) % n + n) % n;
      candidates.push_back({{tile.zoom, std::uint32_t(x), std::uint32_t(y)},
                            dx * dx + dy * dy});
    }
  }

  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate &a, const Candidate &b) {
                     return a.distance < b.distance;
                   });

  std::vector<GeoBitmap::TileData> result;
  result.reserve(candidates.size());
  for (const auto &c : candidates)
    result.push_back(c.tile);
  return result;
}

void
RadarOverlayState::Update(const GeoBitmap::TileData &_reference, TimePoint _time)
{
  if (_reference == reference && time == _time)
    return;

  reference = _reference;
  time = _time;
  wanted = CollectTiles(reference);
  failures = 0;
}

bool
RadarOverlayState::IsWanted(const GeoBitmap::TileData &tile) const noexcept
{
  return std::find(wanted.begin(), wanted.end(), tile) != wanted.end();
}

bool
RadarOverlayState::IsCurrent(unsigned i,
                             const RadarMapSlots &map) const noexcept
{
  const Slot &s = slots[i];
  if (s.IsFree() || s.time != time)
    return false;
  /* a picture another layer replaced in the map is gone */
  return s.overlay == nullptr || map.Get(i) == s.overlay;
}

bool
RadarOverlayState::HasTile(const GeoBitmap::TileData &tile,
                           const RadarMapSlots &map) const noexcept
{
  for (unsigned i = 0; i < RADAR_SLOTS; ++i)
    if (slots[i].tile == tile && IsCurrent(i, map))
      return true;
  return false;
}

bool
RadarOverlayState::IsIdle(const RadarMapSlots &map) const noexcept
{
  if (failures >= wanted.size())
    return true;
  return std::all_of(wanted.begin(), wanted.end(), [&](const auto &t) {
    return HasTile(t, map);
  });
}

std::optional<RadarOverlayState::Download>
RadarOverlayState::NextDownload(RadarMapSlots &map)
{
  if (failures >= wanted.size())
    return std::nullopt;

  for (const auto &tile : wanted) {
    if (HasTile(tile, map))
      continue;

    const GeoBounds box = GeoBitmap::GetTileBounds(tile);
    std::optional<unsigned> chosen;
    for (unsigned i = 0; i < RADAR_SLOTS && !chosen; ++i)
      if (slots[i].IsFree())
        chosen = i;
    /* a slot holds a wanted tile only with the current composite's
       picture: else a new composite or a picture another layer took
       away would never be renewed once all slots are in use */
    const auto replaceable = [&](unsigned i) {
      return !IsWanted(slots[i].tile) || !IsCurrent(i, map);
    };
    /* the older picture of the same tile first, so that the two are
       never drawn over each other */
    for (unsigned i = 0; i < RADAR_SLOTS && !chosen; ++i)
      if (slots[i].tile == tile && replaceable(i))
        chosen = i;
    for (unsigned i = 0; i < RADAR_SLOTS && !chosen; ++i)
      if (replaceable(i) &&
          GeoBitmap::GetTileBounds(slots[i].tile).Overlaps(box))
        chosen = i;
    for (unsigned i = 0; i < RADAR_SLOTS && !chosen; ++i)
      if (replaceable(i))
        chosen = i;
    if (!chosen)
      return std::nullopt;

    ClearSlot(*chosen, map);
    return Download{tile, *chosen};
  }

  return std::nullopt;
}

void
RadarOverlayState::MarkOccupied(unsigned slot,
                                const GeoBitmap::TileData &tile) noexcept
{
  slots[slot].tile = tile;
  slots[slot].occupied = true;
}

void
RadarOverlayState::Place(unsigned slot, const GeoBitmap::TileData &tile,
                         TimePoint _time, std::unique_ptr<MapOverlay> overlay,
                         RadarMapSlots &map) noexcept
{
  Slot &s = slots[slot];
  s.tile = tile;
  s.time = _time;
  s.overlay = overlay.get();
  /* without a picture the tile had no echo: keep it, fetch it no more */
  s.occupied = overlay == nullptr;
  if (overlay != nullptr) {
    map.Set(slot, std::move(overlay));
    stale = false;
  }
}

void
RadarOverlayState::Fail(unsigned slot, const GeoBitmap::TileData &tile,
                        RadarMapSlots &map) noexcept
{
  ClearSlot(slot, map);
  if (auto i = std::find(wanted.begin(), wanted.end(), tile); i != wanted.end())
    std::rotate(i, std::next(i), wanted.end());
  ++failures;
}

void
RadarOverlayState::ClearSlot(unsigned slot, RadarMapSlots &map) noexcept
{
  Slot &s = slots[slot];
  if (s.overlay != nullptr)
    map.ClearIf(slot, s.overlay);
  s = {};
}

void
RadarOverlayState::Clear(RadarMapSlots &map) noexcept
{
  for (unsigned i = 0; i < RADAR_SLOTS; ++i)
    ClearSlot(i, map);
  reference = {};
  time.reset();
  wanted.clear();
  failures = 0;
}

bool
RadarOverlayState::CheckAge(std::optional<TimePoint> now,
                            RadarMapSlots &map) noexcept
{
  if (!now || !time || *now - *time <= RADAR_MAX_AGE)
    return false;

  Clear(map);
  stale = true;
  return true;
}

} // namespace OPERA
