#pragma once

#include "CodingParams.hpp"

#include <cstdint>
#include <span>
#include <vector>

/**
 * Yields the packets of a tile in the order of its progression volumes:
 * the progression changes (POC) first, then the default volume of COD.
 * Each precinct counts the next layer it expects, so a packet is never
 * yielded twice, also when volumes overlap.
 */
class J2kPacketIterator {
public:
  struct Level {
    /** precinct exponents */
    unsigned ppx = 0, ppy = 0;

    unsigned num_precincts_h = 0, num_precincts_v = 0;

    /** the resolution level's bounds on the tile-component grid */
    uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };

  struct Component {
    /** sub-sampling */
    unsigned hstep = 1, vstep = 1;

    /** one per resolution level */
    std::vector<Level> levels;
  };

private:
  /** the tile on the reference grid */
  uint32_t tx0, ty0, tx1, ty1;

  unsigned num_layers;

  std::vector<Component> components;

  /** per component, the index of each level's first layer counter */
  std::vector<std::vector<std::size_t>> counter_offsets;

  /** per precinct: the next layer it expects */
  std::vector<uint32_t> counters;

  unsigned max_resolutions = 0;

  /** true when a level has resolution levels + PPx (or PPy) above 30 */
  bool positions_unusable = false;

  std::vector<J2kProgressionChange> changes;
  std::size_t next_change = 0;
  J2kProgressionChange default_volume;
  bool default_taken = false;

  /** the volume being walked, clipped to the tile */
  bool have_volume = false;
  J2kProgressionChange volume;
  unsigned volume_layers = 0;

  /* loop state of LRCP and RLCP */
  bool started = false;
  unsigned l = 0, r = 0, c = 0, p = 0;

  /** the precincts of a position-driven volume, in visiting order */
  struct Visit {
    uint32_t component;
    uint32_t resolution;
    uint32_t precinct;
  };
  std::vector<Visit> visits;
  std::size_t visit_index = 0;

  long packet_index = -1;

  /* the packet last yielded */
  unsigned packet_layer = 0, packet_resolution = 0, packet_component = 0,
    packet_precinct = 0;

public:
  /**
   * @param tile_x0 etc. the tile on the reference grid
   * @param order, num_layers the default volume (COD)
   * @throws std::bad_alloc
   */
  J2kPacketIterator(uint32_t tile_x0, uint32_t tile_y0,
                    uint32_t tile_x1, uint32_t tile_y1,
                    std::vector<Component> &&components,
                    unsigned order, unsigned num_layers,
                    std::span<const J2kProgressionChange> changes);

  /** Appends progression changes (from a later tile-part header). */
  void AddChanges(std::span<const J2kProgressionChange> more);

  /**
   * Moves to the next packet.
   *
   * @return false when there is none left
   * @throws std::bad_alloc
   */
  bool Next();

  /** the packet index: -1 before the first packet, +1 per packet */
  long GetPacketIndex() const noexcept {
    return packet_index;
  }

  unsigned GetLayer() const noexcept {
    return packet_layer;
  }

  unsigned GetResolution() const noexcept {
    return packet_resolution;
  }

  unsigned GetComponent() const noexcept {
    return packet_component;
  }

  unsigned GetPrecinct() const noexcept {
    return packet_precinct;
  }

private:
  bool TakeVolume();

  bool StepLRCP() noexcept;
  bool StepRLCP() noexcept;
  bool StepPositions() noexcept;

  void BuildVisits();

  uint32_t &Counter(unsigned comp, unsigned res, unsigned prec) noexcept {
    return counters[counter_offsets[comp][res] + prec];
  }

  unsigned NumPrecincts(unsigned comp, unsigned res) const noexcept {
    const Level &level = components[comp].levels[res];
    return level.num_precincts_h * level.num_precincts_v;
  }

  /** the smallest layer counter at level @p res over the volume's
      components (or at every level of the volume when @p res is -1) */
  uint32_t MinCounter(int res) const noexcept;

  void Yield(unsigned layer, unsigned res, unsigned comp, unsigned prec) noexcept;
};
