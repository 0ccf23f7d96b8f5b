#pragma once

#include "PCMPlayer.hpp"

#include <memory>
#include <mutex>

/** A source's sample scaled by the mix volume (percent, 0..100). */
constexpr std::int16_t
ScaleSample(std::int16_t s, unsigned volume) noexcept
{
  return volume == 0 ? 0 : std::int16_t(int(volume) * s / 100);
}

/** Limited to the 16-bit range. */
constexpr std::int16_t
ClampSample(int s) noexcept
{
  return std::int16_t(s < -32768 ? -32768 : s > 32767 ? 32767 : s);
}

/**
 * The mix volume of the master volume setting ("MasterAudioVolume",
 * 0..150 %): 100 % of the setting is half the mixer's range, so that
 * the pilot can go louder than the default.
 */
constexpr unsigned
MasterToMixVolume(unsigned master) noexcept
{
  if (master == 0)
    return 0;
  if (master < 100)
    return master * 50 / 100;
  if (master == 100)
    return 50;
  if (master >= 150)
    return 100;
  return master - 50;
}

/** Adds up to two sources sample by sample, scaled by a volume. */
class PCMMixerDataSource final : public PCMDataSource {
  const unsigned sample_rate;

  std::mutex mutex;
  unsigned volume = 50;
  PCMDataSource *sources[2]{nullptr, nullptr};

public:
  explicit PCMMixerDataSource(unsigned _sample_rate) noexcept
    :sample_rate(_sample_rate) {}

  bool IsBigEndian() const noexcept override {
    return false;
  }

  unsigned GetSampleRate() const noexcept override {
    return sample_rate;
  }

  std::size_t GetData(std::int16_t *buffer, std::size_t n) noexcept override;

  /** Into the first free slot; false when both are taken. */
  bool AddSource(PCMDataSource &source) noexcept;
  void RemoveSource(PCMDataSource &source) noexcept;
  bool Contains(const PCMDataSource &source) noexcept;

  /** percent, 0..100; takes effect at the next buffer */
  void SetVolume(unsigned volume) noexcept;
  unsigned GetVolume() noexcept;
};

/**
 * The process's mixer: the resource sounds and the vario tone both play
 * through it to the one output player.
 */
class PCMMixer {
  /* serialises adding and removing sources */
  std::mutex mutex;

  PCMMixerDataSource data_source;
  std::unique_ptr<PCMPlayer> player;

public:
  PCMMixer(unsigned sample_rate, std::unique_ptr<PCMPlayer> player) noexcept;
  ~PCMMixer() noexcept;

  /**
   * Puts @p source into the mix and (re)starts the output.  False, after
   * logging why, for a source of another rate, a full mixer or an output
   * that does not start.
   */
  bool AddSource(PCMDataSource &source) noexcept;
  void RemoveSource(PCMDataSource &source) noexcept;

  PCMMixerDataSource &GetDataSource() noexcept {
    return data_source;
  }

  PCMPlayer &GetPlayer() noexcept {
    return *player;
  }
};

/** The process's mixer (null outside a pass of the restart loop). */
PCMMixer *
GetPCMMixer() noexcept;

/** Makes @p mixer the process's mixer (null when it goes). */
void
SetPCMMixer(PCMMixer *mixer) noexcept;

/**
 * Applies the master volume setting (0..150 %) to the process's mixer;
 * nothing without one.
 */
void
SetMasterVolume(unsigned master) noexcept;

/**
 * A user's share of the process's mixer: starting puts the source into
 * the mix, stopping takes it out.  Never opens a device itself.
 */
class MixerPCMPlayer final : public PCMPlayer {
public:
  ~MixerPCMPlayer() noexcept override;

  bool Start(PCMDataSource &source) noexcept override;
  void Stop() noexcept override;

  bool IsPlaying() const noexcept {
    return source != nullptr;
  }
};
