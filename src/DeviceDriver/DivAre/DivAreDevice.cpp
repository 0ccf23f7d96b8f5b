#include "DivAreDevice.hpp"
#include "DeviceDriver/Drivers.hpp"
#include "Device/NMEA/Checksum.hpp"
#include "Device/NMEA/FieldReader.hpp"
#include "Device/NMEA/Writer.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace {

bool
ParseUnsigned(std::string_view s, unsigned &value) noexcept
{
  unsigned v;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || r.ec != std::errc{} || r.ptr != s.data() + s.size())
    return false;
  value = v;
  return true;
}

} // namespace

void
DivAreDevice::LinkTimeout()
{
  {
    const std::lock_guard lock{info_mutex};
    info_complete = true;
  }
  info_cond.notify_all();
  {
    const std::lock_guard lock{settings_mutex};
    settings_complete = true;
  }
  settings_cond.notify_all();
}

void
DivAreDevice::StoreInfoField(std::string_view key, std::string_view value)
{
  if (key == "Version")
    info.firmware_version = value;
  else if (key == "Device")
    info.device_name = value;
  else if (key == "FileName")
    info.config_file = value;
  else if (key == "S/N")
    info.serial_number = value;
}

void
DivAreDevice::OnSetting(std::string_view key, std::string_view value)
{
  unsigned number;
  if (key == "Layout" && ParseUnsigned(value, number))
    layout = number;
}

bool
DivAreDevice::ParseNMEA(const char *line, NMEAInfo &)
{
  if (!VerifyNmeaChecksum(line))
    return false;

  NmeaFieldReader r{line};
  const auto type = r.ReadView();
  if (type.size() < 6 || !type.starts_with("$PSRC"))
    return false;

  switch (type[5]) {
  case 'I': {
    const auto kind = r.ReadView();
    if (kind == "I") {
      const auto text = r.ReadView();
      LogFormat("DivAre Info: {}", text);
      return true;
    }
    if (kind != "A")
      return false;

    const auto key = r.ReadView();
    if (key == "Ready") {
      {
        const std::lock_guard lock{info_mutex};
        info_complete = true;
      }
      info_cond.notify_all();
      return true;
    }

    const std::lock_guard lock{info_mutex};
    if (key == "Layout") {
      unsigned number;
      const bool have_number = ParseUnsigned(r.ReadView(), number);
      const auto name = r.ReadView();
      if (have_number && number != CUSTOM_LAYOUT && !name.empty()) {
        auto i = std::find_if(info.layouts.begin(), info.layouts.end(),
                              [number](const LayoutChoice &c){
                                return c.number == number;
                              });
        if (i != info.layouts.end())
          i->name = name;
        else
          info.layouts.push_back({number, std::string{name}});
      }
    } else {
      StoreInfoField(key, r.ReadView());
    }
    info.info_received = true;
    return true;
  }

  case 'S': {
    if (r.ReadView() != "A")
      return false;

    const auto key = r.ReadView();
    if (key == "Ready") {
      {
        const std::lock_guard lock{settings_mutex};
        settings_complete = true;
      }
      settings_cond.notify_all();
      return true;
    }

    const std::lock_guard lock{settings_mutex};
    const auto value = r.ReadView();
    unsigned number;
    unsigned *target = key == "DblClick" ? &settings.double_click_ms
      : key == "LongPress" ? &settings.long_press_ms
      : key == "MouseStep" ? &settings.mouse_step
      : nullptr;
    if (target != nullptr) {
      if (ParseUnsigned(value, number)) {
        *target = number;
        settings.valid = true;
      }
    } else {
      OnSetting(key, value);
    }
    return true;
  }

  default:
    return false;
  }
}

void
DivAreDevice::RequestInfo(OperationEnvironment &env)
{
  {
    const std::lock_guard lock{info_mutex};
    info_complete = false;
    info.layouts.clear();
  }
  PortWriteNMEA(port, "PSRCI,R,Info", env);
}

void
DivAreDevice::RequestSettings(OperationEnvironment &env)
{
  {
    const std::lock_guard lock{settings_mutex};
    settings_complete = false;
  }
  PortWriteNMEA(port, "PSRCI,R,Settings", env);
}

bool
DivAreDevice::WaitInfo(std::chrono::milliseconds timeout)
{
  std::unique_lock lock{info_mutex};
  return info_cond.wait_for(lock, timeout, [this]{ return info_complete; });
}

bool
DivAreDevice::WaitSettings(std::chrono::milliseconds timeout)
{
  std::unique_lock lock{settings_mutex};
  return settings_cond.wait_for(lock, timeout,
                                [this]{ return settings_complete; });
}

DivAreDevice::Info
DivAreDevice::GetInfo() const
{
  const std::lock_guard lock{info_mutex};
  return info;
}

DivAreGenericSettings
DivAreDevice::GetGenericSettings() const
{
  const std::lock_guard lock{settings_mutex};
  return settings;
}

unsigned
DivAreDevice::GetLayout() const
{
  const std::lock_guard lock{settings_mutex};
  return layout;
}

void
DivAreDevice::WriteSetting(const char *key, unsigned value,
                           OperationEnvironment &env)
{
  char number[16];
  const int length = std::snprintf(number, sizeof(number), "%u", value);
  char buffer[160];
  const int n = std::snprintf(buffer, sizeof(buffer), "%s,%c,%s,%.*s",
                              "PSRCS", 'S', key, length, number);
  if (n < 0 || n >= 128)
    return;
  PortWriteNMEA(port, buffer, env);
}

void
DivAreDevice::SetLayout(unsigned number, OperationEnvironment &env)
{
  if (number != GetLayout() && number != CUSTOM_LAYOUT)
    WriteSetting("Layout", number, env);
  const std::lock_guard lock{settings_mutex};
  layout = number;
}

void
DivAreDevice::WriteGenericSettings(const DivAreGenericSettings &s,
                                   OperationEnvironment &env)
{
  const auto held = GetGenericSettings();
  if (s.double_click_ms != held.double_click_ms)
    WriteSetting("DblClick", s.double_click_ms, env);
  if (s.long_press_ms != held.long_press_ms)
    WriteSetting("LongPress", s.long_press_ms, env);
  if (s.mouse_step != held.mouse_step)
    WriteSetting("MouseStep", s.mouse_step, env);

  const std::lock_guard lock{settings_mutex};
  settings.double_click_ms = s.double_click_ms;
  settings.long_press_ms = s.long_press_ms;
  settings.mouse_step = s.mouse_step;
}

void
DivAreDevice::Reboot(OperationEnvironment &env)
{
  PortWriteNMEA(port, "PSRCC,S,Reboot", env);
}

namespace {

/* the two products differ only in their row, texts, product id and slot */
class StickRemoteControl final : public DivAreDevice {
public:
  using DivAreDevice::DivAreDevice;
};

class RotaryPanelDevice final : public DivAreDevice {
public:
  using DivAreDevice::DivAreDevice;
};

} // namespace

std::unique_ptr<Device>
CreateRemoteStickDevice([[maybe_unused]] const DeviceConfig &config,
                        Port &port)
{
  return std::make_unique<StickRemoteControl>(port);
}

std::unique_ptr<Device>
CreateRotaryPanelDevice([[maybe_unused]] const DeviceConfig &config,
                        Port &port)
{
  return std::make_unique<RotaryPanelDevice>(port);
}
