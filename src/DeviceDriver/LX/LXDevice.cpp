#include "LXDevice.hpp"
#include "Protocol.hpp"
#include "NanoLogger.hpp"
#include "BinaryLogger.hpp"
#include "Device/NMEA/FieldReader.hpp"
#include "Device/Port/DeviceTimeout.hpp"
#include "Device/Port/NmeaReader.hpp"
#include "Foundation/OS/Event/ClockStamp.hpp"
#include "Device/Job/Declaration.hpp"
#include "DeviceDriver/DeviceText.hpp"
#include "Device/Config/DeviceConfig.hpp"
#include "Device/NMEA/Writer.hpp"
#include "Device/Port/Port.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <charconv>
#include <thread>

namespace LX {

bool
IsNanoProduct(std::string_view p) noexcept
{
  return p == "NANO" || p == "NANO3" || p == "NANO4";
}

bool
IsSSeriesProduct(std::string_view p) noexcept
{
  return p == "NINC" || p.starts_with("S8");
}

static constexpr struct {
  unsigned baud;
  const char *label;
} baud_table[NUM_BAUD_RATES] = {
  {4800, "4800"}, {9600, "9600"}, {19200, "19200"}, {38400, "38400"},
  {57600, "57600"}, {115200, "115200"}, {230400, "230400"},
  {256000, "256000"}, {460800, "460800"}, {500000, "500k"},
  {1000000, "1M"},
};

unsigned
BaudRateFromIndex(unsigned index) noexcept
{
  return index < NUM_BAUD_RATES ? baud_table[index].baud : 0;
}

const char *
BaudRateLabel(unsigned index) noexcept
{
  return index < NUM_BAUD_RATES ? baud_table[index].label : "";
}

std::string
CleanSentenceText(std::string_view text, std::size_t max_length)
{
  /* Clean() drops the control bytes below 0x20 (CR, LF among them), '$'
     and '*'; a comma would split the field, and DEL is a control byte
     too */
  return DeviceText::Clean(text, std::string_view{",\x7f", 2}, 0,
                           max_length);
}

} // namespace LX

static bool
HasBaudRate(const DeviceConfig &config) noexcept
{
  switch (config.port_type) {
  case PortType::Serial:
  case PortType::IoioUart:
  case PortType::UsbSerial:
    return true;
  case PortType::Bluetooth:
    return config.k6bt;
  default:
    return false;
  }
}

LXDevice::LXDevice(Port &_port, unsigned baud_rate, unsigned _bulk_baud_rate,
                   std::uint8_t _polar_sync, bool _second_driver) noexcept
  :port(_port), bulk_baud_rate(_bulk_baud_rate), polar_sync(_polar_sync),
   legacy_4800(baud_rate == 4800), second_driver(_second_driver)
{
}

std::pair<unsigned, unsigned>
LXDevice::PortBaudRates(const DeviceConfig &config) noexcept
{
  if (!HasBaudRate(config))
    return {0, 0};
  return {config.baud_rate, config.bulk_baud_rate};
}

std::unique_ptr<LXDevice>
LXDevice::Create(const DeviceConfig &config, Port &port)
{
  const auto [baud_rate, bulk_baud_rate] = PortBaudRates(config);
  return std::make_unique<LXDevice>(port, baud_rate, bulk_baud_rate,
                                    static_cast<std::uint8_t>(config.polar_sync),
                                    config.use_second_device);
}

void
LXDevice::Send(std::string_view body, OperationEnvironment &env)
{
  PortWriteNMEA(port, body, env);
}

void
LXDevice::LinkTimeout()
{
  busy = false;
  {
    const std::lock_guard lock{mutex};
    is_v7 = is_s_series = is_nano = is_lx16xx = is_forwarded_nano = false;
    switch_host_baud_for_direct = true;
    plxvf_seen = false;
    device_polar.received = false;
    pending_empty_mass.reset();
    pending_max_mass.reset();
    last_device_qnh.reset();
    init_pending = false;
    mode = Mode::UNKNOWN;
    saved_baud_rate = 0;
  }
  vario_settings.Clear();
  logger_settings.Clear();
}

