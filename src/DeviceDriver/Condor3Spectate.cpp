#include "Drivers.hpp"
#include "SpectateFilePort.hpp"
#include "Device/Interface/AbstractDevice.hpp"
#include "FlightData/MoreData.hpp"

#include <mutex>

namespace {

class Condor3SpectateDevice final : public AbstractDevice,
                                    SpectateOwnPositionSource {
  SpectateFilePort *const port;

  mutable std::mutex mutex;
  SpectateOwnPosition own;

public:
  explicit Condor3SpectateDevice(SpectateFilePort *_port) noexcept
    :port(_port) {
    if (port != nullptr)
      port->SetOwnPositionSource(this);
  }

  /* the port may outlive the driver: it must not ask a destroyed one */
  ~Condor3SpectateDevice() noexcept override {
    if (port != nullptr)
      port->SetOwnPositionSource(nullptr);
  }

  SpectateOwnPosition GetOwnPosition() const noexcept override {
    const std::lock_guard lock{mutex};
    return own;
  }

  void OnCalculatedUpdate(const MoreData &basic,
                          const DerivedInfo &) override {
    SpectateOwnPosition p;
    if (basic.location_available &&
        basic.location.latitude.Radians() <= Angle::kPi) {
      p.latitude = basic.location.latitude.Degrees();
      p.longitude = basic.location.longitude.Degrees();
      p.altitude = basic.GetAnyAltitude().value_or(0);
      p.valid = true;
    }

    const std::lock_guard lock{mutex};
    own = p;
  }
};

} // namespace

std::unique_ptr<Device>
CreateCondor3SpectateDevice(const DeviceConfig &, Port &port)
{
  return std::make_unique<Condor3SpectateDevice>(
    dynamic_cast<SpectateFilePort *>(&port.GetInnermostPort()));
}
