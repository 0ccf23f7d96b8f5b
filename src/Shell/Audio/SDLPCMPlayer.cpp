#include "SDLPCMPlayer.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <algorithm>
#include <cstring>

void
ConvertSamplesToFloat(const std::int16_t *src, float *dest,
                      std::size_t n) noexcept
{
  for (std::size_t i = 0; i < n; ++i)
    dest[i] = float(src[i]) * (1.f / 32768.f);
}

SDLPCMPlayer::~SDLPCMPlayer() noexcept
{
  Stop();
}

bool
SDLPCMPlayer::Start(PCMDataSource &new_source) noexcept
{
  const unsigned rate = new_source.GetSampleRate();

  if (source != nullptr && device != 0) {
    if (source->GetSampleRate() == rate) {
      SDL_LockAudioDevice(device);
      source = &new_source;
      SDL_UnlockAudioDevice(device);
      SDL_PauseAudioDevice(device, 0);
      return true;
    }
    Stop();
  } else if (device != 0) {
    /* paused and left without a source: reopen with the new rate */
    Stop();
  }

  SDL_AudioSpec wanted{};
  wanted.freq = int(rate);
  wanted.format = AUDIO_S16LSB;
  wanted.channels = 1;
  wanted.samples = 4096;
  wanted.callback = AudioCallback;
  wanted.userdata = this;

  SDL_AudioSpec obtained{};
  device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained,
                               SDL_AUDIO_ALLOW_FORMAT_CHANGE |
                               SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (device == 0) {
    LogFormat("SDLPCMPlayer: SDL_OpenAudioDevice failed: {}", SDL_GetError());
    return false;
  }

  LogFormat("SDLPCMPlayer: opened audio device rate={} format={} channels={}",
            obtained.freq, unsigned(obtained.format), unsigned(obtained.channels));

  channels = std::max<unsigned>(obtained.channels, 1);
  format = obtained.format;

  if (format == AUDIO_F32LSB) {
    try {
      buffer.resize(std::size_t(channels) * obtained.samples);
    } catch (...) {
      LogString("SDLPCMPlayer: out of memory");
      Stop();
      return false;
    }
  } else if (format != AUDIO_S16LSB) {
    LogFormat("SDLPCMPlayer: unsupported audio format {}", unsigned(format));
    Stop();
    return false;
  }

  SDL_LockAudioDevice(device);
  source = &new_source;
  SDL_UnlockAudioDevice(device);
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void
SDLPCMPlayer::Stop() noexcept
{
  if (device != 0) {
    SDL_CloseAudioDevice(device);
    device = 0;
  }

  source = nullptr;
  channels = 1;
  format = AUDIO_S16LSB;
  buffer.clear();
}

void
SDLPCMPlayer::Callback(std::uint8_t *stream, std::size_t len) noexcept
{
  const unsigned c = channels;
  std::size_t n;

  if (format == AUDIO_F32LSB) {
    const std::size_t frames = len / (c * sizeof(float));
    const std::size_t samples = frames * c;
    if (buffer.size() < samples) {
      /* only when SDL hands out more than it promised at the open */
      try {
        buffer.resize(samples);
      } catch (...) {
        std::memset(stream, 0, len);
        return;
      }
    }

    n = FillPCM(buffer.data(), frames);
    ConvertSamplesToFloat(buffer.data(), reinterpret_cast<float *>(stream),
                          samples);
    std::memset(stream + samples * sizeof(float), 0,
                len - samples * sizeof(float));
  } else {
    const std::size_t frames = len / (c * sizeof(std::int16_t));
    n = FillPCM(reinterpret_cast<std::int16_t *>(stream), frames);
    const std::size_t used = frames * c * sizeof(std::int16_t);
    std::memset(stream + used, 0, len - used);
  }

  if (n == 0)
    /* SDL's device lock is recursive: this runs under it */
    SDL_PauseAudioDevice(device, 1);
}

void
SDLPCMPlayer::AudioCallback(void *userdata, Uint8 *stream, int len) noexcept
{
  static_cast<SDLPCMPlayer *>(userdata)->Callback(stream, std::size_t(len));
}
