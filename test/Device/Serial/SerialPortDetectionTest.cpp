#include "Device/Serial/SerialPortDetection.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

const BluetoothNameMap classic_names{
  {"001122334455", "Flarm"},
  {"aabbccddeeff", "Vario"},
};

const BluetoothNameMap le_names{
  {"aabbccddeeff", "Vario LE"},
};

/* a device interface path of a paired classic Bluetooth serial link */
std::string
BthEnumPath(std::string_view address)
{
  return "\\\\?\\bthenum#{00001101-0000-1000-8000-00805f9b34fb}_localmfg&0002#"
    "7&2a5d3c6e&0&" + std::string{address} +
    "_c00000000#{86e0d1e0-8089-11d0-9ce4-08003e301f73}";
}

const std::string usb_path =
  "\\\\?\\usb#vid_2341&pid_0043#7523733353635171f0f1#{a5dcbf10-6530-11d2-901f-00c04fb951ed}";

const std::string sysfs_usb_path =
  "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/ttyUSB0";

} // namespace

TEST(SerialPortDetectionTest, Classification)
{
  const std::string flarm = BthEnumPath("001122334455");
  const std::string vario = BthEnumPath("aabbccddeeff");
  const std::string stranger = BthEnumPath("0a0b0c0d0e0f");
  const std::string incoming = BthEnumPath("000000000000");

  const struct {
    SerialPortEntry entry;
    SerialPortKind kind;
    const char *display_name;
    const char *address;
  } cases[] = {
    /* entries in the form of another system */
    {{"COM5", "\\Device\\BthModem0", flarm, "", ""},
     SerialPortKind::Bluetooth, "COM5 (Flarm)", "001122334455"},
    {{"COM8", "\\Device\\BthModem1", vario, "", ""},
     SerialPortKind::BluetoothLe, "COM8 (Vario LE)", "aabbccddeeff"},
    {{"COM9", "\\Device\\BthModem2", stranger, "", ""},
     SerialPortKind::Bluetooth, "COM9 (0a0b0c0d0e0f)", "0a0b0c0d0e0f"},
    {{"COM6", "\\Device\\BthModem3", incoming, "", ""},
     SerialPortKind::Bluetooth, "COM6 (incoming)", "000000000000"},
    {{"COM7", "\\Device\\BthModem4", "\\\\?\\bthenum#only", "", ""},
     SerialPortKind::Bluetooth, "COM7", ""},
    {{"COM3", "\\Device\\USBSER000", usb_path, "USB Serial Device (COM3)", ""},
     SerialPortKind::Usb, "COM3 (USB Serial Device)", ""},
    {{"COM3", "\\Device\\USBSER000", usb_path, "", ""},
     SerialPortKind::Usb, "COM3 (USB)", ""},
    {{"COM4", "\\Device\\VCP0", usb_path, "FTDI adapter", ""},
     SerialPortKind::Usb, "COM4 (VCP0)", ""},
    {{"COM4", "", usb_path, "FTDI adapter", ""},
     SerialPortKind::Usb, "COM4", ""},
    {{"COM1", "\\Device\\Serial0", "\\\\?\\acpi#pnp0501#1", "", ""},
     SerialPortKind::Other, "COM1 (Serial0)", ""},
    /* no arbiter entry */
    {{"COM2", "\\Device\\Serial1", "", "", ""},
     SerialPortKind::Other, "COM2 (Serial1)", ""},
    {{"COM2", "Serial1", "", "", ""},
     SerialPortKind::Other, "COM2", ""},

    /* this system's entries */
    {{"/dev/rfcomm0", "rfcomm0", "", "", "00:11:22:33:44:55"},
     SerialPortKind::Bluetooth, "/dev/rfcomm0 (Flarm)", "001122334455"},
    {{"/dev/rfcomm1", "rfcomm1", "", "", "AA:BB:CC:DD:EE:FF"},
     SerialPortKind::BluetoothLe, "/dev/rfcomm1 (Vario LE)", "aabbccddeeff"},
    {{"/dev/rfcomm2", "rfcomm2", "", "", "not an address"},
     SerialPortKind::Bluetooth, "/dev/rfcomm2", ""},
    {{"/dev/ttyUSB0", "ttyUSB0", sysfs_usb_path,
      "Silicon Labs CP2102 USB to UART Bridge Controller", ""},
     SerialPortKind::Usb,
     "/dev/ttyUSB0 (Silicon Labs CP2102 USB to UART Bridge Controller)", ""},
    {{"/dev/ttyACM0", "ttyACM0", "/dev/serial/by-id/usb-Flarm_PowerFlarm-if00",
      "", ""},
     SerialPortKind::Usb, "/dev/ttyACM0 (USB)", ""},
    {{"/dev/ttyS0", "ttyS0", "/sys/devices/platform/serial8250", "", ""},
     SerialPortKind::Other, "/dev/ttyS0", ""},
    {{"/dev/ttyS1", "ttyS1", "/sys/devices/pnp0/00:05/busy", "", ""},
     SerialPortKind::Other, "/dev/ttyS1", ""},
  };

  for (const auto &c : cases) {
    const DetectedSerialPort port =
      ClassifySerialPort(c.entry, classic_names, le_names);
    EXPECT_EQ(port.kind, c.kind) << c.display_name;
    EXPECT_EQ(port.display_name, c.display_name);
    EXPECT_EQ(port.bluetooth_address, c.address) << c.display_name;
    EXPECT_EQ(port.port_name, c.entry.port_name);
    EXPECT_EQ(port.device_name, c.entry.device_name);
    EXPECT_EQ(port.device_path, c.entry.device_path);

    const bool incoming = std::string_view{c.display_name}.ends_with("(incoming)");
    EXPECT_EQ(port.incoming, incoming) << c.display_name;
    EXPECT_EQ(port.hidden_reason != nullptr, incoming) << c.display_name;
  }
}

