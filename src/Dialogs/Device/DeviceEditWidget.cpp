#include "DeviceEditWidget.hpp"
#include "PortPicker.hpp"
#include "Device/Config/PortList.hpp"
#include "DeviceDriver/Registry.hpp"
#include "Device/Serial/SerialPortDetection.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/MoreData.hpp"
#include "Forms/DataField/Boolean.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/DataField/String.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/UIGlobals.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "Foundation/OS/Translation.hpp"

#include <charconv>

using Flags = DriverRegistryEntry::Flags;

namespace {

bool
HasBaudRatePortType(PortType p) noexcept
{
  return p == PortType::Serial || p == PortType::IoioUart ||
    p == PortType::UsbSerial;
}

bool
IsStream(PortType p) noexcept
{
  const unsigned t = unsigned(p);
  return t <= MAX_PORT_TYPE && ((0x6BC1Eu >> t) & 1) != 0;
}

template<typename T>
void
Update(T &field, const T &value, bool &changed)
{
  if (field != value) {
    field = value;
    changed = true;
  }
}

template<std::size_t N>
void
UpdateText(StaticString<N> &field, const std::string &value, bool &changed)
{
  StaticString<N> s;
  s = value.c_str();
  if (field != s.c_str()) {
    field = s;
    changed = true;
  }
}

} // namespace

std::array<DeviceEditRowState, NUM_DEVICE_EDIT_ROWS>
ComputeDeviceEditRows(PortType p, bool k6bt_on, std::uint32_t f,
                      bool use_second) noexcept
{
  std::array<DeviceEditRowState, NUM_DEVICE_EDIT_ROWS> r{};
  const auto has = [f](Flags flag) { return (f & flag) != 0; };
  const bool stream = IsStream(p);

  const bool k6bt = p == PortType::Bluetooth && k6bt_on;
  const bool baud = HasBaudRatePortType(p) || k6bt;

  r[BAUD_RATE].available = baud;
  r[BULK_BAUD_RATE].available = baud && stream;
  r[BULK_BAUD_RATE].visible = baud && stream && has(Flags::BULK_BAUD_RATE);

  r[IP_ADDRESS].available = p == PortType::TcpClient;
  r[TCP_PORT].available = p == PortType::TcpClient || p == PortType::TcpPort ||
    p == PortType::UdpPort;
  r[SPECTATE_PATH].available = r[OWN_CALLSIGN].available =
    p == PortType::SpectateFile;

  r[I2C_BUS].available = p == PortType::Nunchuck ||
    p == PortType::IoioI2cPressureSensor;
  r[I2C_ADDR].available = r[PRESSURE_USE].available =
    p == PortType::IoioI2cPressureSensor;

  r[DRIVER].visible = stream;
  r[USE_SECOND_DRIVER].visible = stream && has(Flags::PASS_THROUGH);
  r[SECOND_DRIVER].visible = stream && has(Flags::PASS_THROUGH) && use_second;

  r[SYNC_FROM_DEVICE].visible = stream && has(Flags::RECEIVE_SETTINGS);
  r[SYNC_TO_DEVICE].visible = stream && has(Flags::SEND_SETTINGS);
  r[SEND_POSITION].visible = stream && has(Flags::SEND_POSITION);

  r[BUILT_IN_IMU].available = r[BUILT_IN_IMU].visible =
    p == PortType::BuiltInSensors;

  r[POLAR_SYNC].available = r[POLAR_SYNC].visible = stream &&
    (has(Flags::RECEIVE_POLAR) || has(Flags::SEND_POLAR));

  r[K6BT].available = p == PortType::Bluetooth;
  r[ENGINE_TYPE].available = p == PortType::BleSensor;
  return r;
}

