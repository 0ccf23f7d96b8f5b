#include "Drivers.hpp"
#include "Internal.hpp"
#include "TextUtil.hpp"
#include "Device/Interface/AbstractDevice.hpp"

#include <cmath>
#include <strings.h>

using namespace DriverUtil;

namespace {

bool
KeyIs(std::string_view key, std::string_view name) noexcept
{
  return key.size() == name.size() &&
    strncasecmp(key.data(), name.data(), key.size()) == 0;
}

class Condor3UDPDevice final : public AbstractDevice {
  double roll_rate = 0, pitch_rate = 0, yaw_rate = 0;

public:
  bool ParseNMEA(const char *line, NMEAInfo &info) override {
    const std::string_view s{line};
    const auto equals = s.find('=');
    if (equals == std::string_view::npos || equals == 0)
      return false;

    const auto key = Trim(s.substr(0, equals));
    if (key.empty())
      return false;

    double value;
    if (!ParseNmeaDouble(Trim(s.substr(equals + 1)), value))
      return false;

    return Apply(key, value, info);
  }

private:
  bool Apply(std::string_view key, double value, NMEAInfo &info) noexcept {
    if (KeyIs(key, "vario"))
      SetNoncompVario(info, value);
    else if (KeyIs(key, "nettovario"))
      SetNettoVario(info, value);
    else if (KeyIs(key, "bank"))
      /* Condor counts the bank the other way round */
      SetBank(info, Angle::Radians(-value));
    else if (KeyIs(key, "pitch"))
      SetPitch(info, Angle::Radians(value));
    else if (KeyIs(key, "rollrate"))
      SetRates(info, roll_rate = value);
    else if (KeyIs(key, "pitchrate"))
      SetRates(info, pitch_rate = value);
    else if (KeyIs(key, "yawrate"))
      SetRates(info, yaw_rate = value);
    else if (KeyIs(key, "gforce"))
      SetGLoad(info, value);
    else if (KeyIs(key, "MC"))
      info.settings.ProvideMacCready(value, info.clock);
    else if (KeyIs(key, "radiofrequency")) {
      /* std::lround rounds halves away from zero; the range check keeps
         the conversion in bounds */
      const long khz = value > 0 && value < 1000
        ? std::lround(value * 1000) : 0;
      if (khz > 0 && RadioFrequency::IsValidKiloHertz(unsigned(khz)))
        info.settings.ProvideActiveFrequency(
          RadioFrequency::FromKiloHertz(static_cast<unsigned>(khz)),
          nullptr, info.clock);
    } else if (KeyIs(key, "water"))
      info.settings.ProvideBallastLitres(value, info.clock);
    else
      return false;

    return true;
  }

  void SetRates(NMEAInfo &info, double) const noexcept {
    info.rotation_rates.roll_rate = roll_rate;
    info.rotation_rates.pitch_rate = pitch_rate;
    info.rotation_rates.yaw_rate = yaw_rate;
    info.rotation_rates.available = true;
  }
};

} // namespace

std::unique_ptr<Device>
CreateCondor3UDPDevice(const DeviceConfig &, Port &)
{
  return std::make_unique<Condor3UDPDevice>();
}
