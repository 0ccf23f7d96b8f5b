#include "SlotTestUtil.hpp"
#include "Device/Descriptor/FixListener.hpp"
#include "Device/Descriptor/NmeaLoggerInterface.hpp"
#include "Device/Manager/MultipleDevices.hpp"

#include <cstdio>
#include <thread>

using namespace SlotTest;

namespace {

class RecordingLogger final : public NmeaLogger {
  mutable std::mutex mutex;
  std::vector<std::string> lines;

public:
  void Log(const char *line) noexcept override {
    const std::lock_guard lock{mutex};
    lines.emplace_back(line);
  }

  std::vector<std::string> Get() const {
    const std::lock_guard lock{mutex};
    return lines;
  }
};

class DataFlowTest : public SlotTestBase {
protected:
  RecordingLogger logger;
  MultipleDevices devices{blackboard, &logger, ports, Clock()};

  void TearDown() override {
    devices.Close();
    SlotTestBase::TearDown();
  }

  /** Opens slot @p i with @p config; its port. */
  SlotPort &Start(unsigned i, DeviceConfig config) {
    devices[i].SetConfig(config);
    devices[i].Open(env);
    WaitForOpen(devices[i]);
    EXPECT_EQ(devices[i].GetPortStatus(), PortStatus::Ready);
    return ports.Last();
  }

  NMEAInfo Slot(unsigned i) {
    return devices[i].GetData();
  }
};

/** Sees the bytes; destroyed by the test while they flow. */
class CountingMonitor final : public DataHandler {
public:
  std::size_t bytes = 0;

  bool DataReceived(std::span<const std::byte> src) noexcept override {
    bytes += src.size();
    return true;
  }
};

/** The completed fixes: slot, time and GPS altitude. */
class FixRecorder final : public CompletedFixListener {
public:
  struct Fix {
    unsigned slot;
    double time;
    double altitude;

    bool operator==(const Fix &) const = default;
  };

  std::vector<Fix> fixes;

  void OnFixCompleted(unsigned slot, const NMEAInfo &fix) noexcept override {
    fixes.push_back({slot, fix.time,
                     fix.gps_altitude_available ? fix.gps_altitude : -1});
  }
};

} // namespace

TEST_F(DataFlowTest, LinesGoToTheLogAndEveryOutputSlotButTheirOwn)
{
  SlotPort &a = Start(0, MakeConfig(FAKE, "/dev/ttyA"));
  SlotPort &b = Start(1, MakeConfig("NmeaOut", "/dev/ttyB"));
  SlotPort &c = Start(2, MakeConfig(GENERIC, "/dev/ttyC"));
  SlotPort &d = Start(3, MakeConfig("NmeaOut", "/dev/ttyD"));

  a.Receive("$LXWP2,1.5,1.00,0*00\r\n$LXWP1,LX8000,1234*00\r\n");

  /* the vario's settings echo is parsed and forwarded, not logged */
  EXPECT_EQ(logger.Get(), std::vector<std::string>{"$LXWP1,LX8000,1234*00"});

  const std::string forwarded = "$LXWP2,1.5,1.00,0*00\r\n$LXWP1,LX8000,1234*00\r\n";
  EXPECT_EQ(b.GetWritten(), forwarded);
  EXPECT_EQ(d.GetWritten(), forwarded);
  EXPECT_EQ(a.GetWritten(), "") << "never to its own slot";
  EXPECT_EQ(c.GetWritten(), "") << "only to output slots";

  /* an output slot's own input is not split into lines */
  b.Receive("$GPXXX,from,b\r\n");
  EXPECT_EQ(logger.Get().size(), 1u);
  EXPECT_EQ(d.GetWritten(), forwarded);
}

TEST_F(DataFlowTest, ReportedSettingsFollowSyncFromDevice)
{
  for (const bool sync : {true, false}) {
    SCOPED_TRACE(sync ? "sync on" : "sync off");
    DeviceConfig config = MakeConfig(FAKE);
    config.sync_from_device = sync;
    SlotPort &port = Start(0, config);

    port.Receive("$PFAKE,MC,1.5\r\n");
    const NMEAInfo info = Slot(0);
    EXPECT_TRUE(info.alive.IsValid()) << "the driver understood the line";
    EXPECT_EQ(info.settings.mac_cready_available.IsValid(), sync);
    if (sync) {
      EXPECT_DOUBLE_EQ(info.settings.mac_cready, 1.5);
    }

    devices[0].Close();
  }
}