TEST(SerialPortDetectionTest, IncomingHiddenOnlyBesideOutgoing)
{
  const auto make = [](const char *name, std::string_view address) {
    return ClassifySerialPort({name, "", BthEnumPath(address), "", ""},
                              classic_names, le_names);
  };

  std::vector<DetectedSerialPort> ports{make("COM6", "000000000000"),
                                        make("COM5", "001122334455")};
  UnhideWithoutOutgoingBluetooth(ports);
  EXPECT_TRUE(ports[0].incoming);
  EXPECT_STREQ(ports[0].hidden_reason, "incoming Bluetooth port");

  /* without an outgoing port nothing is hidden */
  ports.pop_back();
  ports.push_back(ClassifySerialPort({"/dev/ttyS0", "ttyS0", "", "", ""},
                                     classic_names, le_names));
  UnhideWithoutOutgoingBluetooth(ports);
  EXPECT_FALSE(ports[0].incoming);
  EXPECT_EQ(ports[0].hidden_reason, nullptr);
  EXPECT_EQ(ports[0].display_name, "COM6 (incoming)");
}

namespace {

class FakeRoot {
public:
  fs::path root;

  FakeRoot() {
    std::string t = (fs::temp_directory_path() / "zeplor-serial-XXXXXX").string();
    if (mkdtemp(t.data()) == nullptr)
      throw std::runtime_error("mkdtemp failed");
    root = t;
  }

  ~FakeRoot() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  void File(const fs::path &relative, std::string_view content) const {
    fs::create_directories((root / relative).parent_path());
    std::ofstream(root / relative, std::ios::binary) << content;
  }

  void Dir(const fs::path &relative) const {
    fs::create_directories(root / relative);
  }

  void Link(const fs::path &relative, const fs::path &target) const {
    fs::create_directories((root / relative).parent_path());
    fs::create_directory_symlink(target, root / relative);
  }

