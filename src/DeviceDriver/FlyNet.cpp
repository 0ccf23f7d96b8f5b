#include "Drivers.hpp"
#include "Internal.hpp"
#include "Device/Interface/AbstractDevice.hpp"

#include <charconv>
#include <cstring>

using namespace DriverUtil;

namespace {

/** Leading hexadecimal digits of @p text; false when there are none. */
bool
ParseHexPrefix(std::string_view text, unsigned &value) noexcept
{
  const auto result = std::from_chars(text.data(), text.data() + text.size(),
                                      value, 16);
  return result.ec == std::errc{};
}

class FlyNetDevice final : public AbstractDevice {
  static constexpr unsigned MAX_SAMPLES = 40;

  /* the pressure sensor samples every 48 ms */
  static constexpr double SAMPLE_PERIOD = 0.048;

  double samples[MAX_SAMPLES];
  unsigned n_samples = 0, next_sample = 0;

public:
  bool ParseNMEA(const char *line, NMEAInfo &info) override {
    const std::string_view s{line};
    if (s.starts_with("_PRS "))
      return ParsePRS(s.substr(5), info);
    if (s.starts_with("_BAT "))
      return ParseBAT(s.substr(5), info);
    return false;
  }

private:
  bool ParsePRS(std::string_view digits, NMEAInfo &info) noexcept {
    unsigned value;
    if (!ParseHexPrefix(digits, value))
      return true;

    const auto pressure = AtmosphericPressure::Pascal(value);
    if (info.static_pressure_available) {
      const double sample =
        (AtmosphericPressure::ToPressureAltitude(pressure) -
         AtmosphericPressure::ToPressureAltitude(info.static_pressure))
        / SAMPLE_PERIOD;
      samples[next_sample] = sample;
      next_sample = (next_sample + 1) % MAX_SAMPLES;
      if (n_samples < MAX_SAMPLES)
        ++n_samples;

      double sum = 0;
      for (unsigned i = 0; i < n_samples; ++i)
        sum += samples[i];
      SetNoncompVario(info, sum / n_samples);
    } else {
      n_samples = next_sample = 0;
    }

    SetStaticPressure(info, pressure);
    return true;
  }

  static bool ParseBAT(std::string_view digit, NMEAInfo &info) noexcept {
    unsigned value;
    if (!digit.empty() && ParseHexPrefix(digit.substr(0, 1), value))
      SetBatteryLevel(info, value * 10.);
    return true;
  }
};

} // namespace

std::unique_ptr<Device>
CreateFlyNetDevice(const DeviceConfig &, Port &)
{
  return std::make_unique<FlyNetDevice>();
}
