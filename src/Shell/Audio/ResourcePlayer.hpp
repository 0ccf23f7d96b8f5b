#pragma once

#include "PCMMixer.hpp"
#include "GlideComputer/GlideComputerHooks.hpp"

#include <list>
#include <mutex>
#include <span>

struct AirspaceInterceptSolution;

/** A queue of sample buffers played one after the other, not copied. */
class PCMBufferDataSource final : public PCMDataSource {
  std::mutex mutex;
  std::list<std::span<const std::int16_t>> queue;
  std::size_t queue_length = 0;
  std::size_t offset = 0;

public:
  bool IsBigEndian() const noexcept override {
    return false;
  }

  unsigned GetSampleRate() const noexcept override {
    return 44100;
  }

  std::size_t GetData(std::int16_t *buffer, std::size_t n) noexcept override;

  /** Appends @p samples; the new queue length. */
  std::size_t Add(std::span<const std::int16_t> samples);

  void Clear() noexcept;

  std::size_t GetQueueLength() noexcept;
};

/**
 * Plays the built-in sounds (raw 16-bit mono PCM at 44100 Hz) through
 * its own share of the process's mixer.
 */
class PCMResourcePlayer {
  std::mutex mutex;
  MixerPCMPlayer player;
  PCMBufferDataSource buffer;

public:
  ~PCMResourcePlayer() noexcept;

  /** Appends the sound behind what is playing. */
  bool Play(const char *name) noexcept;

  /** Replaces what is playing with the sounds, in order. */
  bool PlayList(std::span<const char *const> names) noexcept;
};

/** Makes @p player the process's resource player (null when it goes). */
void
SetPCMResourcePlayer(PCMResourcePlayer *player) noexcept;

/**
 * Plays the built-in sound @p name behind whatever is playing.  May be
 * called from any thread (the status messages call it from the thread
 * that adds one): the player's lock serialises the calls.  False when
 * the sound is unknown, nothing can play, or there is no player.
 */
bool
PlayResource(const char *name) noexcept;

/**
 * Cuts off whatever is playing and plays @p names in order; unknown
 * names are logged and skipped.  Any thread, as PlayResource().
 */
bool
PlayResources(std::span<const char *const> names) noexcept;

/** The announcement of a traffic alarm: level, clock position, vertical. */
TrafficAlarmSounds
GetTrafficAlarmSounds(std::uint8_t level, std::uint8_t clock,
                      std::uint8_t vertical) noexcept;

/**
 * The announcement of an airspace warning: inside (state 4), above
 * (reached straight up from below @p altitude) or near.
 */
const char *
ChooseAirspaceWarningSound(unsigned state,
                           const AirspaceInterceptSolution &solution,
                           double altitude) noexcept;

bool
PlayAirspaceWarningSound(unsigned state,
                         const AirspaceInterceptSolution &solution,
                         double altitude) noexcept;
