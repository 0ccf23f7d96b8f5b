#include "Drivers.hpp"
#include "Internal.hpp"
#include "Device/Interface/AbstractDevice.hpp"
#include "Device/NMEA/Format.hpp"
#include "Device/Port/Port.hpp"
#include "FlightData/MoreData.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>

using namespace DriverUtil;

namespace {

constexpr unsigned MODE_NONE = 0, MODE_SBY = 2, MODE_GND = 3, MODE_ON = 4,
  MODE_ALT = 5, MODE_IDENT = 6;

/** The stored form of a frequency in kHz; null when it is no channel. */
RadioFrequency
FromKiloHertz(double khz) noexcept
{
  if (!(khz >= 118000 && khz <= 136999) || khz != std::floor(khz))
    return RadioFrequency::Null();
  return RadioFrequency::FromKiloHertz(unsigned(khz));
}

/** The squawk written as decimal digits, read back as four octal
    digits; -1 when it is not one. */
int
ReadSquawk(unsigned decimal) noexcept
{
  char buffer[16];
  std::snprintf(buffer, sizeof(buffer), "%04u", decimal);
  unsigned code = 0;
  for (unsigned i = 0; i < 4; ++i) {
    if (buffer[i] < '0' || buffer[i] > '7')
      return -1;
    code = code * 8 + unsigned(buffer[i] - '0');
  }
  if (static_cast<unsigned char>(buffer[4]) > 32)
    return -1;
  return code <= 4095 ? int(code) : -1;
}

class ACDDevice final : public AbstractDevice {
  Port &port;
  std::chrono::steady_clock::time_point last_gps{};
  std::atomic<unsigned> standby_khz{0};
  std::atomic_bool standby_known{false};

public:
  explicit ACDDevice(Port &_port) noexcept :port(_port) {}

  bool ParseNMEA(const char *line, NMEAInfo &info) override;

  bool PutTransponderCode(unsigned code, OperationEnvironment &env) override {
    WriteFormattedNMEA<64>(port, env, "PAAVC,S,XPDR,SQUAWK,%04o", code);
    return true;
  }

  bool PutQNH(const AtmosphericPressure &pres,
              OperationEnvironment &env) override {
    WriteFormattedNMEA<64>(port, env, "PAAVC,S,ALT,QNH,%u",
                           unsigned(pres.GetHectoPascal() * 100 + 0.5));
    return true;
  }

  bool PutVolume(unsigned volume, OperationEnvironment &env) override {
    WriteFormattedNMEA<64>(port, env, "PAAVC,S,COM,RXVOL1,%u", volume);
    return true;
  }

  bool PutStandbyFrequency(RadioFrequency frequency, const char *,
                           OperationEnvironment &env) override {
    const unsigned khz = frequency.GetKiloHertz();
    WriteFormattedNMEA<64>(port, env, "PAAVC,S,COM,CHN2,%u", khz);
    standby_khz.store(khz, std::memory_order_relaxed);
    standby_known.store(true, std::memory_order_release);
    return true;
  }

  bool PutActiveFrequency(RadioFrequency frequency, const char *,
                          OperationEnvironment &env) override {
    /* the panel sets only its standby channel: set it, exchange, and
       restore the standby channel */
    if (!standby_known.load(std::memory_order_acquire))
      return false;
    const unsigned standby = standby_khz.load(std::memory_order_relaxed);
    WriteFormattedNMEA<64>(port, env, "PAAVC,S,COM,CHN2,%u",
                           frequency.GetKiloHertz());
    PortWriteNMEA(port, "PAAVX,COM,XCHN", env);
    WriteFormattedNMEA<64>(port, env, "PAAVC,S,COM,CHN2,%u", standby);
    return true;
  }

  bool ExchangeRadioFrequencies(OperationEnvironment &env,
                                NMEAInfo &) override {
    PortWriteNMEA(port, "PAAVX,COM,XCHN", env);
    return true;
  }

