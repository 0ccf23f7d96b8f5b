#include "LXSetup.hpp"
#include "LXDevice.hpp"
#include "Device/NMEA/FieldReader.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

LXManageDialog
ChooseLXManageDialog(const LXDevice &device) noexcept
{
  if (device.IsLXNAVVario())
    return LXManageDialog::LXNAV_VARIO;
  if (device.IsNano())
    return LXManageDialog::NANO;
  if (device.IsLX16xx())
    return LXManageDialog::LX16XX;
  return LXManageDialog::NONE;
}

bool
HasNanoButton(const LXDevice &device) noexcept
{
  return device.IsNano();
}

std::vector<LXIdentityRow>
GetLXIdentityRows(const DeviceInfo &info, bool always_hardware)
{
  std::vector<LXIdentityRow> rows;
  auto add = [&](const char *label, const char *value) {
    if (*value != 0)
      rows.push_back({label, value});
  };
  add("Product", info.product.c_str());
  add("Serial", info.serial.c_str());
  if (always_hardware && info.hardware_version.empty())
    rows.push_back({"Hardware version", "Unknown", true});
  else
    add("Hardware version", info.hardware_version.c_str());
  add("Firmware version", info.software_version.c_str());

  std::string licence;
  for (char ch : std::string_view{info.extra_text.c_str()})
    if (static_cast<unsigned char>(ch) < 0x80 && licence.size() < 63)
      licence.push_back(ch);
  if (!licence.empty())
    rows.push_back({"License", licence});
  return rows;
}

std::string
GetLX16xxTitle(const DeviceInfo &info)
{
  return fmt::format("LX {:.63}", info.product.c_str());
}

/** A decimal number rounded (+0.5, then cut). */
static bool
ReadRounded(std::string_view text, int &value)
{
  double d;
  if (!ParseNmeaDouble(text, d))
    return false;
  value = static_cast<int>(d + 0.5);
  return true;
}

LXNAVVarioValues
LoadLXNAVVarioValues(LXDevice &device, OperationEnvironment &env)
{
  static constexpr const char *names[] = {"BRGPS", "BRPDA", "VOL", "ALTOFF"};
  for (const char *name : names)
    if (!device.RequestSetting(name, env))
      break;

  LXNAVVarioValues v;
  int i;
  if (ReadRounded(device.WaitSetting("BRGPS", env, 500), i) && i >= 0 &&
      i < int(LX::NUM_BAUD_RATES))
    v.gps_baud_index = i;
  if (ReadRounded(device.WaitSetting("BRPDA", env, 500), i) && i >= 0 &&
      i < int(LX::NUM_BAUD_RATES))
    v.pda_baud_index = i;
  if (ReadRounded(device.WaitSetting("VOL", env, 500), i) && i >= 0 &&
      i <= 100)
    v.volume = i;

  const std::string altoff = device.WaitSetting("ALTOFF", env, 500);
  NmeaFieldReader r{altoff.c_str()};
  int values[3];
  bool ok = true;
  for (auto &x : values)
    ok = ok && ReadRounded(r.ReadView(), x);
  if (ok) {
    v.alt_offset_error = values[0];
    v.alt_offset_qnh = values[1];
    v.alt_takeoff = values[2];
  }
  return v;
}

bool
SaveLXNAVVarioValues(LXDevice &device, const LXNAVVarioValues &loaded,
                     const LXNAVVarioValues &edited,
                     OperationEnvironment &env)
{
  bool changed = false;
  if (edited.gps_baud_index != loaded.gps_baud_index) {
    device.WriteSetting("BRGPS", fmt::format("{}", edited.gps_baud_index), env);
    changed = true;
  }
  if (edited.pda_baud_index != loaded.pda_baud_index) {
    device.WriteSetting("BRPDA", fmt::format("{}", edited.pda_baud_index), env);
    changed = true;
  }
  if (edited.volume >= 0 && edited.volume != loaded.volume) {
    device.WriteSetting("VOL", fmt::format("{}", unsigned(edited.volume)), env);
    changed = true;
  }
  if (edited.alt_offset_error != loaded.alt_offset_error ||
      edited.alt_offset_qnh != loaded.alt_offset_qnh ||
      edited.alt_takeoff != loaded.alt_takeoff) {
    device.WriteSetting("ALTOFF", fmt::format("{},{},{}",
                                              edited.alt_offset_error,
                                              edited.alt_offset_qnh,
                                              edited.alt_takeoff), env);
    changed = true;
  }
  return changed;
}

/** A whole-text decimal integer. */
static bool
ReadWholeInt(std::string_view text, int &value)
{
  if (text.empty())
    return false;
  const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(),
                                       value);
  return ec == std::errc{} && p == text.data() + text.size();
}

NanoValues
LoadNanoValues(LXDevice &device, OperationEnvironment &env)
{
  static constexpr const char *names[] = {
    "BAUDRATE", "NMEARATE", "AUTOOFF", "OFFFIN", "NEARDIS", "ALWRUN", "NMEA",
    "ACCELL", "RECINT",
  };
  for (const char *name : names)
    if (!device.RequestLoggerSetting(name, env))
      break;

  NanoValues v;
  int i;
  if (ReadWholeInt(device.WaitLoggerSetting("BAUDRATE", env, 500), i))
    for (unsigned rate : NANO_BAUD_RATES)
      if (int(rate) == i)
        v.baud_rate = rate;
  if (ReadWholeInt(device.WaitLoggerSetting("AUTOOFF", env, 500), i))
    v.auto_off = i != 0;
  if (ReadWholeInt(device.WaitLoggerSetting("OFFFIN", env, 500), i))
    v.auto_finish = i != 0;
  if (ReadWholeInt(device.WaitLoggerSetting("ALWRUN", env, 500), i))
    v.always_run = i != 0;
  if (ReadWholeInt(device.WaitLoggerSetting("NMEA", env, 500), i))
    v.nmea = i != 0;
  if (ReadWholeInt(device.WaitLoggerSetting("RECINT", env, 500), i) &&
      i >= 1 && i <= 60)
    v.recording_interval = i;
  return v;
}

bool
SaveNanoValues(LXDevice &device, const NanoValues &edited,
               OperationEnvironment &env)
{
  bool changed = false;
  auto write = [&](const char *name, int value) {
    device.WriteLoggerSetting(name, value, env);
    changed = true;
  };

  if (int(edited.baud_rate) != device.GetLoggerSettingInt("BAUDRATE"))
    write("BAUDRATE", edited.baud_rate);
  const struct {
    const char *name;
    bool value;
  } booleans[] = {
    {"AUTOOFF", edited.auto_off},
    {"OFFFIN", edited.auto_finish},
    {"ALWRUN", edited.always_run},
    {"NMEA", edited.nmea},
  };
  for (const auto &b : booleans)
    if (b.value != (device.GetLoggerSettingInt(b.name) != 0))
      write(b.name, b.value);
  if (edited.recording_interval >= 0 &&
      edited.recording_interval != device.GetLoggerSettingInt("RECINT"))
    write("RECINT", edited.recording_interval);
  return changed;
}
