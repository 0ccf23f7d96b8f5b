#pragma once

#include "BaseBlackboard.hpp"
#include "FlightData/Settings/UISettings.hpp"

#include <vector>

class BlackboardListener;

/**
 * The UI thread's blackboard: the records and settings as the screen
 * shows them, and the listeners that are told about changes.  UI thread
 * only; a listener must not add or remove listeners during a broadcast.
 */
class UIBlackboard : public BaseBlackboard, public ComputerSettingsBlackboard {
  UISettings ui_settings;

  /** in the order of registration; not owned */
  std::vector<BlackboardListener *> listeners;

public:
  const UISettings &GetUISettings() const noexcept {
    return ui_settings;
  }

  UISettings &SetUISettings() noexcept {
    return ui_settings;
  }

  void AddListener(BlackboardListener &listener);

  /** Removes the first entry of @p listener; nothing when absent. */
  void RemoveListener(BlackboardListener &listener) noexcept;

  void BroadcastGPSUpdate();
  void BroadcastCalculatedUpdate();
  void BroadcastComputerSettingsUpdate();
  void BroadcastUISettingsUpdate();
};
