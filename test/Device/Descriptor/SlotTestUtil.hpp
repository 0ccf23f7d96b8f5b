#pragma once

// A fake port harness and fake drivers for the device slot tests: ports
// that the test feeds and reads, a port opener that records what it was
// asked for, a driver registry whose drivers note every call, and the UI
// thread's queue with a clock that moves only when the test says so.

#include "Toolkit/Job/JobTestUtil.hpp"

#include "Device/Config/DeviceConfig.hpp"
#include "Device/Descriptor/DeviceDescriptor.hpp"
#include "Device/Descriptor/DriverQueries.hpp"
#include "Device/Descriptor/PortServices.hpp"
#include "Device/Interface/AbstractDevice.hpp"
#include "Device/Interface/DriverRegistry.hpp"
#include "Device/Port/DataHandler.hpp"
#include "Device/Port/DeviceTimeout.hpp"
#include "Device/Port/Port.hpp"
#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace SlotTest {

using namespace std::chrono_literals;

/**
 * An open port in memory, safe to use from several threads.  While the
 * receive thread "runs", Receive() hands bytes straight to the handler
 * on the caller's thread; while it is stopped they wait in the input
 * buffer for Read().  Waiting for input never blocks: a wait on an empty
 * buffer times out at once.
 */
class SlotPort final : public Port {
  mutable std::mutex mutex;
  std::string input;
  std::string written;
  std::vector<unsigned> baud_rates;
  bool running = false;

public:
  std::atomic<PortStatus> status{PortStatus::Ready};
  std::atomic<unsigned> baud_rate{0};
  std::atomic<unsigned> stop_rx{0}, start_rx{0};

  /** Called with each write (without the lock), to script replies. */
  std::function<void(SlotPort &port, std::string_view data)> responder;

  std::atomic<int> *alive_counter = nullptr;

  SlotPort(PortListener *_listener, DataHandler &_handler) noexcept
    :Port(_listener, _handler) {}

  ~SlotPort() noexcept override {
    if (alive_counter != nullptr)
      --*alive_counter;
  }

  /** Bytes from the device. */
  void Receive(std::string_view data) {
    std::unique_lock lock{mutex};
    if (running) {
      lock.unlock();
      handler.DataReceived(std::as_bytes(std::span{data.data(), data.size()}));
    } else
      input.append(data);
  }

  /** The device is gone: the port fails and tells its listener. */
  void Fail(const char *msg) {
    status = PortStatus::Failed;
    Error(msg);
  }

  using Port::StateChanged;

  std::string GetWritten() const {
    const std::lock_guard lock{mutex};
    return written;
  }

  std::vector<unsigned> GetBaudRates() const {
    const std::lock_guard lock{mutex};
    return baud_rates;
  }

  bool IsRunning() const {
    const std::lock_guard lock{mutex};
    return running;
  }

  PortStatus GetStatus() const noexcept override {
    return status;
  }

  using Port::Write;

  std::size_t Write(std::span<const std::byte> src) override {
    const std::string_view data{reinterpret_cast<const char *>(src.data()),
                                src.size()};
    {
      const std::lock_guard lock{mutex};
      written.append(data);
    }

    if (responder)
      responder(*this, data);
    return src.size();
  }

  bool Drain() override {
    return true;
  }

  void Flush() override {
    const std::lock_guard lock{mutex};
    input.clear();
  }

  void SetBaudrate(unsigned b) override {
    const std::lock_guard lock{mutex};
    baud_rate = b;
    baud_rates.push_back(b);
  }

  unsigned GetBaudrate() const noexcept override {
    return baud_rate;
  }

  bool StopRxThread() override {
    const std::lock_guard lock{mutex};
    running = false;
    ++stop_rx;
    return true;
  }

  bool StartRxThread() override {
    const std::lock_guard lock{mutex};
    running = true;
    ++start_rx;
    return true;
  }

  std::size_t Read(std::span<std::byte> dest) override {
    const std::lock_guard lock{mutex};
    const std::size_t n = std::min(dest.size(), input.size());
    std::copy_n(reinterpret_cast<const std::byte *>(input.data()), n,
                dest.data());
    input.erase(0, n);
    return n;
  }