bool
LXDevice::EnableNMEA(OperationEnvironment &env)
{
  unsigned old_baud;
  bool v7_or_s;
  {
    const std::lock_guard lock{mutex};
    if (mode == Mode::NMEA)
      return true;
    old_baud = std::exchange(saved_baud_rate, 0);
    mode = Mode::NMEA;
    v7_or_s = is_v7 || is_s_series;
  }
  busy = false;

  if (legacy_4800) {
    if (old_baud != 0)
      port.SetBaudrate(old_baud);
    return true;
  }

  Send("PLXV0,CONNECTION,W,VSEVEN", env);
  Send("PLXV0,NMEARATE,W,10,5,1,60,5,5,0", env);
  if (!v7_or_s)
    Send("PFLX0,LXWP0,1,LXWP1,60,LXWP2,10,LXWP3,60,LXWP5,60", env);

  /* the port's Flush() may discard what has not left yet */
  port.Drain();
  if (old_baud != 0)
    port.SetBaudrate(old_baud);
  port.Flush();

  Send("PLXVC,GPSINFO,R", env);
  if (!v7_or_s)
    Send("PLXVC,INFO,R", env);
  return true;
}

bool
LXDevice::EnablePassThrough(OperationEnvironment &env)
{
  bool direct_capable;
  {
    const std::lock_guard lock{mutex};
    direct_capable = is_v7 || is_s_series || second_driver;
    if (mode == Mode::PASS_THROUGH && !direct_capable)
      return true;
  }

  if (direct_capable) {
    Send("PLXV0,CONNECTION,W,DIRECT", env);
    port.Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }

  const std::lock_guard lock{mutex};
  mode = Mode::PASS_THROUGH;
  return true;
}

bool
LXDevice::OpenLoggerChannel(OperationEnvironment &env)
{
  bool s, v7;
  {
    const std::lock_guard lock{mutex};
    s = is_s_series;
    v7 = is_v7;
  }
  if (s)
    return EnableNMEA(env);
  if (v7 || second_driver)
    return EnablePassThrough(env);
  Send("PLXV0,CONNECTION,W,VSEVEN", env);
  return true;
}

bool
LXDevice::RequestSetting(std::string_view name, OperationEnvironment &env)
{
  if (!EnableNMEA(env))
    return false;
  vario_settings.MarkStale(name);
  Send(fmt::format("PLXV0,{},R", name), env);
  return true;
}

bool
LXDevice::WriteSetting(std::string_view name, std::string_view value,
                       OperationEnvironment &env)
{
  if (!EnableNMEA(env))
    return false;
  vario_settings.MarkStale(name);
  Send(fmt::format("PLXV0,{},W,{}", name, value), env);
  return true;
}

std::string
LXDevice::WaitSetting(std::string_view name, OperationEnvironment &env,
                      unsigned timeout_ms)
{
  return vario_settings.Wait(name, env, LXSettingStore::Clock::now() +
                             std::chrono::milliseconds(timeout_ms))
    .value_or(std::string{});
}

bool
LXDevice::RequestLoggerSetting(std::string_view name,
                               OperationEnvironment &env)
{
  if (!OpenLoggerChannel(env))
    return false;
  logger_settings.MarkStale(name);
  Send(fmt::format("PLXVC,SET,R,{}", name), env);
  return true;
}

bool
LXDevice::WriteLoggerSetting(std::string_view name, int value,
                             OperationEnvironment &env)
{
  const auto text = fmt::format("{}", value);
  if (!OpenLoggerChannel(env))
    return false;
  logger_settings.MarkStale(name);
  Send(fmt::format("PLXVC,SET,W,{},{}", name, text), env);
  return true;
}

std::string
LXDevice::WaitLoggerSetting(std::string_view name, OperationEnvironment &env,
                            unsigned timeout_ms)
{
  return logger_settings.Wait(name, env, LXSettingStore::Clock::now() +
                              std::chrono::milliseconds(timeout_ms))
    .value_or(std::string{});
}

int
LXDevice::GetLoggerSettingInt(std::string_view name) const
{
  const auto value = logger_settings.Get(name);
  if (!value)
    return 0;
  int result = 0;
  std::from_chars(value->data(), value->data() + value->size(), result);
  return result;
}

std::optional<unsigned>
LXDevice::ReadGPSBaudRate(OperationEnvironment &env)
{
  if (!RequestSetting("BRGPS", env))
    return std::nullopt;
  const auto value = WaitSetting("BRGPS", env, 1000);
  unsigned index;
  const auto [p, ec] = std::from_chars(value.data(),
                                       value.data() + value.size(), index);
  if (value.empty() || ec != std::errc{} || p != value.data() + value.size() ||
      index >= LX::NUM_BAUD_RATES)
    return std::nullopt;
  return LX::BaudRateFromIndex(index);
}

