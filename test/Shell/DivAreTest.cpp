#include "Shell/DivAre.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Shell/OS/UsbSerial.hpp"

namespace {

DeviceConfig
Slot(const char *driver, const char *path = "/dev/ttyUSB7")
{
  DeviceConfig c;
  c.Clear();
  c.port_type = PortType::Serial;
  c.path = path;
  c.driver_name = driver;
  return c;
}

} // namespace

TEST(DivAre, SlotsTable)
{
  struct Row {
    const char *name;
    DeviceConfig slot8;
    bool stick_attached;
    PortType expected_type;
    const char *expected_driver;
    const char *expected_path;
  };

  const Row rows[] = {
    /* the pilot's own device in slot I stays, attached stick or not */
    {"other driver, stick absent", Slot("Vega"), false,
     PortType::Serial, "Vega", "/dev/ttyUSB7"},
    {"other driver, stick present", Slot("Vega"), true,
     PortType::Serial, "Vega", "/dev/ttyUSB7"},
    /* a stale stick entry goes */
    {"stick entry, stick absent", Slot("RemoteStick"), false,
     PortType::Disabled, "", ""},
    {"stick entry, stick present", Slot("RemoteStick", "/dev/old"), true,
     PortType::Serial, "RemoteStick", "/dev/ttyACM3"},
    {"empty slot, stick present", DeviceConfig{}, true,
     PortType::Serial, "RemoteStick", "/dev/ttyACM3"},
  };

  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    DeviceConfigArray slots;
    for (auto &s : slots)
      s.Clear();
    slots[8] = row.slot8;
    slots[9] = Slot("RotaryPanel");
    slots[0] = Slot("Generic", "/dev/ttyS0");

    ApplyDivAreDiscovery(slots, [&](std::uint16_t v, std::uint16_t p)
                         -> std::optional<std::string> {
      EXPECT_EQ(v, 0x1209);
      if (p == 0x8500 && row.stick_attached)
        return "/dev/ttyACM3";
      return std::nullopt;
    });

    EXPECT_EQ(slots[8].port_type, row.expected_type);
    EXPECT_EQ(std::string_view(slots[8].driver_name), row.expected_driver);
    if (row.expected_type != PortType::Disabled) {
      EXPECT_EQ(std::string_view(slots[8].path), row.expected_path);
    }
    /* the absent panel's slot is cleared, slot A untouched */
    EXPECT_EQ(slots[9].port_type, PortType::Disabled);
    EXPECT_EQ(std::string_view(slots[0].driver_name), "Generic");
  }
}

TEST(DivAre, SysfsLookup)
{
  namespace fs = std::filesystem;
  const TestUtil::TempDir root{"usb"};
  const fs::path usb = root / "devices/usb1/1-1";
  fs::create_directories(usb / "1-1:1.0/tty/ttyACM0");
  std::ofstream(usb / "idVendor") << "1209\n";
  std::ofstream(usb / "idProduct") << "8502\n";
  fs::create_directories(root / "class/tty/ttyACM0");
  fs::create_directory_symlink(usb / "1-1:1.0", root / "class/tty/ttyACM0/device");
  fs::create_directories(root / "class/tty/tty0");

  const std::string tty = (root / "class/tty").string();
  EXPECT_EQ(FindUsbSerialPort(0x1209, 0x8502, tty.c_str()), "/dev/ttyACM0");
  EXPECT_EQ(FindUsbSerialPort(0x1209, 0x8500, tty.c_str()), std::nullopt);
  EXPECT_EQ(FindUsbSerialPort(0x1209, 0x8502, "/nonexistent"), std::nullopt);

  const auto found = DivAre::FindPort(0x1209, 0x8502, tty.c_str());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->type, PortType::Serial);
  EXPECT_EQ(found->name, "/dev/ttyACM0");
  EXPECT_FALSE(DivAre::FindPort(0x1209, 0x8500, tty.c_str()));
  EXPECT_FALSE(DivAre::FindPort(0x1209, 0x8502, "/nonexistent"));
}
