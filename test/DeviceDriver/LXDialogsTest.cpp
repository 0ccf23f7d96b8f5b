// The LX management dialogs' models: what they show, load and write.

#include "DriverTestUtil.hpp"
#include "Peer/DevicePeer.hpp"
#include "Peer/DriverLink.hpp"
#include "Peer/LXNAVEmulator.hpp"
#include "Peer/Pty.hpp"
#include "DeviceDriver/LX/LXDevice.hpp"
#include "DeviceDriver/LX/LXSetup.hpp"
#include "Device/Port/SerialPort.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace DevicePeer;
using namespace DriverTest;

namespace {

/** An "LX" driver fed by its own receive thread, as in a slot. */
struct LinkedLX {
  Pty pty;
  DriverLink link;
  SerialPort port{nullptr, link};
  LXNAVEmulator emulator;
  Peer peer{pty.GetMaster(), 60s};
  QuietOperationEnvironment env;

  explicit LinkedLX(const char *product) {
    port.Open(pty.GetSlavePath(), 115200);
    link.Create("LX", port);
    port.StartRxThread();
    peer.SetCallback([this](std::string_view chunk) {
      return emulator.Feed(chunk);
    });
    peer.SendNmea(std::string{"LXWP1,"} + product + ",1,1.0,2.0");
    EXPECT_TRUE(link.WaitFor([&](const NMEAInfo &info) {
      return info.device.product == product;
    }));
  }

  LXDevice &lx() { return dynamic_cast<LXDevice &>(link.GetDevice()); }

  std::vector<std::string> Writes() const {
    std::vector<std::string> w;
    for (auto &r : emulator.GetRequests())
      /* the channel is opened (NMEA enabled) before each request */
      if (r.find(",W,") != r.npos && !r.starts_with("PLXV0,CONNECTION,") &&
          !r.starts_with("PLXV0,NMEARATE,"))
        w.push_back(r);
    return w;
  }
};

} // namespace

TEST(LXDialogs, ChoiceAndButtons)
{
  struct Case {
    const char *product, *secondary;
    LXManageDialog dialog;
    bool nano_button;
  } cases[] = {
    {"V7", "NANO4", LXManageDialog::LXNAV_VARIO, true},
    {"V7", nullptr, LXManageDialog::LXNAV_VARIO, false},
    {"S80", nullptr, LXManageDialog::LXNAV_VARIO, false},
    {"NANO3", nullptr, LXManageDialog::NANO, true},
    {"1606", nullptr, LXManageDialog::LX16XX, false},
    {"LX5000", nullptr, LXManageDialog::NONE, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.product);
    DriverFixture f{"LX"};
    f.ParseSentence(std::string{"LXWP1,"} + c.product + ",1,1.0,2.0");
    if (c.secondary != nullptr)
      f.ParseSentence(std::string{"PLXVC,GPSINFO,A,LXWP1,"} + c.secondary +
                      ",42,1.1,2");
    auto &lx = dynamic_cast<LXDevice &>(*f.device);
    EXPECT_EQ(ChooseLXManageDialog(lx), c.dialog);
    EXPECT_EQ(HasNanoButton(lx), c.nano_button);
  }

  DeviceInfo info;
  info.Clear();
  info.product = "1606";
  EXPECT_EQ(GetLX16xxTitle(info), "LX 1606");
}

TEST(LXDialogs, IdentityRows)
{
  DeviceInfo info;
  info.Clear();
  info.product = "V7";
  info.serial = "4711";
  info.extra_text = "lic\xc3\xa9nce";

  auto rows = GetLXIdentityRows(info, true);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_STREQ(rows[2].label, "Hardware version");
  EXPECT_TRUE(rows[2].unknown);
  EXPECT_EQ(rows[2].value, "Unknown");
  EXPECT_EQ(rows[3].value, "licnce");

  /* the Nano dialog omits what is not known */
  rows = GetLXIdentityRows(info, false);
  EXPECT_EQ(rows.size(), 3u);
}

TEST(LXDialogs, VarioPageWritesAltitudeOffsetsAsOneSentence)
{
  LinkedLX d{"V7"};
  const auto loaded = LoadLXNAVVarioValues(d.lx(), d.env);
  EXPECT_EQ(loaded.gps_baud_index, 5u);
  EXPECT_EQ(loaded.pda_baud_index, 4u);
  EXPECT_EQ(loaded.volume, 70);
  EXPECT_EQ(loaded.alt_offset_error, 1);
  EXPECT_EQ(loaded.alt_offset_qnh, -2);
  EXPECT_EQ(loaded.alt_takeoff, 300);

  /* nothing changed, nothing written */
  EXPECT_FALSE(SaveLXNAVVarioValues(d.lx(), loaded, loaded, d.env));
  EXPECT_TRUE(d.Writes().empty());

  auto edited = loaded;
  edited.alt_takeoff = 310;
  EXPECT_TRUE(SaveLXNAVVarioValues(d.lx(), loaded, edited, d.env));
  ASSERT_TRUE(d.peer.WaitReceived(Nmea("PLXV0,ALTOFF,W,1,-2,310")));
  EXPECT_EQ(d.Writes(),
            (std::vector<std::string>{"PLXV0,ALTOFF,W,1,-2,310"}));
}

TEST(LXDialogs, VarioPageDefaultsWithoutAnswers)
{
  LinkedLX d{"V7"};
  d.emulator.settings.clear();
  const auto loaded = LoadLXNAVVarioValues(d.lx(), d.env);
  EXPECT_EQ(loaded, LXNAVVarioValues{});
}

TEST(LXDialogs, NanoPageWritesOnlyChanges)
{
  LinkedLX d{"NANO3"};
  const auto loaded = LoadNanoValues(d.lx(), d.env);
  EXPECT_EQ(loaded.baud_rate, 38400u);
  EXPECT_TRUE(loaded.auto_off);
  EXPECT_FALSE(loaded.auto_finish);
  EXPECT_EQ(loaded.recording_interval, 4);

  /* all nine were asked for, in order */
  std::vector<std::string> asked;
  for (auto &r : d.emulator.GetRequests())
    if (r.starts_with("PLXVC,SET,R,"))
      asked.push_back(r.substr(12));
  EXPECT_EQ(asked, (std::vector<std::string>{
    "BAUDRATE", "NMEARATE", "AUTOOFF", "OFFFIN", "NEARDIS", "ALWRUN", "NMEA",
    "ACCELL", "RECINT"}));

  EXPECT_FALSE(SaveNanoValues(d.lx(), loaded, d.env));
  EXPECT_TRUE(d.Writes().empty());

  auto edited = loaded;
  edited.recording_interval = 2;
  edited.auto_finish = true;
  EXPECT_TRUE(SaveNanoValues(d.lx(), edited, d.env));
  ASSERT_TRUE(d.peer.WaitReceived(Nmea("PLXVC,SET,W,RECINT,2")));
  EXPECT_EQ(d.Writes(), (std::vector<std::string>{
    "PLXVC,SET,W,OFFFIN,1", "PLXVC,SET,W,RECINT,2"}));
}
