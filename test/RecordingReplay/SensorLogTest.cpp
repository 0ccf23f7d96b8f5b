#include "Fixtures.hpp"
#include "RecordingReplay/SensorLogReplay.hpp"

#include <gtest/gtest.h>

#include <cstring>

using namespace ReplayTest;
using namespace std::string_literals;

namespace {

/** A sensor log built record by record. */
class Log {
  std::string bytes;

  template<typename T>
  void Put(std::string &s, T v) {
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    s.append(b, sizeof(T));
  }

  void Record(unsigned type, const std::string &payload) {
    const std::size_t words = 1 + (payload.size() + 3) / 4;
    bytes += char(type);
    bytes += char(words);
    bytes += "\0\0"s;
    bytes += payload;
    bytes.append(words * 4 - 4 - payload.size(), '\0');
  }

public:
  Log &Sensors(float dynamic_pa, float static_pa, float temperature_c,
               float voltage, float ax = 0, float ay = 0, float az = 9.80665f) {
    std::string p;
    Put(p, ax); Put(p, ay); Put(p, az);
    p.append(24, '\0');
    Put(p, dynamic_pa); Put(p, static_pa); Put(p, temperature_c); Put(p, voltage);
    Record(20, p);
    return *this;
  }

  /** A fix at 10:00:@p second, moving north at @p v_north. */
  Log &Fix(unsigned second, float v_north, float v_east = 0, bool valid = true,
           bool attitude = false, float heading = 0) {
    std::string p;
    Put(p, 47.0 + second * 1e-4); Put(p, 8.0);
    Put(p, 1000.f); Put(p, v_north); Put(p, v_east); Put(p, -1.5f);
    p.append(4, '\0');
    p += char(16); p += char(5); p += char(4);
    p += char(10); p += char(0); p += char(second);
    p += char(9); p += char(valid ? 1 : 0);
    Put(p, std::int32_t(500000000));
    p.append(4, '\0');
    if (attitude) {
      p.append(12, '\0');
      Put(p, heading);
    }
    Record(attitude ? 31 : 30, p);
    return *this;
  }

  /** An extended record of @p total words. */
  Log &Extended(std::uint32_t total, std::size_t payload_bytes) {
    bytes += "\xff\xff\0\0"s;
    Put(bytes, std::uint32_t(0x1234));
    Put(bytes, total);
    bytes.append(payload_bytes, '\x55');
    return *this;
  }

  Log &Raw(std::string_view s) {
    bytes += s;
    return *this;
  }

  std::string Write(const TempDir &dir) const {
    const auto path = (dir / "log.lrsx").string();
    WriteFile(path, bytes);
    return path;
  }
};

std::vector<NMEAInfo>
Play(const std::string &path, double *progress = nullptr)
{
  SensorLogReplay replay{Path(path.c_str())};
  NMEAInfo record;
  record.Reset();
  std::vector<NMEAInfo> records;
  while (replay.Update(record))
    records.push_back(record);
  if (progress != nullptr)
    *progress = replay.GetProgress();
  return records;
}

} // namespace

