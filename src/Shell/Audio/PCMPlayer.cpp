#include "PCMPlayer.hpp"

#include <algorithm>

void
WidenMonoInPlace(std::int16_t *buffer, std::size_t n, unsigned channels) noexcept
{
  if (channels <= 1)
    return;

  /* from the last to the first, so that no sample is overwritten before
     it was spread */
  for (std::size_t i = n; i-- > 0;) {
    const std::int16_t s = buffer[i];
    std::fill_n(buffer + i * channels, channels, s);
  }
}

std::size_t
PCMPlayer::FillPCM(std::int16_t *buffer, std::size_t frames) noexcept
{
  const std::size_t n = source != nullptr
    ? std::min(source->GetData(buffer, frames), frames)
    : 0;

  WidenMonoInPlace(buffer, n, channels);
  std::fill(buffer + n * channels, buffer + frames * channels, 0);
  return n;
}
