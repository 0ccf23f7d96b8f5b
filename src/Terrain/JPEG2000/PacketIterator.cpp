#include "PacketIterator.hpp"

#include <algorithm>
#include <limits>

using namespace J2kProgression;

J2kPacketIterator::J2kPacketIterator(uint32_t tile_x0, uint32_t tile_y0,
                                     uint32_t tile_x1, uint32_t tile_y1,
                                     std::vector<Component> &&_components,
                                     unsigned order, unsigned _num_layers,
                                     std::span<const J2kProgressionChange> _changes)
  :tx0(tile_x0), ty0(tile_y0), tx1(tile_x1), ty1(tile_y1),
   num_layers(_num_layers), components(std::move(_components)),
   changes(_changes.begin(), _changes.end())
{
  std::size_t n = 0;
  counter_offsets.resize(components.size());
  for (std::size_t ci = 0; ci < components.size(); ++ci) {
    const Component &comp = components[ci];
    const unsigned num_resolutions = comp.levels.size();
    max_resolutions = std::max(max_resolutions, num_resolutions);
    counter_offsets[ci].resize(num_resolutions);
    for (unsigned ri = 0; ri < num_resolutions; ++ri) {
      const Level &level = comp.levels[ri];
      counter_offsets[ci][ri] = n;
      n += std::size_t(level.num_precincts_h) * level.num_precincts_v;
      if (num_resolutions + level.ppx > 30 || num_resolutions + level.ppy > 30)
        positions_unusable = true;
    }
  }
  counters.assign(n, 0);

  default_volume.order = order;
  default_volume.first_resolution = 0;
  default_volume.last_resolution = max_resolutions;
  default_volume.first_component = 0;
  default_volume.last_component = components.size();
  default_volume.last_layer = num_layers;
}

void
J2kPacketIterator::AddChanges(std::span<const J2kProgressionChange> more)
{
  changes.insert(changes.end(), more.begin(), more.end());
}

bool
J2kPacketIterator::TakeVolume()
{
  while (true) {
    J2kProgressionChange v;
    if (next_change < changes.size())
      v = changes[next_change++];
    else if (!default_taken) {
      v = default_volume;
      default_taken = true;
    } else
      return false;

    /* packets exist only for the tile's layers, levels and components */
    v.last_layer = std::min(v.last_layer, num_layers);
    v.last_resolution = std::min(v.last_resolution, max_resolutions);
    v.last_component = std::min<unsigned>(v.last_component, components.size());
    if (v.last_layer == 0 || v.first_resolution >= v.last_resolution ||
        v.first_component >= v.last_component)
      continue;

    const bool positions = v.order == RPCL || v.order == PCRL ||
      v.order == CPRL;
    if (positions && positions_unusable)
      continue;

    volume = v;
    volume_layers = v.last_layer;
    started = false;
    if (positions) {
      BuildVisits();
      visit_index = 0;
    }

    have_volume = true;
    return true;
  }
}

bool
J2kPacketIterator::Next()
{
  while (true) {
    if (!have_volume && !TakeVolume())
      return false;

    bool found;
    switch (volume.order) {
    case LRCP:
      found = StepLRCP();
      break;

    case RLCP:
      found = StepRLCP();
      break;

    default:
      found = StepPositions();
      break;
    }

    if (found)
      return true;

    have_volume = false;
    visits.clear();
    visits.shrink_to_fit();
  }
}

void
J2kPacketIterator::Yield(unsigned layer, unsigned res, unsigned comp,
                         unsigned prec) noexcept
{
  Counter(comp, res, prec) = layer + 1;
  ++packet_index;
  packet_layer = layer;
  packet_resolution = res;
  packet_component = comp;
  packet_precinct = prec;
}

uint32_t
J2kPacketIterator::MinCounter(int res) const noexcept
{
  uint32_t result = std::numeric_limits<uint32_t>::max();
  for (unsigned ci = volume.first_component; ci < volume.last_component; ++ci) {
    const unsigned num_resolutions = components[ci].levels.size();
    unsigned r0 = volume.first_resolution;
    unsigned r1 = std::min(volume.last_resolution, num_resolutions);
    if (res >= 0) {
      if (unsigned(res) >= r1)
        continue;
      r0 = res;
      r1 = res + 1;
    }

    for (unsigned ri = r0; ri < r1; ++ri) {
      const std::size_t offset = counter_offsets[ci][ri];
      const unsigned n = NumPrecincts(ci, ri);
      for (unsigned pi = 0; pi < n; ++pi)
        result = std::min(result, counters[offset + pi]);
    }
  }
  return result;
}

/* The layer loops jump straight to the smallest layer that some precinct
   of the volume still expects, so that a volume whose packets came
   already costs one pass, not one pass per layer. */

