#pragma once

#include "PCMPlayer.hpp"

#include <atomic>
#include <mutex>

struct VarioSoundSettings;

/** A source that never runs dry: it computes every sample asked for. */
class PCMSynthesiser : public PCMDataSource {
public:
  std::size_t GetData(std::int16_t *buffer, std::size_t n) noexcept override {
    Synthesise(buffer, n);
    return n;
  }

  virtual void Synthesise(std::int16_t *buffer, std::size_t n) noexcept = 0;

protected:
  ~PCMSynthesiser() noexcept = default;
};

/** A sine tone from a 4096-entry table. */
class ToneSynthesiser : public PCMSynthesiser {
  /** percent; read by the audio thread without a lock */
  std::atomic<unsigned> volume{100};

protected:
  unsigned phase = 0, increment = 0;
  const unsigned sample_rate;

public:
  explicit ToneSynthesiser(unsigned _sample_rate = 44100) noexcept
    :sample_rate(_sample_rate) {}

  bool IsBigEndian() const noexcept override {
    return false;
  }

  unsigned GetSampleRate() const noexcept override {
    return sample_rate;
  }

  void SetVolume(unsigned _volume) noexcept {
    volume.store(_volume < 100 ? _volume : 100, std::memory_order_relaxed);
  }

  /** Changes the pitch and keeps the phase: the wave goes on without a jump. */
  void SetTone(unsigned frequency) noexcept;

  unsigned GetIncrement() const noexcept {
    return increment;
  }

  void Synthesise(std::int16_t *buffer, std::size_t n) noexcept override;

protected:
  /** Samples until the wave crosses zero upwards at the table's end. */
  unsigned SamplesToZero() const noexcept {
    if (increment == 0 || phase < increment)
      return 0;
    return (4096 - phase) / increment;
  }

  void RestartPhase() noexcept {
    phase = 0;
  }
};

/**
 * The audio vario's tone: steady in sink, beeps in climb, pitch and
 * period from the settings.
 */
class VarioSynthesiser final : public ToneSynthesiser {
  std::mutex mutex;

  std::size_t audible_count = 0, silence_count = 1;
  std::size_t audible_remaining = 0, silence_remaining = 0;

  bool dead_band_enabled = false;
  unsigned min_frequency = 200, zero_frequency = 500, max_frequency = 1500;
  unsigned min_period_ms = 150, max_period_ms = 600;
  int min_dead = -30, max_dead = 10;

public:
  using ToneSynthesiser::ToneSynthesiser;

  /** @param vario vertical speed, m/s */
  void SetVario(double vario) noexcept;
  void SetSilence() noexcept;

  /**
   * Takes the tone settings (not the volume, not the on/off switch).
   * Frequencies are limited to 22050 Hz and, where the settings are out
   * of order, put in order; settings in order are kept as they are.
   */
  void SetSettings(const VarioSoundSettings &settings) noexcept;

  void Synthesise(std::int16_t *buffer, std::size_t n) noexcept override;

  /** The tone frequency at @p c cm/s (limited to ±500). */
  unsigned VarioToFrequency(int c) const noexcept;

  struct Pattern {
    std::size_t audible, silence;
  };

  Pattern GetPattern() noexcept {
    const std::lock_guard lock{mutex};
    return {audible_count, silence_count};
  }

private:
  void SetSilenceLocked() noexcept;
};
