#pragma once

#include "Geodata/Airspace/AbstractAirspace.hpp"

#include <vector>

class AirspaceWarning;
class AirspaceWarningMonitor;
class ProtectedAirspaceWarningManager;

/** An airspace the aircraft is in without a warning: covered by a
    clearance, or cleared itself. */
struct CurrentAirspace {
  ConstAirspacePtr airspace;
  bool cleared;

  bool operator==(const CurrentAirspace &other) const noexcept {
    return airspace == other.airspace && cleared == other.cleared;
  }
};

using CurrentAirspaces = std::vector<CurrentAirspace>;

/**
 * What the airspace warning monitor shows in the main window: the
 * warning pop-up and the strip of current airspaces, at most one of the
 * two at a time.  The dialogs implement it (#airspace_warning_view).
 */
class AirspaceWarningView {
public:
  virtual ~AirspaceWarningView() noexcept = default;

  virtual bool IsPopupShown() const noexcept = 0;
  virtual bool IsCurrentShown() const noexcept = 0;

  /**
   * Updates the shown pop-up in place when it shows the airspace of
   * @p warning and keeps its number of text lines; false when a new one
   * is needed.
   */
  virtual bool UpdatePopup(const AirspaceWarning &warning) = 0;

  /** Replaces what is shown with a new pop-up for @p warning. */
  virtual void ShowPopup(AirspaceWarningMonitor &monitor,
                         ProtectedAirspaceWarningManager &manager,
                         const AirspaceWarning &warning) = 0;

  /** Shows the strip of @p entries (kept when it shows them already). */
  virtual void ShowCurrent(AirspaceWarningMonitor &monitor,
                           ProtectedAirspaceWarningManager &manager,
                           const CurrentAirspaces &entries) = 0;

  virtual void RemovePopup() noexcept = 0;
  virtual void RemoveCurrent() noexcept = 0;

  /** @p monitor is destroyed: forget it. */
  virtual void OnMonitorGone(const AirspaceWarningMonitor &monitor) noexcept = 0;
};

/**
 * The current airspaces from the manager's list (in list order, under
 * the caller's lock): the covered ones (at most 2), then the first
 * cleared one when only one is covered; empty when none is covered.
 */
template<typename List>
CurrentAirspaces
CollectCurrentAirspaces(const List &warnings)
{
  CurrentAirspaces covered, cleared;
  for (const auto &w : warnings) {
    if (w.GetState() != 4 /* inside */ || w.GetAckDay() ||
        w.IsAckWarning() || w.IsAckInside())
      continue;

    if (w.IsCovered()) {
      if (covered.size() < 2)
        covered.push_back({w.GetAirspacePtr(), false});
    } else if (w.GetClearance()) {
      if (cleared.size() < 2)
        cleared.push_back({w.GetAirspacePtr(), true});
    }
  }

  if (covered.size() == 1 && !cleared.empty())
    covered.push_back(cleared.front());
  return covered;
}
