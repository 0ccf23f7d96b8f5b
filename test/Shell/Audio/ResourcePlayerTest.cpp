#include "AudioTestSupport.hpp"
#include "Shell/Audio/ResourcePlayer.hpp"
#include "Foundation/Resources/Resources.hpp"
#include "Geodata/Airspace/AirspaceInterceptSolution.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace AudioTest;

namespace {

std::span<const std::int16_t>
Samples(const char *name)
{
  const auto data = FindResource(name, "WAVE");
  return {reinterpret_cast<const std::int16_t *>(data.data()),
          data.size() / 2};
}

/** The mixer at full volume, so that samples pass unchanged. */
struct PlayerFixture : ScopedMixer {
  PCMResourcePlayer player;

  PlayerFixture() {
    mixer->GetDataSource().SetVolume(100);
    SetPCMResourcePlayer(&player);
  }

  ~PlayerFixture() noexcept {
    SetPCMResourcePlayer(nullptr);
  }

  /** Everything the output plays, buffer by buffer, until it is dry. */
  std::vector<std::int16_t> Drain() {
    std::vector<std::int16_t> all;
    while (true) {
      std::size_t n;
      const auto b = output->Pull(4096, &n);
      if (n == 0)
        return all;
      all.insert(all.end(), b.begin(), b.begin() + n);
    }
  }
};

bool
Concatenated(const std::vector<std::int16_t> &played,
             std::initializer_list<const char *> names)
{
  std::vector<std::int16_t> expected;
  for (const char *name : names) {
    const auto s = Samples(name);
    expected.insert(expected.end(), s.begin(), s.end());
  }
  return played == expected;
}

} // namespace

TEST(SoundResources, AllBuiltInWithTheirSizesAndAudible)
{
  static constexpr struct {
    const char *name;
    std::size_t bytes;
  } table[] = {
    {"IDR_FAIL", 73140}, {"IDR_INSERT", 73184}, {"IDR_REMOVE", 72988},
    {"IDR_WAV_BEEPBWEEP", 58256}, {"IDR_WAV_CLEAR", 36660},
    {"IDR_WAV_DRIP", 6054}, {"IDR_WAV_TRAFFIC_LOW", 49700},
    {"IDR_WAV_TRAFFIC_IMPORTANT", 87896}, {"IDR_WAV_TRAFFIC_URGENT", 74180},
    {"IDR_WAV_OCLOCK_1", 58804}, {"IDR_WAV_OCLOCK_2", 54048},
    {"IDR_WAV_OCLOCK_3", 63360}, {"IDR_WAV_OCLOCK_4", 70832},
    {"IDR_WAV_OCLOCK_5", 62640}, {"IDR_WAV_OCLOCK_6", 68180},
    {"IDR_WAV_OCLOCK_7", 63920}, {"IDR_WAV_OCLOCK_8", 60176},
    {"IDR_WAV_OCLOCK_9", 63688}, {"IDR_WAV_OCLOCK_10", 60792},
    {"IDR_WAV_OCLOCK_11", 67008}, {"IDR_WAV_OCLOCK_12", 71252},
    {"IDR_WAV_ABOVE", 43212}, {"IDR_WAV_BELOW", 46088},
    {"IDR_WAV_LEVEL", 37128}, {"IDR_WAV_AIRSPACE_NEAR", 121304},
    {"IDR_WAV_AIRSPACE_ABOVE", 129364}, {"IDR_WAV_AIRSPACE_INSIDE", 91388},
  };

  for (const auto &row : table) {
    const auto data = FindResource(row.name, "WAVE");
    ASSERT_NE(data.data(), nullptr) << row.name;
    EXPECT_EQ(data.size(), row.bytes) << row.name;
    /* the player reads them in place as 16-bit samples */
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data.data()) % 2, 0u);

    int peak = 0;
    for (const auto s : Samples(row.name))
      peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 1000) << row.name << " is (nearly) silent";
  }
}

TEST(ResourcePlayer, QueueCopiesBufferByBufferWithoutGaps)
{
  PCMBufferDataSource queue;
  const std::int16_t a[] = {1, 2, 3}, b[] = {4, 5};
  EXPECT_EQ(queue.Add(a), 1u);
  EXPECT_EQ(queue.Add(b), 2u);

  std::int16_t out[4];
  EXPECT_EQ(queue.GetData(out, 2), 2u);
  EXPECT_EQ(queue.GetData(out + 2, 2), 2u);
  EXPECT_EQ((std::vector<std::int16_t>(out, out + 4)),
            (std::vector<std::int16_t>{1, 2, 3, 4}));
  EXPECT_EQ(queue.GetQueueLength(), 1u);
  EXPECT_EQ(queue.GetData(out, 4), 1u);
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(queue.GetData(out, 4), 0u);

  /* a buffer added to an empty queue starts from its beginning */
  EXPECT_EQ(queue.Add(a), 1u);
  EXPECT_EQ(queue.GetData(out, 1), 1u);
  queue.Clear();
  EXPECT_EQ(queue.Add(b), 1u);
  EXPECT_EQ(queue.GetData(out, 4), 2u);
  EXPECT_EQ(out[0], 4);
}

