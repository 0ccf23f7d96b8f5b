#pragma once

#include <array>
#include <memory>
#include <string>

class Widget;

/*
 * The pages of the InfoBox access dialog that belong to the InfoBoxes:
 * MacCready edit and setup, the simulator's altitude, speed and track.
 */

/** The MacCready offsets in the user's vertical speed unit:
    −5, −1, +1, +5 steps. */
[[gnu::pure]] std::array<double, 4>
GetMacCreadyOffsets() noexcept;

/** The altitude simulator offsets in the user's altitude unit. */
constexpr std::array<double, 4> ALTITUDE_SIMULATOR_OFFSETS{-100, -10, 10, 100};

/**
 * Adds @p offset (in the user's vertical speed unit) to the MacCready
 * value, or to the safety value in an abort task.
 */
void
ApplyMacCreadyOffset(double offset) noexcept;

/** The simulated altitude moved by @p offset (user altitude unit);
    nothing outside the simulator. */
void
ApplyAltitudeSimulatorOffset(double offset) noexcept;

/** The simulated track moved by @p degrees; nothing outside the
    simulator. */
void
ApplySimulatorTrackOffset(double degrees) noexcept;

/** The simulated ground speed moved by @p offset m/s, not below 0;
    nothing outside the simulator. */
void
ApplySimulatorSpeedOffset(double offset) noexcept;

/** Turns automatic MacCready on or off, in the settings and the profile. */
void
SetAutoMacCready(bool value) noexcept;

/**
 * A simulator button label: the abbreviation, the sign and the amount,
 * whole degrees for the track (@p speed false), else a speed in m/s in
 * the user's unit with its name; at most 31 bytes.
 */
std::string
FormatSimulatorButtonLabel(bool speed, double offset);

std::unique_ptr<Widget>
CreateMacCreadyEditPanel(unsigned id);

std::unique_ptr<Widget>
CreateMacCreadySetupPanel(unsigned id);

std::unique_ptr<Widget>
CreateAltitudeSimulatorPanel(unsigned id);

std::unique_ptr<Widget>
CreateSpeedSimulatorPanel(unsigned id);