  void WaitRead(Duration) override {
    const std::lock_guard lock{mutex};
    if (input.empty())
      throw DeviceTimeout("Timeout");
  }
};

/**
 * Opens SlotPorts, or fails as told, and notes every configuration it
 * was asked to open.  The job thread calls it; the test reads.
 */
class FakePortServices final : public PortServices {
  mutable std::mutex mutex;
  std::vector<std::string> opened;
  std::vector<SlotPort *> ports;

public:
  /** A message makes OpenPort() throw it. */
  std::string fail_with;

  /** The number of ports not yet destroyed. */
  std::atomic<int> alive{0};

  /** The baud rate new ports start with. */
  unsigned baud_rate = 9600;

  /** What IsPortPresent() answers. */
  std::atomic_bool present{true};

  bool IsPortPresent(const DeviceConfig &) const noexcept override {
    return present;
  }

  std::unique_ptr<Port> OpenPort(const DeviceConfig &config,
                                 PortListener *listener,
                                 DataHandler &handler) override {
    const std::lock_guard lock{mutex};
    opened.emplace_back(config.path.c_str());
    if (!fail_with.empty())
      throw std::runtime_error(fail_with);

    auto port = std::make_unique<SlotPort>(listener, handler);
    port->baud_rate = baud_rate;
    port->alive_counter = &alive;
    ++alive;
    ports.push_back(port.get());
    return port;
  }

  std::vector<std::string> GetOpened() const {
    const std::lock_guard lock{mutex};
    return opened;
  }

  /** The most recent port; valid while it is open. */
  SlotPort &Last() const {
    const std::lock_guard lock{mutex};
    return *ports.back();
  }
};

/**
 * What the fake drivers did, and what they are told to answer.  The
 * registry's create functions are plain functions, so this is one
 * object for the process; FakeDriverTest resets it.
 */
class DriverWorld {
  mutable std::mutex mutex;
  std::vector<std::string> calls;

public:
  /** "Driver:Operation" → the result (true when absent) */
  std::map<std::string, bool> results;

  /** "Driver:Operation" that throw std::runtime_error("boom") */
  std::set<std::string> throws;

  /** what the LX driver's "BRGPS" query answers */
  std::optional<unsigned> lx_gps_baud;
  bool lx_reads_gps_baud = false;

  /** the FLARM driver's device type */
  std::string flarm_device_type = "PowerFLARM";

  std::atomic<int> alive{0};

  /** runs while a fake instrument exchanges its radio frequencies */
  std::function<void()> during_exchange;

  static DriverWorld &Get() {
    static DriverWorld world;
    return world;
  }

  void Reset() {
    const std::lock_guard lock{mutex};
    calls.clear();
    results.clear();
    throws.clear();
    lx_gps_baud.reset();
    lx_reads_gps_baud = false;
    during_exchange = {};
  }

  void Note(std::string s) {
    const std::lock_guard lock{mutex};
    calls.push_back(std::move(s));
  }

  std::vector<std::string> GetCalls() const {
    const std::lock_guard lock{mutex};
    return calls;
  }

  /** How often @p call was noted. */
  unsigned Count(std::string_view call) const {
    const std::lock_guard lock{mutex};
    return std::count(calls.begin(), calls.end(), call);
  }

  void ClearCalls() {
    const std::lock_guard lock{mutex};
    calls.clear();
  }

  /** Notes the call; throws or answers as told. */
  bool Call(std::string_view driver, std::string_view what,
            std::string_view argument = {}) {
    std::string key{driver};
    key += ':';
    key += what;

    std::string note = key;
    if (!argument.empty()) {
      note += ' ';
      note += argument;
    }
    Note(note);

    if (throws.contains(key))
      throw std::runtime_error("boom");

    const auto i = results.find(key);
    return i == results.end() || i->second;
  }
};

inline std::string
Number(double value)
{
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%g", value);
  return buffer;
}

/**
 * A driver that notes every call in the DriverWorld.  It understands
 * "$PFAKE,MC,<value>" (a MacCready report), and, as a binary driver,
 * blocks that begin with "B".
 */
