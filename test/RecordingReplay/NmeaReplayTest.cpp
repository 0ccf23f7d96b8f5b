#include "Fixtures.hpp"
#include "RecordingReplay/NmeaReplay.hpp"
#include "Device/Config/DeviceConfig.hpp"
#include "Device/Interface/AbstractDevice.hpp"
#include "Device/Interface/DriverRegistry.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

using namespace ReplayTest;

namespace {

DeviceConfig
Config(const char *driver)
{
  DeviceConfig config;
  config.Clear();
  config.driver_name = driver;
  return config;
}

unsigned
CountRmc(const std::string &path)
{
  std::ifstream in(path);
  std::string line;
  unsigned n = 0;
  while (std::getline(in, line))
    if (line.size() >= 6 && line.compare(0, 2, "$G") == 0 &&
        line.compare(3, 3, "RMC") == 0)
      ++n;
  return n;
}

/** A vendor's "$PTEST,<volts>" sentence. */
class TestVendorDevice final : public AbstractDevice {
public:
  bool ParseNMEA(const char *line, NMEAInfo &info) override {
    if (std::strncmp(line, "$PTEST,", 7) != 0)
      return false;
    info.voltage = std::atof(line + 7);
    info.voltage_available.Update(info.clock);
    return true;
  }
};

const DriverRegistryEntry test_vendor{
  "TestVendor", "Test vendor", 0,
  [](const DeviceConfig &, Port &) -> std::unique_ptr<Device> {
    return std::make_unique<TestVendorDevice>();
  },
};

} // namespace

TEST(NmeaReplay, FlarmCapturesReplayThroughTheGenericParser)
{
  unsigned files = 0, with_fix = 0;
  for (const auto &entry :
         std::filesystem::directory_iterator(ZEPLOR_SHARED_DATA_DIR "/nmea")) {
    const std::string path = entry.path().string();
    SCOPED_TRACE(path);
    ++files;

    NmeaReplay replay{Path(path.c_str()), Config("Generic")};
    NMEAInfo record;
    record.Reset();
    unsigned records = 0;
    double last_clock = 0;
    while (replay.Update(record)) {
      ++records;
      EXPECT_GT(record.clock, last_clock);
      last_clock = record.clock;
    }

    /* one record per RMC sentence */
    const unsigned rmc = CountRmc(path);
    EXPECT_EQ(records, rmc);
    if (rmc > 0) {
      ++with_fix;
      EXPECT_TRUE(record.gps.replay);
      EXPECT_FALSE(record.gps.real);
      EXPECT_TRUE(record.location_available);
    }
  }
  EXPECT_GE(files, 4u);
  EXPECT_GE(with_fix, 2u);
}

TEST(NmeaReplay, VendorSentencesReachTheConfiguredDriver)
{
  TempDir dir{"nmea"};
  const auto path = (dir / "vendor.nmea").string();
  WriteFile(path, "$PTEST,12.5\n" +
            Nmea("GPRMC,100000,A,4700.000,N,00800.000,E,0.0,0.0,040516,,"));

  const decltype(find_driver_by_name)::Scoped hook(
    find_driver_by_name,
    [](std::string_view name) -> const DriverRegistryEntry & {
      if (name == "TestVendor")
        return test_vendor;
      return FindDriverInTable(GetBuiltInDrivers(), name);
    });

  {
    NmeaReplay replay{Path(path.c_str()), Config("TestVendor")};
    EXPECT_TRUE(replay.HasDriver());
    NMEAInfo record;
    record.Reset();
    ASSERT_TRUE(replay.Update(record));
    ASSERT_TRUE(record.voltage_available);
    EXPECT_DOUBLE_EQ(record.voltage, 12.5);
    EXPECT_TRUE(record.location_available);
  }

  /* the generic driver does not know the sentence */
  NmeaReplay replay{Path(path.c_str()), Config("Generic")};
  NMEAInfo record;
  record.Reset();
  ASSERT_TRUE(replay.Update(record));
  EXPECT_FALSE(record.voltage_available);
  EXPECT_TRUE(record.location_available);
}
