#include "AudioTestSupport.hpp"
#include "Shell/Audio/VarioSynthesiser.hpp"
#include "Shell/Audio/AudioVario.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "GlideComputer/GlideComputerHooks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace AudioTest;

namespace {

VarioSoundSettings
Defaults(bool dead_band = false)
{
  VarioSoundSettings s;
  s.SetDefaults();
  s.enabled = true;
  s.volume = 100;
  s.dead_band_enabled = dead_band;
  return s;
}

std::vector<std::int16_t>
Render(VarioSynthesiser &v, std::size_t n)
{
  std::vector<std::int16_t> out(n);
  /* in device-sized pieces, as the mixer asks */
  for (std::size_t i = 0; i < n; i += 1000)
    v.GetData(out.data() + i, std::min<std::size_t>(1000, n - i));
  return out;
}

/** Runs of sound and of silence (zero runs longer than one sample). */
struct Run {
  bool audible;
  std::size_t begin, length;
};

std::vector<Run>
Runs(const std::vector<std::int16_t> &s)
{
  std::vector<Run> runs;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t j = i;
    while (j < s.size() && s[j] == 0)
      ++j;
    if (j - i > 2) {
      runs.push_back({false, i, j - i});
      i = j;
      continue;
    }
    j = i;
    /* a tone passes zero for a sample at most */
    while (j < s.size() && !(s[j] == 0 && j + 1 < s.size() && s[j + 1] == 0 &&
                             j + 2 < s.size() && s[j + 2] == 0))
      ++j;
    runs.push_back({true, i, j - i});
    i = j;
  }
  return runs;
}

} // namespace

TEST(VarioTone, PitchAndPatternFollowTheClimb)
{
  /* default settings: 200/500/1500 Hz, 150/600 ms, 44100 Hz */
  static constexpr struct {
    double vario;
    bool dead_band;
    unsigned frequency, increment;
    std::size_t audible, silence;  /* silence 0: steady tone */
  } cases[] = {
    {7, false, 1500, 139, 4410, 2205},
    {5, false, 1500, 139, 4410, 2205},
    {1, false, 700, 65, 14994, 7497},
    {0.01, false, 502, 46, 17610, 8805},
    {0, false, 500, 46, 1, 0},
    {0.0099, false, 500, 46, 1, 0},
    {-0.0099, false, 500, 46, 1, 0},
    {-1, false, 440, 40, 1, 0},
    {-5, false, 200, 18, 1, 0},
    {-12, false, 200, 18, 1, 0},
    /* the dead band -0.3..+0.1 m/s: its edges belong to it */
    {-0.30, true, 0, 0, 0, 1},
    {0.10, true, 0, 0, 0, 1},
    {0, true, 0, 0, 0, 1},
    {-0.31, true, 482, 44, 1, 0},
    {0.11, true, 522, 48, 17346, 8673},
  };

  for (const auto &c : cases) {
    VarioSynthesiser v;
    v.SetSettings(Defaults(c.dead_band));
    v.SetVario(c.vario);
    const auto pattern = v.GetPattern();
    SCOPED_TRACE(c.vario);

    if (c.frequency == 0) {
      /* silent */
      EXPECT_EQ(pattern.audible, 0u);
      const auto out = Render(v, 20000);
      EXPECT_TRUE(std::all_of(out.begin() + 1, out.end(),
                              [](auto s) { return s == 0; }));
      continue;
    }

    EXPECT_EQ(v.GetIncrement(), c.increment);
    if (c.audible != 0) {
      EXPECT_EQ(pattern.audible, c.audible);
      EXPECT_EQ(pattern.silence, c.silence);
    }

    const auto out = Render(v, 60000);
    const auto runs = Runs(out);
    if (pattern.silence == 0) {
      ASSERT_EQ(runs.size(), 1u);
      EXPECT_TRUE(runs[0].audible);
      /* full scale at volume 100: ±31744 */
      const auto [lo, hi] = std::minmax_element(out.begin(), out.end());
      EXPECT_NEAR(*hi, 31744, 200);
      EXPECT_NEAR(*lo, -31744, 200);
    } else {
      ASSERT_GE(runs.size(), 3u);
      /* each beep lasts its audible count up to the next zero crossing;
         each pause its silence count less that extension */
      for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
        const auto &r = runs[i];
        if (r.audible) {
          EXPECT_GE(r.length + 1, pattern.audible) << i;
          EXPECT_LE(r.length, pattern.audible + 4096 / c.increment + 1) << i;
        } else if (i > 0) {
          EXPECT_LE(r.length, pattern.silence + 2) << i;
          EXPECT_GE(r.length + 4096 / c.increment + 1, pattern.silence) << i;
        }
      }
    }
  }
}