bool
ApplyDeviceEdit(DeviceConfig &config, const DeviceEditValues &v)
{
  bool changed = false;
  const PortType p = v.port_type;
  const std::uint32_t f = FindDriverByName(v.driver).flags;
  const auto has = [f](Flags flag) { return (f & flag) != 0; };

  /* 1. the port */
  switch (p) {
  case PortType::Serial:
  case PortType::PseudoTerminal:
  case PortType::UsbSerial:
    Update(config.port_type, p, changed);
    UpdateText(config.path, v.port_name, changed);
    break;

  case PortType::Bluetooth:
  case PortType::BleSensor:
  case PortType::BlePort:
    Update(config.port_type, p, changed);
    UpdateText(config.bluetooth_mac, v.port_name, changed);
    break;

  case PortType::IoioUart: {
    Update(config.port_type, p, changed);
    unsigned id = 0;
    std::from_chars(v.port_name.data(), v.port_name.data() + v.port_name.size(),
                    id);
    Update(config.ioio_uart_id, std::uint32_t(id), changed);
    break;
  }

  default:
    if (unsigned(p) > MAX_PORT_TYPE) {
      Update(config.port_type, p, changed);
      UpdateText(config.path, v.port_name, changed);
      break;
    }
    if (config.port_type != p) {
      if (p == PortType::SpectateFile) {
        config.path.clear();
        config.SetDefaultSpectatePath();
      }
      config.port_type = p;
      changed = true;
    }
    break;
  }

  /* 2. and 3. */
  if (p == PortType::BleSensor)
    Update(config.engine_type, DeviceConfig::EngineType(v.engine_type), changed);
  if (p == PortType::Bluetooth)
    Update(config.k6bt, v.k6bt, changed);

  /* 4. */
  if (HasBaudRatePortType(p) || (p == PortType::Bluetooth && v.k6bt)) {
    Update(config.baud_rate, std::uint32_t(v.baud_rate), changed);
    Update(config.bulk_baud_rate, std::uint32_t(v.bulk_baud_rate), changed);
  }

  /* 5. and 6. */
  if (p == PortType::TcpClient)
    UpdateText(config.ip_address, v.ip_address, changed);
  if (p == PortType::TcpClient || p == PortType::TcpPort ||
      p == PortType::UdpPort)
    Update(config.tcp_port, std::uint32_t(v.tcp_port), changed);
  else if (p == PortType::SpectateFile) {
    UpdateText(config.path, v.spectate_path, changed);
    UpdateText(config.port_name, v.own_callsign, changed);
  }

  /* 7. */
  if (p == PortType::Nunchuck || p == PortType::IoioI2cPressureSensor) {
    Update(config.i2c_bus, std::uint32_t(v.i2c_bus), changed);
    Update(config.i2c_addr, std::uint32_t(v.i2c_addr), changed);
    Update(config.pressure_use, std::int32_t(v.pressure_use), changed);
  }

  /* 8. */
  if (IsStream(p)) {
    UpdateText(config.driver_name, v.driver, changed);
    if (has(Flags::RECEIVE_SETTINGS))
      Update(config.sync_from_device, v.sync_from_device, changed);
    if (has(Flags::SEND_SETTINGS))
      Update(config.sync_to_device, v.sync_to_device, changed);
    if (has(Flags::SEND_POSITION))
      Update(config.send_position, v.send_position, changed);
    if (has(Flags::RECEIVE_POLAR) || has(Flags::SEND_POLAR))
      Update(config.polar_sync, DeviceConfig::PolarSync(v.polar_sync), changed);
    if (has(Flags::PASS_THROUGH)) {
      Update(config.use_second_device, v.use_second_driver, changed);
      UpdateText(config.driver2_name, v.second_driver, changed);
    }
  }

  /* 9. */
  if (p == PortType::BuiltInSensors)
    Update(config.instrument_alignment,
           DeviceConfig::InstrumentAlignment(v.instrument_alignment), changed);

  return changed;
}

DeviceEditWidget::DeviceEditWidget(const DeviceConfig &_config) noexcept
  :RowFormWidget(UIGlobals::GetDialogLook()), config(_config) {}

