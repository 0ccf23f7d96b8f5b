#pragma once

#include "PCMPlayer.hpp"

#include <SDL_audio.h>

#include <vector>

/**
 * Plays one source on SDL's default output device.  The device opens
 * on the first start, pauses itself when the source delivers nothing and
 * resumes at the next start with a source of the same rate.  The SDL
 * audio subsystem must be initialised; when it is not, or no device
 * opens, Start() logs why and returns false.
 */
class SDLPCMPlayer final : public PCMPlayer {
  SDL_AudioDeviceID device = 0;
  SDL_AudioFormat format = AUDIO_S16LSB;

  /** staging area for devices that take float samples */
  std::vector<std::int16_t> buffer;

public:
  ~SDLPCMPlayer() noexcept override;

  bool Start(PCMDataSource &source) noexcept override;
  void Stop() noexcept override;

  SDL_AudioDeviceID GetDevice() const noexcept {
    return device;
  }

  SDL_AudioFormat GetFormat() const noexcept {
    return format;
  }

private:
  void Callback(std::uint8_t *stream, std::size_t len) noexcept;
  static void AudioCallback(void *userdata, Uint8 *stream, int len) noexcept;
};

/** s / 32768 for each of @p n samples. */
void
ConvertSamplesToFloat(const std::int16_t *src, float *dest,
                      std::size_t n) noexcept;
