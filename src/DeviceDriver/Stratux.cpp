#include "GDL90.hpp"
#include "Levil.hpp"
#include "Drivers.hpp"
#include "Internal.hpp"
#include "Device/FLARM/FlarmDetails.hpp"
#include "Device/FLARM/FlarmSentences.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <atomic>
#include <string>

using namespace DriverUtil;

namespace {

/* the receiver is broken for the whole run */
std::atomic_bool ahrs_error_shown{false};

class StratuxDevice final : public AbstractDevice {
  const StratuxSettings settings;

public:
  explicit StratuxDevice(const StratuxSettings &_settings) noexcept
    :settings(_settings) {}

  bool ParseNMEA(const char *line, NMEAInfo &info) override;

private:
  bool ParsePFLAA(const char *line, NMEAInfo &info);
};

bool
StratuxDevice::ParsePFLAA(const char *line, NMEAInfo &info)
{
  NmeaFieldReader r{line};
  r.Skip();

  const FlarmTrafficFilter filter{double(settings.horizontal_range),
                                  double(settings.vertical_range)};
  const bool filtered = settings.horizontal_range != 0 &&
    settings.vertical_range != 0;
  ::ParsePFLAA(r, info.flarm.traffic, info.clock, filtered ? &filter : nullptr);

  /* the id field, with the call sign after '!' */
  NmeaFieldReader f{line};
  f.Skip(6);
  const auto id_field = f.ReadView();
  const std::string id_text{id_field.substr(0, id_field.find('!'))};
  const FlarmId id = FlarmId::Parse(id_text.c_str(), nullptr);
  if (!id.IsDefined())
    return true;

  FlarmTraffic *traffic = info.flarm.traffic.FindTraffic(id);
  if (traffic == nullptr)
    return true;

  if (const auto bang = id_field.find('!');
      bang != id_field.npos && bang + 1 < id_field.size() &&
      traffic->name.empty())
    traffic->name.Assign(id_field.substr(bang + 1, 9));

  if (const auto name = FlarmDetails::LookupCallsign(id))
    traffic->name.Assign(*name);

  return true;
}

bool
StratuxDevice::ParseNMEA(const char *line, NMEAInfo &info)
{
  NmeaFieldReader r{line};
  const auto type = r.ReadView();
  if (type == "$RPYL")
    return ParseLevilRPYL(r, info, ahrs_error_shown);
  if (type == "$APENV1")
    return ParseLevilAPENV1(r, info);
  if (type == "$PFLAA")
    return ParsePFLAA(line, info);
  return false;
}

} // namespace

std::unique_ptr<Device>
CreateStratuxDevice(const DeviceConfig &, Port &)
{
  StratuxSettings settings;
  settings.Load();
  return std::make_unique<StratuxDevice>(settings);
}
