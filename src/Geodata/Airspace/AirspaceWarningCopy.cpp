#include "AirspaceWarningCopy.hpp"
#include "AirspaceWarningManager.hpp"
#include "ProtectedAirspaceWarningManager.hpp"

void
AirspaceWarningCopy::Visit(const ProtectedAirspaceWarningManager &protected_manager)
{
  const ProtectedAirspaceWarningManager::Lease lease(protected_manager);
  Visit(*lease);
}

void
AirspaceWarningCopy::Visit(const AirspaceWarningManager &_manager) noexcept
{
  manager = &_manager;
  serial = _manager.GetSerial();
  for (const auto &w : _manager)
    VisitWarning(w);
}

void
AirspaceWarningCopy::VisitWarning(const AirspaceWarning &w) noexcept
{
  const AbstractAirspace *a = &w.GetAirspace();

  if (w.GetClearance()) {
    cleared.push_back(a);
    return;
  }

  if (w.IsCovered()) {
    if (w.GetAckDay() || w.IsAckWarning() || w.IsAckInside())
      acknowledged.push_back(a);
    return;
  }

  const bool unacknowledged = w.IsUnacknowledged();
  switch (w.GetState()) {
  case AirspaceWarning::INSIDE:
    inside.push_back(a);
    break;

  case AirspaceWarning::NONE:
    break;

  default:
    warnings.push_back(a);
    if (unacknowledged)
      positions.push_back(w.GetSolution().location);
    break;
  }

  if (!unacknowledged)
    acknowledged.push_back(a);
}

bool
AirspaceWarningCopy::HasWarning(const AbstractAirspace &airspace) const noexcept
{
  return airspace.IsActive() && warnings.contains(&airspace);
}

bool
AirspaceWarningCopy::IsInside(const AbstractAirspace &airspace) const noexcept
{
  return airspace.IsActive() && inside.contains(&airspace);
}