  void OnCalculatedUpdate(const MoreData &basic,
                          const DerivedInfo &calculated) override;

private:
  bool ParseCOM(NmeaFieldReader &r, NMEAInfo &info) noexcept;
};

bool
ACDDevice::ParseCOM(NmeaFieldReader &r, NMEAInfo &info) noexcept
{
  auto &s = info.settings;
  double active, standby;
  if (r.ReadDouble(active)) {
    s.active_frequency = FromKiloHertz(active);
    s.active_frequency_available.Update(info.clock);
  }
  if (r.ReadDouble(standby)) {
    s.standby_frequency = FromKiloHertz(standby);
    s.standby_frequency_available.Update(info.clock);
    if (standby >= 0 && standby < 1e6) {
      standby_khz.store(unsigned(std::lround(standby)),
                        std::memory_order_relaxed);
      standby_known.store(true, std::memory_order_release);
    }
  }
  int volume;
  if (r.ReadInt(volume) && volume >= 0 && volume <= 100)
    s.ProvideVolume(unsigned(volume), info.clock);
  return true;
}

bool
ACDDevice::ParseNMEA(const char *line, NMEAInfo &info)
{
  if (!VerifyNmeaChecksum(line))
    return false;

  NmeaFieldReader r{line};
  if (r.ReadView() != "$PAAVS")
    return false;

  const auto type = r.ReadView();
  if (type == "ALT") {
    double value;
    if (r.ReadDouble(value))
      info.ProvidePressureAltitude(value);
    if (r.ReadDouble(value))
      info.ProvideBaroAltitudeTrue(value);
    if (r.ReadDouble(value))
      info.settings.ProvideQNH(AtmosphericPressure::HectoPascal(value * 0.01),
                               info.clock);
    return true;
  }

  if (type == "COM")
    return ParseCOM(r, info);

  if (type == "XPDR") {
    unsigned decimal;
    if (!r.ReadUnsigned(decimal))
      return true;
    const int code = ReadSquawk(decimal);
    if (code < 0)
      return true;
    info.settings.transponder_code = unsigned(code);
    info.settings.transponder_code_available.Update(info.clock);

    int a, b, c, d;
    const bool have_a = r.ReadInt(a), have_b = r.ReadInt(b);
    r.Skip();
    const bool have_c = r.ReadInt(c), have_d = r.ReadInt(d);
    if (have_a && have_b && have_c && have_d) {
      unsigned mode = MODE_NONE;
      if (c == 1)
        mode = MODE_IDENT;
      else if (a == 0)
        mode = MODE_SBY;
      else if (d == 1)
        mode = MODE_GND;
      else if (a == 1 && b == 1)
        mode = MODE_ON;
      else if (a == 1 && b == 0)
        mode = MODE_ALT;
      info.settings.transponder_mode = mode;
      info.settings.transponder_mode_available.Update(info.clock);
    }
    return true;
  }

  return false;
}

void
ACDDevice::OnCalculatedUpdate(const MoreData &basic, const DerivedInfo &)
{
  if (basic.gps.fix_quality == 0)
    return;

  const auto now = std::chrono::steady_clock::now();
  if (now - last_gps < std::chrono::seconds{1})
    return;
  last_gps = now;

  NullOperationEnvironment env;
  char buffer[100];
  try {
    if (FormatGPRMC(buffer, sizeof(buffer), basic))
      PortWriteNMEA(port, buffer, env);
    if (FormatGPGSA(buffer, sizeof(buffer), basic))
      PortWriteNMEA(port, buffer, env);
    if (FormatGPGGA(buffer, sizeof(buffer), basic))
      PortWriteNMEA(port, buffer, env);
  } catch (...) {
    /* a busy panel misses one second of position */
  }
}

} // namespace

std::unique_ptr<Device>
CreateACDDevice([[maybe_unused]] const DeviceConfig &config, Port &port)
{
  return std::make_unique<ACDDevice>(port);
}
