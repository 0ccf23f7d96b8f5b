#pragma once

// A driver of the registry on an in-memory port, with a record whose
// clock is known, for tests that feed lines and check the record and
// what the driver wrote.

#include "Device/FakePort.hpp"
#include "Device/Config/DeviceConfig.hpp"
#include "DeviceDriver/Registry.hpp"
#include "Device/Interface/Device.hpp"
#include "Device/NMEA/Checksum.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace DriverTest {

/** "$" + body + "*XX" */
inline std::string
Sentence(std::string_view body)
{
  char checksum[8];
  std::snprintf(checksum, sizeof(checksum), "*%02X", NmeaChecksum(body));
  return "$" + std::string{body} + checksum;
}

struct DriverFixture {
  NullDataHandler handler;
  FakePort port{handler};
  DeviceConfig config;
  std::unique_ptr<Device> device;
  NMEAInfo info;
  NullOperationEnvironment env;

  explicit DriverFixture(std::string_view name) {
    config.Clear();
    config.driver_name = name;
    const auto &entry = FindDriverInRegistry(name);
    EXPECT_EQ(std::string_view{entry.name}, name);
    device = entry.create_on_port(config, port);
    info.Reset();
    info.clock = 1000;
  }

  /** The line as it is (no checksum added). */
  bool Parse(std::string_view line) {
    return device->ParseNMEA(std::string{line}.c_str(), info);
  }

  /** "$" + body + "*XX". */
  bool ParseSentence(std::string_view body) {
    return Parse(Sentence(body));
  }

  /** What the driver wrote, emptied. */
  std::string TakeWritten() {
    return std::exchange(port.written, {});
  }
};

/**
 * One row of a driver family's table: a line fed to a new driver, whether
 * the driver handles it, and what must hold of the record afterwards.
 */
struct LineCase {
  const char *driver;
  std::string line;
  bool handled;
  std::function<void(const NMEAInfo &)> check;
};

inline void
RunLineCases(const std::vector<LineCase> &cases)
{
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string{c.driver} + ": " + c.line);
    DriverFixture f{c.driver};
    EXPECT_EQ(f.Parse(c.line), c.handled);
    if (c.check)
      c.check(f.info);
  }
}

} // namespace DriverTest
