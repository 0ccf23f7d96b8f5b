#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

/** A node of the staged searches: stage number in the upper 16 bits, point index in the lower. */
class ScanTaskPoint {
  uint32_t key;

public:
  constexpr ScanTaskPoint(unsigned stage_number, unsigned point_index) noexcept
    : key((uint32_t(stage_number) << 16) | (point_index & 0xffff)) {}

  static constexpr ScanTaskPoint FromKey(uint32_t key) noexcept {
    return ScanTaskPoint(key >> 16, key & 0xffff);
  }

  constexpr uint32_t GetKey() const noexcept { return key; }
  constexpr unsigned GetStageNumber() const noexcept { return key >> 16; }
  constexpr unsigned GetPointIndex() const noexcept { return key & 0xffff; }
  constexpr bool IsFirst() const noexcept { return GetStageNumber() == 0; }

  constexpr bool operator==(const ScanTaskPoint &) const noexcept = default;
};

template<>
struct std::hash<ScanTaskPoint> {
  /* the key itself: the map takes it modulo its (prime) bucket count */
  constexpr std::size_t operator()(ScanTaskPoint p) const noexcept { return p.GetKey(); }
};
