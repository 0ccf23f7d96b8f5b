#include "ResourcePlayer.hpp"
#include "Foundation/Resources/Resources.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Geodata/Airspace/AirspaceInterceptSolution.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>

std::size_t
PCMBufferDataSource::GetData(std::int16_t *dest, std::size_t n) noexcept
{
  const std::lock_guard lock{mutex};

  std::size_t copied = 0;
  while (copied < n && !queue.empty()) {
    const auto &front = queue.front();
    const std::size_t k = std::min(front.size() - offset, n - copied);
    std::copy_n(front.data() + offset, k, dest + copied);
    copied += k;
    offset += k;
    if (offset >= front.size()) {
      queue.pop_front();
      --queue_length;
      offset = 0;
    }
  }

  return copied;
}

std::size_t
PCMBufferDataSource::Add(std::span<const std::int16_t> samples)
{
  const std::lock_guard lock{mutex};
  queue.push_back(samples);
  if (++queue_length == 1)
    offset = 0;
  return queue_length;
}

void
PCMBufferDataSource::Clear() noexcept
{
  const std::lock_guard lock{mutex};
  queue.clear();
  queue_length = 0;
  offset = 0;
}

std::size_t
PCMBufferDataSource::GetQueueLength() noexcept
{
  const std::lock_guard lock{mutex};
  return queue_length;
}

/** The samples of a built-in sound, or an empty span after logging. */
static std::span<const std::int16_t>
FindSound(const char *name) noexcept
{
  const auto data = name != nullptr ? FindResource(name, "WAVE")
                                    : std::span<const std::byte>{};
  if (data.data() == nullptr) {
    LogFormat("PCM resource not found: {}", name != nullptr ? name : "");
    return {};
  }

  /* the generated resources are 2-byte aligned sample arrays */
  return {reinterpret_cast<const std::int16_t *>(data.data()),
          data.size() / sizeof(std::int16_t)};
}

PCMResourcePlayer::~PCMResourcePlayer() noexcept
{
  const std::lock_guard lock{mutex};
  player.Stop();
  buffer.Clear();
}

bool
PCMResourcePlayer::Play(const char *name) noexcept
{
  const auto samples = FindSound(name);
  if (samples.data() == nullptr)
    return false;

  const std::lock_guard lock{mutex};
  std::size_t length;
  try {
    length = buffer.Add(samples);
  } catch (...) {
    return false;
  }

  if (length == 1) {
    if (!player.Start(buffer)) {
      buffer.Clear();
      return false;
    }
    return true;
  }

  if (!player.Start(buffer))
    LogString("PCMResourcePlayer: failed to re-add buffer source");
  return true;
}

bool
PCMResourcePlayer::PlayList(std::span<const char *const> names) noexcept
{
  const std::lock_guard lock{mutex};
  buffer.Clear();

  bool added = false;
  for (const char *name : names) {
    const auto samples = FindSound(name);
    if (samples.data() == nullptr)
      continue;
    try {
      buffer.Add(samples);
      added = true;
    } catch (...) {
    }
  }

  if (!added)
    return false;

  if (!player.Start(buffer)) {
    buffer.Clear();
    return false;
  }
  return true;
}

/* any thread may play: the pointer is read atomically */
static std::atomic<PCMResourcePlayer *> resource_player{nullptr};

void
SetPCMResourcePlayer(PCMResourcePlayer *player) noexcept
{
  resource_player = player;
}

bool
PlayResource(const char *name) noexcept
{
  auto *p = resource_player.load();
  return p != nullptr && p->Play(name);
}

bool
PlayResources(std::span<const char *const> names) noexcept
{
  auto *p = resource_player.load();
  return p != nullptr && p->PlayList(names);
}

TrafficAlarmSounds
GetTrafficAlarmSounds(std::uint8_t level, std::uint8_t clock,
                      std::uint8_t vertical) noexcept
{
  static constexpr const char *clock_sounds[12] = {
    "IDR_WAV_OCLOCK_1", "IDR_WAV_OCLOCK_2", "IDR_WAV_OCLOCK_3",
    "IDR_WAV_OCLOCK_4", "IDR_WAV_OCLOCK_5", "IDR_WAV_OCLOCK_6",
    "IDR_WAV_OCLOCK_7", "IDR_WAV_OCLOCK_8", "IDR_WAV_OCLOCK_9",
    "IDR_WAV_OCLOCK_10", "IDR_WAV_OCLOCK_11", "IDR_WAV_OCLOCK_12",
  };

  TrafficAlarmSounds result{};
  std::size_t n = 0;

  result[n++] = level == 2 ? "IDR_WAV_TRAFFIC_IMPORTANT"
    : level == 3 ? "IDR_WAV_TRAFFIC_URGENT"
    : "IDR_WAV_TRAFFIC_LOW";

  if (clock >= 1 && clock <= 12)
    result[n++] = clock_sounds[clock - 1];

  switch (vertical) {
  case 1:
    result[n++] = "IDR_WAV_LEVEL";
    break;
  case 2:
    result[n++] = "IDR_WAV_ABOVE";
    break;
  case 3:
    result[n++] = "IDR_WAV_BELOW";
    break;
  default:
    break;
  }

  return result;
}

const char *
ChooseAirspaceWarningSound(unsigned state,
                           const AirspaceInterceptSolution &solution,
                           double altitude) noexcept
{
  if (state == 4)
    return "IDR_WAV_AIRSPACE_INSIDE";

  if (solution.elapsed_time >= 0 && solution.distance <= 0 &&
      solution.altitude > altitude)
    return "IDR_WAV_AIRSPACE_ABOVE";

  return "IDR_WAV_AIRSPACE_NEAR";
}

bool
PlayAirspaceWarningSound(unsigned state,
                         const AirspaceInterceptSolution &solution,
                         double altitude) noexcept
{
  const char *name = ChooseAirspaceWarningSound(state, solution, altitude);
  return PlayResources({&name, 1});
}
