#pragma once

/**
 * The waypoint and in-flight task dialogs: the recently used waypoints,
 * the InfoBoxes' waypoint dialogs, the task pop-up monitors and the
 * input events' seams.
 */
void
InstallWaypointDialogs() noexcept;
