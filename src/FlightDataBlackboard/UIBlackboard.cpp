#include "UIBlackboard.hpp"
#include "BlackboardListener.hpp"

#include <algorithm>

void
UIBlackboard::AddListener(BlackboardListener &listener)
{
  listeners.push_back(&listener);
}

void
UIBlackboard::RemoveListener(BlackboardListener &listener) noexcept
{
  if (auto i = std::find(listeners.begin(), listeners.end(), &listener);
      i != listeners.end())
    listeners.erase(i);
}

void
UIBlackboard::BroadcastGPSUpdate()
{
  for (BlackboardListener *listener : listeners)
    listener->OnGPSUpdate(Basic());
}

void
UIBlackboard::BroadcastCalculatedUpdate()
{
  for (BlackboardListener *listener : listeners)
    listener->OnCalculatedUpdate(Basic(), Calculated());
}

void
UIBlackboard::BroadcastComputerSettingsUpdate()
{
  for (BlackboardListener *listener : listeners)
    listener->OnComputerSettingsUpdate(GetComputerSettings());
}

void
UIBlackboard::BroadcastUISettingsUpdate()
{
  for (BlackboardListener *listener : listeners)
    listener->OnUISettingsUpdate(GetUISettings());
}