TEST_F(DataFlowTest, EchoOfASentValueIsDropped)
{
  SlotPort &port = Start(0, MakeConfig(FAKE));

  /* sent, then echoed: not a setting of the device's own */
  ASSERT_TRUE(devices[0].PutMacCready(1.5, env));
  port.Receive("$PFAKE,MC,1.5\r\n");
  EXPECT_FALSE(Slot(0).settings.mac_cready_available.IsValid());

  /* the device's own value stays; so does a sent value it reported
     before it was sent */
  port.Receive("$PFAKE,MC,2.0\r\n");
  EXPECT_TRUE(Slot(0).settings.mac_cready_available.IsValid());
  ASSERT_TRUE(devices[0].PutMacCready(2.0, env));
  port.Receive("$PFAKE,MC,2.0\r\n");
  const NMEAInfo info = Slot(0);
  EXPECT_TRUE(info.settings.mac_cready_available.IsValid());
  EXPECT_DOUBLE_EQ(info.settings.mac_cready, 2.0);
}

TEST_F(DataFlowTest, UnknownLineUpdatesTheClockOnly)
{
  SlotPort &port = Start(0, MakeConfig(FAKE));
  const double before = Slot(0).clock;
  std::this_thread::sleep_for(2ms);

  port.Receive("nobody knows this line\r\n");
  const NMEAInfo info = Slot(0);
  EXPECT_GT(info.clock, before);
  EXPECT_FALSE(info.alive.IsValid());

  /* a sentence with a broken checksum counts as unknown too */
  port.Receive("$GPGGA,120000,4700.000,N,00800.000,E,1,08,1.0,500.0,M,48.0,M,,*00\r\n");
  EXPECT_FALSE(Slot(0).alive.IsValid());
}

TEST_F(DataFlowTest, BinaryDriverGetsBlocks)
{
  SlotPort &port = Start(0, MakeConfig(BINARY));

  {
    auto slot = blackboard.LockSlot(0);
    slot->location = GeoPoint{Angle::Degrees(8), Angle::Degrees(47)};
    slot->location_available.Update(slot->clock);
  }

  /* refused: the record stays as it was */
  port.Receive("X refused block");
  NMEAInfo info = Slot(0);
  EXPECT_FALSE(info.alive.IsValid());
  EXPECT_FALSE(info.settings.mac_cready_available.IsValid());
  EXPECT_TRUE(info.location_available.IsValid());
  EXPECT_TRUE(logger.Get().empty()) << "no lines from a binary driver";

  port.Receive("B accepted\r\n");
  info = Slot(0);
  EXPECT_TRUE(info.alive.IsValid());
  EXPECT_DOUBLE_EQ(info.settings.mac_cready, 2.5);
  EXPECT_TRUE(info.location_available.IsValid());
  EXPECT_TRUE(logger.Get().empty());
}

TEST_F(DataFlowTest, ForwardedLinesFromTwoSlotsNeverInterleave)
{
  SlotPort &a = Start(0, MakeConfig(GENERIC, "/dev/ttyA"));
  SlotPort &b = Start(1, MakeConfig(GENERIC, "/dev/ttyB"));
  SlotPort &out = Start(2, MakeConfig("NmeaOut", "/dev/ttyOut"));

  constexpr unsigned N = 10000;
  auto feed = [](SlotPort &port, char name){
    char line[64];
    for (unsigned i = 0; i < N; ++i) {
      std::snprintf(line, sizeof(line), "$PTEST,%c,%05u,ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n",
                    name, i);
      port.Receive(line);
    }
  };

  std::thread ta{feed, std::ref(a), 'A'};
  std::thread tb{feed, std::ref(b), 'B'};
  ta.join();
  tb.join();

  const std::string written = out.GetWritten();
  unsigned next[2] = {0, 0};
  std::size_t start = 0, lines = 0;
  while (start < written.size()) {
    const auto end = written.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    const std::string line = written.substr(start, end - start);
    start = end + 2;
    ++lines;

    char name;
    unsigned number;
    char tail[32];
    ASSERT_EQ(std::sscanf(line.c_str(), "$PTEST,%c,%05u,%31s", &name, &number, tail), 3)
      << "broken line: " << line;
    ASSERT_TRUE(name == 'A' || name == 'B') << line;
    EXPECT_STREQ(tail, "ABCDEFGHIJKLMNOPQRSTUVWXYZ") << line;
    /* each slot's lines in their order */
    EXPECT_EQ(number, next[name - 'A']++);
  }

  EXPECT_EQ(lines, 2 * N);
}

