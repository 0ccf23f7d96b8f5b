#include "PortList.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Device/Interface/DriverRegistry.hpp"
#include "Device/Serial/SerialPortDetection.hpp"

#include <array>
#include <cstdio>

namespace {

struct FixedPort {
  const char *name;
  PortType type;
};

constexpr std::array<FixedPort, NUM_FIXED_PORTS> FIXED_PORTS{{
  {N_("Disabled"), PortType::Disabled},
  {N_("TCP client"), PortType::TcpClient},
  {N_("TCP port"), PortType::TcpPort},
  {N_("UDP port"), PortType::UdpPort},
  {N_("Condor 3 Spectate file"), PortType::SpectateFile},
}};

struct ReservedSlot {
  const char *driver;
  unsigned slot;
};

constexpr std::array<ReservedSlot, 2> RESERVED_SLOTS{{
  {"RemoteStick", 8},
  {"RotaryPanel", 9},
}};

constexpr bool
IsStreamPort(PortType t) noexcept
{
  switch (t) {
  case PortType::Serial:
  case PortType::Bluetooth:
  case PortType::BluetoothServer:
  case PortType::IoioUart:
  case PortType::TcpClient:
  case PortType::TcpPort:
  case PortType::UdpPort:
  case PortType::PseudoTerminal:
  case PortType::BlePort:
  case PortType::UsbSerial:
  case PortType::SpectateFile:
    return true;
  default:
    return false;
  }
}

} // namespace

PortType
GetPortEntryType(unsigned id) noexcept
{
  if (id < NUM_FIXED_PORTS)
    return FIXED_PORTS[id].type;
  return PortType(id >> 16);
}

bool
IsPortTakenByReservedSlot(std::string_view name,
                          std::span<const DeviceConfig> slots) noexcept
{
  for (const auto &r : RESERVED_SLOTS) {
    if (r.slot >= slots.size())
      continue;
    const DeviceConfig &c = slots[r.slot];
    if (IsStreamPort(c.port_type) && !c.path.empty() &&
        std::string_view(c.path.c_str()) == name)
      return true;
  }
  return false;
}

const PortListEntry *
PortList::GetSelected() const noexcept
{
  return selected < entries.size() ? &entries[selected] : nullptr;
}

PortType
PortList::GetSelectedPortType() const noexcept
{
  const PortListEntry *e = GetSelected();
  return e != nullptr ? GetPortEntryType(e->id) : PortType::Disabled;
}

void
PortList::AddFixedEntries()
{
  for (unsigned i = 0; i < FIXED_PORTS.size(); ++i)
    entries.push_back({i, FIXED_PORTS[i].name, FIXED_PORTS[i].name, {}});
}

unsigned
PortList::AddPortEntry(PortType type, std::string_view name,
                       std::string_view display, std::string_view help)
{
  const unsigned id = MakePortEntryId(type, unsigned(entries.size()));
  entries.push_back({id, std::string(name),
                     std::string(display.empty() ? name : display),
                     std::string(help)});
  return id;
}

int
PortList::FindByName(std::string_view name) const noexcept
{
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].name == name)
      return int(i);
  return -1;
}

void
PortList::AddPort(PortType type, std::string_view name,
                  std::string_view display,
                  std::span<const DeviceConfig> slots)
{
  if ((type == PortType::UsbSerial || type == PortType::Serial) &&
      IsPortTakenByReservedSlot(name, slots))
    return;

  for (auto &e : entries)
    if (GetPortEntryType(e.id) == type && e.name == name) {
      if (!display.empty())
        e.display = display;
      return;
    }

  AddPortEntry(type, name, display);
}

void
PortList::SetPort(PortType type, std::string_view name)
{
  const int i = FindByName(name);
  if (i >= 0) {
    selected = std::size_t(i);
    return;
  }
  AddPortEntry(type, name);
  selected = entries.size() - 1;
}

void
PortList::SetPortFromConfig(const DeviceConfig &config)
{
  switch (config.port_type) {
  case PortType::Serial:
  case PortType::UsbSerial:
    SetPort(config.port_type, config.path.c_str());
    return;

  case PortType::Bluetooth:
  case PortType::BleSensor:
  case PortType::BlePort:
    SetPort(config.port_type, config.bluetooth_mac.c_str());
    return;

  case PortType::IoioUart: {
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%d", int(config.ioio_uart_id));
    const int i = FindByName(buffer);
    if (i >= 0)
      selected = std::size_t(i);
    return;
  }

  default:
    for (const auto &f : FIXED_PORTS)
      if (f.type == config.port_type) {
        const int i = FindByName(f.name);
        if (i >= 0)
          selected = std::size_t(i);
        return;
      }
    /* a type without a fixed entry keeps the selection */
    return;
  }
}

void
PortList::AddDetectedPorts(const SerialPortDetection &detection,
                           std::span<const DeviceConfig> slots)
{
  for (const auto &p : detection.ports)
    if (p.hidden_reason == nullptr)
      AddPort(PortType::Serial, p.port_name, p.display_name, slots);
}

PortList
FillPorts(const DeviceConfig &config, const SerialPortDetection &detection,
          std::span<const DeviceConfig> slots)
{
  PortList list;
  list.AddFixedEntries();
  list.AddDetectedPorts(detection, slots);
  list.SetPortFromConfig(config);
  return list;
}

std::vector<PortListEntry>
GetBaudRateEntries()
{
  static constexpr unsigned RATES[] = {
    1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 256000,
    460800, 500000, 921600, 1000000,
  };
  std::vector<PortListEntry> result;
  for (unsigned r : RATES)
    result.push_back({r, std::to_string(r), std::to_string(r), {}});
  return result;
}

bool
DriverCanSendPolar(std::string_view driver_name) noexcept
{
  return !driver_name.empty() &&
    FindDriverByName(driver_name).HasFlag(DriverRegistryEntry::SEND_POLAR);
}

bool
DriverCanReceivePolar(std::string_view driver_name) noexcept
{
  return !driver_name.empty() &&
    FindDriverByName(driver_name).HasFlag(DriverRegistryEntry::RECEIVE_POLAR);
}

std::vector<PortListEntry>
GetPolarSyncEntries(std::string_view driver_name)
{
  std::vector<PortListEntry> result{{0, "Off", "Off", {}}};
  if (DriverCanReceivePolar(driver_name))
    result.push_back({1, "Receive from device", N_("Receive from device"), {}});
  if (DriverCanSendPolar(driver_name))
    result.push_back({2, "Send to device", N_("Send to device"), {}});
  return result;
}

DeviceConfig
PrepareDeviceConfigForEditing(const DeviceConfig &config) noexcept
{
  DeviceConfig c = config;
  if (c.port_type == PortType::Disabled)
    c.enabled = true;
  else if (c.port_type == PortType::SpectateFile && c.path.empty())
    c.SetDefaultSpectatePath();
  return c;
}
