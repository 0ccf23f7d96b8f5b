#pragma once

#include "Geodata/Airspace/AbstractAirspace.hpp"
#include "Geodata/Airspace/AirspaceWarning.hpp"

#include <vector>

class ProtectedAirspaceWarningManager;
struct AirspaceWarningConfig;

/**
 * The rows, selection, enable rules and actions of the "Airspace
 * Warnings" dialog, apart from its window.  The selection follows its
 * airspace, not the row.
 */
class AirspaceWarningListModel {
  ProtectedAirspaceWarningManager &manager;
  std::vector<AirspaceWarning> list;
  ConstAirspacePtr selected;
  unsigned cursor = 0;

public:
  struct Buttons {
    bool ack = false, ack_day = false, enable = false, clearance = false,
      revoke = false, radio = false, details = false;

    bool operator==(const Buttons &) const noexcept = default;
  };

  explicit AirspaceWarningListModel(ProtectedAirspaceWarningManager &_manager) noexcept
    :manager(_manager) {}

  ProtectedAirspaceWarningManager &GetManager() const noexcept {
    return manager;
  }

  const std::vector<AirspaceWarning> &GetList() const noexcept {
    return list;
  }

  /** The list's length: one placeholder row ("No Warnings") when empty. */
  unsigned GetLength() const noexcept {
    return list.empty() ? 1 : unsigned(list.size());
  }

  unsigned GetCursor() const noexcept { return cursor; }
  const ConstAirspacePtr &GetSelected() const noexcept { return selected; }

  /** Copies the manager's warnings; the cursor follows the selection. */
  void Refresh();

  /** The cursor moved to row @p i. */
  void Select(unsigned i) noexcept;

  /** Under the manager's shared lock. */
  Buttons GetButtons(const AirspaceWarningConfig &config) const;

  /** No warning with a state needs attention any more? */
  bool NothingToAcknowledge() const;

  /* the actions on the selection; false when nothing was done */
  bool Acknowledge() noexcept;
  bool AcknowledgeDay() noexcept;
  bool Enable() noexcept;
  bool SetClearance(bool set) noexcept;
  bool Radio() noexcept;
};

/**
 * The "Airspace Warnings" dialog; a second request while it is open is
 * ignored.  @p auto_close ends it once no warning needs attention.
 */
void
ShowAirspaceWarningsDialog(ProtectedAirspaceWarningManager &manager,
                           bool auto_close);

/** Is the warnings dialog open? */
[[gnu::pure]] bool
IsAirspaceWarningsDialogOpen() noexcept;
