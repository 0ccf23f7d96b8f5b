#include "RateLimitedBlackboardListener.hpp"

void
RateLimitedBlackboardListener::OnGPSUpdate(const MoreData &basic)
{
  pending_gps = &basic;
  Trigger();
}

void
RateLimitedBlackboardListener::OnCalculatedUpdate(const MoreData &basic,
                                                  const DerivedInfo &calculated)
{
  pending_calculated_basic = &basic;
  pending_calculated = &calculated;
  Trigger();
}

void
RateLimitedBlackboardListener::Run()
{
  if (pending_gps != nullptr) {
    const MoreData &basic = *pending_gps;
    pending_gps = nullptr;
    next.OnGPSUpdate(basic);
  }

  if (pending_calculated != nullptr) {
    const MoreData &basic = *pending_calculated_basic;
    const DerivedInfo &calculated = *pending_calculated;
    pending_calculated_basic = nullptr;
    pending_calculated = nullptr;
    next.OnCalculatedUpdate(basic, calculated);
  }
}