TEST(VarioTone, EveryBeepEndsAtAZeroCrossing)
{
  for (const double vario : {0.2, 1., 2.7, 5.}) {
    VarioSynthesiser v;
    v.SetSettings(Defaults());
    v.SetVolume(100);
    v.SetVario(vario);
    const auto out = Render(v, 120000);
    /* the last sample is at most two phase steps before the end */
    const int step_peak = int(std::ceil(1024 * std::sin(2 * M_PI * 2 * v.GetIncrement() / 4096.) * 31));

    const auto runs = Runs(out);
    unsigned beeps = 0;
    for (std::size_t i = 1; i + 1 < runs.size(); ++i) {
      if (!runs[i].audible)
        continue;
      ++beeps;
      const auto &r = runs[i];
      /* starts at phase 0 and rises */
      EXPECT_EQ(out[r.begin - 1], 0);
      EXPECT_GT(out[r.begin], 0);
      /* ends rising to zero from below, within one phase step */
      const int last = out[r.begin + r.length - 1];
      EXPECT_LE(last, 0) << vario;
      EXPECT_GE(last, -step_peak) << vario;
    }
    EXPECT_GE(beeps, 2u) << vario;
  }
}

TEST(VarioTone, AQuickerPatternTakesEffectWithinThePeriod)
{
  VarioSynthesiser v;
  v.SetSettings(Defaults());
  v.SetVario(0.01);
  Render(v, 1000);
  /* climbing harder cuts the running beep to the new length */
  v.SetVario(5);
  const auto runs = Runs(Render(v, 10000));
  ASSERT_FALSE(runs.empty());
  EXPECT_TRUE(runs[0].audible);
  EXPECT_LE(runs[0].length, 4410u + 40);

  /* after silence, the first beep comes within one silent part */
  v.SetSilence();
  Render(v, 50000);
  v.SetVario(1);
  const auto after = Runs(Render(v, 30000));
  ASSERT_GE(after.size(), 2u);
  EXPECT_LE(after[0].length, 7497u + 2);
  EXPECT_TRUE(after[1].audible);
}

TEST(VarioTone, SettingsOutOfOrderStayAudible)
{
  static constexpr struct {
    unsigned min, zero, max, min_period, max_period;
  } cases[] = {
    {3000, 500, 100, 600, 150},
    {500, 200, 1500, 150, 600},
    {200, 500, 90000, 150, 600},
    {4000000000u, 4000000000u, 4000000000u, 4000000000u, 4000000000u},
    {0, 0, 0, 0, 0},
  };

  for (const auto &c : cases) {
    auto s = Defaults();
    s.min_frequency = c.min;
    s.zero_frequency = c.zero;
    s.max_frequency = c.max;
    s.min_period_ms = c.min_period;
    s.max_period_ms = c.max_period;

    VarioSynthesiser v;
    v.SetSettings(s);
    unsigned previous = 0;
    for (int cm = -500; cm <= 500; cm += 10) {
      const unsigned f = v.VarioToFrequency(cm);
      EXPECT_LE(f, 22050u) << c.min << " " << cm;
      EXPECT_GE(f, previous) << c.min << " " << cm;
      previous = f;
    }

    for (const double vario : {0.01, 1., 5.}) {
      v.SetVario(vario);
      const auto p = v.GetPattern();
      /* beeps no shorter than the shorter period, no longer than a minute */
      const std::size_t total = p.audible + p.silence;
      EXPECT_GE(total + 2, std::size_t(std::min({c.min_period, c.max_period, 60000u})) * 441 / 10);
      EXPECT_LE(total, 60u * 44100 + 1);
    }
  }
}

