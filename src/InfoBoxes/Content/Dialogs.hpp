#pragma once

#include "GeodataTypes/Waypoint.hpp"
#include "Geodata/Airspace/AbstractAirspace.hpp"

#include <span>

struct GeoPoint;

/*
 * The dialogs that the InfoBox clicks open.  They live in libraries above
 * this one, which install their implementations; each default does
 * nothing.  An implementation may throw: the clicks catch and log.
 */
namespace InfoBoxDialogs {

/** What the waypoint chooser returned. */
struct WaypointChoice {
  enum class Kind { NONE, WAYPOINT, RESUME_AUTO };

  Kind kind = Kind::NONE;
  WaypointPtr waypoint;

  static WaypointChoice Waypoint(WaypointPtr w) {
    return {Kind::WAYPOINT, std::move(w)};
  }
};

/** Waypoint details, list and selection. */
class WaypointDialogs {
public:
  virtual ~WaypointDialogs() noexcept = default;

  /** The details of @p waypoint. */
  virtual void ShowDetails(const WaypointPtr &) {}

  /**
   * The chooser ("Select Waypoint") around @p location: the points of
   * @p offered with index @p preselected chosen first, or the whole
   * database when @p offered is empty; with @p resume_entry a first
   * entry "Resume auto tracking".
   */
  virtual WaypointChoice Select(const GeoPoint &,
                                std::span<const WaypointPtr>,
                                int, bool) {
    return {};
  }

  /** The alternates list for slot @p slot (0 or 1), titled
      "Alternates 1" or "Alternates 2". */
  virtual void ShowAlternates(unsigned) {}

  /** The details of an airspace. */
  virtual void ShowAirspaceDetails(const ConstAirspacePtr &) {}
};

/** The wind settings, status and flight setup dialogs. */
class SettingsDialogs {
public:
  virtual ~SettingsDialogs() noexcept = default;

  virtual void ShowWindSettings() {}

  /** The status dialog at @p page (Flight, System, Task, Rules, Times). */
  virtual void ShowStatus(unsigned) {}

  /** The flight setup dialog (the input event "Setup" with "Basic"). */
  virtual void ShowFlightSetup() {}

  /** The team code dialog. */
  virtual void ShowTeamCode() {}
};

/** The analysis dialog. */
class AnalysisDialog {
public:
  virtual ~AnalysisDialog() noexcept = default;

  /**
   * Opens the dialog at @p page; false when it cannot open (no glide
   * computer or data yet).
   */
  virtual bool ShowPage(unsigned) { return false; }
};

WaypointDialogs &GetWaypointDialogs() noexcept;
SettingsDialogs &GetSettingsDialogs() noexcept;
AnalysisDialog &GetAnalysisDialog() noexcept;

/* null restores the default; the object must outlive its use */
void SetWaypointDialogs(WaypointDialogs *dialogs) noexcept;
void SetSettingsDialogs(SettingsDialogs *dialogs) noexcept;
void SetAnalysisDialog(AnalysisDialog *dialog) noexcept;

} // namespace InfoBoxDialogs