class FakeDevice final : public AbstractDevice,
                         public LXDriverQueries, public FlarmDriverQueries {
  const std::string name;

  DriverWorld &World() const {
    return DriverWorld::Get();
  }

  bool Call(std::string_view what, std::string_view argument = {}) {
    return World().Call(name, what, argument);
  }

public:
  explicit FakeDevice(std::string_view _name) :name(_name) {
    ++World().alive;
  }

  ~FakeDevice() noexcept override {
    --World().alive;
  }

  void LinkTimeout() override {
    Call("LinkTimeout");
  }

  bool EnableNMEA(OperationEnvironment &) override {
    return Call("EnableNMEA");
  }

  bool ParseNMEA(const char *line, NMEAInfo &info) override {
    const std::string_view s{line};
    if (!s.starts_with("$PFAKE,MC,"))
      return false;

    info.settings.ProvideMacCready(std::atof(line + 10), info.clock);
    return true;
  }

  bool DataReceived(std::span<const std::byte> s, NMEAInfo &info) override {
    if (!s.empty() && s[0] == std::byte{'F'}) {
      /* "F<seconds>": a whole fix at that time of day */
      const std::string text{reinterpret_cast<const char *>(s.data()), s.size()};
      info.alive.Update(info.clock);
      info.time = std::atof(text.c_str() + 1);
      info.time_available.Update(info.clock);
      info.location = GeoPoint{Angle::Degrees(8), Angle::Degrees(47)};
      info.location_available.Update(info.clock);
      return true;
    }

    if (s.empty() || s[0] != std::byte{'B'})
      return false;

    info.alive.Update(info.clock);
    info.settings.ProvideMacCready(2.5, info.clock);
    return true;
  }

  bool PutMacCready(double mc, OperationEnvironment &) override {
    return Call("PutMacCready", Number(mc));
  }

  bool PutBugs(double bugs, OperationEnvironment &) override {
    return Call("PutBugs", Number(bugs));
  }

  bool PutQNH(const AtmosphericPressure &, OperationEnvironment &) override {
    return Call("PutQNH");
  }

  bool PutMaxTakeoffMass(double mass, OperationEnvironment &) override {
    return Call("PutMaxTakeoffMass", Number(mass));
  }

  bool PutPolar(const GlidePolar &, OperationEnvironment &) override {
    return Call("PutPolar");
  }

  bool RequestElevation(OperationEnvironment &) override {
    return Call("RequestElevation");
  }

  bool EnablePassThrough(OperationEnvironment &) override {
    return Call("EnablePassThrough");
  }

  bool Declare(const Declaration &, const Waypoint *,
               OperationEnvironment &) override {
    return Call("Declare");
  }

  bool ReadFlightList(RecordedFlightList &, OperationEnvironment &) override {
    return Call("ReadFlightList");
  }

  bool DownloadFlight(const RecordedFlightInfo &, Path path,
                      OperationEnvironment &) override {
    return Call("DownloadFlight", path.c_str());
  }

  void OnSysTicker() override {
    Call("OnSysTicker");
  }

  /* swaps the two frequencies of the record copy */
  bool ExchangeRadioFrequencies(OperationEnvironment &,
                                NMEAInfo &info) override {
    if (!Call("ExchangeRadioFrequencies"))
      return false;
    auto &s = info.settings;
    std::swap(s.active_frequency, s.standby_frequency);
    std::swap(s.active_frequency_available, s.standby_frequency_available);
    std::swap(s.active_frequency_name, s.standby_frequency_name);
    if (World().during_exchange)
      World().during_exchange();
    return true;
  }

  /* LXDriverQueries */

  bool UsesPassThroughBaudRate() const noexcept override {
    return World().lx_reads_gps_baud;
  }

  std::optional<unsigned> ReadGPSPortBaudRate(OperationEnvironment &) override {
    Call("ReadGPSPortBaudRate");
    return World().lx_gps_baud;
  }

  bool IsManageableModel() const noexcept override {
    return false;
  }

  /* FlarmDriverQueries */

  bool GetDeviceType(char *buffer, std::size_t size,
                     OperationEnvironment &) override {
    if (!Call("GetDeviceType"))
      return false;
    std::snprintf(buffer, size, "%s", World().flarm_device_type.c_str());
    return true;
  }
};

template<const char *name>
std::unique_ptr<Device>
CreateFake(const DeviceConfig &, Port &)
{
  return std::make_unique<FakeDevice>(name);
}

