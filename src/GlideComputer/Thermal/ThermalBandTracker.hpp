#pragma once

#include "FlightData/Validity.hpp"

struct MoreData;
struct DerivedInfo;
struct ThermalBand;

/** Feeds the current climb's band and merges it when the climb ends. */
class ThermalBandTracker {
  Validity last_vario_available = Validity::Invalid();
  bool in_use = false;

public:
  void Reset() noexcept {
    last_vario_available.Clear();
    in_use = false;
  }

  void Update(const MoreData &basic, bool circling, ThermalBand &current,
              ThermalBand &accumulated) noexcept;
};
