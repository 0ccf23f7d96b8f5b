#include "Drivers.hpp"
#include "Internal.hpp"
#include "Device/Interface/AbstractDevice.hpp"

#include <cstdint>

using namespace DriverUtil;

namespace {

/** A hexadecimal field as a signed 16-bit number. */
bool
ReadSigned16(NmeaFieldReader &r, double &value) noexcept
{
  unsigned raw;
  if (!r.ReadHex(raw) || raw > 0xffff)
    return false;
  value = static_cast<std::int16_t>(static_cast<std::uint16_t>(raw));
  return true;
}

class CProbeDevice final : public AbstractDevice {
public:
  bool ParseNMEA(const char *line, NMEAInfo &info) override {
    NmeaFieldReader r{line};
    if (r.ReadView() != "$PCPROBE" || r.ReadView() != "T")
      return false;

    double q[4];
    bool have_q = true;
    for (auto &i : q) {
      if (ReadSigned16(r, i))
        i *= 0.001;
      else
        have_q = false;
    }

    if (have_q) {
      const double h = q[0] * q[2] - q[3] * q[1];
      if (h >= -0.5 && h <= 0.5) {
        SetPitch(info, Angle::Radians(std::asin(-2 * h)));
        SetHeading(info, Angle::Radians(
          std::atan2(2 * (q[2] * q[1] + q[0] * q[3]),
                     q[3] * q[3] + q[2] * q[2] - q[0] * q[0] - q[1] * q[1])
          + Angle::kPi));
        SetBank(info, Angle::Radians(
          std::atan2(2 * (q[0] * q[1] + q[2] * q[3]),
                     q[3] * q[3] + q[0] * q[0] - q[1] * q[1] - q[2] * q[2])));
      }
    }

    double a[3];
    bool have_a = true;
    for (auto &i : a)
      if (!ReadSigned16(r, i))
        have_a = false;
    if (have_a)
      SetGLoad(info, std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2])
               * 0.001);

    double value;
    if (ReadSigned16(r, value))
      SetTemperatureCelsius(info, value * 0.1);
    if (ReadSigned16(r, value))
      SetHumidity(info, value * 0.1);
    if (ReadSigned16(r, value))
      SetBatteryLevel(info, value);
    if (ReadSigned16(r, value))
      SetDynamicPressure(info, AtmosphericPressure::HectoPascal(value * 0.001));
    return true;
  }
};

} // namespace

std::unique_ptr<Device>
CreateCProbeDevice(const DeviceConfig &, Port &)
{
  return std::make_unique<CProbeDevice>();
}
