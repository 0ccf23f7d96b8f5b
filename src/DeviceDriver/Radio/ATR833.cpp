#include "RadioFrames.hpp"
#include "ReceiveBuffer.hpp"
#include "DeviceDriver/Drivers.hpp"
#include "Device/Interface/AbstractDevice.hpp"
#include "Device/Port/Port.hpp"
#include "FlightData/NMEAInfo.hpp"

#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr std::uint8_t ACK = 0x06, KEEP_ALIVE = 0x10, SWAP = 0x11,
  STANDBY = 0x12, ACTIVE = 0x13, NAK = 0x15, ALL_DATA = 0x42,
  REQUEST_DATA = 0x82;

/** The payload length of a received frame id; -1 for an unknown one. */
constexpr int
PayloadLength(std::uint8_t id) noexcept
{
  switch (id) {
  case ACK:
    return 1;
  case KEEP_ALIVE:
  case SWAP:
    return 0;
  case STANDBY:
  case ACTIVE:
  case NAK:
    return 2;
  case ALL_DATA:
    return 12;
  default:
    return -1;
  }
}

class ATR833Device final : public AbstractDevice {
  Port &port;
  RadioReceiveBuffer buffer;
  std::chrono::steady_clock::time_point last_keep_alive{};

public:
  explicit ATR833Device(Port &_port) noexcept :port(_port) {}

  bool EnableNMEA(OperationEnvironment &env) override {
    WriteFrame(KEEP_ALIVE, {}, env);
    WriteFrame(REQUEST_DATA, {}, env);
    return true;
  }

  void LinkTimeout() override {
    SendKeepAlive();
  }

  void OnSysTicker() override {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_keep_alive >= 5s) {
      SendKeepAlive();
      last_keep_alive = now;
    }
  }

  bool PutActiveFrequency(RadioFrequency frequency, const char *,
                          OperationEnvironment &env) override {
    WriteFrame(ACTIVE, ATR833::EncodeChannel(frequency), env);
    return true;
  }

  bool PutStandbyFrequency(RadioFrequency frequency, const char *,
                           OperationEnvironment &env) override {
    WriteFrame(STANDBY, ATR833::EncodeChannel(frequency), env);
    return true;
  }

  bool ExchangeRadioFrequencies(OperationEnvironment &env,
                                NMEAInfo &) override {
    WriteFrame(SWAP, {}, env);
    return true;
  }

  bool DataReceived(std::span<const std::byte> s, NMEAInfo &info) override;

private:
  void WriteFrame(std::uint8_t id, std::span<const std::uint8_t> payload,
                  OperationEnvironment &env) {
    const auto frame = ATR833::EncodeFrame(id, payload);
    port.FullWrite(std::as_bytes(std::span{frame}), env, 2s);
  }

  void SendKeepAlive() {
    for (const std::uint8_t id : {KEEP_ALIVE, REQUEST_DATA}) {
      const auto frame = ATR833::EncodeFrame(id, {});
      port.Write(std::as_bytes(std::span{frame}));
    }
  }

  /** @return the bytes used, 0 when more are needed */
  std::size_t Decode(const std::uint8_t *p, std::size_t n, NMEAInfo &info);
};

void
SetFrequency(NMEAInfo &info, bool active, std::uint8_t mhz,
             std::uint8_t channel) noexcept
{
  const RadioFrequency f = ATR833::DecodeChannel(mhz, channel);
  if (!f.IsDefined())
    return;

  auto &s = info.settings;
  if (active) {
    s.active_frequency = f;
    s.active_frequency_available.Update(info.clock);
  } else {
    s.standby_frequency = f;
    s.standby_frequency_available.Update(info.clock);
  }
}

std::size_t
ATR833Device::Decode(const std::uint8_t *p, std::size_t n, NMEAInfo &info)
{
  if (p[0] != ATR833::STX)
    return 1;
  if (n < 3)
    return 0;
  if (p[1] != ATR833::SYNC)
    return 1;

  const std::uint8_t id = p[2];
  const int length = PayloadLength(id);
  if (length < 0)
    return 3;

  std::uint8_t payload[12];
  std::uint8_t check = ATR833::SYNC ^ id;
  std::size_t pos = 3;
  for (int count = 0; count < length; ++count) {
    if (pos >= n)
      return 0;
    const std::uint8_t b = p[pos];
    if (b == ATR833::STX) {
      if (pos + 1 >= n)
        return 0;
      if (p[pos + 1] != ATR833::STX)
        /* a new frame starts here */
        return pos;
      payload[count] = b;
      pos += 2;
    } else {
      check ^= b ^ ATR833::STX;
      payload[count] = b;
      ++pos;
    }
  }

  if (pos >= n)
    return 0;
  if (p[pos] != check)
    return 3;

  switch (id) {
  case SWAP:
    info.settings.swap_frequencies.Update(info.clock);
    break;
  case STANDBY:
    SetFrequency(info, false, payload[0], payload[1]);
    break;
  case ACTIVE:
    SetFrequency(info, true, payload[0], payload[1]);
    break;
  case ALL_DATA:
    SetFrequency(info, true, payload[0], payload[1]);
    SetFrequency(info, false, payload[2], payload[3]);
    break;
  }

  return pos + 1;
}

bool
ATR833Device::DataReceived(std::span<const std::byte> s, NMEAInfo &info)
{
  buffer.Feed(s, [this, &info](const std::uint8_t *data, std::size_t length) {
    return Decode(data, length, info);
  }, [&info]{ info.alive.Update(info.clock); });
  return true;
}

} // namespace

std::unique_ptr<Device>
CreateATR833Device([[maybe_unused]] const DeviceConfig &config, Port &port)
{
  return std::make_unique<ATR833Device>(port);
}
