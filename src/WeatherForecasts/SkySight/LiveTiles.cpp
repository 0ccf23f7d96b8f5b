#include "LiveTiles.hpp"

#include <algorithm>

namespace SkySight {

unsigned
GetLiveTileZoom(unsigned map_zoom, unsigned min_zoom,
                unsigned max_zoom) noexcept
{
  const unsigned upper = max_zoom < GeoBitmap::MAX_ZOOM ? max_zoom + 1 : max_zoom;
  const unsigned z = std::clamp(map_zoom, min_zoom, std::max(min_zoom, upper));
  return z > min_zoom ? z - 1 : min_zoom;
}

std::vector<GeoBitmap::TileData>
CollectLiveTileTargets(const GeoBitmap::TileData &centre,
                       const GeoBounds &visible,
                       const std::optional<GeoBounds> &region)
{
  struct Candidate {
    GeoBitmap::TileData tile;
    unsigned priority;
  };

  const std::int64_t n = std::int64_t(1) << centre.zoom;
  std::vector<Candidate> candidates;
  candidates.reserve(MAX_LIVE_TILES);
  for (int dx = -2; dx <= 2; ++dx) {
    for (int dy = -2; dy <= 2; ++dy) {
      const std::int64_t y = std::int64_t(centre.y) + dy;
      if (y < 0 || y >= n)
        continue;
      const std::int64_t x = ((std::int64_t(centre.x) + dx) % n + n) % n;
      const GeoBitmap::TileData tile{centre.zoom, std::uint32_t(x),
                                     std::uint32_t(y)};
      const GeoBounds box = GeoBitmap::GetTileBounds(tile);
      if (!box.Overlaps(visible) || (region && !box.Overlaps(*region)))
        continue;
      candidates.push_back({tile, unsigned(dx * dx + dy * dy)});
    }
  }

  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate &a, const Candidate &b) {
                     return a.priority < b.priority;
                   });

  std::vector<GeoBitmap::TileData> result;
  result.reserve(candidates.size());
  for (const auto &c : candidates)
    result.push_back(c.tile);
  return result;
}

std::int64_t
ChooseLiveDisplayTime(std::int64_t t0, unsigned count0, unsigned count1,
                      unsigned count2) noexcept
{
  const unsigned best = std::max(count0, count1);
  if (best < count2)
    return t0 - 2 * LIVE_TILE_STEP;
  if (best > 0)
    return count0 < count1 ? t0 - LIVE_TILE_STEP : t0;
  return 0;
}

const LiveTileMemo::Entry &
LiveTileMemo::Lookup(const GeoBitmap::TileData &tile, std::int64_t time)
{
  const auto key = std::make_tuple(unsigned(tile.zoom), tile.x, tile.y, time);
  auto i = entries.find(key);
  if (i == entries.end()) {
    AllocatedPath path = make_path(tile, time);
    const bool e = !path.IsNull() && exists(path);
    i = entries.emplace(key, Entry{std::move(path), time, e}).first;
  }
  return i->second;
}

const LiveTileMemo::Entry *
LiveTileMemo::FindAncestor(const GeoBitmap::TileData &tile, unsigned min_zoom,
                           std::int64_t time, GeoBitmap::TileData &found)
{
  for (unsigned levels = 1; tile.zoom >= levels &&
         unsigned(tile.zoom - levels) >= min_zoom; ++levels) {
    const auto ancestor = GetAncestorTile(tile, levels);
    const Entry &e = Lookup(ancestor, time);
    if (e.exists) {
      found = ancestor;
      return &e;
    }
  }
  return nullptr;
}

namespace {

/** Slots of finer tiles than the targets', at @p time and on screen. */
template<typename F>
void
ForEachFinerInstalled(const std::vector<InstalledLiveTile> &installed,
                      unsigned tile_zoom, std::int64_t time,
                      const GeoBounds &visible, F &&f)
{
  for (const auto &slot : installed)
    if (!slot.path.IsNull() && slot.tile.zoom > tile_zoom &&
        slot.time == time &&
        GeoBitmap::GetTileBounds(slot.tile).Overlaps(visible))
      f(slot);
}

bool
Contains(const std::vector<LiveDisplayTile> &list,
         const GeoBitmap::TileData &tile, std::int64_t time) noexcept
{
  return std::any_of(list.begin(), list.end(), [&](const auto &d) {
    return d.tile == tile && d.time == time;
  });
}

} // namespace

LiveTilePlan
PlanLiveTiles(std::vector<GeoBitmap::TileData> targets,
              std::int64_t tile_time, unsigned min_zoom,
              const GeoBounds &visible,
              const std::vector<InstalledLiveTile> &installed,
              LiveTileMemo &memo)
{
  LiveTilePlan plan;
  plan.targets = std::move(targets);
  const unsigned tile_zoom = plan.targets.empty()
    ? 0u : plan.targets.front().zoom;

  plan.complete = true;
  plan.cached.reserve(plan.targets.size());
  for (const auto &tile : plan.targets) {
    const bool cached = memo.Exists(tile, tile_time);
    plan.cached.push_back(cached);
    plan.complete = plan.complete && cached;
  }

  unsigned counts[3];
  for (unsigned i = 0; i < 3; ++i) {
    const std::int64_t t = tile_time - std::int64_t(i) * LIVE_TILE_STEP;
    unsigned count = 0;
    for (const auto &tile : plan.targets) {
      GeoBitmap::TileData found;
      if (memo.Exists(tile, t) ||
          memo.FindAncestor(tile, min_zoom, t, found) != nullptr)
        ++count;
    }
    ForEachFinerInstalled(installed, tile_zoom, t, visible,
                          [&count](const auto &) { ++count; });
    counts[i] = count;
  }

  plan.display_time = ChooseLiveDisplayTime(tile_time, counts[0], counts[1],
                                            counts[2]);
  if (plan.display_time == 0)
    return plan;

  const std::int64_t t = plan.display_time;
  std::vector<LiveDisplayTile> exact, fallback;
  for (const auto &tile : plan.targets) {
    const auto &e = memo.Lookup(tile, t);
    if (e.exists) {
      if (!Contains(exact, tile, t))
        exact.push_back({tile, t, e.path.Clone()});
      continue;
    }

    GeoBitmap::TileData found;
    if (const auto *a = memo.FindAncestor(tile, min_zoom, t, found))
      if (!Contains(fallback, found, t))
        fallback.push_back({found, t, a->path.Clone()});
  }

  plan.display = std::move(fallback);
  for (auto &d : exact)
    plan.display.push_back(std::move(d));

  if (!plan.complete)
    ForEachFinerInstalled(installed, tile_zoom, t, visible,
                          [&plan, t](const InstalledLiveTile &slot) {
                            if (!Contains(plan.display, slot.tile, t))
                              plan.display.push_back({slot.tile, t,
                                                      slot.path.Clone()});
                          });

  return plan;
}

} // namespace SkySight
