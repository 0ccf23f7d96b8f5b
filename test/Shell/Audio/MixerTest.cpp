#include "AudioTestSupport.hpp"
#include "Shell/Audio/SDLPCMPlayer.hpp"

#include <gtest/gtest.h>

using namespace AudioTest;

TEST(PCMMixer, MasterVolumeMapsOntoTheMix)
{
  static constexpr struct {
    unsigned master, mix;
  } cases[] = {
    {0, 0}, {1, 0}, {50, 25}, {99, 49}, {100, 50}, {101, 51},
    {120, 70}, {149, 99}, {150, 100},
  };

  ScopedMixer m;
  for (const auto &c : cases) {
    SetMasterVolume(c.master);
    EXPECT_EQ(m.mixer->GetDataSource().GetVolume(), c.mix) << c.master;
  }

  /* without a mixer nothing happens (and nothing crashes) */
  SetPCMMixer(nullptr);
  SetMasterVolume(100);
}

TEST(PCMMixer, RefusesAThirdSourceAndAnotherRate)
{
  ScopedMixer m;
  VectorSource a{{1, 2}}, b{{3, 4}}, c{{5, 6}}, slow{{7}, 22050};

  LogCapture log;
  EXPECT_TRUE(m.mixer->AddSource(a));
  EXPECT_TRUE(m.mixer->AddSource(b));
  EXPECT_FALSE(m.mixer->AddSource(c));
  EXPECT_NE(log.Get().find("Cannot handle PCM data source to mixer: mixer capacity exceeded"),
            std::string::npos) << log.Get();
  EXPECT_FALSE(m.mixer->GetDataSource().Contains(c));

  m.mixer->RemoveSource(a);
  EXPECT_FALSE(m.mixer->AddSource(slow));
  EXPECT_NE(log.Get().find("Cannot playback PCM data source with sample rate 22050 Hz, mixer sample rate is 44100 Hz"),
            std::string::npos) << log.Get();

  /* an output that does not start gives the slot back */
  m.output->fail = true;
  EXPECT_FALSE(m.mixer->AddSource(c));
  EXPECT_FALSE(m.mixer->GetDataSource().Contains(c));
  m.output->fail = false;
  EXPECT_TRUE(m.mixer->AddSource(c));
}

TEST(PCMMixer, VolumeScalesEachSourceAndTheSumSaturates)
{
  static constexpr struct {
    unsigned volume;
    std::int16_t a, b;
    std::int16_t mixed;
  } cases[] = {
    {100, 1000, -300, 700},
    {100, -32768, 0, -32768},
    {50, 1001, 1001, 1000},        /* each truncated toward zero */
    {50, -1001, 0, -500},
    {0, 30000, 30000, 0},
    /* two loud sources: limited, not wrapped into the other sign */
    {100, 30000, 30000, 32767},
    {100, -30000, -30000, -32768},
    {100, 32767, 32767, 32767},
    {100, -32768, -32768, -32768},
  };

  for (const auto &c : cases) {
    PCMMixerDataSource mix{44100};
    mix.SetVolume(c.volume);
    VectorSource a{{c.a, c.a}}, b{{c.b, c.b}};
    ASSERT_TRUE(mix.AddSource(a));
    ASSERT_TRUE(mix.AddSource(b));

    std::int16_t out[2];
    EXPECT_EQ(mix.GetData(out, 2), 2u);
    EXPECT_EQ(out[0], c.mixed) << c.volume << " " << c.a << " " << c.b;
    EXPECT_EQ(out[1], c.mixed);
  }
}

TEST(PCMMixer, SwappedSourcesAreTurnedRound)
{
  PCMMixerDataSource mix{44100};
  mix.SetVolume(100);
  VectorSource a{{1234, -2}, 44100, true}, b{{100, 100}, 44100, true};
  ASSERT_TRUE(mix.AddSource(a));
  ASSERT_TRUE(mix.AddSource(b));
  std::int16_t out[2];
  ASSERT_EQ(mix.GetData(out, 2), 2u);
  EXPECT_EQ(out[0], 1334);
  EXPECT_EQ(out[1], 98);
}