  /** A tty class entry whose "device" link points to @p device below
      "sys/devices" (none for an empty one). */
  void Tty(const std::string &name, const std::string &device,
           const char *type = nullptr) const {
    const fs::path dir = fs::path{"sys/class/tty"} / name;
    Dir(dir);
    if (!device.empty()) {
      Dir(fs::path{"sys/devices"} / device);
      Link(dir / "device", fs::path{"../../../devices"} / device);
    }
    if (type != nullptr)
      File(dir / "type", std::string{type} + "\n");
  }
};

} // namespace

TEST(SerialPortDetectionTest, ScanOfAFakeSystem)
{
  FakeRoot fake;

  fake.Tty("tty0", "");
  fake.Tty("console", "");
  fake.Tty("ttyS0", "platform/serial8250", "4");
  fake.Tty("ttyS1", "platform/serial8250", "0");
  fake.Tty("ttyS10", "platform/serial8250", "4");
  fake.Tty("ttyS2", "pnp0/00:05", "4");

  const std::string cp2102 = "pci0000:00/0000:00:14.0/usb1/1-2";
  fake.Tty("ttyUSB0", cp2102 + "/1-2:1.0/ttyUSB0");
  fake.File("sys/devices/" + cp2102 + "/idVendor", "10c4\n");
  fake.File("sys/devices/" + cp2102 + "/manufacturer", "Silicon Labs\n");
  fake.File("sys/devices/" + cp2102 + "/product",
            "CP2102 USB to UART Bridge Controller\n");

  const std::string acm = "pci0000:00/0000:00:14.0/usb1/1-3";
  fake.Tty("ttyACM0", acm + "/1-3:1.0");
  fake.File("sys/devices/" + acm + "/idVendor", "1d50\n");
  fake.File("sys/devices/" + acm + "/product", "PowerFlarm\x01\n");
  fake.Link("dev/serial/by-id/usb-Flarm_PowerFlarm_123-if00", "../../ttyACM0");
  fake.Link("dev/serial/by-id/zzz-second-name", "../../ttyACM0");

  fake.Tty("rfcomm0", "");
  fake.File("sys/class/tty/rfcomm0/address", "00:11:22:33:44:55\n");
  fake.Tty("rfcomm1", "");
  fake.File("sys/class/tty/rfcomm1/address", "66:77:88:99:aa:bb\n");
  fake.File("var/lib/bluetooth/AA:BB:CC:DD:EE:FF/00:11:22:33:44:55/info",
            "[General]\nName=Flarm\nSupportedTechnologies=BR/EDR;\n\n"
            "[LinkKey]\nName=not this\n");
  fake.File("var/lib/bluetooth/AA:BB:CC:DD:EE:FF/66:77:88:99:AA:BB/info",
            "[General]\nName=Vario\nSupportedTechnologies=LE;\n");
  fake.File("var/lib/bluetooth/AA:BB:CC:DD:EE:FF/settings", "[General]\n");

  const SerialPortDetection result = DetectSerialPorts(fake.root.string());

  EXPECT_TRUE(result.serial_ports_found);
  EXPECT_TRUE(result.device_ids_readable);
  EXPECT_TRUE(result.bluetooth_names_readable);
  EXPECT_TRUE(result.bluetooth_le_names_readable);

  const struct {
    const char *port_name;
    SerialPortKind kind;
    const char *display_name;
    const char *device_path;
  } expected[] = {
    {"/dev/rfcomm0", SerialPortKind::Bluetooth, "/dev/rfcomm0 (Flarm)", ""},
    {"/dev/rfcomm1", SerialPortKind::BluetoothLe, "/dev/rfcomm1 (Vario)", ""},
    {"/dev/ttyACM0", SerialPortKind::Usb, "/dev/ttyACM0 (PowerFlarm)",
     "/dev/serial/by-id/usb-Flarm_PowerFlarm_123-if00"},
    {"/dev/ttyS0", SerialPortKind::Other, "/dev/ttyS0",
     "/sys/devices/platform/serial8250"},
    {"/dev/ttyS2", SerialPortKind::Other, "/dev/ttyS2", "/sys/devices/pnp0/00:05"},
    {"/dev/ttyS10", SerialPortKind::Other, "/dev/ttyS10",
     "/sys/devices/platform/serial8250"},
    {"/dev/ttyUSB0", SerialPortKind::Usb,
     "/dev/ttyUSB0 (Silicon Labs CP2102 USB to UART Bridge Controller)",
     "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/ttyUSB0"},
  };

  ASSERT_EQ(result.ports.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const DetectedSerialPort &port = result.ports[i];
    EXPECT_EQ(port.port_name, expected[i].port_name) << i;
    EXPECT_EQ(port.device_name, port.port_name.substr(5)) << i;
    EXPECT_EQ(port.kind, expected[i].kind) << port.port_name;
    EXPECT_EQ(port.display_name, expected[i].display_name);
    EXPECT_EQ(port.device_path, expected[i].device_path) << port.port_name;
    EXPECT_FALSE(port.incoming);
  }
}