TEST(ResourcePlayer, AppendsBackToBackAndAnnouncementsReplace)
{
  PlayerFixture f;

  /* two sounds in a row: one after the other, no gap, no overlap */
  EXPECT_TRUE(PlayResource("IDR_WAV_DRIP"));
  EXPECT_TRUE(PlayResource("IDR_WAV_CLEAR"));
  EXPECT_TRUE(Concatenated(f.Drain(), {"IDR_WAV_DRIP", "IDR_WAV_CLEAR"}));

  /* an announcement cuts off an older one at once */
  static constexpr const char *old_one[] = {"IDR_WAV_AIRSPACE_NEAR"};
  EXPECT_TRUE(PlayResources(old_one));
  f.output->Pull(4096);
  static constexpr const char *alarm[] = {
    "IDR_WAV_TRAFFIC_URGENT", "IDR_WAV_OCLOCK_12", "IDR_WAV_ABOVE",
  };
  EXPECT_TRUE(PlayResources(alarm));
  EXPECT_TRUE(Concatenated(f.Drain(), {"IDR_WAV_TRAFFIC_URGENT",
                                       "IDR_WAV_OCLOCK_12", "IDR_WAV_ABOVE"}));

  /* unknown names are logged and skipped */
  LogCapture log;
  EXPECT_FALSE(PlayResource("IDR_NO_SUCH_SOUND"));
  EXPECT_NE(log.Get().find("PCM resource not found: IDR_NO_SUCH_SOUND"),
            std::string::npos) << log.Get();
  static constexpr const char *mixed[] = {"IDR_NOPE", "IDR_WAV_DRIP"};
  EXPECT_TRUE(PlayResources(mixed));
  EXPECT_TRUE(Concatenated(f.Drain(), {"IDR_WAV_DRIP"}));
  static constexpr const char *none[] = {"IDR_NOPE"};
  EXPECT_FALSE(PlayResources(none));

  /* a mixer that refuses: the queue is emptied, false */
  f.output->fail = true;
  EXPECT_FALSE(PlayResource("IDR_WAV_DRIP"));
  EXPECT_FALSE(PlayResources(alarm));
  f.output->fail = false;
  EXPECT_TRUE(PlayResource("IDR_WAV_CLEAR"));
  EXPECT_TRUE(Concatenated(f.Drain(), {"IDR_WAV_CLEAR"}));
}

TEST(ResourcePlayer, WithoutAPlayerNothingPlays)
{
  SetPCMResourcePlayer(nullptr);
  static constexpr const char *names[] = {"IDR_WAV_DRIP"};
  EXPECT_FALSE(PlayResource("IDR_WAV_DRIP"));
  EXPECT_FALSE(PlayResources(names));
  EXPECT_FALSE(PlayAirspaceWarningSound(4, AirspaceInterceptSolution::Invalid(), 0));
}

TEST(ResourcePlayer, TrafficAlarmAnnouncement)
{
  static const struct {
    std::uint8_t level, clock, vertical;
    std::vector<std::string> names;
  } cases[] = {
    {1, 0, 0, {"IDR_WAV_TRAFFIC_LOW"}},
    {2, 3, 3, {"IDR_WAV_TRAFFIC_IMPORTANT", "IDR_WAV_OCLOCK_3", "IDR_WAV_BELOW"}},
    {3, 12, 2, {"IDR_WAV_TRAFFIC_URGENT", "IDR_WAV_OCLOCK_12", "IDR_WAV_ABOVE"}},
    {3, 13, 1, {"IDR_WAV_TRAFFIC_URGENT", "IDR_WAV_LEVEL"}},
    {0, 1, 4, {"IDR_WAV_TRAFFIC_LOW", "IDR_WAV_OCLOCK_1"}},
    {7, 255, 255, {"IDR_WAV_TRAFFIC_LOW"}},
  };

  for (const auto &c : cases) {
    std::vector<std::string> got;
    for (const char *name : GetTrafficAlarmSounds(c.level, c.clock, c.vertical))
      if (name != nullptr)
        got.emplace_back(name);
    EXPECT_EQ(got, c.names) << int(c.level) << " " << int(c.clock);
    for (const auto &name : got)
      EXPECT_NE(FindResource(name.c_str()).data(), nullptr) << name;
  }
}

TEST(ResourcePlayer, AirspaceWarningAnnouncement)
{
  static constexpr struct {
    unsigned state;
    double distance, intercept_altitude, time;
    double altitude;
    const char *name;
  } cases[] = {
    /* straight above: distance 0, higher, reached now or later */
    {2, 0, 1500, 0, 1000, "IDR_WAV_AIRSPACE_ABOVE"},
    {3, 0, 1500, 30, 1000, "IDR_WAV_AIRSPACE_ABOVE"},
    /* ahead at the same height, or below */
    {2, 500, 1000, 20, 1000, "IDR_WAV_AIRSPACE_NEAR"},
    {2, 0, 1000, 0, 1000, "IDR_WAV_AIRSPACE_NEAR"},
    {2, 0, 800, 0, 1000, "IDR_WAV_AIRSPACE_NEAR"},
    /* no intercept */
    {2, 0, 1500, -1, 1000, "IDR_WAV_AIRSPACE_NEAR"},
    /* inside, whatever the solution */
    {4, 0, 1500, 0, 1000, "IDR_WAV_AIRSPACE_INSIDE"},
    {4, 500, 0, -1, 1000, "IDR_WAV_AIRSPACE_INSIDE"},
  };

  for (const auto &c : cases) {
    const AirspaceInterceptSolution solution{GeoPoint::Invalid(), c.distance,
                                             c.intercept_altitude, c.time};
    EXPECT_STREQ(ChooseAirspaceWarningSound(c.state, solution, c.altitude),
                 c.name) << c.state << " " << c.distance;
  }

  PlayerFixture f;
  EXPECT_TRUE(PlayResource("IDR_WAV_DRIP"));
  EXPECT_TRUE(PlayAirspaceWarningSound(4, AirspaceInterceptSolution::Invalid(), 0));
  EXPECT_TRUE(Concatenated(f.Drain(), {"IDR_WAV_AIRSPACE_INSIDE"}));
}
