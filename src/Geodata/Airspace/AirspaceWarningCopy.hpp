#pragma once

#include "Foundation/Geo/GeoPoint.hpp"

#include <array>
#include <cstddef>
#include <vector>

class AbstractAirspace;
class AirspaceWarning;
class AirspaceWarningManager;
class ProtectedAirspaceWarningManager;

/**
 * A snapshot of the warnings, sorted into the lists the map and the
 * InfoBoxes draw from, so that drawing holds no lock.  The pointers are
 * valid while the airspace database is unchanged.
 */
class AirspaceWarningCopy {
public:
  /** A fixed array with a count; adding to a full one is ignored. */
  template<typename T, std::size_t N>
  struct FixedList {
    std::array<T, N> items{};
    std::size_t count = 0;

    void push_back(const T &value) noexcept {
      if (count < N)
        items[count++] = value;
    }

    bool contains(const T &value) const noexcept {
      for (std::size_t i = 0; i < count; ++i)
        if (items[i] == value)
          return true;
      return false;
    }

    std::size_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    bool full() const noexcept { return count == N; }
    const T *begin() const noexcept { return items.data(); }
    const T *end() const noexcept { return items.data() + count; }
    const T &operator[](std::size_t i) const noexcept { return items[i]; }
  };

  using AirspaceList = FixedList<const AbstractAirspace *, 64>;

  AirspaceList inside;
  AirspaceList warnings;
  AirspaceList acknowledged;
  std::vector<const AbstractAirspace *> cleared;
  FixedList<GeoPoint, 32> positions;

  const AirspaceWarningManager *manager = nullptr;
  unsigned serial = 0;

  /** Takes the snapshot under the shared lock. */
  void Visit(const ProtectedAirspaceWarningManager &protected_manager);

  /** Without lock, for a caller that already holds it. */
  void Visit(const AirspaceWarningManager &manager) noexcept;

  void VisitWarning(const AirspaceWarning &warning) noexcept;

  [[gnu::pure]] bool HasWarning(const AbstractAirspace &airspace) const noexcept;
  [[gnu::pure]] bool IsInside(const AbstractAirspace &airspace) const noexcept;
};
