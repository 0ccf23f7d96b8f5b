#include "DriverTestUtil.hpp"
#include "DeviceDriver/SpectateFilePort.hpp"
#include "Device/Port/PortTestUtil.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "support/TempDir.hpp"

#include <algorithm>
#include <chrono>
#include <stdexcept>

using namespace DriverTest;

namespace {

const std::string empty_status = "$PFLAU,0,1,2,1,0,,0,,,*4C";

std::size_t
CountPrefix(const std::vector<std::string> &lines, std::string_view prefix)
{
  return std::count_if(lines.begin(), lines.end(), [&](const auto &l) {
    return l.starts_with(prefix);
  });
}

std::string
Aircraft(std::string_view id, std::string_view cn, std::string_view latitude,
         std::string_view longitude, double altitude,
         std::string_view extra = {})
{
  return "{\"ID\":\"" + std::string{id} + "\",\"CN\":\"" + std::string{cn} +
    "\",\"latitude\":\"" + std::string{latitude} + "\",\"longitude\":\"" +
    std::string{longitude} + "\",\"altitude\":" + std::to_string(altitude) +
    std::string{extra} + "}";
}

/** Only the traffic and status lines (no names). */
std::vector<std::string>
Traffic(const std::vector<std::string> &lines)
{
  std::vector<std::string> result;
  for (const auto &l : lines)
    if (!l.starts_with("$PFLAM"))
      result.push_back(l);
  return result;
}

/** The line as the generic parser would check it. */
void
ExpectChecksum(const std::string &line)
{
  EXPECT_TRUE(VerifyNmeaChecksum(line)) << line;
  EXPECT_LE(line.size(), 127u);
}

} // namespace

TEST(SpectateFile, TrafficRelativeToTheOwnEntry)
{
  const std::string json = "[" +
    Aircraft("4711", "AB", "N47.0", "E8.0", 1000,
             ",\"firstname\":\"Anna\",\"lastname\":\"Berg\",\"RN\":\"D-1234\","
             "\"plane\":\"ASG 29\",\"heading\":-90,\"speed\":\"72\",\"vario\":1.5") +
    "," + Aircraft("ME", "ZZ", "N47.01", "E8.0", 1200) +
    "," + Aircraft("D-KXYZ", "", "S47.0", "W8.0", 900) + "]";

  /* the own entry places the rest, the driver knows no position yet */
  const auto lines = SpectateToFlarmLines(json, "ZZ", {});
  for (const auto &l : lines)
    ExpectChecksum(l);

  ASSERT_EQ(CountPrefix(lines, "$PFLAA"), 2u);
  EXPECT_EQ(lines.back(), [] {
    std::string l = "$PFLAU,2,1,2,1,0,,0,,,";
    char c[8];
    std::snprintf(c, sizeof(c), "*%02X", NmeaChecksum(l));
    return l + c;
  }());

  const auto first = std::find_if(lines.begin(), lines.end(), [](auto &l) {
    return l.starts_with("$PFLAA");
  });
  /* 0.01° south: 1113 m; 4711 is 0x1267 */
  EXPECT_TRUE(first->starts_with("$PFLAA,0,-1113,0,-200,1,001267!AB,270,0,20,1.5,1*"))
    << *first;

  EXPECT_EQ(CountPrefix(lines, "$PFLAM,U,2,001267,PNAME,416E6E61204265726721"), 0u);
  EXPECT_EQ(CountPrefix(lines, "$PFLAM,U,2,001267,PNAME,416E6E61204265726*"), 0u);
  EXPECT_EQ(CountPrefix(lines, "$PFLAM,U,2,001267,PNAME,416E6E612042657267*"), 1u);
  EXPECT_EQ(CountPrefix(lines, "$PFLAM,U,2,001267,ACALL,4142*"), 1u);
  EXPECT_EQ(CountPrefix(lines, "$PFLAM,U,2,001267,AREG,442D31323334*"), 1u);
  EXPECT_EQ(CountPrefix(lines, "$PFLAM,U,2,001267,ATYPE,41534720323920*"), 0u);
  EXPECT_EQ(CountPrefix(lines, "$PFLAM,U,2,001267,ATYPE,415347203239*"), 1u);

  /* a registration-like id is hashed, the same way every time */
  const auto second = std::find_if(first + 1, lines.end(), [](auto &l) {
    return l.starts_with("$PFLAA");
  });
  ASSERT_NE(second, lines.end());
  EXPECT_FALSE(second->starts_with("$PFLAA,0,-10463") &&
               second->find(",000001,") != std::string::npos);
  EXPECT_EQ(SpectateToFlarmLines(json, "ZZ", {}), lines);
}