bool
LXDevice::OpenCommandMode(OperationEnvironment &env)
{
  {
    const std::lock_guard lock{mutex};
    if (mode == Mode::COMMAND)
      return true;
  }

  port.StopRxThread();
  if (!EnablePassThrough(env)) {
    const std::lock_guard lock{mutex};
    mode = Mode::UNKNOWN;
    return false;
  }
  port.Drain();

  unsigned saved = 0;
  if (bulk_baud_rate != 0) {
    try {
      const unsigned current = port.GetBaudrate();
      if (current != bulk_baud_rate) {
        saved = current;
        if (current != 0) {
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          port.SetBaudrate(bulk_baud_rate);
        }
      }
    } catch (...) {
      const std::lock_guard lock{mutex};
      mode = Mode::UNKNOWN;
      throw;
    }
  }

  {
    const std::lock_guard lock{mutex};
    saved_baud_rate = saved;
  }

  try {
    LX::CommandMode(port, env);
  } catch (...) {
    unsigned restore;
    {
      const std::lock_guard lock{mutex};
      restore = std::exchange(saved_baud_rate, 0);
      mode = Mode::UNKNOWN;
    }
    if (restore != 0)
      port.SetBaudrate(restore);
    throw;
  }

  busy = false;
  const std::lock_guard lock{mutex};
  mode = Mode::COMMAND;
  return true;
}

void
LXDevice::OnSysTicker()
{
  {
    const std::lock_guard lock{mutex};
    if (mode != Mode::COMMAND)
      return;
  }
  if (busy)
    return;

  port.Flush();
  port.WriteByte(std::byte{0x16});
}

void
LXDevice::IdentifyFromLXWP1(const DeviceInfo &device, bool pass_through)
{
  const std::string_view product = device.product.c_str();
  const bool v7 = LX::IsV7Product(product);
  const bool s = LX::IsSSeriesProduct(product);
  const bool nano = LX::IsNanoProduct(product);
  const bool lx16 = LX::IsLX16xxProduct(product);

  const std::lock_guard lock{mutex};
  const bool was_vario = is_v7 || is_s_series;
  if (!pass_through) {
    is_v7 = v7;
    is_s_series = s;
    is_nano = nano;
    is_lx16xx = lx16;
  } else {
    is_v7 |= v7;
    is_s_series |= s;
    is_nano |= nano;
    is_lx16xx |= lx16;
    is_forwarded_nano = nano;
  }

  const std::string_view hw = device.hardware_version.c_str();
  if (product == "NINC")
    switch_host_baud_for_direct = hw == "08" || hw == "8";
  else if (v7)
    switch_host_baud_for_direct = true;

  if (v7 || s || nano || lx16) {
    legacy_4800 = false;
    if ((v7 || s) && !was_vario)
      init_pending = true;
  }

  if (!product.empty()) {
    const int old_kind = altitude_offset_kind;
    if (!pass_through)
      altitude_offset_kind = s ? 2 : 1;
    else if (s)
      altitude_offset_kind = 2;
    if (altitude_offset_kind != old_kind && qnh_from_lxwp3_seen)
      qnh_reread_pending = true;
  }
}

static const char *
OrUnknown(const char *s) noexcept
{
  return *s != 0 ? s : "unknown";
}

void
LXDevice::IdentifyProduct(const DeviceInfo &device, const DeviceInfo &secondary)
{
  const std::string_view product = device.product.c_str();
  const std::lock_guard lock{mutex};
  is_forwarded_nano = LX::IsNanoProduct(secondary.product.c_str());

  const bool v7 = LX::IsV7Product(product);
  const bool s = LX::IsSSeriesProduct(product);
  const std::string_view hw = device.hardware_version.c_str();
  if (product == "NINC")
    switch_host_baud_for_direct = hw == "08" || hw == "8";
  else if (v7)
    switch_host_baud_for_direct = true;

  const char *kind = nullptr;
  if (v7 && !is_v7)
    kind = "V7";
  else if (s && !is_s_series)
    kind = "S series vario";
  if (kind != nullptr)
    LogFormat("LXNAV: {} detected via PLXVC (product: {}, serial: {}, "
              "firmware: {}, hardware: {}, switch_host_baud_for_direct: {})",
              kind, OrUnknown(device.product.c_str()),
              OrUnknown(device.serial.c_str()),
              OrUnknown(device.software_version.c_str()),
              OrUnknown(device.hardware_version.c_str()),
              switch_host_baud_for_direct);

  const bool was_vario = is_v7 || is_s_series;
  is_v7 = v7;
  is_s_series = s;
  is_nano = LX::IsNanoProduct(product);
  is_lx16xx = LX::IsLX16xxProduct(product);
  if (!product.empty())
    altitude_offset_kind = s ? 2 : 1;
  if (!was_vario && (v7 || s))
    init_pending = true;
}