TEST(SensorLog, FixesAndSensorValues)
{
  TempDir dir{"lrsx"};
  double progress = 0;
  const auto records = Play(Log{}
                            .Fix(1, 20, 0, false)          /* no fix: skipped */
                            .Fix(2, 20)                    /* no sensors yet */
                            .Sensors(500, 90000, 15, 12.6)
                            .Fix(3, 0, 20)
                            .Write(dir), &progress);
  EXPECT_DOUBLE_EQ(progress, 1);
  ASSERT_EQ(records.size(), 2u);

  const NMEAInfo &a = records[0];
  EXPECT_DOUBLE_EQ(a.time, 36002.5);
  EXPECT_EQ(a.date_time_utc.year, 2016u);
  EXPECT_NEAR(a.location.latitude.Degrees(), 47.0002, 1e-9);
  EXPECT_DOUBLE_EQ(a.gps_altitude, 1000);
  EXPECT_NEAR(a.ground_speed, 20, 1e-6);
  EXPECT_NEAR(a.track.Degrees(), 0, 1e-6);
  EXPECT_NEAR(a.noncomp_vario, 1.5, 1e-6);
  EXPECT_EQ(a.gps.satellites_used, 9);
  EXPECT_TRUE(a.gps.replay);
  EXPECT_FALSE(a.static_pressure_available);
  EXPECT_FALSE(a.dynamic_pressure_available);
  EXPECT_FALSE(a.voltage_available);
  EXPECT_FALSE(a.acceleration.available);
  EXPECT_FALSE(a.external_wind_available);

  const NMEAInfo &b = records[1];
  EXPECT_NEAR(b.track.Degrees(), 90, 1e-6);
  ASSERT_TRUE(b.static_pressure_available);
  EXPECT_NEAR(b.static_pressure.GetHectoPascal(), 900, 1e-3);
  EXPECT_NEAR(b.dynamic_pressure.GetHectoPascal(), 5, 1e-4);
  EXPECT_NEAR(b.voltage, 12.6, 1e-5);
  EXPECT_NEAR(b.acceleration.g_load, 1, 1e-6);
  /* a type 30 fix has no heading: no wind */
  EXPECT_FALSE(b.external_wind_available);
}

TEST(SensorLog, WindFromAirspeedAndHeading)
{
  TempDir dir{"lrsx"};
  /* 500 Pa at 900 hPa and 15 °C: about 30.3 m/s through the air, heading
     north, 25 m/s over the ground: a head wind from the north */
  const auto records = Play(Log{}
                            .Sensors(500, 90000, 15, 12)
                            .Fix(1, 25, 0, true, true, 0)
                            .Sensors(2, 90000, 15, 12)   /* too slow */
                            .Fix(2, 25, 0, true, true, 0)
                            .Write(dir));
  ASSERT_EQ(records.size(), 2u);

  const double tas = std::sqrt(500 * 574.116 / 90000 * 288.15);
  const NMEAInfo &a = records[0];
  ASSERT_TRUE(a.external_instantaneous_wind_available);
  EXPECT_NEAR(a.external_instantaneous_wind.norm, tas - 25, 1e-3);
  EXPECT_NEAR(a.external_instantaneous_wind.bearing.Degrees(), 0, 1e-6);
  ASSERT_TRUE(a.external_wind_available);
  EXPECT_NEAR(a.external_wind.norm, tas - 25, 1e-3);
  EXPECT_TRUE(a.attitude.heading_available);

  /* below 10 m/s: no new wind (the record keeps the old stamp) */
  EXPECT_FALSE(records[1].external_wind_available.IsNewerThan(a.external_wind_available));
}

TEST(SensorLog, RecordLengthsFromTheFile)
{
  TempDir dir{"lrsx"};

  /* an extended record of 5 words skips 8 bytes; unknown types are skipped */
  auto records = Play(Log{}
                      .Extended(5, 8)
                      .Raw("\x07\x03\0\0" "12345678"s)
                      .Fix(1, 10)
                      .Write(dir));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_DOUBLE_EQ(records[0].time, 36001.5);

  /* a length byte of 0 ends the replay */
  records = Play(Log{}.Fix(1, 10).Raw("\x1e\0\0\0"s).Fix(2, 10).Write(dir));
  EXPECT_EQ(records.size(), 1u);

  /* an extended total below 3 ends it */
  records = Play(Log{}.Fix(1, 10).Extended(2, 0).Fix(2, 10).Write(dir));
  EXPECT_EQ(records.size(), 1u);

  /* a total of 0xFFFFFFFF words: skipped to the end of the file, which
     ends the replay, and nothing of that size is allocated */
  double progress = 0;
  records = Play(Log{}.Fix(1, 10).Extended(0xffffffffu, 100).Fix(2, 10).Write(dir),
                 &progress);
  EXPECT_EQ(records.size(), 1u);
  EXPECT_DOUBLE_EQ(progress, 1);

  /* a record cut by the end of the file */
  const std::string whole = ReadFile(Log{}.Fix(1, 10).Fix(2, 10).Write(dir));
  WriteFile(dir / "log.lrsx", whole.substr(0, whole.size() - 10));
  records = Play((dir / "log.lrsx").string());
  EXPECT_EQ(records.size(), 1u);
}
