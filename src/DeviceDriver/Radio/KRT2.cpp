#include "RadioFrames.hpp"
#include "ReceiveBuffer.hpp"
#include "DeviceDriver/Drivers.hpp"
#include "Device/Interface/AbstractDevice.hpp"
#include "Device/Port/Port.hpp"
#include "FlightData/NMEAInfo.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

using namespace std::chrono_literals;

namespace {

void
SwapFrequencies(NMEAInfo &info) noexcept
{
  auto &s = info.settings;
  std::swap(s.active_frequency, s.standby_frequency);
  const auto name = s.active_frequency_name;
  s.active_frequency_name = s.standby_frequency_name;
  s.standby_frequency_name = name;
  s.active_frequency_available.Update(info.clock);
  s.standby_frequency_available.Update(info.clock);
  s.swap_frequencies.Update(info.clock);
}

class KRT2Device final : public AbstractDevice {
  Port &port;
  RadioReceiveBuffer buffer;

  std::mutex mutex;
  std::condition_variable cond;
  /* 0 none, ACK or NAK */
  std::uint8_t response = 0;

public:
  explicit KRT2Device(Port &_port) noexcept :port(_port) {}

  bool PutActiveFrequency(RadioFrequency frequency, const char *name,
                          OperationEnvironment &env) override {
    const auto frame = KRT2::EncodeFrequency(KRT2::ACTIVE, frequency, name);
    return Send(frame, env);
  }

  bool PutStandbyFrequency(RadioFrequency frequency, const char *name,
                           OperationEnvironment &env) override {
    const auto frame = KRT2::EncodeFrequency(KRT2::STANDBY, frequency, name);
    return Send(frame, env);
  }

  bool ExchangeRadioFrequencies(OperationEnvironment &env,
                                NMEAInfo &info) override {
    const std::uint8_t frame[] = {KRT2::STX, KRT2::SWAP};
    if (!Send(frame, env))
      return false;
    SwapFrequencies(info);
    return true;
  }

  bool DataReceived(std::span<const std::byte> s, NMEAInfo &info) override;

private:
  bool Send(std::span<const std::uint8_t> frame, OperationEnvironment &env);

  /** @return the bytes used, 0 when the frame is not complete */
  std::size_t Decode(const std::uint8_t *p, std::size_t n, NMEAInfo &info);
};

bool
KRT2Device::Send(std::span<const std::uint8_t> frame,
                 OperationEnvironment &env)
{
  for (unsigned attempt = 0; attempt < 3; ++attempt) {
    {
      const std::lock_guard lock{mutex};
      response = 0;
    }

    port.FullWrite(std::as_bytes(frame), env, 250ms);

    std::unique_lock lock{mutex};
    cond.wait_for(lock, 250ms, [this]{ return response != 0; });
    if (response == KRT2::ACK)
      return true;
  }
  return false;
}

std::size_t
KRT2Device::Decode(const std::uint8_t *p, std::size_t n, NMEAInfo &info)
{
  switch (p[0]) {
  case KRT2::STX:
    break;

  case KRT2::ACK:
  case KRT2::NAK: {
    const std::lock_guard lock{mutex};
    response = p[0];
    cond.notify_one();
    return 1;
  }

  case 'S':
    /* the radio asks whether we are there */
    port.WriteByte(std::byte{0x01});
    return 1;

  default:
    return 1;
  }

  if (n < 2)
    return 0;

  std::size_t length;
  switch (p[1]) {
  case KRT2::ACTIVE:
  case KRT2::STANDBY:
    length = 13;
    break;
  case KRT2::SWAP:
    length = 2;
    break;
  case 'A':
    length = 6;
    break;
  case 'Z':
    length = 14;
    break;
  default:
    return 2;
  }

  if (n < length)
    return 0;

  if (p[1] == KRT2::SWAP) {
    SwapFrequencies(info);
  } else if (p[1] == KRT2::ACTIVE || p[1] == KRT2::STANDBY) {
    if ((p[2] ^ p[3]) != p[12])
      return length;

    StaticString<32> name;
    name.clear();
    char chars[8];
    std::size_t m = 0;
    for (std::size_t i = 4; i < 11; ++i)
      if (p[i] != 0 && p[i] < 0x80)
        chars[m++] = char(p[i]);
    name.Assign({chars, m});

    const RadioFrequency f = KRT2::DecodeFrequency(p[2], p[3]);
    auto &s = info.settings;
    if (p[1] == KRT2::ACTIVE) {
      s.active_frequency = f;
      s.active_frequency_name = name;
      s.active_frequency_available.Update(info.clock);
    } else {
      s.standby_frequency = f;
      s.standby_frequency_name = name;
      s.standby_frequency_available.Update(info.clock);
    }
  }

  return length;
}

bool
KRT2Device::DataReceived(std::span<const std::byte> s, NMEAInfo &info)
{
  buffer.Feed(s, [this, &info](const std::uint8_t *data, std::size_t length) {
    return Decode(data, length, info);
  }, [&info]{ info.alive.Update(info.clock); });
  return true;
}

} // namespace

std::unique_ptr<Device>
CreateKRT2Device([[maybe_unused]] const DeviceConfig &config, Port &port)
{
  return std::make_unique<KRT2Device>(port);
}
