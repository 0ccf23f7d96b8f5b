#include "DeviceListModel.hpp"
#include "Device/Interface/DriverRegistry.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "Foundation/OS/Translation.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

bool
IsStreamPortType(PortType type) noexcept
{
  const unsigned t = unsigned(type);
  return t <= MAX_PORT_TYPE && ((0x6BC1Eu >> t) & 1) != 0;
}

DeviceListFlags
ComputeDeviceListFlags(const DeviceConfig &settings,
                       const DeviceSlotState *slot,
                       const NMEAInfo &r) noexcept
{
  DeviceListFlags f;

  if (slot != nullptr) {
    f.duplicate = settings.enabled && settings.port_type != PortType::Disabled &&
      slot->config.port_type == PortType::Disabled;
    f.open = slot->status == PortStatus::Ready;
    f.error = slot->status == PortStatus::Failed;
    f.busy = slot->status == PortStatus::Connecting;
    f.debug = slot->dumping;
  } else
    f.busy = true;

  f.alive = r.alive.IsValid();
  f.location = r.location_available.IsValid();
  f.gps = r.gps.fix_quality_available.IsValid();
  f.baro_altitude = r.baro_altitude_available.IsValid();
  f.pressure_altitude = r.pressure_altitude_available.IsValid();
  f.igc_altitude = r.igc_altitude_available.IsValid();
  f.pitot = r.pitot_pressure_available.IsValid();
  f.airspeed = r.airspeed_available.IsValid() || r.dynamic_pressure_available.IsValid();
  f.vario = r.total_energy_vario_available.IsValid() || r.netto_vario_available.IsValid() ||
    r.noncomp_vario_available.IsValid();
  f.flarm = r.flarm.status.available.IsValid();

  const bool gdl90 = slot != nullptr &&
    IsStreamPortType(slot->config.port_type) &&
    slot->config.driver_name == "GDL90";
  f.gdl90 = gdl90 && f.alive;
  f.foreflight_id = gdl90 && r.device.product == "ForeFlight";
  f.foreflight_ahrs = gdl90 && (r.attitude.bank_angle_available.IsValid() ||
                                r.attitude.pitch_angle_available.IsValid() ||
                                r.attitude.heading_available.IsValid());

  f.temperature = r.temperature_available.IsValid();
  f.humidity = r.humidity_available.IsValid();
  f.static_pressure = r.static_pressure_available.IsValid();
  /* the IMU flag is set together with the rates */
  f.imu = r.rotation_rates.available && r.rotation_rates.imu_available;
  f.g_load = r.acceleration.available;
  f.heart_rate = r.heart_rate_available.IsValid();
  f.blood_oxygen = r.blood_oxygen_available.IsValid();
  f.radio = r.settings.active_frequency_available.IsValid() ||
    r.settings.standby_frequency_available.IsValid();
  f.transponder = r.settings.transponder_code_available.IsValid();
  f.engine = r.engine_value1_available.IsValid() || r.engine_revolutions_available.IsValid() ||
    r.cylinder_head_temperature_available.IsValid() ||
    r.exhaust_gas_temperature_available.IsValid();

  if (r.battery_level_available.IsValid() && std::isfinite(r.battery_level) &&
      r.battery_level >= 0)
    f.battery = std::uint8_t(std::min(r.battery_level, 254.));

  return f;
}

namespace {

using FlagMember = bool DeviceListFlags::*;

/** No lower alive slot has any of @p members set. */
bool
InUse(std::span<const DeviceListFlags, 10> flags, unsigned slot,
      std::initializer_list<FlagMember> members) noexcept
{
  for (unsigned i = 0; i < slot; ++i)
    if (flags[i].alive)
      for (FlagMember m : members)
        if (flags[i].*m)
          return false;
  return true;
}

} // namespace

