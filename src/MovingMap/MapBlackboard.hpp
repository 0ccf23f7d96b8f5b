#pragma once

#include "MovingMap/MapUIState.hpp"
#include "FlightDataBlackboard/BaseBlackboard.hpp"
#include "FlightData/FLARM/FlarmId.hpp"
#include "FlightData/FLARM/FlarmTraffic.hpp"
#include "FlightData/FLARM/TrafficList.hpp"

#include <cstdint>
#include <functional>
#include <map>

/**
 * Targets that left the traffic list and are still drawn faded: 60 s,
 * or 600 s for a target with a colour or the team mate.
 */
class FadingTraffic {
public:
  /** Fade times in 1/64 s. */
  static constexpr uint64_t kShortFade = 60 * 64, kLongFade = 600 * 64;

  /** Whether the target keeps fading for the long time. */
  using LongFadePredicate = std::function<bool(FlarmId)>;

private:
  std::map<FlarmId, FlarmTraffic> targets;

public:
  void Clear() noexcept { targets.clear(); }
  bool empty() const noexcept { return targets.empty(); }
  std::size_t size() const noexcept { return targets.size(); }

  const FlarmTraffic *Find(FlarmId id) const noexcept {
    auto i = targets.find(id);
    return i != targets.end() ? &i->second : nullptr;
  }

  auto begin() const noexcept { return targets.begin(); }
  auto end() const noexcept { return targets.end(); }

  /**
   * Takes the targets of @p previous that vanished, drops those that
   * are in @p current again and those whose time is up at @p clock.
   */
  void Update(const TrafficList &previous, const TrafficList &current,
              double clock, const LongFadePredicate &long_fade);
};

/**
 * The map window's own copy of the records, settings and UI state,
 * refreshed by its owner before each frame, so that a frame never reads
 * records the calculation thread writes.
 */
class MapBlackboard : public MapWindowBlackboard {
protected:
  MapUIState ui_state;
  FadingTraffic fading_traffic;

public:
  /** Default settings and empty records until the owner's first copy. */
  MapBlackboard() noexcept {
    calculated_info.Reset();
    settings_computer.SetDefaults();
    settings_map.SetDefaults();
  }

  const MapUIState &GetUIState() const noexcept { return ui_state; }
  void ReadUIState(const MapUIState &state) noexcept { ui_state = state; }

  const FadingTraffic &GetFadingTraffic() const noexcept {
    return fading_traffic;
  }

  /**
   * Copies the new records, first updating the fading targets (cleared
   * while the map settings' fade flag is off).
   */
  void ReadBlackboard(const MoreData &basic, const DerivedInfo &calculated);

  /**
   * The settings, then the records: the fading uses the new fade flag
   * and team mate, so that switching fading off acts in this frame.
   */
  void ReadBlackboard(const MoreData &basic, const DerivedInfo &calculated,
                      const ComputerSettings &computer,
                      const MapSettings &map) {
    ReadComputerSettings(computer);
    ReadMapSettings(map);
    ReadBlackboard(basic, calculated);
  }

private:
  bool IsLongFade(FlarmId id) const noexcept;
};
