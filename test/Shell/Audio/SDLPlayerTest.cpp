#include "AudioTestSupport.hpp"
#include "Shell/Audio/SDLPCMPlayer.hpp"

#include <SDL.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace AudioTest;
using namespace std::chrono_literals;

namespace {

/** SDL's dummy output, which runs the callback without a sound card. */
struct DummyAudio {
  bool ok;

  DummyAudio() : ok(SDL_AudioInit("dummy") == 0) {}
  ~DummyAudio() noexcept { SDL_AudioQuit(); }
};

/** Counts what it delivered, from the audio thread. */
class CountingSource final : public PCMDataSource {
  std::atomic<std::size_t> left;

public:
  std::atomic<std::size_t> delivered{0};

  explicit CountingSource(std::size_t n) noexcept : left(n) {}
  ~CountingSource() noexcept = default;

  bool IsBigEndian() const noexcept override { return false; }
  unsigned GetSampleRate() const noexcept override { return 44100; }

  std::size_t GetData(std::int16_t *buffer, std::size_t n) noexcept override {
    const std::size_t k = std::min<std::size_t>(n, left);
    std::fill_n(buffer, k, 1000);
    left -= k;
    delivered += k;
    return k;
  }
};

template<typename F>
bool
WaitUntil(F f, std::chrono::milliseconds timeout = 5s)
{
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!f()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

} // namespace

TEST(SDLPCMPlayer, PausesWhenTheMixRunsDryAndResumesWithoutReopening)
{
  DummyAudio audio;
  ASSERT_TRUE(audio.ok) << SDL_GetError();

  auto output = std::make_unique<SDLPCMPlayer>();
  auto &player = *output;
  PCMMixer mixer{44100, std::move(output)};
  SetPCMMixer(&mixer);

  CountingSource first{100};
  ASSERT_TRUE(mixer.AddSource(first));
  const SDL_AudioDeviceID device = player.GetDevice();
  ASSERT_NE(device, 0u);

  /* the source runs dry; the next callback gets nothing and pauses the
     device from inside (SDL's device lock is recursive) */
  EXPECT_TRUE(WaitUntil([&]{
    return SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_PAUSED;
  }));
  EXPECT_EQ(first.delivered.load(), 100u);
  EXPECT_FALSE(mixer.GetDataSource().Contains(first));

  CountingSource second{5000};
  ASSERT_TRUE(mixer.AddSource(second));
  EXPECT_EQ(player.GetDevice(), device);
  EXPECT_TRUE(WaitUntil([&]{ return second.delivered.load() == 5000; }));
  EXPECT_TRUE(WaitUntil([&]{
    return SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_PAUSED;
  }));

  SetPCMMixer(nullptr);
}

TEST(SDLPCMPlayer, FailsQuietlyWithoutAudio)
{
  /* the audio subsystem is down: the start fails, logged, nothing thrown */
  SDL_AudioQuit();
  LogCapture log;
  ScopedMixer fake;  /* keeps the global mixer out of the way */
  SDLPCMPlayer player;
  CountingSource s{10};
  EXPECT_FALSE(player.Start(s));
  EXPECT_EQ(player.GetDevice(), 0u);
  EXPECT_NE(log.Get().find("SDLPCMPlayer: SDL_OpenAudioDevice failed: "),
            std::string::npos) << log.Get();
}
