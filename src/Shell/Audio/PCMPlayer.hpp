#pragma once

#include <cstddef>
#include <cstdint>

/**
 * A producer of mono signed 16-bit samples.  Sources are owned and
 * destroyed through their concrete types.
 */
class PCMDataSource {
public:
  /** The samples are byte-swapped against the machine order. */
  virtual bool IsBigEndian() const noexcept = 0;

  virtual unsigned GetSampleRate() const noexcept = 0;

  /**
   * Writes up to @p n samples; fewer than @p n means the source has
   * nothing more for now.
   */
  virtual std::size_t GetData(std::int16_t *buffer, std::size_t n) noexcept = 0;

protected:
  ~PCMDataSource() noexcept = default;
};

/** An output of one source at a time. */
class PCMPlayer {
protected:
  PCMDataSource *source = nullptr;

  /** channels of the output; the source's mono samples are widened */
  unsigned channels = 1;

public:
  PCMPlayer() noexcept = default;
  virtual ~PCMPlayer() noexcept = default;

  PCMPlayer(const PCMPlayer &) = delete;
  PCMPlayer &operator=(const PCMPlayer &) = delete;

  virtual bool Start(PCMDataSource &source) noexcept = 0;
  virtual void Stop() noexcept = 0;

  unsigned GetChannels() const noexcept {
    return channels;
  }

  /**
   * Asks the source for @p frames mono samples and widens them in place
   * to the channel count; what the source did not deliver is zero.
   * Returns the frames the source delivered.
   */
  std::size_t FillPCM(std::int16_t *buffer, std::size_t frames) noexcept;
};

/** Widens @p n mono samples in place to @p channels interleaved channels. */
void
WidenMonoInPlace(std::int16_t *buffer, std::size_t n,
                 unsigned channels) noexcept;
