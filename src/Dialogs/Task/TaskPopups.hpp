#pragma once

#include "GeodataTypes/Waypoint.hpp"

#include <memory>
#include <optional>
#include <span>

class Widget;
class Waypoints;
class ProtectedTaskManager;
struct GeoPoint;

/** What a monitor's check asks of its pop-up. */
enum class PopupAction { NONE, SHOW, REMOVE };

/**
 * When to offer "In sector, arm advance when ready": once per task point
 * that needs arming; gone when arming is no longer needed.
 */
class TaskAdvanceMonitorState {
  unsigned last_active = unsigned(-1);
  bool last_need = false;

public:
  PopupAction Check(unsigned active_index, bool need_to_arm, bool shown) noexcept;
};

/**
 * When to offer a MAT turn point: a candidate is offered once, again only
 * after the aircraft was away from it at some check.
 */
class MatTaskMonitorState {
  int last_id = -1;

public:
  /** @param candidate the id of the nearby turn point, -1 for none */
  PopupAction Check(int candidate, bool shown) noexcept;
};

/** One statute mile, the reach of the MAT offer. */
inline constexpr double MAT_CANDIDATE_RANGE = 1609.344;

/**
 * The turn point within one statute mile of @p location that is not in
 * the task (@p task_ids), or null.
 */
WaypointPtr
FindMatCandidate(const Waypoints &waypoints, const GeoPoint &location,
                 std::span<const unsigned> task_ids);

/** Puts @p widget in the main window's bottom area in place of the page's. */
void
ShowCustomBottomWidget(std::unique_ptr<Widget> widget);

/** The page's own bottom widget again, when a pop-up took its place. */
void
RestoreBottomWidget();

/** The checks that the UI monitors run: the arm and MAT pop-ups. */
void
CheckTaskAdvancePopup();
void
CheckMatTaskPopup();
