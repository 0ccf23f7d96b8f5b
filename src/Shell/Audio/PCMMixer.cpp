#include "PCMMixer.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <algorithm>

static PCMMixer *global_mixer = nullptr;

PCMMixer *
GetPCMMixer() noexcept
{
  return global_mixer;
}

void
SetPCMMixer(PCMMixer *mixer) noexcept
{
  global_mixer = mixer;
}

void
SetMasterVolume(unsigned master) noexcept
{
  if (global_mixer != nullptr)
    global_mixer->GetDataSource().SetVolume(MasterToMixVolume(master));
}

static void
ScaleInPlace(std::int16_t *p, std::size_t n, unsigned volume) noexcept
{
  for (std::size_t i = 0; i < n; ++i)
    p[i] = ScaleSample(p[i], volume);
}

static void
ByteSwapInPlace(std::int16_t *p, std::size_t n) noexcept
{
  for (std::size_t i = 0; i < n; ++i) {
    const auto u = std::uint16_t(p[i]);
    p[i] = std::int16_t(std::uint16_t((u << 8) | (u >> 8)));
  }
}

std::size_t
PCMMixerDataSource::GetData(std::int16_t *buffer, std::size_t n) noexcept
{
  const std::lock_guard lock{mutex};

  std::size_t filled = 0;
  bool finished[2]{false, false};

  for (unsigned slot = 0; slot < 2; ++slot) {
    PCMDataSource *s = sources[slot];
    if (s == nullptr)
      continue;

    const bool swapped = s->IsBigEndian();

    if (filled == 0) {
      filled = std::min(s->GetData(buffer, n), n);
      if (filled == 0) {
        finished[slot] = true;
        continue;
      }

      if (swapped)
        ByteSwapInPlace(buffer, filled);
      ScaleInPlace(buffer, filled, volume);
      continue;
    }

    /* over the part already filled, in chunks */
    std::size_t offset = 0;
    while (offset < filled) {
      std::int16_t chunk[1024];
      const std::size_t k = std::min<std::size_t>(filled - offset, 1024);
      const std::size_t m = std::min(s->GetData(chunk, k), k);
      if (swapped)
        ByteSwapInPlace(chunk, m);

      std::int16_t *dest = buffer + offset;
      if (volume == 0)
        std::fill_n(dest, m, 0);
      else
        for (std::size_t i = 0; i < m; ++i)
          /* the sum saturates: a wrapped sum would crack at full scale */
          dest[i] = ClampSample(int(dest[i]) +
                                ClampSample(int(volume) * chunk[i] / 100));

      offset += m;
      if (m < k) {
        finished[slot] = true;
        break;
      }
    }

    if (!finished[slot] && filled < n) {
      const std::size_t want = n - filled;
      const std::size_t m = std::min(s->GetData(buffer + filled, want), want);
      if (swapped)
        ByteSwapInPlace(buffer + filled, m);
      ScaleInPlace(buffer + filled, m, volume);
      if (m < want)
        finished[slot] = true;
      filled += m;
    }
  }

  for (unsigned slot = 0; slot < 2; ++slot)
    if (finished[slot])
      sources[slot] = nullptr;

  return filled;
}

bool
PCMMixerDataSource::AddSource(PCMDataSource &source) noexcept
{
  const std::lock_guard lock{mutex};
  for (auto &slot : sources) {
    if (slot == nullptr) {
      slot = &source;
      return true;
    }
  }
  return false;
}

void
PCMMixerDataSource::RemoveSource(PCMDataSource &source) noexcept
{
  const std::lock_guard lock{mutex};
  if (sources[0] == &source)
    sources[0] = nullptr;
  else if (sources[1] == &source)
    sources[1] = nullptr;
}

bool
PCMMixerDataSource::Contains(const PCMDataSource &source) noexcept
{
  const std::lock_guard lock{mutex};
  return sources[0] == &source || sources[1] == &source;
}

void
PCMMixerDataSource::SetVolume(unsigned _volume) noexcept
{
  const std::lock_guard lock{mutex};
  volume = std::min(_volume, 100u);
}

unsigned
PCMMixerDataSource::GetVolume() noexcept
{
  const std::lock_guard lock{mutex};
  return volume;
}

PCMMixer::PCMMixer(unsigned sample_rate,
                   std::unique_ptr<PCMPlayer> _player) noexcept
  :data_source(sample_rate), player(std::move(_player))
{
}

PCMMixer::~PCMMixer() noexcept
{
  /* the output goes first: its callback reads the data source */
  player.reset();
}

bool
PCMMixer::AddSource(PCMDataSource &source) noexcept
{
  const unsigned rate = source.GetSampleRate();
  if (rate != data_source.GetSampleRate()) {
    LogFormat("Cannot playback PCM data source with sample rate {} Hz, mixer sample rate is {} Hz",
              rate, data_source.GetSampleRate());
    return false;
  }

  const std::lock_guard lock{mutex};
  if (!data_source.AddSource(source)) {
    LogString("Cannot handle PCM data source to mixer: mixer capacity exceeded");
    return false;
  }

  if (!player->Start(data_source)) {
    data_source.RemoveSource(source);
    return false;
  }

  return true;
}

void
PCMMixer::RemoveSource(PCMDataSource &source) noexcept
{
  const std::lock_guard lock{mutex};
  data_source.RemoveSource(source);
}

MixerPCMPlayer::~MixerPCMPlayer() noexcept
{
  Stop();
}

bool
MixerPCMPlayer::Start(PCMDataSource &new_source) noexcept
{
  Stop();

  auto *mixer = GetPCMMixer();
  if (mixer == nullptr || !mixer->AddSource(new_source))
    return false;

  source = &new_source;
  return true;
}

void
MixerPCMPlayer::Stop() noexcept
{
  if (source == nullptr)
    return;

  if (auto *mixer = GetPCMMixer())
    mixer->RemoveSource(*source);
  source = nullptr;
}
