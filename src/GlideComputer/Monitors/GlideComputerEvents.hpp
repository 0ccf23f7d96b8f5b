#pragma once

#include "FlightDataBlackboard/BlackboardListener.hpp"

/**
 * Turns changes of the calculated record into glide-computer events on
 * the UI thread: take-off and landing, climb and cruise, FLARM traffic,
 * the teammate reached and final glide.
 */
class GlideComputerEvents final : public NullBlackboardListener {
  bool last_flying = false;
  bool last_circling = false;
  bool last_traffic = false;
  unsigned last_new_traffic = 0;
  bool last_final_glide = false;

  bool team_target_set = false;
  bool team_reached = false;

public:
  /** The teammate counts as reached below this distance, m. */
  static constexpr double TEAM_REACHED = 100;

  /** ... and the latch is released beyond this one, m. */
  static constexpr double TEAM_RELEASE = 300;

  void OnCalculatedUpdate(const MoreData &basic,
                          const DerivedInfo &calculated) override;
  void OnComputerSettingsUpdate(const ComputerSettings &settings) override;
};
