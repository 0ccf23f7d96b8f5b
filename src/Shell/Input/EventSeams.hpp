#pragma once

#include "Foundation/Util/Hook.hpp"

#include <functional>
#include <memory>
#include <string_view>

struct VarioSoundSettings;
struct Waypoint;

namespace InputEvents {

/**
 * What an input event does whose dialog or view belongs to a library
 * above the shell (or one that has not landed): that library installs
 * the function under the event's name ("Checklist", "Setup", "Traffic",
 * ...).  Without one the event is logged and nothing else happens.
 */
using EventSeam = std::function<void(std::string_view argument)>;

/**
 * Installs (or, with an empty function, removes) the seam of @p event.
 * A seam named "EVENT ARGUMENT" (such as "Setup Replay") runs instead of
 * the event's own for that argument.
 */
void InstallEventSeam(std::string_view event, EventSeam seam);

/** Runs the seam of @p event; false (after logging) when none is installed. */
bool RunEventSeam(std::string_view event, std::string_view argument);

/**
 * The end of "GotoLookup" for the waypoint list that the pilot chose
 * from: the temporary "(goto)" point goes (threads suspended) and the
 * task manager flies to @p waypoint.
 */
void GotoChosenWaypoint(std::shared_ptr<const Waypoint> waypoint);

/**
 * Applies the vario sound settings to the tone generator after a sound
 * event changed them.  Default: nothing.  Installed by
 * InstallAudioHooks() (Shell/Audio/Install.hpp).
 */
inline Hook<void(const VarioSoundSettings &)> apply_vario_sound_settings{
  [](const VarioSoundSettings &) {}};

} // namespace InputEvents