inline constexpr char GENERIC[] = "Generic";
inline constexpr char FAKE[] = "Fake";
inline constexpr char LX[] = "LX";
inline constexpr char FLARM[] = "FLARM";
inline constexpr char BINARY[] = "Binary";

using Flags = DriverRegistryEntry::Flags;

inline constexpr DriverRegistryEntry generic_entry{
  GENERIC, "Generic", 0, CreateFake<GENERIC>};
inline constexpr DriverRegistryEntry fake_entry{
  FAKE, "Fake vario", Flags::DECLARE | Flags::LOGGER | Flags::SEND_POLAR,
  CreateFake<FAKE>};
inline constexpr DriverRegistryEntry lx_entry{
  LX, "LXNAV", Flags::DECLARE | Flags::LOGGER | Flags::PASS_THROUGH,
  CreateFake<LX>};
inline constexpr DriverRegistryEntry flarm_entry{
  FLARM, "FLARM", Flags::DECLARE | Flags::LOGGER, CreateFake<FLARM>};
inline constexpr DriverRegistryEntry binary_entry{
  BINARY, "Binary", Flags::RAW_DATA, CreateFake<BINARY>};
inline constexpr DriverRegistryEntry nmea_out_entry{
  "NmeaOut", "NMEA output", Flags::NMEA_OUT, nullptr};

inline constexpr const DriverRegistryEntry *fake_drivers[] = {
  &generic_entry, &fake_entry, &lx_entry, &flarm_entry, &binary_entry,
  &nmea_out_entry, nullptr,
};

inline DeviceConfig
MakeConfig(const char *driver, const char *path = "/dev/ttyFAKE0")
{
  DeviceConfig config;
  config.port_type = PortType::Serial;
  config.path = path;
  config.driver_name = driver;
  return config;
}

/** The lines logged while it exists, without their time stamps. */
class LogCapture {
  std::size_t offset = 0;

  static std::string ReadAll() {
    std::ifstream in(GetProcessLog().GetPath().c_str(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

public:
  LogCapture() {
    if (GetProcessLog().GetPath().IsNull()) {
      /* the log gets a file of its own that lives as long as the
         process */
      static const TestUtil::TempDir dir{"slot-log"};
      SetSingleDataPath(dir.c_str());
      LogString("slot test log");
      DeinitialiseDataPath();
    }

    offset = ReadAll().size();
  }

  std::vector<std::string> Lines() const {
    const std::string all = ReadAll();
    std::istringstream in(all.substr(std::min(offset, all.size())));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (line.ends_with('\r'))
        line.pop_back();
      if (const auto p = line.find("] "); line.starts_with('[') && p != line.npos)
        line.erase(0, p + 2);
      lines.push_back(line);
    }
    return lines;
  }

  /** How many lines contain @p text. */
  unsigned Count(std::string_view text) const {
    const auto lines = Lines();
    return std::count_if(lines.begin(), lines.end(), [text](const std::string &l){
      return l.find(text) != l.npos;
    });
  }
};

/**
 * The UI thread's queue with a test clock, the fake drivers in the
 * registry, a blackboard and a fake port opener.
 */
class SlotTestBase : public UIThreadTest {
  decltype(find_driver_by_name)::Scoped registry{
    find_driver_by_name,
    [](std::string_view name) -> const DriverRegistryEntry & {
      return FindDriverInTable(fake_drivers, name);
    }};

protected:
  DeviceBlackboard blackboard;
  FakePortServices ports;
  RecordingEnvironment env;

  DriverWorld &world = DriverWorld::Get();

  SlotTestBase() {
    world.Reset();
  }

  DeviceDescriptor::ClockFunction Clock() {
    return [this]{ return now; };
  }

  /** Dispatches until the slot's open job has been collected. */
  void WaitForOpen(DeviceDescriptor &device) {
    ASSERT_TRUE(WaitFor([&]{
      DispatchPending();
      return !device.IsOccupied() && device.GetPortStatus() != PortStatus::Connecting;
    })) << "the open job did not finish";
  }

  /** A line with its checksum and line end. */
  static std::string Sentence(std::string_view body) {
    unsigned char sum = 0;
    for (char c : body)
      sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof(tail), "*%02X\r\n", sum);
    return "$" + std::string{body} + tail;
  }
};

} // namespace SlotTest
