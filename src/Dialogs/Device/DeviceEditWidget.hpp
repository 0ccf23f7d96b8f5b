#pragma once

#include "Device/Config/DeviceConfig.hpp"
#include "Device/Config/PortType.hpp"
#include "Forms/DataField/DataField.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"

#include <array>
#include <cstdint>
#include <string>

/** The rows of the device editor, in order. */
enum DeviceEditRow : unsigned {
  PORT, ENGINE_TYPE, BAUD_RATE, BULK_BAUD_RATE, IP_ADDRESS, TCP_PORT,
  SPECTATE_PATH, OWN_CALLSIGN, I2C_BUS, I2C_ADDR, PRESSURE_USE, DRIVER,
  USE_SECOND_DRIVER, SECOND_DRIVER, SYNC_FROM_DEVICE, SYNC_TO_DEVICE,
  SEND_POSITION, POLAR_SYNC, BUILT_IN_IMU, K6BT,
  NUM_DEVICE_EDIT_ROWS
};

struct DeviceEditRowState {
  bool available = true, visible = true;

  bool IsShown() const noexcept { return available && visible; }
};

/**
 * Which rows apply to port type @p port with driver flags
 * @p driver_flags (DriverRegistryEntry::Flags).
 */
[[gnu::pure]] std::array<DeviceEditRowState, NUM_DEVICE_EDIT_ROWS>
ComputeDeviceEditRows(PortType port, bool k6bt, std::uint32_t driver_flags,
                      bool use_second_driver) noexcept;

/** What the rows hold when the form is saved. */
struct DeviceEditValues {
  PortType port_type = PortType::Disabled;
  /** the selected port entry's name */
  std::string port_name;
  unsigned engine_type = 0;
  unsigned baud_rate = 4800, bulk_baud_rate = 0;
  std::string ip_address;
  unsigned tcp_port = 4353;
  std::string spectate_path, own_callsign;
  unsigned i2c_bus = 0, i2c_addr = 0, pressure_use = 0;
  std::string driver, second_driver;
  bool use_second_driver = false;
  bool sync_from_device = false, sync_to_device = false, send_position = false;
  unsigned polar_sync = 0;
  unsigned instrument_alignment = 0;
  bool k6bt = false;
};

/**
 * Writes into @p config what applies to the port type and the driver of
 * @p v; every other field keeps its value.
 *
 * @return whether any field changed
 */
bool
ApplyDeviceEdit(DeviceConfig &config, const DeviceEditValues &v);

/**
 * The form over a copy of one slot's configuration; the owner reads
 * the copy back after a confirmed change.
 */
class DeviceEditWidget final : public RowFormWidget, DataFieldListener {
  DeviceConfig config;

public:
  explicit DeviceEditWidget(const DeviceConfig &_config) noexcept;

  const DeviceConfig &GetConfig() const noexcept {
    return config;
  }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;

  /** Shows the rows that apply now. */
  void UpdateVisibilities() noexcept;

  /** What the rows hold now. */
  DeviceEditValues ReadValues() const noexcept;

private:
  void OnModified(DataField &df) noexcept override;
};
