#pragma once

#include "MovingMap/MapItem.hpp"

#include <array>
#include <cassert>
#include <cstddef>

/** At most 32 map items, owned. */
class MapItemList {
public:
  static constexpr std::size_t MAX = 32;

private:
  std::size_t count = 0;
  std::array<MapItem *, MAX> items{};

public:
  MapItemList() noexcept = default;
  ~MapItemList() noexcept { Clear(); }

  MapItemList(const MapItemList &) = delete;
  MapItemList &operator=(const MapItemList &) = delete;

  std::size_t size() const noexcept { return count; }
  bool empty() const noexcept { return count == 0; }
  bool full() const noexcept { return count == MAX; }

  /** Takes ownership; the list must have room. */
  void Append(MapItem *item) noexcept {
    assert(!full());
    items[count++] = item;
  }

  void Clear() noexcept {
    for (std::size_t i = 0; i < count; ++i)
      delete items[i];
    count = 0;
  }

  const MapItem &operator[](std::size_t i) const noexcept {
    assert(i < count);
    return *items[i];
  }

  MapItem *const *begin() const noexcept { return items.data(); }
  MapItem *const *end() const noexcept { return items.data() + count; }

  /** Kinds in their order, equal items keep their order. */
  void Sort() noexcept;
};

/** Whether @p a is listed before @p b. */
[[gnu::pure]] bool
CompareMapItems(const MapItem &a, const MapItem &b) noexcept;