std::vector<DeviceListItem>
BuildDeviceFlagItems(std::span<const DeviceListFlags, 10> flags, unsigned slot)
{
  std::vector<DeviceListItem> items;
  const DeviceListFlags &f = flags[slot];

  const auto add = [&](FlagMember m, const char *text) {
    if (f.*m)
      items.push_back({TranslateText(text), InUse(flags, slot, {m}), false});
  };
  const auto add_bold = [&](const char *text) {
    items.push_back({text, true, false});
  };

  if (f.location)
    items.push_back({TranslateText("GPS fix"),
                     InUse(flags, slot, {&DeviceListFlags::location}), false});
  else if (f.gps)
    items.push_back({TranslateText("Bad GPS"), true, true});
  else
    items.push_back({TranslateText("Connected"), false, false});

  add(&DeviceListFlags::baro_altitude, N_("Baro"));
  /* QNE and Pressure are the same ambient pressure */
  if (f.pressure_altitude)
    items.push_back({TranslateText("QNE"),
                     InUse(flags, slot, {&DeviceListFlags::pressure_altitude,
                                         &DeviceListFlags::static_pressure}),
                     false});
  if (f.igc_altitude)
    items.push_back({TranslateTextInContext("Abbreviation", "Alt IGC"),
                     InUse(flags, slot, {&DeviceListFlags::igc_altitude}),
                     false});
  if (f.static_pressure)
    items.push_back({TranslateText("Pressure"),
                     InUse(flags, slot, {&DeviceListFlags::pressure_altitude,
                                         &DeviceListFlags::static_pressure}),
                     false});
  add(&DeviceListFlags::pitot, N_("Pitot"));
  add(&DeviceListFlags::airspeed, N_("Airspeed"));
  add(&DeviceListFlags::vario, N_("Vario"));

  if (f.gdl90)
    add_bold("GDL90");
  else if (f.flarm)
    add_bold("FLARM");

  if (f.foreflight_ahrs)
    items.push_back({"ForeFlight AHRS",
                     InUse(flags, slot, {&DeviceListFlags::foreflight_ahrs}),
                     false});
  if (f.foreflight_id)
    add_bold("ForeFlight ID");

  add(&DeviceListFlags::temperature, N_("Temperature"));
  add(&DeviceListFlags::humidity, N_("Relative humidity"));
  add(&DeviceListFlags::imu, N_("IMU"));
  if (f.g_load)
    items.push_back({"G", InUse(flags, slot, {&DeviceListFlags::g_load}),
                     false});
  add(&DeviceListFlags::heart_rate, N_("Heart Rate"));
  add(&DeviceListFlags::blood_oxygen, N_("Blood Oxygen"));
  add(&DeviceListFlags::radio, N_("Radio"));
  if (f.transponder)
    items.push_back({"XPDR",
                     InUse(flags, slot, {&DeviceListFlags::transponder}),
                     false});
  add(&DeviceListFlags::engine, N_("Engine"));

  if (f.debug)
    add_bold(TranslateText("Debug"));

  if (f.battery != 255) {
    const bool low = f.battery < 10;
    items.push_back({fmt::format("{}={}%", TranslateText("Battery"),
                                 unsigned(f.battery)),
                     low, low});
  }

  return items;
}

std::string
GetDeviceStatusText(const DeviceConfig &settings, const DeviceListFlags &flags,
                    const std::string &error_message, bool simulator)
{
  if (!settings.enabled || settings.port_type == PortType::Disabled)
    return N_("Disabled");

  if (simulator || !settings.IsAvailable())
    return N_("N/A");
  if (flags.duplicate)
    return N_("Duplicate");
  if (flags.busy)
    return N_("Connecting...");
  if (flags.open)
    return N_("No data");
  if (flags.error)
    return error_message.empty() ? std::string{N_("Error")} : error_message;
  return N_("Not connected");
}

std::string
GetDeviceRowTitle(unsigned slot, const DeviceConfig &config)
{
  char port[256];
  const char *port_name = config.GetPortName(port, sizeof(port));

  std::string title = fmt::format("{}: ", char('A' + slot));
  if (IsStreamPortType(config.port_type)) {
    const auto &driver = FindDriverByName(config.driver_name.c_str());
    char buffer[256];
    std::snprintf(buffer, sizeof(buffer), TranslateText("%s on %s"),
                  TranslateText(driver.display_name), port_name);
    title += buffer;
  } else
    title += port_name;
  return title;
}

unsigned
GetDeviceListSeparatorHeight(unsigned num_rows, unsigned scaled_8) noexcept
{
  return num_rows > 8 ? scaled_8 : 0;
}

DeviceListButtons
ComputeDeviceListButtons(unsigned slot, const DeviceConfig *settings,
                         const DeviceButtonState *d, bool simulator) noexcept
{
  DeviceListButtons b;
  if (slot <= 7 && settings != nullptr) {
    b.disable = settings->port_type != PortType::Disabled;
    b.enable_caption = !settings->enabled;
  }
  b.edit = slot < 8;

  if (slot > 9 || simulator || d == nullptr)
    return b;

  b.reconnect = d->config.enabled && d->config.port_type != PortType::Disabled &&
    !d->reopen_pending;
  b.flight_download = d->logger;
  b.manage = d->manageable;
  b.monitor = IsStreamPortType(d->config.port_type);
  b.debug = b.monitor && d->status == PortStatus::Ready;
  return b;
}
