#pragma once

#include "Foundation/Util/Hook.hpp"

/**
 * The mixer's master volume from the "MasterAudioVolume" setting
 * (0..150 %), as the pilot set it: the sound system maps it onto the
 * mixer, so that the mapping lives in one place.  Default: nothing.
 * Installed by InstallAudioHooks() (Shell/Audio/Install.hpp).
 */
inline Hook<void(unsigned percent)> set_master_volume{[](unsigned) {}};
