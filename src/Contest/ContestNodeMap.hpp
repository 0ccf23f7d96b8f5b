#pragma once

#include "Foundation/Util/Dijkstra.hpp"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

/**
 * The node map of the contest searches: one slot per (stage, point) in
 * arrays that only grow, so that a search over a whole flight's trace
 * neither hashes nor allocates per node.  Keys are the stage in the high
 * and the point index in the low 16 bits; index 0xFFFF (the predicted
 * point) has a slot of its own per stage.  Entries never move.
 */
class ContestNodeMap {
public:
  using key_type = std::uint32_t;
  using mapped_type = DijkstraEdge<std::uint32_t, unsigned>;
  using value_type = std::pair<const key_type, mapped_type>;

  static constexpr unsigned MAX_STAGES = 16;

private:
  struct Slot {
    std::optional<value_type> value;
    /** position in #present */
    std::uint32_t position;
  };

  std::array<std::deque<Slot>, MAX_STAGES> stages;
  std::array<Slot, MAX_STAGES> predicted;

  /** the keys present, in insertion order */
  std::vector<key_type> present;

  Slot &GetSlot(key_type key) {
    const unsigned stage = key >> 16, index = key & 0xFFFF;
    assert(stage < MAX_STAGES);
    if (index == 0xFFFF)
      return predicted[stage];
    auto &d = stages[stage];
    if (index >= d.size())
      d.resize(index + 1);
    return d[index];
  }

  const Slot *FindSlot(key_type key) const noexcept {
    const unsigned stage = key >> 16, index = key & 0xFFFF;
    if (stage >= MAX_STAGES)
      return nullptr;
    if (index == 0xFFFF)
      return predicted[stage].value ? &predicted[stage] : nullptr;
    const auto &d = stages[stage];
    return index < d.size() && d[index].value ? &d[index] : nullptr;
  }

public:
  class iterator {
    friend class ContestNodeMap;
    ContestNodeMap *map;
    std::size_t position;

    iterator(ContestNodeMap *_map, std::size_t _position) noexcept
      :map(_map), position(_position) {}

  public:
    value_type &operator*() const noexcept {
      return *map->GetSlot(map->present[position]).value;
    }
    value_type *operator->() const noexcept { return &**this; }
    iterator &operator++() noexcept { ++position; return *this; }
    bool operator==(const iterator &o) const noexcept { return position == o.position; }
  };

  class const_iterator {
    friend class ContestNodeMap;
    const ContestNodeMap *map;
    std::size_t position;

    const_iterator(const ContestNodeMap *_map, std::size_t _position) noexcept
      :map(_map), position(_position) {}

  public:
    const value_type &operator*() const noexcept {
      return *map->FindSlot(map->present[position])->value;
    }
    const value_type *operator->() const noexcept { return &**this; }
    const_iterator &operator++() noexcept { ++position; return *this; }
    bool operator==(const const_iterator &o) const noexcept { return position == o.position; }
  };

  /** The bucket count of a hash map means nothing here. */
  explicit ContestNodeMap(std::size_t) {}

  ContestNodeMap(const ContestNodeMap &) = delete;
  ContestNodeMap &operator=(const ContestNodeMap &) = delete;

  void max_load_factor(float) noexcept {}

  std::size_t size() const noexcept { return present.size(); }

  /** Empties the map; the slot arrays keep their size. */
  void clear() noexcept {
    for (key_type key : present)
      GetSlot(key).value.reset();
    present.clear();
  }

  std::pair<iterator, bool> try_emplace(key_type key, const mapped_type &edge) {
    Slot &slot = GetSlot(key);
    if (slot.value)
      return {iterator(this, slot.position), false};

    slot.value.emplace(key, edge);
    slot.position = std::uint32_t(present.size());
    present.push_back(key);
    return {iterator(this, slot.position), true};
  }

  const_iterator find(key_type key) const noexcept {
    const Slot *slot = FindSlot(key);
    return slot != nullptr ? const_iterator(this, slot->position) : end();
  }

  iterator begin() noexcept { return {this, 0}; }
  iterator end() noexcept { return {this, present.size()}; }
  const_iterator begin() const noexcept { return {this, 0}; }
  const_iterator end() const noexcept { return {this, present.size()}; }
};