namespace {

DataFieldEnum &
AddEnumRow(RowFormWidget &form, const char *caption, const char *help,
           DataFieldListener *listener = nullptr)
{
  form.AddEnumEmpty(caption, help, listener);
  return static_cast<DataFieldEnum &>(
    form.GetDataField(form.GetRowCount() - 1));
}

void
FillDrivers(DataFieldEnum &df,
            const std::vector<const DriverRegistryEntry *> &rows,
            const char *selected)
{
  for (unsigned i = 0; i < rows.size(); ++i)
    df.AddChoice(i, rows[i]->name, TranslateText(rows[i]->display_name));
  /* "Generic" stays first */
  df.Sort(1);
  df.SetValueByName(selected);
}

void
FillPolarSync(DataFieldEnum &df, std::string_view driver, unsigned selected)
{
  df.ClearChoices();
  for (const auto &e : GetPolarSyncEntries(driver))
    df.AddChoice(e.id, e.name.c_str(), TranslateText(e.display.c_str()));
  df.SetValue(selected);
  if (df.GetValue() != selected)
    df.SetValue(0);
}

} // namespace

void
DeviceEditWidget::Prepare(ContainerWindow &, const PixelRect &)
{
  /* 0: the port, chosen in the picker */
  {
    DataFieldEnum &df = AddEnumRow(*this, TranslateText("Port"), nullptr, this);
    FillPorts(df, config, GetDeviceConfigs(), DetectSerialPorts());
    GetControl(PORT).SetEditCallback([](const char *, DataField &field,
                                        const char *) {
      return ShowPortPicker(static_cast<DataFieldEnum &>(field),
                            TranslateText("Port"));
    });
  }

  {
    DataFieldEnum &df = AddEnumRow(*this, TranslateText("Engine Type"), nullptr);
    df.AddChoice(0, TranslateText("None"));
    df.AddChoice(1, "2S1I");
    df.AddChoice(2, "2S2I");
    df.AddChoice(3, "4S1I");
    df.SetValue(unsigned(config.engine_type));
  }

  {
    DataFieldEnum &df = AddEnumRow(*this, TranslateText("Baud rate"), nullptr);
    for (const auto &e : GetBaudRateEntries())
      df.AddChoice(e.id, e.name.c_str());
    df.SetValue(config.baud_rate);
  }

  {
    DataFieldEnum &df =
      AddEnumRow(*this, TranslateText("Bulk baud rate"),
                 TranslateText("The baud rate used for bulk transfers, such as task declaration or flight download."));
    df.AddChoice(0, TranslateText("Default"));
    for (const auto &e : GetBaudRateEntries())
      df.AddChoice(e.id, e.name.c_str());
    df.SetValue(config.bulk_baud_rate);
  }

  AddText(TranslateText("IP address"), nullptr, config.ip_address.c_str());

  {
    DataFieldEnum &df = AddEnumRow(*this, TranslateText("TCP port"), nullptr);
    df.AddChoice(55278, "55278 (Condor UDP)");
    for (unsigned port : {4353u, 10110u, 4352u, 2000u, 4000u, 23u, 8880u,
                          8881u, 8882u})
      df.AddChoice(port, std::to_string(port).c_str());
    df.SetValue(config.tcp_port);
  }

  AddText(TranslateTextInContext("Setting", "Spectate file"),
          TranslateText("Full path to Condor 3 Spectate.json. Default: c:\\condor3\\logs\\spectate.json"),
          config.path.c_str());
  AddText(TranslateTextInContext("Setting", "Own callsign"),
          TranslateText("Competition number of your glider in Spectate.json (excluded from traffic, used as position reference)."),
          config.port_name.c_str());

  {
    DataFieldEnum &df =
      AddEnumRow(*this, TranslateText("I²C bus"),
                 TranslateText("Select the description or bus number that matches your configuration."));
    df.AddChoice(0, "0");
    df.AddChoice(1, "1");
    df.AddChoice(2, "2");
    df.SetValue(config.i2c_bus);
  }
  {
    DataFieldEnum &df =
      AddEnumRow(*this, TranslateText("I²C addr"),
                 TranslateText("The I²C address that matches your configuration. This field is not used when your selection in the \"I²C bus\" field is not an I²C bus number. Assume this field is not in use if that doesn't make sense to you."));
    df.AddChoice(118, "0x76 (MS5611)");
    df.AddChoice(119, "0x77 (BMP085 and MS5611)");
    df.SetValue(config.i2c_addr);
  }
  {
    DataFieldEnum &df =
      AddEnumRow(*this, TranslateText("Pressure use"),
                 TranslateText("Select the purpose of this pressure sensor. This sensor measures some pressure. Here you tell the system what pressure this is and what it should be used for."));
    df.AddChoice(1, TranslateText("Static & Vario"));
    df.AddChoice(2, TranslateText("Static"));
    df.AddChoice(3, TranslateText("TE probe (compensated vario)"));
    df.AddChoice(4, TranslateText("Pitot (airspeed)"));
    df.SetValue(unsigned(config.pressure_use));
  }

  FillDrivers(AddEnumRow(*this, TranslateText("Driver"), nullptr, this),
              GetDriverPickerRows(), config.driver_name.c_str());

  AddBoolean(TranslateText("Passthrough device"),
             TranslateText("Whether the device has a passed-through device connected."),
             config.use_second_device, this);

  FillDrivers(AddEnumRow(*this, TranslateText("Second Driver"), nullptr),
              GetSecondDriverPickerRows(), config.driver2_name.c_str());

  AddBoolean(TranslateText("Sync. from device"),
             TranslateText("Tells Zeplor to use settings like the MacCready value, bugs and ballast from the device."),
             config.sync_from_device);
  SetExpertRow(SYNC_FROM_DEVICE);
  AddBoolean(TranslateText("Sync. to device"),
             TranslateText("Tells Zeplor to send settings like the MacCready value, bugs and ballast to the device."),
             config.sync_to_device);
  SetExpertRow(SYNC_TO_DEVICE);
  AddBoolean(TranslateTextInContext("Setting", "Emit GPGGA/GPRMC"),
             TranslateText("Tells Zeplor to send its current GPS position to the device as $GPGGA and $GPRMC sentences. Turn off when another GPS source is already feeding the device on the same line. Changes take effect after reconnecting the device."),
             config.send_position);
  SetExpertRow(SEND_POSITION);

  FillPolarSync(AddEnumRow(*this, TranslateText("Polar sync"),
                           TranslateText("Synchronize the glide polar between Zeplor and the device (LXNAV varios). 'Receive' adopts the polar from the device (e.g. for club gliders). 'Send' pushes Zeplor's polar to the device.")),
                config.driver_name.c_str(), unsigned(config.polar_sync));

  {
    DataFieldEnum &df =
      AddEnumRow(*this, TranslateText("Built-in IMU"),
                 TranslateText("Whether the instrument housing the IMU is permanently fixed and its axes are aligned to the aircraft axes. Set to 'Fixed & aligned' only when the device is rigidly mounted. If in doubt, use 'Not aligned'."));
    df.AddChoice(0, "Don't use", TranslateText("Don't use"));
    df.AddChoice(2, "Not aligned", TranslateText("Not aligned"));
    df.AddChoice(1, "Fixed & aligned", TranslateText("Fixed & aligned"));
    df.SetValue(unsigned(config.instrument_alignment));
  }

  AddBoolean("K6Bt", TranslateText("Whether you use a K6Bt to connect the device."),
             config.k6bt, this);
  SetExpertRow(K6BT);

  /* the choice rows got their values after their controls were made:
     show the configured ones */
  for (unsigned i = 0; i < NUM_DEVICE_EDIT_ROWS; ++i)
    GetControl(i).RefreshDisplay();

  UpdateVisibilities();
}

