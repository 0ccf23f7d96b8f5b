#include "BlackboardListener.hpp"

void
NullBlackboardListener::OnGPSUpdate(const MoreData &)
{
}

void
NullBlackboardListener::OnCalculatedUpdate(const MoreData &, const DerivedInfo &)
{
}

void
NullBlackboardListener::OnComputerSettingsUpdate(const ComputerSettings &)
{
}

void
NullBlackboardListener::OnUISettingsUpdate(const UISettings &)
{
}

void
ProxyBlackboardListener::OnGPSUpdate(const MoreData &basic)
{
  next.OnGPSUpdate(basic);
}

void
ProxyBlackboardListener::OnCalculatedUpdate(const MoreData &basic,
                                            const DerivedInfo &calculated)
{
  next.OnCalculatedUpdate(basic, calculated);
}

void
ProxyBlackboardListener::OnComputerSettingsUpdate(const ComputerSettings &settings)
{
  next.OnComputerSettingsUpdate(settings);
}

void
ProxyBlackboardListener::OnUISettingsUpdate(const UISettings &settings)
{
  next.OnUISettingsUpdate(settings);
}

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
