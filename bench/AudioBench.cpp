// The sound's sample loop: the mixer's buffer of 4096 frames with the
// built-in sound queue and the beeping vario tone both playing, in µs per
// buffer and as a share of the 93 ms the buffer lasts; the vario tone's
// speed against real time.  A counting allocator shows that the sample
// loop allocates nothing.  Beside them, sox does the same work: it mixes
// the same two streams (sox -m) and synthesises the same tone.

#include "Shell/Audio/PCMMixer.hpp"
#include "Shell/Audio/ResourcePlayer.hpp"
#include "Shell/Audio/VarioSynthesiser.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Foundation/Resources/Resources.hpp"

#include "CountingAllocator.hpp"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr std::size_t FRAMES = 4096;
constexpr double BUFFER_US = FRAMES * 1e6 / 44100;

const char *const sound_names[] = {
  "IDR_WAV_TRAFFIC_URGENT", "IDR_WAV_OCLOCK_12", "IDR_WAV_ABOVE",
  "IDR_WAV_AIRSPACE_NEAR", "IDR_WAV_BEEPBWEEP", "IDR_FAIL",
};

std::span<const std::int16_t>
Sound(const char *name)
{
  const auto d = FindResource(name);
  return {reinterpret_cast<const std::int16_t *>(d.data()), d.size() / 2};
}

void
FillQueue(PCMBufferDataSource &queue)
{
  while (queue.GetQueueLength() < 64)
    for (const char *name : sound_names)
      queue.Add(Sound(name));
}

void
SetUpTone(VarioSynthesiser &tone)
{
  VarioSoundSettings s;
  s.SetDefaults();
  tone.SetSettings(s);
  tone.SetVolume(80);
  tone.SetVario(1);  /* 700 Hz beeps */
}

void
MixerBuffer(benchmark::State &state)
{
  PCMMixerDataSource mixer{44100};
  mixer.SetVolume(50);
  PCMBufferDataSource queue;
  VarioSynthesiser tone;
  SetUpTone(tone);

  std::vector<std::int16_t> buffer(FRAMES);
  unsigned long loop_allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    FillQueue(queue);
    if (!mixer.Contains(queue))
      mixer.AddSource(queue);
    if (!mixer.Contains(tone))
      mixer.AddSource(tone);
    state.ResumeTiming();

    const auto before = bench::allocations.load();
    benchmark::DoNotOptimize(mixer.GetData(buffer.data(), FRAMES));
    loop_allocations += bench::allocations.load() - before;
  }

  state.counters["allocations"] = double(loop_allocations);
  /* time per buffer over the buffer's duration, in percent */
  state.counters["share_of_buffer_%"] = benchmark::Counter(
    BUFFER_US * 1e-8, benchmark::Counter::kIsIterationInvariantRate |
    benchmark::Counter::kInvert);
}

void
ToneSecond(benchmark::State &state)
{
  VarioSynthesiser tone;
  SetUpTone(tone);
  std::vector<std::int16_t> buffer(44100);
  unsigned long loop_allocations = 0;
  for (auto _ : state) {
    const auto before = bench::allocations.load();
    tone.GetData(buffer.data(), buffer.size());
    loop_allocations += bench::allocations.load() - before;
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["allocations"] = double(loop_allocations);
  /* seconds of sound per second of work */
  state.counters["x_real_time"] = benchmark::Counter(
    1, benchmark::Counter::kIsIterationInvariantRate);
}

/** The same work for sox: two 60 s streams mixed, a 60 s tone made. */
void
Sox()
{
  if (std::system("command -v sox >/dev/null 2>&1") != 0) {
    std::printf("\nsox is missing (scripts/install-deps --bench installs it)\n");
    return;
  }

  constexpr std::size_t seconds = 60, n = seconds * 44100;
  const std::string dir = "/tmp/audiobench-sox";
  std::system(("mkdir -p " + dir).c_str());

  PCMBufferDataSource queue;
  VarioSynthesiser tone;
  SetUpTone(tone);
  std::vector<std::int16_t> a(n), b(n);
  std::size_t filled = 0;
  while (filled < n) {
    FillQueue(queue);
    filled += queue.GetData(a.data() + filled, n - filled);
  }
  tone.GetData(b.data(), n);
  std::ofstream(dir + "/queue.raw", std::ios::binary)
    .write(reinterpret_cast<const char *>(a.data()), n * 2);
  std::ofstream(dir + "/tone.raw", std::ios::binary)
    .write(reinterpret_cast<const char *>(b.data()), n * 2);

  const auto run = [](const std::string &command) {
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double us = std::chrono::duration<double, std::micro>(
      std::chrono::steady_clock::now() - start).count();
    return status == 0 ? us : -1.;
  };

  const std::string raw = "-t raw -r 44100 -e signed-integer -b 16 -c 1 ";
  const double mix = run("sox -m " + raw + dir + "/queue.raw " + raw + dir +
                         "/tone.raw " + raw + dir + "/mixed.raw");
  const double synth = run("sox -n " + raw + dir +
                           "/sine.raw synth " + std::to_string(seconds) +
                           " sine 700");
  const double buffers = double(n) / FRAMES;

  std::printf("\nsox on the same %zu s (process start included):\n", seconds);
  std::printf("  mix of queue and tone (sox -m): %8.1f us per 4096-frame buffer, "
              "%.3f %% of the buffer's %.0f ms\n",
              mix / buffers, 100 * mix / buffers / BUFFER_US, BUFFER_US / 1000);
  std::printf("  700 Hz sine (sox synth):        %8.1f x real time\n",
              seconds * 1e6 / synth);
  std::system(("rm -rf " + dir).c_str());
}

} // namespace

BENCHMARK(MixerBuffer)->Unit(benchmark::kMicrosecond);
BENCHMARK(ToneSecond)->Unit(benchmark::kMicrosecond);

int
main(int argc, char **argv)
{
  benchmark::Initialize(&argc, argv);
  std::printf("Mixer buffer: %zu frames = %.1f ms of sound\n", FRAMES,
              BUFFER_US / 1000);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Sox();
  return 0;
}
