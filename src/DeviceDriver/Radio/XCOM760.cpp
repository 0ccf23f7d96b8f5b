#include "DeviceDriver/Drivers.hpp"
#include "Device/Interface/AbstractDevice.hpp"
#include "Device/Port/Port.hpp"
#include "Foundation/Util/RadioFrequency.hpp"

#include <chrono>
#include <cstdio>

using namespace std::chrono_literals;

namespace {

class XCOM760Device final : public AbstractDevice {
  Port &port;

public:
  explicit XCOM760Device(Port &_port) noexcept :port(_port) {}

  bool PutActiveFrequency(RadioFrequency frequency, const char *,
                          OperationEnvironment &env) override {
    return PutFrequency("$TXAF", frequency, env);
  }

  bool PutStandbyFrequency(RadioFrequency frequency, const char *,
                           OperationEnvironment &env) override {
    return PutFrequency("$TXSF", frequency, env);
  }

  bool ExchangeRadioFrequencies(OperationEnvironment &env,
                                NMEAInfo &) override {
    port.FullWrite("$TOGG\r\n", env, 100ms);
    return true;
  }

  bool PutVolume(unsigned volume, OperationEnvironment &env) override {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "$RVOL=%u\r\n", volume);
    port.FullWrite(buffer, env, 100ms);
    return true;
  }

private:
  bool PutFrequency(const char *command, RadioFrequency frequency,
                    OperationEnvironment &env) {
    const unsigned khz = frequency.GetKiloHertz();
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%s=%u.%03u\r\n", command,
                  khz / 1000, khz % 1000);
    port.FullWrite(buffer, env, 100ms);
    return true;
  }
};

} // namespace

std::unique_ptr<Device>
CreateXCOM760Device([[maybe_unused]] const DeviceConfig &config, Port &port)
{
  return std::make_unique<XCOM760Device>(port);
}