TEST(PCMMixer, RunsDrySourcesAreRemovedAsThePartSays)
{
  PCMMixerDataSource mix{44100};
  mix.SetVolume(100);

  /* the first source gives less than asked: it stays until it gives
     nothing */
  VectorSource first{{10, 20, 30}};
  ASSERT_TRUE(mix.AddSource(first));
  std::int16_t out[8];
  EXPECT_EQ(mix.GetData(out, 8), 3u);
  EXPECT_TRUE(mix.Contains(first));
  EXPECT_EQ(mix.GetData(out, 8), 0u);
  EXPECT_FALSE(mix.Contains(first));

  /* mixed over another, it goes as soon as it gives less than asked */
  VectorSource lead{std::vector<std::int16_t>(8, 1)};
  VectorSource over{{5, 5, 5}};
  ASSERT_TRUE(mix.AddSource(lead));
  ASSERT_TRUE(mix.AddSource(over));
  EXPECT_EQ(mix.GetData(out, 8), 8u);
  EXPECT_EQ((std::vector<std::int16_t>(out, out + 8)),
            (std::vector<std::int16_t>{6, 6, 6, 1, 1, 1, 1, 1}));
  EXPECT_TRUE(mix.Contains(lead));
  EXPECT_FALSE(mix.Contains(over));

  /* a second source longer than the first fills the rest behind it */
  VectorSource short_lead{{1, 1}}, long_tail{{2, 2, 2, 2, 2}};
  PCMMixerDataSource mix2{44100};
  mix2.SetVolume(100);
  ASSERT_TRUE(mix2.AddSource(short_lead));
  ASSERT_TRUE(mix2.AddSource(long_tail));
  EXPECT_EQ(mix2.GetData(out, 4), 4u);
  EXPECT_EQ((std::vector<std::int16_t>(out, out + 4)),
            (std::vector<std::int16_t>{3, 3, 2, 2}));
  EXPECT_TRUE(mix2.Contains(long_tail));
}

TEST(PCMMixer, MixesMoreThanOneChunk)
{
  /* longer than the mixing buffer of 1024 samples */
  PCMMixerDataSource mix{44100};
  mix.SetVolume(100);
  std::vector<std::int16_t> ramp(3000);
  for (std::size_t i = 0; i < ramp.size(); ++i)
    ramp[i] = std::int16_t(i);
  VectorSource a{ramp}, b{std::vector<std::int16_t>(3000, 7)};
  ASSERT_TRUE(mix.AddSource(a));
  ASSERT_TRUE(mix.AddSource(b));
  std::vector<std::int16_t> out(3000);
  ASSERT_EQ(mix.GetData(out.data(), out.size()), 3000u);
  for (std::size_t i = 0; i < out.size(); ++i)
    ASSERT_EQ(out[i], std::int16_t(i + 7)) << i;
}

TEST(PCMPlayer, WidensToTheDeviceChannelsAndConvertsToFloat)
{
  std::int16_t stereo[8] = {1, 2, 3, 0, 0, 0, 0, 0};
  WidenMonoInPlace(stereo, 3, 2);
  EXPECT_EQ((std::vector<std::int16_t>(stereo, stereo + 6)),
            (std::vector<std::int16_t>{1, 1, 2, 2, 3, 3}));

  /* FillPCM zero-fills what the source did not deliver, all channels */
  FakeOutput output{2};
  VectorSource s{{-5, 9}};
  ASSERT_TRUE(output.Start(s));
  std::size_t n;
  EXPECT_EQ(output.Pull(4, &n),
            (std::vector<std::int16_t>{-5, -5, 9, 9, 0, 0, 0, 0}));
  EXPECT_EQ(n, 2u);

  const std::int16_t samples[] = {-32768, -1, 0, 16384, 32767};
  float f[5];
  ConvertSamplesToFloat(samples, f, 5);
  for (unsigned i = 0; i < 5; ++i)
    EXPECT_FLOAT_EQ(f[i], samples[i] / 32768.f);
}

TEST(PCMMixer, MixerPlayersComeAndGo)
{
  ScopedMixer m;
  VectorSource a{std::vector<std::int16_t>(100, 3)};
  {
    MixerPCMPlayer player;
    EXPECT_TRUE(player.Start(a));
    EXPECT_TRUE(m.mixer->GetDataSource().Contains(a));
    /* a restart takes it out and puts it back: still one slot */
    EXPECT_TRUE(player.Start(a));
    VectorSource b{{1}};
    MixerPCMPlayer other;
    EXPECT_TRUE(other.Start(b));
  }
  /* destroyed players left the mixer */
  EXPECT_FALSE(m.mixer->GetDataSource().Contains(a));

  SetPCMMixer(nullptr);
  MixerPCMPlayer player;
  EXPECT_FALSE(player.Start(a));
}
