#pragma once

#include "FlightDataBlackboard/BlackboardListener.hpp"
#include "FlightData/MoreData.hpp"

#include <string>
#include <vector>

/** Notes each call of a blackboard listener with the record it was given. */
class RecordingBlackboardListener final : public NullBlackboardListener {
public:
  std::vector<std::string> calls;
  std::vector<double> gps_times;

  void OnGPSUpdate(const MoreData &basic) override {
    calls.push_back("gps");
    gps_times.push_back(basic.time);
  }

  void OnCalculatedUpdate(const MoreData &, const DerivedInfo &) override {
    calls.push_back("calculated");
  }

  void OnComputerSettingsUpdate(const ComputerSettings &) override {
    calls.push_back("computer");
  }

  void OnUISettingsUpdate(const UISettings &) override {
    calls.push_back("ui");
  }
};
