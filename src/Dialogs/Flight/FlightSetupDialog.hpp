#pragma once

class GlidePolar;

/** The largest value of the Ballast row for a tank of @p capacity litres. */
[[gnu::const]] double
BallastRowMaximum(double capacity) noexcept;

/** The plane is heavier than its maximum take-off mass (none when 0). */
[[gnu::pure]] bool
IsAboveMaxTakeoffMass(const GlidePolar &polar, double max_takeoff_mass) noexcept;

/** The modal flight setup: MacCready, crew, ballast, bugs, QNH. */
void
dlgBasicSettingsShowModal();