TEST_F(DataFlowTest, MonitorCanGoWhileLinesArrive)
{
  SlotPort &port = Start(0, MakeConfig(GENERIC));

  std::atomic_bool stop{false};
  std::thread feeder{[&]{
    while (!stop)
      port.Receive("$PTEST,monitor\r\n");
  }};

  std::size_t seen = 0;
  for (unsigned i = 0; i < 200; ++i) {
    auto monitor = std::make_unique<CountingMonitor>();
    devices[0].SetMonitor(monitor.get());
    std::this_thread::sleep_for(100us);
    devices[0].SetMonitor(nullptr);
    seen += monitor->bytes;
    /* the monitor is freed here, with lines still arriving */
  }

  stop = true;
  feeder.join();
  EXPECT_GT(seen, 0u);
}

TEST_F(DataFlowTest, WriteNMEAAddsChecksumAndLineEnd)
{
  EXPECT_FALSE(devices[0].WriteNMEA("PFLAV,R", env)) << "no port";

  SlotPort &port = Start(0, MakeConfig(GENERIC));
  EXPECT_TRUE(devices[0].WriteNMEA("PFLAV,R", env));
  EXPECT_EQ(port.GetWritten(), Sentence("PFLAV,R"));
}

TEST_F(DataFlowTest, AFixIsCompletedWhenTheNextBegins)
{
  const std::string rmc0 = Sentence("GPRMC,120000,A,4700.000,N,00800.000,E,10.0,90.0,010624,,");
  const std::string gga0 = Sentence("GPGGA,120000,4700.000,N,00800.000,E,1,08,1.0,500.0,M,48.0,M,,");
  const std::string rmc1 = Sentence("GPRMC,120001,A,4700.000,N,00800.010,E,10.0,90.0,010624,,");
  const std::string gga1 = Sentence("GPGGA,120001,4700.000,N,00800.010,E,1,08,1.0,510.0,M,48.0,M,,");
  const std::string rmc2 = Sentence("GPRMC,120002,A,4700.000,N,00800.020,E,10.0,90.0,010624,,");
  const std::string gga2 = Sentence("GPGGA,120002,4700.000,N,00800.020,E,1,08,1.0,520.0,M,48.0,M,,");

  using Fix = FixRecorder::Fix;
  struct Case {
    const char *name;
    std::vector<std::string> lines;
    std::vector<Fix> completed;
  } const cases[] = {
    /* the altitude of the same second belongs to the fix */
    {"RMC and GGA", {rmc0, gga0, rmc1, gga1, rmc2},
     {{0, 43200, 500}, {0, 43201, 510}}},
    {"GGA first", {gga0, rmc0, gga1, rmc1, gga2},
     {{0, 43200, 500}, {0, 43201, 510}}},
    {"a second sentence of the same second", {rmc0, gga0, gga0}, {}},
    {"one fix only", {rmc0}, {}},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    FixRecorder recorder;
    devices.SetFixListener(recorder);
    SlotPort &port = Start(0, MakeConfig(GENERIC));
    for (const auto &line : c.lines)
      port.Receive(line);
    devices[0].Close();
    devices.RemoveFixListener(recorder);
    EXPECT_EQ(recorder.fixes, c.completed);

    auto slot = blackboard.LockSlot(0);
    slot->Reset();
  }
}

TEST_F(DataFlowTest, ABinaryRecordWithANewTimeIsAWholeFix)
{
  FixRecorder recorder;
  devices.SetFixListener(recorder);
  SlotPort &port = Start(2, MakeConfig(BINARY));

  port.Receive("F100");
  port.Receive("B no fix");
  port.Receive("F100");
  port.Receive("F101");
  devices.RemoveFixListener(recorder);

  using Fix = FixRecorder::Fix;
  EXPECT_EQ(recorder.fixes, (std::vector<Fix>{{2, 100, -1}, {2, 101, -1}}));
}

TEST_F(DataFlowTest, OnlyTheListenerSetGetsTheFixes)
{
  SlotPort &port = Start(1, MakeConfig(BINARY));
  FixRecorder first, second;

  devices.SetFixListener(first);
  port.Receive("F1");
  /* the one set last takes over */
  devices.SetFixListener(second);
  port.Receive("F2");
  /* removing one that is not set keeps the other */
  devices.RemoveFixListener(first);
  port.Receive("F3");
  devices.RemoveFixListener(second);
  port.Receive("F4");

  using Fix = FixRecorder::Fix;
  EXPECT_EQ(first.fixes, (std::vector<Fix>{{1, 1, -1}}));
  EXPECT_EQ(second.fixes, (std::vector<Fix>{{1, 2, -1}, {1, 3, -1}}));
}