TEST(VarioTone, VarioOrSpeedToFly)
{
  const auto input = [](double vario, bool vario_ok, bool circling,
                        double stf, bool stf_ok) {
    return AudioVarioInput{vario, vario_ok, circling, stf, stf_ok};
  };

  static constexpr struct {
    bool automatic, manual_stf;
    double vario;
    bool vario_ok, circling;
    double stf;
    bool stf_ok;
    bool has_value;
    double value;
  } cases[] = {
    /* manual vario */
    {false, false, 1.5, true, false, 9, true, true, 1.5},
    {false, false, 1.5, false, false, 9, true, false, 0},
    /* manual speed to fly */
    {false, true, 1.5, true, false, 2, true, false, 0},
    {false, true, 1.5, true, false, -2, true, false, 0},
    {false, true, 1.5, true, false, 9, true, true, -3},
    {false, true, 1.5, true, false, -16, true, true, 4},
    {false, true, 1.5, true, false, 36, true, true, -5},
    {false, true, 1.5, true, false, -100, true, true, 5},
    {false, true, 1.5, true, false, 9, false, false, 0},
    /* automatic: vario while circling, speed to fly in cruise */
    {true, false, 1.5, true, true, 9, true, true, 1.5},
    {true, true, 1.5, true, false, 9, true, true, -3},
    {true, false, 1.5, true, false, 9, false, true, 1.5},
  };

  for (const auto &c : cases) {
    const auto v = ComputeAudioVarioValue(
      input(c.vario, c.vario_ok, c.circling, c.stf, c.stf_ok),
      c.automatic, c.manual_stf);
    EXPECT_EQ(v.has_value(), c.has_value) << c.automatic << c.manual_stf << c.stf;
    if (v && c.has_value) {
      EXPECT_DOUBLE_EQ(*v, c.value) << c.stf;
    }
  }

  /* speed to fly +9 m/s sounds a steady 320 Hz */
  VarioSynthesiser v;
  v.SetVario(-3);
  EXPECT_EQ(v.VarioToFrequency(-300), 320u);
  EXPECT_EQ(v.GetPattern().silence, 0u);
}

TEST(VarioTone, SwitchingOnAndOffMovesItInAndOutOfTheMixer)
{
  ScopedMixer m;
  m.mixer->GetDataSource().SetVolume(100);
  InitialiseAudioVario();

  auto s = Defaults();
  ApplyVarioSoundSettings(s);
  UpdateAudioVario({-1, true, false, 0, false});
  std::size_t n;
  const auto on = m.output->Pull(4096, &n);
  EXPECT_EQ(n, 4096u);
  EXPECT_TRUE(std::any_of(on.begin(), on.end(), [](auto x) { return x != 0; }));

  s.enabled = false;
  ApplyVarioSoundSettings(s);
  m.output->Pull(4096, &n);
  EXPECT_EQ(n, 0u);

  /* the volume of the settings reaches the tone */
  s.enabled = true;
  s.volume = 50;
  ApplyVarioSoundSettings(s);
  const auto half = m.output->Pull(4096, &n);
  EXPECT_EQ(n, 4096u);
  EXPECT_NEAR(*std::max_element(half.begin(), half.end()), 15872, 100);

  DeinitialiseAudioVario();
  m.output->Pull(4096, &n);
  EXPECT_EQ(n, 0u);
  /* without a synthesiser the updates go nowhere */
  UpdateAudioVario({1, true, false, 0, false});
}
