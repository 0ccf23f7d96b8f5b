#pragma once

#include "FlightDataBlackboard/BlackboardListener.hpp"
#include "Toolkit/Window/RateLimiter.hpp"

/**
 * Hands new data on at a limited rate: only the newest pending call of
 * each kind is delivered, GPS before calculated.  Settings changes go on
 * at once.  The pending pointers refer to the UI blackboard's records,
 * which outlive every call.
 */
class RateLimitedBlackboardListener final
  : public ProxyBlackboardListener, private RateLimiter {
  const MoreData *pending_gps = nullptr;

  const MoreData *pending_calculated_basic = nullptr;
  const DerivedInfo *pending_calculated = nullptr;

public:
  RateLimitedBlackboardListener(BlackboardListener &_next,
                                UI::Duration period,
                                UI::Duration delay) noexcept
    :ProxyBlackboardListener(_next), RateLimiter(period, delay) {}

  void OnGPSUpdate(const MoreData &basic) override;
  void OnCalculatedUpdate(const MoreData &basic,
                          const DerivedInfo &calculated) override;

private:
  void Run() override;
};
