#include "PortType.hpp"

namespace {

constexpr const char *port_type_strings[] = {
  "disabled",
  "serial",
  "rfcomm",
  "rfcomm_server",
  "ioio_uart",
  "droidsoar_v2",
  "nunchuck",
  "i2c_baro",
  "ioio_voltage",
  "internal",
  "tcp_client",
  "tcp_listener",
  "udp_listener",
  "pty",
  "ble_sensor",
  "ble_hm10",
  "glider_link",
  "android_usb_serial",
  "spectate_file",
};

static_assert(std::size(port_type_strings) == MAX_PORT_TYPE + 1u);

} // namespace

const char *
PortTypeToString(PortType type) noexcept
{
  const auto i = static_cast<std::size_t>(type);
  return i < std::size(port_type_strings) ? port_type_strings[i] : nullptr;
}

std::optional<PortType>
StringToPortType(std::string_view text) noexcept
{
  for (std::size_t i = 0; i < std::size(port_type_strings); ++i)
    if (text == port_type_strings[i])
      return static_cast<PortType>(i);
  return std::nullopt;
}
