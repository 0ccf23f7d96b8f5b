#pragma once

#include <memory>

class PCMMixer;
class PCMResourcePlayer;

/**
 * Installs the sound hooks: the built-in sounds, the traffic and
 * airspace announcements, the master volume and the audio vario.  Each
 * finds its object when called, so that they are installed once before
 * any pass of the restart loop.
 */
void
InstallAudioHooks() noexcept;

/**
 * The sound objects of one pass of the restart loop: the mixer over the
 * SDL output and the resource player.  Nothing opens a device until the
 * first sound, and a missing device only leaves the program silent.
 */
class AudioPass {
  std::unique_ptr<PCMMixer> mixer;
  std::unique_ptr<PCMResourcePlayer> resource_player;

public:
  AudioPass();
  ~AudioPass() noexcept;

  AudioPass(const AudioPass &) = delete;
  AudioPass &operator=(const AudioPass &) = delete;
};
