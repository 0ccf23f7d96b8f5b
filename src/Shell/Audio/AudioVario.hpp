#pragma once

#include <optional>

struct VarioSoundSettings;
struct AudioVarioInput;

/** The audio vario exists on this platform. */
constexpr bool
HaveAudioVario() noexcept
{
  return true;
}

/**
 * What the audio vario sounds (m/s, ±5 at most for speed to fly), or
 * nothing.  @p automatic: switching mode "Auto"; @p manual_stf: the
 * manual selection chose speed to fly.
 */
std::optional<double>
ComputeAudioVarioValue(const AudioVarioInput &input, bool automatic,
                       bool manual_stf) noexcept;

/** Creates the vario tone and its share of the mixer, silent and stopped. */
void
InitialiseAudioVario() noexcept;

void
DeinitialiseAudioVario() noexcept;

/** Takes the settings; starts or stops the tone.  UI thread. */
void
ApplyVarioSoundSettings(const VarioSoundSettings &settings) noexcept;

/** The merge thread's update after each merge. */
void
UpdateAudioVario(const AudioVarioInput &input) noexcept;
