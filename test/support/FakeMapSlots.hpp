#pragma once

#include "Weather/Radar/RadarOverlay.hpp"
#include "MovingMap/MapOverlay.hpp"

#include <array>
#include <memory>
#include <string>

/** An overlay that only has a label. */
class StubOverlay final : public MapOverlay {
  std::string label;

public:
  explicit StubOverlay(std::string _label = "dummy") noexcept
    :label(std::move(_label)) {}
  const char *GetLabel() const noexcept override { return label.c_str(); }
  bool IsInside(GeoPoint) const noexcept override { return false; }
  void Draw(Canvas &, const WindowProjection &) noexcept override {}
};

/** The map window's 25 weather image slots, without a map. */
struct FakeMapSlots final : OPERA::RadarMapSlots {
  std::array<std::unique_ptr<MapOverlay>, OPERA::RADAR_SLOTS> slots;

  const MapOverlay *Get(unsigned slot) const noexcept override {
    return slots[slot].get();
  }
  void Set(unsigned slot, std::unique_ptr<MapOverlay> o) noexcept override {
    slots[slot] = std::move(o);
  }
  void ClearIf(unsigned slot, const MapOverlay *expected) noexcept override {
    if (slots[slot].get() == expected)
      slots[slot].reset();
  }
  unsigned Count() const noexcept {
    unsigned n = 0;
    for (const auto &s : slots)
      n += s != nullptr;
    return n;
  }
};