TEST(SerialPortDetectionTest, ScanOfAnEmptySystem)
{
  FakeRoot fake;

  /* no tty class: an empty list, whatever else there is */
  fake.File("var/lib/bluetooth/AA:BB:CC:DD:EE:FF/00:11:22:33:44:55/info",
            "[General]\nName=Flarm\n");
  SerialPortDetection result = DetectSerialPorts(fake.root.string());
  EXPECT_FALSE(result.serial_ports_found);
  EXPECT_FALSE(result.device_ids_readable);
  EXPECT_TRUE(result.bluetooth_names_readable);
  EXPECT_TRUE(result.ports.empty());

  /* a tty class without serial lines and without the other stores */
  fake.Tty("tty1", "");
  fs::remove_all(fake.root / "var");
  result = DetectSerialPorts(fake.root.string());
  EXPECT_TRUE(result.serial_ports_found);
  EXPECT_FALSE(result.device_ids_readable);
  EXPECT_FALSE(result.bluetooth_names_readable);
  EXPECT_TRUE(result.ports.empty());

  result = DetectSerialPorts((fake.root / "missing").string());
  EXPECT_FALSE(result.serial_ports_found);
}

TEST(SerialPortDetectionTest, ThisMachine)
{
  const SerialPortDetection result = DetectSerialPorts();

  std::cout << "serial ports: " << result.ports.size()
            << " (tty class " << result.serial_ports_found
            << ", by-id " << result.device_ids_readable
            << ", Bluetooth names " << result.bluetooth_names_readable << ")\n";
  for (const auto &port : result.ports) {
    std::cout << "  " << port.display_name << " [" << port.device_name
              << "] " << port.device_path << '\n';
    EXPECT_TRUE(port.port_name.starts_with("/dev/")) << port.port_name;
    EXPECT_TRUE(port.display_name.starts_with(port.port_name));
    EXPECT_FALSE(port.device_name.empty());
  }
}

/* Whether a slot's stored port is on this system: its device file, and
   a UART behind a serial-core address. */
TEST(SerialPortDetectionTest, PortExists)
{
  FakeRoot fake;
  fake.Tty("ttyS0", "platform/serial8250", "4");
  fake.File("dev/ttyS0", "");
  fake.Tty("ttyS1", "platform/serial8250", "0");
  fake.File("dev/ttyS1", "");
  fake.Tty("ttyACM0", "pci0000:00/usb1/1-3/1-3:1.0");
  fake.File("dev/ttyACM0", "");
  fake.Link("dev/serial/by-id/usb-Flarm_PowerFlarm_123-if00", "../../ttyACM0");
  fake.Link("dev/serial/by-id/usb-gone-if00", "../../ttyUSB7");

  const struct {
    const char *path;
    bool exists;
  } cases[] = {
    {"COM1", true},
    {"COM2", false},               /* no UART at that address */
    {"COM3", false},               /* no device file */
    {"ttyACM0", true},
    {"/dev/serial/by-id/usb-Flarm_PowerFlarm_123-if00", true},
    {"/dev/serial/by-id/usb-gone-if00", false},
    {"/dev/ttyUSB0", false},
    {"", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(SerialPortExists(c.path, fake.root.string()), c.exists) << c.path;
}