bool
J2kPacketIterator::StepLRCP() noexcept
{
  if (!started) {
    started = true;
    l = MinCounter(-1);
    r = volume.first_resolution;
    c = volume.first_component;
    p = 0;
    if (l >= volume_layers)
      return false;
  } else
    ++p;

  while (true) {
    if (r < components[c].levels.size() && p < NumPrecincts(c, r)) {
      if (l >= Counter(c, r, p)) {
        Yield(l, r, c, p);
        return true;
      }
      ++p;
      continue;
    }

    p = 0;
    if (++c < volume.last_component)
      continue;
    c = volume.first_component;
    if (++r < volume.last_resolution)
      continue;
    r = volume.first_resolution;

    l = std::max(l + 1, MinCounter(-1));
    if (l >= volume_layers)
      return false;
  }
}

bool
J2kPacketIterator::StepRLCP() noexcept
{
  if (!started) {
    started = true;
    r = volume.first_resolution;
    l = MinCounter(r);
    c = volume.first_component;
    p = 0;
  } else
    ++p;

  while (true) {
    if (l >= volume_layers) {
      /* this level is done */
      if (++r >= volume.last_resolution)
        return false;
      l = MinCounter(r);
      c = volume.first_component;
      p = 0;
      continue;
    }

    if (r < components[c].levels.size() && p < NumPrecincts(c, r)) {
      if (l >= Counter(c, r, p)) {
        Yield(l, r, c, p);
        return true;
      }
      ++p;
      continue;
    }

    p = 0;
    if (++c < volume.last_component)
      continue;
    c = volume.first_component;
    l = std::max(l + 1, MinCounter(r));
  }
}

bool
J2kPacketIterator::StepPositions() noexcept
{
  while (visit_index < visits.size()) {
    const Visit &v = visits[visit_index];
    const uint32_t layer = Counter(v.component, v.resolution, v.precinct);
    if (layer < volume_layers) {
      Yield(layer, v.resolution, v.component, v.precinct);
      return true;
    }
    ++visit_index;
  }
  return false;
}

namespace {

constexpr uint64_t NONE = std::numeric_limits<uint64_t>::max();

/**
 * For each precinct column (or row) of a level, the first position on
 * the reference grid (in [t0, t1)) at which the progression visits it:
 * the positions where the precinct grid of the level, scaled to the
 * reference grid, has a boundary, and the tile's first position when the
 * level's first precinct starts before it.
 */
void
FirstPositions(uint64_t t0, uint64_t t1, uint64_t step_sampling,
               unsigned shift, unsigned pp, uint64_t r0,
               unsigned num_precincts, std::vector<uint64_t> &first)
{
  first.assign(num_precincts, NONE);

  const uint64_t step = step_sampling << (pp + shift);
  const uint64_t unit = step_sampling << shift;
  const uint64_t origin = r0 >> pp;

  auto visit = [&](uint64_t x) {
    const uint64_t index = ((x + unit - 1) / unit >> pp) - origin;
    if (index < num_precincts && first[index] == NONE)
      first[index] = x;
  };

  if (t0 % step == 0 || ((r0 << shift) % (uint64_t(1) << (pp + shift))) != 0)
    visit(t0);

  for (uint64_t x = (t0 / step + 1) * step; x < t1; x += step)
    visit(x);
}

} // namespace

void
J2kPacketIterator::BuildVisits()
{
  struct Key {
    uint64_t k[4];
    Visit v;
  };

  std::vector<Key> keys;
  std::vector<uint64_t> first_x, first_y;

  for (unsigned ci = volume.first_component; ci < volume.last_component; ++ci) {
    const Component &comp = components[ci];
    const unsigned num_resolutions = comp.levels.size();
    const unsigned r1 = std::min(volume.last_resolution, num_resolutions);
    for (unsigned ri = volume.first_resolution; ri < r1; ++ri) {
      const Level &level = comp.levels[ri];
      if (level.num_precincts_h == 0 || level.num_precincts_v == 0)
        continue;

      const unsigned shift = num_resolutions - 1 - ri;
      FirstPositions(tx0, tx1, comp.hstep, shift, level.ppx, level.x0,
                     level.num_precincts_h, first_x);
      FirstPositions(ty0, ty1, comp.vstep, shift, level.ppy, level.y0,
                     level.num_precincts_v, first_y);

      for (unsigned row = 0; row < level.num_precincts_v; ++row) {
        if (first_y[row] == NONE)
          continue;
        for (unsigned col = 0; col < level.num_precincts_h; ++col) {
          if (first_x[col] == NONE)
            continue;

          const uint64_t y = first_y[row], x = first_x[col];
          Key key;
          key.v = {ci, ri, row * level.num_precincts_h + col};
          switch (volume.order) {
          case RPCL:
            key.k[0] = ri; key.k[1] = y; key.k[2] = x; key.k[3] = ci;
            break;

          case PCRL:
            key.k[0] = y; key.k[1] = x; key.k[2] = ci; key.k[3] = ri;
            break;

          default: /* CPRL */
            key.k[0] = ci; key.k[1] = y; key.k[2] = x; key.k[3] = ri;
            break;
          }
          keys.push_back(key);
        }
      }
    }
  }

  std::sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
    return std::lexicographical_compare(a.k, a.k + 4, b.k, b.k + 4);
  });

  visits.clear();
  visits.reserve(keys.size());
  for (const Key &key : keys)
    visits.push_back(key.v);
}
