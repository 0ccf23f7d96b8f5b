#include "VarioSynthesiser.hpp"
#include "Foundation/Math/TonePhase.hpp"
#include "FlightData/Settings/UISettings.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace {

struct SineTable {
  std::array<std::int16_t, TONE_SINE_TABLE_SIZE> values;

  SineTable() noexcept {
    for (unsigned i = 0; i < values.size(); ++i)
      values[i] = std::int16_t(std::lround(1024 * std::sin(2 * M_PI * i /
                                                           TONE_SINE_TABLE_SIZE)));
  }
};

const SineTable sine_table;

/** The highest frequency that a 44100 Hz output carries. */
constexpr unsigned MAX_TONE_FREQUENCY = 22050;

} // namespace

void
ToneSynthesiser::SetTone(unsigned frequency) noexcept
{
  increment = TonePhaseStep(frequency, sample_rate);
}

void
ToneSynthesiser::Synthesise(std::int16_t *buffer, std::size_t n) noexcept
{
  const int v = int(volume.load(std::memory_order_relaxed));
  for (std::size_t i = 0; i < n; ++i) {
    buffer[i] = std::int16_t(sine_table.values[phase] * v * 31 / 100);
    phase = (phase + increment) % TONE_SINE_TABLE_SIZE;
  }
}

unsigned
VarioSynthesiser::VarioToFrequency(int c) const noexcept
{
  c = std::clamp(c, -500, 500);
  const int zero = int(zero_frequency);
  if (c <= 0)
    return unsigned(zero - (zero - int(min_frequency)) * c / -500);
  return unsigned(zero + (int(max_frequency) - zero) * c / 500);
}

void
VarioSynthesiser::SetVario(double vario) noexcept
{
  const std::lock_guard lock{mutex};

  if (!std::isfinite(vario)) {
    SetSilenceLocked();
    return;
  }

  const int a = int(std::clamp(vario * 100, -1e6, 1e6));
  const int c = std::clamp(a, -500, 500);

  if (dead_band_enabled && c >= min_dead && c <= max_dead) {
    SetSilenceLocked();
    return;
  }

  SetTone(VarioToFrequency(c));

  if (a <= 0) {
    audible_count = 1;
    silence_count = 0;
    return;
  }

  const unsigned period = min_period_ms +
    (max_period_ms - min_period_ms) * unsigned(500 - c) / 500;
  const std::uint32_t total = period * sample_rate;
  silence_count = total / 3000;
  audible_count = total / 1000 - silence_count;

  audible_remaining = std::min(audible_remaining, audible_count);
  silence_remaining = std::min(silence_remaining, silence_count);
}

void
VarioSynthesiser::SetSilence() noexcept
{
  const std::lock_guard lock{mutex};
  SetSilenceLocked();
}

void
VarioSynthesiser::SetSilenceLocked() noexcept
{
  audible_count = 0;
  silence_count = 1;
  audible_remaining = std::min<std::size_t>(audible_remaining, 1);
  silence_remaining = 0;
}

void
VarioSynthesiser::SetSettings(const VarioSoundSettings &s) noexcept
{
  /* out of order: sorted, so that pitch still rises with the climb */
  std::array<unsigned, 3> f{
    std::min<unsigned>(s.min_frequency, MAX_TONE_FREQUENCY),
    std::min<unsigned>(s.zero_frequency, MAX_TONE_FREQUENCY),
    std::min<unsigned>(s.max_frequency, MAX_TONE_FREQUENCY),
  };
  std::sort(f.begin(), f.end());

  const unsigned p_min = std::min(s.min_period_ms, s.max_period_ms);
  const unsigned p_max = std::max(s.min_period_ms, s.max_period_ms);

  const auto to_cm = [](double v) {
    return std::isfinite(v) ? int(std::clamp(v * 100, -1e6, 1e6)) : 0;
  };

  {
    const std::lock_guard lock{mutex};
    dead_band_enabled = s.dead_band_enabled;
  }
  {
    const std::lock_guard lock{mutex};
    min_frequency = f[0];
    zero_frequency = f[1];
    max_frequency = f[2];
  }
  {
    const std::lock_guard lock{mutex};
    /* a period beyond a minute would overflow the sample count */
    min_period_ms = std::min(p_min, 60000u);
    max_period_ms = std::min(p_max, 60000u);
  }
  {
    const std::lock_guard lock{mutex};
    min_dead = to_cm(s.min_dead);
    max_dead = to_cm(s.max_dead);
  }
}

void
VarioSynthesiser::Synthesise(std::int16_t *buffer, std::size_t n) noexcept
{
  const std::lock_guard lock{mutex};

  if (silence_count == 0) {
    ToneSynthesiser::Synthesise(buffer, n);
    return;
  }

  while (n > 0) {
    if (audible_remaining == 0 && silence_remaining == 0) {
      audible_remaining = audible_count;
      silence_remaining = silence_count;
    }

    if (audible_remaining > 0) {
      const std::size_t k = std::min(audible_remaining, n);
      ToneSynthesiser::Synthesise(buffer, k);
      buffer += k;
      n -= k;
      audible_remaining -= k;

      if (audible_remaining == 0 && silence_remaining > 0) {
        /* finish the sine period: every beep ends at a zero crossing */
        audible_remaining = SamplesToZero();
        if (audible_remaining == 0)
          RestartPhase();
      }
    } else {
      const std::size_t k = audible_count == 0
        ? n
        : std::min(silence_remaining, n);
      std::fill_n(buffer, k, 0);
      buffer += k;
      n -= k;
      if (audible_count == 0)
        /* silence mode: unbounded, the next tone cuts it to one silent
           part */
        silence_remaining = SIZE_MAX;
      else
        silence_remaining -= k;
    }
  }
}
