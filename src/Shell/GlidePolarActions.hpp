#pragma once

#include <optional>
#include <string_view>

struct ComputerSettings;

/*
 * The pilot's steps of MacCready, ballast and bugs, shared by the input
 * events and the InfoBox buttons so that both behave alike.
 */
namespace GlidePolarActions {

/**
 * Moves the MacCready value by @p step m/s.  In abort mode the safety
 * value moves instead (0..10 m/s) and the devices learn whichever of the
 * two the glide computer now flies; otherwise the MacCready value moves
 * (0..5 m/s) and a change switches auto MacCready off.
 *
 * @return whether a value changed
 */
bool
StepMacCready(ComputerSettings &settings, double step, bool abort_mode);

/** The same by one step of the user's vertical speed unit, up or down. */
bool
StepMacCreadyByUserStep(ComputerSettings &settings, bool up,
                        bool abort_mode);

/**
 * Tells the devices the MacCready value the glide computer flies after
 * abort mode was entered (@p entered) or left; nothing when the safety
 * value is not below the MacCready value.
 */
void
ApplyAbortMacCready(const ComputerSettings &settings, bool entered);

/** The ballast fraction after "up", "down", "max" or "min"; nothing
    for any other argument. */
[[gnu::pure]] std::optional<double>
NextBallast(double fraction, std::string_view argument) noexcept;

/** The bugs factor after "up", "down", "max" or "min". */
[[gnu::pure]] std::optional<double>
NextBugs(double bugs, std::string_view argument) noexcept;

} // namespace GlidePolarActions
