#include "ProtectedAirspaceWarningManager.hpp"
#include "AirspaceWarningManager.hpp"
#include "Airspaces.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"

#include <atomic>
#include <exception>

void
ProtectedAirspaceWarningManager::SetClearance(ConstAirspacePtr airspace, bool set)
{
  ExclusiveLease lease(*this);
  lease->SetClearance(std::move(airspace), set);
}

void
ProtectedAirspaceWarningManager::Acknowledge(ConstAirspacePtr airspace)
{
  ExclusiveLease lease(*this);
  lease->Acknowledge(*airspace);
}

void
ProtectedAirspaceWarningManager::AcknowledgeAll()
{
  ExclusiveLease lease(*this);
  lease->AcknowledgeAll();
}

void
ProtectedAirspaceWarningManager::AcknowledgeDay(ConstAirspacePtr airspace, bool set)
{
  ExclusiveLease lease(*this);
  lease->AcknowledgeDay(std::move(airspace), set);
}

void
ProtectedAirspaceWarningManager::AcknowledgeWarning(ConstAirspacePtr airspace, bool set)
{
  ExclusiveLease lease(*this);
  lease->AcknowledgeWarning(std::move(airspace), set);
}

void
ProtectedAirspaceWarningManager::AcknowledgeInside(ConstAirspacePtr airspace, bool set)
{
  ExclusiveLease lease(*this);
  lease->AcknowledgeInside(std::move(airspace), set);
}

void
ProtectedAirspaceWarningManager::Clear()
{
  ExclusiveLease lease(*this);
  lease->Clear();
}

bool
ProtectedAirspaceWarningManager::IsWarningEnabled(const AbstractAirspace &airspace) const
{
  Lease lease(*this);
  return lease->IsWarningEnabled(airspace);
}

const FlatProjection &
ProtectedAirspaceWarningManager::GetProjection() const noexcept
{
  return manager.GetAirspaces().GetProjection();
}

static std::atomic<ProtectedAirspaceWarningManager *> registered_manager{nullptr};

ProtectedAirspaceWarningManager *
GetAirspaceWarnings() noexcept
{
  return registered_manager.load(std::memory_order_acquire);
}

void
SetAirspaceWarnings(ProtectedAirspaceWarningManager *manager) noexcept
{
  registered_manager.store(manager, std::memory_order_release);
}

bool
SetAirspaceClearance(ProtectedAirspaceWarningManager &manager,
                     ConstAirspacePtr airspace, bool set) noexcept
{
  try {
    manager.SetClearance(std::move(airspace), set);
    return true;
  } catch (const std::exception &e) {
    LogFormat("Failed to update airspace clearance: {}", e.what());
  } catch (...) {
    LogErrorWithMessage(std::current_exception(),
                        "Failed to update airspace clearance");
  }

  AddStatusMessage(TranslateText("Failed to update airspace clearance"));
  return false;
}

bool
ActiveAirspacePredicate::operator()(const AbstractAirspace &airspace) const
{
  if (manager == nullptr)
    return airspace.IsActive();
  return manager->IsWarningEnabled(airspace);
}
