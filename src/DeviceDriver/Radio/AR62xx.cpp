#include "RadioFrames.hpp"
#include "DeviceDriver/Drivers.hpp"
#include "Device/Interface/AbstractDevice.hpp"
#include "Device/Port/Port.hpp"
#include "FlightData/NMEAInfo.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace std::chrono_literals;

namespace {

class AR62xxDevice final : public AbstractDevice {
  static constexpr std::size_t FRAME_SIZE = 127;

  Port &port;

  std::mutex mutex;
  std::condition_variable cond;
  /* the frequencies the radio reported last, kHz; 0 = not yet */
  unsigned active_khz = 0, standby_khz = 0;
  bool busy = false;

  std::uint8_t frame[FRAME_SIZE];
  std::size_t count = 0;
  std::uint16_t last_frequency_check = 0, last_status_check = 0;

public:
  explicit AR62xxDevice(Port &_port) noexcept :port(_port) {}

  bool PutActiveFrequency(RadioFrequency frequency, const char *,
                          OperationEnvironment &env) override {
    std::unique_lock lock{mutex};
    return Send(lock, frequency.GetKiloHertz(), standby_khz, env);
  }

  bool PutStandbyFrequency(RadioFrequency frequency, const char *,
                           OperationEnvironment &env) override {
    std::unique_lock lock{mutex};
    return Send(lock, active_khz, frequency.GetKiloHertz(), env);
  }

  bool DataReceived(std::span<const std::byte> s, NMEAInfo &info) override;

private:
  bool Send(std::unique_lock<std::mutex> &lock, unsigned active,
            unsigned standby, OperationEnvironment &env) {
    const auto bytes = AR62xx::EncodeSetFrequencies(active, standby);
    busy = true;
    lock.unlock();
    try {
      port.FullWrite(std::as_bytes(std::span{bytes}), env, 250ms);
    } catch (...) {
      lock.lock();
      busy = false;
      throw;
    }
    lock.lock();
    cond.wait_for(lock, 250ms);
    busy = false;
    return true;
  }

  void HandleFrame();
};

void
AR62xxDevice::HandleFrame()
{
  const std::size_t n = frame[2];
  const std::uint16_t crc = AR62xx::Crc(std::span{frame, n + 3});
  const std::uint16_t received =
    std::uint16_t((frame[n + 3] << 8) | frame[n + 4]);
  /* the radio sends some frames without a check value */
  if ((crc != received && received != 0) || busy || n == 0)
    return;

  const std::uint8_t type = frame[3] & 0x7f;
  if (type == 0x16 && n >= 5 && received != last_frequency_check) {
    active_khz = AR62xx::DecodeFrequency(
      std::uint16_t((frame[4] << 8) | frame[5]));
    standby_khz = AR62xx::DecodeFrequency(
      std::uint16_t((frame[6] << 8) | frame[7]));
    last_frequency_check = received;
  } else if (type == 0 && received != last_status_check) {
    last_status_check = received;
  }
}

bool
AR62xxDevice::DataReceived(std::span<const std::byte> s, NMEAInfo &info)
{
  const std::lock_guard lock{mutex};
  for (const std::byte b : s) {
    const auto byte = static_cast<std::uint8_t>(b);
    if (byte == 0xa5 || count >= FRAME_SIZE)
      count = 0;
    frame[count++] = byte;
    if (count == 2 && frame[1] != 0x14)
      count = 0;

    if (count >= 3 && count >= std::size_t(frame[2]) + 5) {
      HandleFrame();
      count = 0;
    }
  }
  info.alive.Update(info.clock);
  return true;
}

} // namespace

std::unique_ptr<Device>
CreateAR62xxDevice([[maybe_unused]] const DeviceConfig &config, Port &port)
{
  return std::make_unique<AR62xxDevice>(port);
}
