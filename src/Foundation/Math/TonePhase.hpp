#pragma once

#include <cstdint>

/** Entries of one period of the tone synthesiser's sine table. */
inline constexpr unsigned TONE_SINE_TABLE_SIZE = 4096;

/**
 * The sine-table entries a tone of @p frequency Hz advances per sample
 * at @p sample_rate: the frequency rounds down to a multiple of
 * sample_rate / 4096.  In 64 bits, since frequency × 4096 overflows 32
 * bits from about 1 MHz.  A sample rate of 0 gives 0.
 */
constexpr std::uint32_t
TonePhaseStep(std::uint32_t frequency, std::uint32_t sample_rate) noexcept
{
  if (sample_rate == 0)
    return 0;
  return static_cast<std::uint32_t>(std::uint64_t{frequency} *
                                    TONE_SINE_TABLE_SIZE / sample_rate);
}