namespace {

/** Sets the busy flag for the time of a transfer. */
class BusyScope {
  std::atomic<bool> &busy;
public:
  explicit BusyScope(std::atomic<bool> &_busy) noexcept :busy(_busy) {
    busy = true;
  }
  ~BusyScope() noexcept { busy = false; }
};

} // namespace

bool
LXDevice::Declare(const Declaration &declaration,
                  [[maybe_unused]] const Waypoint *home,
                  OperationEnvironment &env)
{
  const auto n = declaration.Size();
  if (n < 2 || n > 12)
    return false;

  if (IsNano() || IsSSeries())
    return LX::NanoDeclare(port, declaration, env);

  if (!OpenCommandMode(env))
    return false;
  BusyScope scope{busy};
  return LX::WriteDeclaration(port, declaration, env);
}

void
LXDevice::ProbeInfo(OperationEnvironment &env)
{
  port.StopRxThread();
  PortNmeaReader reader{port, env};
  reader.Flush();
  Send("PLXVC,INFO,R", env);

  ClockStamp deadline;
  deadline.UpdateWithOffset(std::chrono::seconds(2));
  const char *rest;
  try {
    rest = reader.ExpectLine("PLXVC,INFO,A,", deadline);
  } catch (const DeviceTimeout &) {
    return;
  }
  if (rest == nullptr)
    return;

  NmeaFieldReader r{rest};
  DeviceInfo info;
  info.Clear();
  char buffer[16];
  r.ReadString(buffer, sizeof(buffer));
  for (char *p = buffer; *p != 0; ++p)
    if (static_cast<unsigned char>(*p) >= 0x80)
      *p = '?';
  info.product = buffer;
  r.ReadString(buffer, sizeof(buffer));
  info.software_version = buffer;
  r.Skip();
  r.ReadString(buffer, sizeof(buffer));
  info.serial = buffer;
  if (info.product.empty())
    return;

  DeviceInfo secondary;
  secondary.Clear();
  {
    const std::lock_guard lock{mutex};
    if (is_forwarded_nano)
      secondary.product = "NANO";
  }
  IdentifyProduct(info, secondary);
}

bool
LXDevice::ReadFlightList(RecordedFlightList &list, OperationEnvironment &env)
{
  BusyScope scope{busy};

  if (!IsNano() && !IsSSeries()) {
    /* the old loggers know no sentences at 4800 */
    if (!legacy_4800)
      ProbeInfo(env);
    if (!IsNano() && !IsSSeries()) {
      if (!OpenCommandMode(env))
        return false;
      busy = true;
      return LX::ReadFlightList(port, list, env);
    }
  }

  if (!OpenLoggerChannel(env))
    return false;
  return Nano::ReadLogbook(port, list, env);
}

bool
LXDevice::DownloadFlight(const RecordedFlightInfo &flight, Path path,
                         OperationEnvironment &env)
{
  if (LX::IsBinaryFlight(flight)) {
    if (!OpenCommandMode(env))
      return false;
    BusyScope scope{busy};
    return LX::DownloadFlight(port, flight, path, env);
  }

  struct LongTransfer {
    Port &port;
    explicit LongTransfer(Port &_port) :port(_port) {
      port.SetLongTransferMode(true);
    }
    ~LongTransfer() noexcept {
      try {
        port.SetLongTransferMode(false);
      } catch (...) {
      }
    }
  } long_transfer{port};

  BusyScope scope{busy};
  const bool vario = IsLXNAVVario();
  if (vario)
    Send("PLXV0,NMEARATE,W,0,0,0,0,0,0,0", env);

  auto restore = [&] {
    if (!vario)
      return;
    try {
      Send("PLXV0,NMEARATE,W,10,5,1,60,5,5,0", env);
    } catch (...) {
      LogFormat("LXNAV: failed to restore NMEA rates after flight download");
    }
  };

  bool result;
  try {
    result = Nano::DownloadFlight(port, flight, path, env);
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return result;
}