void
DeviceEditWidget::UpdateVisibilities() noexcept
{
  const auto &port = static_cast<const DataFieldEnum &>(GetDataField(PORT));
  const auto &driver = static_cast<const DataFieldEnum &>(GetDataField(DRIVER));
  const char *driver_name = driver.GetAsString();
  const auto &entry = FindDriverByName(driver_name != nullptr ? driver_name : "");

  const auto rows =
    ComputeDeviceEditRows(GetSelectedPortType(port),
                          static_cast<const DataFieldBoolean &>(GetDataField(K6BT)).GetValue(),
                          entry.flags,
                          static_cast<const DataFieldBoolean &>(GetDataField(USE_SECOND_DRIVER)).GetValue());

  if (rows[POLAR_SYNC].IsShown()) {
    auto &polar = static_cast<DataFieldEnum &>(GetDataField(POLAR_SYNC));
    const unsigned selected = polar.GetValue();
    FillPolarSync(polar, entry.name, selected);
    GetControl(POLAR_SYNC).RefreshDisplay();
  }

  for (unsigned i = 0; i < NUM_DEVICE_EDIT_ROWS; ++i) {
    SetRowAvailable(i, rows[i].available);
    SetRowVisible(i, rows[i].visible);
  }
}

DeviceEditValues
DeviceEditWidget::ReadValues() const noexcept
{
  const auto en = [this](unsigned i) {
    return static_cast<const DataFieldEnum &>(GetDataField(i)).GetValue();
  };
  const auto name = [this](unsigned i) -> std::string {
    const char *s = static_cast<const DataFieldEnum &>(GetDataField(i)).GetAsString();
    return s != nullptr ? s : "";
  };
  const auto text = [this](unsigned i) -> std::string {
    return static_cast<const DataFieldString &>(GetDataField(i)).GetValue();
  };
  const auto boolean = [this](unsigned i) {
    return static_cast<const DataFieldBoolean &>(GetDataField(i)).GetValue();
  };

  DeviceEditValues v;
  v.port_type = GetSelectedPortType(static_cast<const DataFieldEnum &>(GetDataField(PORT)));
  v.port_name = name(PORT);
  v.engine_type = en(ENGINE_TYPE);
  v.baud_rate = en(BAUD_RATE);
  v.bulk_baud_rate = en(BULK_BAUD_RATE);
  v.ip_address = text(IP_ADDRESS);
  v.tcp_port = en(TCP_PORT);
  v.spectate_path = text(SPECTATE_PATH);
  v.own_callsign = text(OWN_CALLSIGN);
  v.i2c_bus = en(I2C_BUS);
  v.i2c_addr = en(I2C_ADDR);
  v.pressure_use = en(PRESSURE_USE);
  v.driver = name(DRIVER);
  v.use_second_driver = boolean(USE_SECOND_DRIVER);
  v.second_driver = name(SECOND_DRIVER);
  v.sync_from_device = boolean(SYNC_FROM_DEVICE);
  v.sync_to_device = boolean(SYNC_TO_DEVICE);
  v.send_position = boolean(SEND_POSITION);
  v.polar_sync = en(POLAR_SYNC);
  v.instrument_alignment = en(BUILT_IN_IMU);
  v.k6bt = boolean(K6BT);
  return v;
}

bool
DeviceEditWidget::Save(bool &changed) noexcept
{
  if (ApplyDeviceEdit(config, ReadValues()))
    changed = true;

  /* a calibration the devices measured */
  const NMEAInfo &basic = GetUIBlackboard().Basic();
  if (basic.sensor_calibration_available) {
    config.sensor_offset = basic.sensor_calibration_offset;
    config.sensor_factor = basic.sensor_calibration_factor;
    changed = true;
  }
  return true;
}

void
DeviceEditWidget::OnModified(DataField &df) noexcept
{
  if (&df == &GetDataField(PORT) &&
      GetSelectedPortType(static_cast<const DataFieldEnum &>(df)) ==
      PortType::SpectateFile) {
    if (config.port_type != PortType::SpectateFile)
      config.path.clear();
    config.SetDefaultSpectatePath();
    static_cast<DataFieldString &>(GetDataField(SPECTATE_PATH))
      .SetValue(config.path.c_str());
    GetControl(SPECTATE_PATH).RefreshDisplay();
  }

  if (&df == &GetDataField(PORT) || &df == &GetDataField(DRIVER) ||
      &df == &GetDataField(USE_SECOND_DRIVER) || &df == &GetDataField(K6BT))
    UpdateVisibilities();
}
