#include "DriverTestUtil.hpp"
#include "DeviceDriver/Anemoi.hpp"

#include <cstdint>
#include <vector>

using namespace DriverTest;

namespace {

using Bytes = std::vector<std::uint8_t>;

/** "$", the letter, the payload, an unused byte and the check byte. */
Bytes
Frame(char letter, const Bytes &payload)
{
  Bytes frame{'$', std::uint8_t(letter)};
  frame.insert(frame.end(), payload.begin(), payload.end());
  frame.push_back(0);
  frame.push_back(AnemoiCrc8(std::as_bytes(std::span{frame})));
  return frame;
}

/* ground speed 120, airspeed 110, track 275, heading 270 km/h and
   degrees; 15 °C; flight level 65 */
const Bytes data_payload{0, 120, 0, 110, 1, 19, 1, 14, 15, 0, 0, 65};

bool
Feed(DriverFixture &f, const Bytes &bytes)
{
  return f.device->DataReceived(std::as_bytes(std::span{bytes}), f.info);
}

void
ExpectData(const NMEAInfo &i)
{
  ASSERT_TRUE(i.ground_speed_available);
  EXPECT_NEAR(i.ground_speed, 120 / 3.6, 1e-9);
  EXPECT_NEAR(i.true_airspeed, 110 / 3.6, 1e-9);
  EXPECT_TRUE(i.airspeed_real);
  EXPECT_NEAR(i.track.Degrees(), 275, 1e-9);
  EXPECT_NEAR(i.attitude.heading.Degrees(), 270, 1e-9);
  EXPECT_NEAR(i.temperature, 288.15, 1e-9);
  EXPECT_NEAR(i.baro_altitude, 6500 * 0.3048, 1e-9);
}

} // namespace

TEST(AnemoiDriver, Crc8)
{
  const std::string_view check{"123456789"};
  EXPECT_EQ(AnemoiCrc8(std::as_bytes(std::span{check})), 0xF4);
  EXPECT_EQ(AnemoiCrc8({}), 0);
  const auto frame = Frame('D', data_payload);
  EXPECT_EQ(AnemoiCrc8(std::as_bytes(std::span{frame})), 0);
}

TEST(AnemoiDriver, SplitInputGivesTheSameRecord)
{
  const auto frame = Frame('D', data_payload);

  DriverFixture whole{"Anemoi"};
  EXPECT_TRUE(Feed(whole, frame));
  ExpectData(whole.info);

  DriverFixture bytewise{"Anemoi"};
  for (const auto b : frame)
    EXPECT_TRUE(Feed(bytewise, {b}));
  ExpectData(bytewise.info);

  DriverFixture split{"Anemoi"};
  EXPECT_TRUE(Feed(split, Bytes(frame.begin(), frame.begin() + 1)));
  EXPECT_FALSE(split.info.ground_speed_available);
  EXPECT_TRUE(Feed(split, Bytes(frame.begin() + 1, frame.begin() + 9)));
  EXPECT_TRUE(Feed(split, Bytes(frame.begin() + 9, frame.end())));
  ExpectData(split.info);
}

TEST(AnemoiDriver, SkipsUnknownLettersAndBadFrames)
{
  DriverFixture f{"Anemoi"};

  /* "$X" is one byte, then "X" another: the frame after it is found */
  Bytes input{'$', 'X', 'x'};
  const auto frame = Frame('d', data_payload);
  input.insert(input.end(), frame.begin(), frame.end());
  EXPECT_TRUE(Feed(f, input));
  ExpectData(f.info);

  /* a wrong check byte changes nothing but the alive stamp */
  DriverFixture bad{"Anemoi"};
  auto broken = Frame('D', data_payload);
  broken.back() ^= 0x01;
  EXPECT_FALSE(bad.info.alive);
  EXPECT_TRUE(Feed(bad, broken));
  EXPECT_TRUE(bad.info.alive);
  EXPECT_FALSE(bad.info.ground_speed_available);
  EXPECT_FALSE(bad.info.airspeed_available);

  /* a chunk larger than the buffer is dropped whole */
  EXPECT_TRUE(Feed(bad, Bytes(300, '$')));
  EXPECT_TRUE(Feed(bad, frame));
  ExpectData(bad.info);
}

TEST(AnemoiDriver, AttitudeAndWind)
{
  DriverFixture f{"Anemoi"};

  /* roll -20, pitch 5, heading 90 */
  EXPECT_TRUE(Feed(f, Frame('A', {0xFF, 0xEC, 5, 0, 90, 0, 0, 0, 0, 0})));
  EXPECT_NEAR(f.info.attitude.bank_angle.Degrees(), -20, 1e-9);
  EXPECT_NEAR(f.info.attitude.pitch_angle.Degrees(), 5, 1e-9);
  EXPECT_NEAR(f.info.attitude.heading.Degrees(), 90, 1e-9);

  /* wind 250/36, instantaneous 260/201 (too fast), heading 361 (dropped) */
  EXPECT_FALSE(f.info.location_available);
  EXPECT_TRUE(Feed(f, Frame('W', {0, 250, 36, 1, 4, 201, 1, 105, 0})));
  EXPECT_NEAR(f.info.external_wind.bearing.Degrees(), 250, 1e-9);
  EXPECT_NEAR(f.info.external_wind.norm, 10, 1e-9);
  EXPECT_FALSE(f.info.external_instantaneous_wind_available);
  EXPECT_NEAR(f.info.attitude.heading.Degrees(), 90, 1e-9);
  /* the instrument's own fix: the location's stamp is renewed */
  EXPECT_TRUE(f.info.location_available);
}

TEST(AnemoiDriver, LongStreamInChunksLosesNoFrame)
{
  /* 40 frames of 16 bytes in chunks of 50: a chunk often arrives behind
     the unread part of a frame */
  Bytes stream;
  for (unsigned i = 0; i < 40; ++i) {
    auto payload = data_payload;
    payload[1] = std::uint8_t(i);
    const auto frame = Frame('D', payload);
    stream.insert(stream.end(), frame.begin(), frame.end());
  }

  DriverFixture f{"Anemoi"};
  double last_speed = -1;
  unsigned changes = 0;
  for (std::size_t i = 0; i < stream.size(); i += 50) {
    const auto end = std::min(stream.size(), i + 50);
    EXPECT_TRUE(Feed(f, Bytes(stream.begin() + i, stream.begin() + end)));
    if (f.info.ground_speed_available && f.info.ground_speed != last_speed) {
      last_speed = f.info.ground_speed;
      ++changes;
    }
  }

  EXPECT_NEAR(f.info.ground_speed, 39 / 3.6, 1e-9);
  /* one change per chunk that completes a frame */
  EXPECT_EQ(changes, (stream.size() + 49) / 50);
}
