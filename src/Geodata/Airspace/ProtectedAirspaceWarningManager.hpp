#pragma once

#include "AbstractAirspace.hpp"

#include <mutex>
#include <shared_mutex>

class AirspaceWarningManager;
class FlatProjection;

/**
 * The warning manager behind a reader/writer lock: the calculation thread
 * updates it, the user interface reads and acknowledges.
 */
class ProtectedAirspaceWarningManager {
  AirspaceWarningManager &manager;
  mutable std::shared_mutex mutex;

public:
  explicit ProtectedAirspaceWarningManager(AirspaceWarningManager &_manager) noexcept
    :manager(_manager) {}

  ProtectedAirspaceWarningManager(const ProtectedAirspaceWarningManager &) = delete;
  ProtectedAirspaceWarningManager &operator=(const ProtectedAirspaceWarningManager &) = delete;

  /** Shared access for readers. */
  class Lease {
    std::shared_lock<std::shared_mutex> lock;
    const AirspaceWarningManager &manager;

  public:
    explicit Lease(const ProtectedAirspaceWarningManager &p)
      :lock(p.mutex), manager(p.manager) {}

    const AirspaceWarningManager &operator*() const noexcept { return manager; }
    const AirspaceWarningManager *operator->() const noexcept { return &manager; }
  };

  /** Exclusive access for the calculation thread's step. */
  class ExclusiveLease {
    std::unique_lock<std::shared_mutex> lock;
    AirspaceWarningManager &manager;

  public:
    explicit ExclusiveLease(ProtectedAirspaceWarningManager &p)
      :lock(p.mutex), manager(p.manager) {}

    AirspaceWarningManager &operator*() const noexcept { return manager; }
    AirspaceWarningManager *operator->() const noexcept { return &manager; }
  };

  void SetClearance(ConstAirspacePtr airspace, bool set);
  void Acknowledge(ConstAirspacePtr airspace);
  void AcknowledgeAll();
  void AcknowledgeDay(ConstAirspacePtr airspace, bool set);
  void AcknowledgeWarning(ConstAirspacePtr airspace, bool set);
  void AcknowledgeInside(ConstAirspacePtr airspace, bool set);
  void Clear();

  bool IsWarningEnabled(const AbstractAirspace &airspace) const;

  /**
   * The projection of the watched airspace database, for the details
   * pages' closest points.  Takes no lock: the projection changes only
   * when the database is rebuilt.
   */
  [[gnu::pure]] const FlatProjection &GetProjection() const noexcept;
};

/**
 * The glide computer's protected manager, or null while none is
 * registered (before start-up and after shutdown).
 */
ProtectedAirspaceWarningManager *
GetAirspaceWarnings() noexcept;

/** The glide computer registers its manager here, and null when it goes. */
void
SetAirspaceWarnings(ProtectedAirspaceWarningManager *manager) noexcept;

/**
 * Switches the clearance of an airspace; an error is logged and shown as
 * a status message.
 *
 * @return true when it completed
 */
bool
SetAirspaceClearance(ProtectedAirspaceWarningManager &manager,
                     ConstAirspacePtr airspace, bool set) noexcept;

/**
 * Does an airspace count for warnings?  Without a manager every active
 * airspace does.
 */
class ActiveAirspacePredicate {
  const ProtectedAirspaceWarningManager *manager;

public:
  explicit ActiveAirspacePredicate(const ProtectedAirspaceWarningManager *_manager) noexcept
    :manager(_manager) {}

  bool operator()(const AbstractAirspace &airspace) const;
};