TEST(SpectateFile, ReferenceChoices)
{
  const std::string json = "[" + Aircraft("1", "AA", "N47.0", "E8.0", 1000) +
    "," + Aircraft("2", "BB", "N47.0", "E8.01", 1100) + "]";

  /* no own number, no own position: the first shows at 0,0,0 */
  auto lines = Traffic(SpectateToFlarmLines(json, "", {}));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].starts_with("$PFLAA,0,0,0,0,1,000001!AA,0,0,0,0.0,1*"))
    << lines[0];
  EXPECT_TRUE(lines[1].starts_with("$PFLAA,0,0,759,100,1,000002!BB,")) << lines[1];

  /* the driver's own position, with the own entry's altitude */
  SpectateOwnPosition own{47.0, 8.0, 500, true};
  lines = Traffic(SpectateToFlarmLines(json, "BB", own));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("$PFLAA,0,0,0,-100,1,000001!AA,")) << lines[0];

  /* a byte-order mark changes nothing */
  EXPECT_EQ(SpectateToFlarmLines("\xEF\xBB\xBF" + json, "BB", own),
            SpectateToFlarmLines(json, "BB", own));

  /* one object counts as an array of one */
  lines = SpectateToFlarmLines(Aircraft("7", "CC", "N47.0", "E8.0", 1000), "", {});
  EXPECT_EQ(CountPrefix(lines, "$PFLAA,0,0,0,0,1,000007!CC"), 1u);

  /* a bad hemisphere rejects the aircraft */
  lines = SpectateToFlarmLines("[" + Aircraft("1", "", "X47.0", "E8.0", 0) + "]",
                               "", own);
  EXPECT_EQ(lines, std::vector<std::string>{empty_status});

  EXPECT_EQ(SpectateToFlarmLines("[]", "", {}),
            std::vector<std::string>{empty_status});
  EXPECT_EQ(SpectateToFlarmLines("{\"ID\":", "", {}),
            std::vector<std::string>{empty_status});
  EXPECT_TRUE(SpectateToFlarmLines("42", "", {}).empty());
}

TEST(SpectateFile, AtMost64Aircraft)
{
  std::string json = "[";
  for (unsigned i = 0; i < 70; ++i) {
    if (i > 0)
      json += ",";
    json += Aircraft(std::to_string(i + 1), "", "N47.0",
                     "E8." + std::to_string(i), 1000);
  }
  json += "]";

  const auto lines = SpectateToFlarmLines(json, "", {});
  EXPECT_EQ(CountPrefix(lines, "$PFLAA"), 64u);
  EXPECT_TRUE(lines.back().starts_with("$PFLAU,64,1,2,1,0,,0,,,*"));
}

TEST(SpectateFilePort, PollsTheFile)
{
  TestUtil::TempDir dir{"spectate"};
  const auto path = (dir / "spectate.json").string();
  PortTest::RecordingHandler handler;
  SpectateFilePort port{path.c_str(), "", nullptr, handler};

  EXPECT_EQ(port.GetStatus(), PortStatus::Ready);
  EXPECT_EQ(port.Write("ignored"), 7u);
  std::byte buffer[8];
  EXPECT_EQ(port.Read(buffer), 0u);
  EXPECT_THROW(port.WaitRead(std::chrono::milliseconds{10}), std::runtime_error);

  /* missing, empty, not JSON, too large */
  EXPECT_EQ(port.Poll(), std::vector<std::string>{empty_status});
  TestUtil::WriteFile(path, "");
  EXPECT_EQ(port.Poll(), std::vector<std::string>{empty_status});
  TestUtil::WriteFile(path, "[{");
  EXPECT_EQ(port.Poll(), std::vector<std::string>{empty_status});
  std::string big = "[" + Aircraft("1", "A", "N47", "E8", 0) + "]";
  big.append(1024 * 1024, ' ');
  TestUtil::WriteFile(path, big);
  EXPECT_EQ(port.Poll(), std::vector<std::string>{empty_status});

  /* the spectate driver gives the own position */
  TestUtil::WriteFile(path, "[" + Aircraft("1", "A", "N47.0", "E8.0", 1500) + "]");
  DeviceConfig config;
  config.Clear();
  auto device = FindDriverInRegistry("Condor3Spectate").create_on_port(config, port);
  MoreData basic;
  basic.Reset();
  basic.location = GeoPoint(Angle::Degrees(8.0), Angle::Degrees(46.99));
  basic.location_available.Update(basic.clock);
  basic.ProvideBaroAltitudeTrue(1000);
  device->OnCalculatedUpdate(basic, DerivedInfo{});
  auto lines = Traffic(port.Poll());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("$PFLAA,0,1113,0,500,1,000001!A,")) << lines[0];

  /* without a valid position the aircraft becomes its own reference */
  basic.location_available.Clear();
  device->OnCalculatedUpdate(basic, DerivedInfo{});
  lines = Traffic(port.Poll());
  EXPECT_TRUE(lines[0].starts_with("$PFLAA,0,0,0,0,")) << lines[0];

  /* a driver that has gone is not asked */
  device.reset();
  EXPECT_TRUE(Traffic(port.Poll())[0].starts_with("$PFLAA,0,0,0,0,"));

  /* the worker delivers each poll with line ends and stops at once */
  EXPECT_TRUE(port.StartRxThread());
  EXPECT_TRUE(handler.WaitFor("$PFLAU,1,1,2,1,0,,0,,,*4D\r\n",
                              std::chrono::seconds{2}));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(port.StopRxThread());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds{1});
}
