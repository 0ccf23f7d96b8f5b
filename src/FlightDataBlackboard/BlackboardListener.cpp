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
