#include "support/DeviceSlots.hpp"
#include "support/ProgramHarness.hpp"
#include "DeviceDriver/Peer/Pty.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Device/Descriptor/DeviceDescriptor.hpp"
#include "DeviceDriver/ManageLarus.hpp"
#include "Forms/UIGlobals.hpp"
#include "Device/Manager/MultipleDevices.hpp"
#include "InfoBoxes/InfoBoxManager.hpp"
#include "InfoBoxes/InfoBoxWindow.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <atomic>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

using namespace std::chrono_literals;

namespace {

void
SendDatagram(unsigned port, const std::string &data)
{
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  sendto(fd, data.data(), data.size(), 0,
         reinterpret_cast<sockaddr *>(&a), sizeof(a));
  close(fd);
}

NMEAInfo
ReadBasic(E2E::Program &program)
{
  NMEAInfo basic;
  basic.Reset();
  program.OnUI([&]{ basic = GetUIBlackboard().Basic(); });
  return basic;
}

/** The value text of the InfoBox at #index, as its window holds it. */
std::string
ReadInfoBoxValue(E2E::Program &program, unsigned index)
{
  std::string value;
  program.OnUI([&]{
    if (const auto *box = InfoBoxManager::GetInfoBox(index))
      value = std::string(box->GetData().value);
  });
  return value;
}

} // namespace

TEST(ProgramDevices, XCTracerOnTcpSetsTheVario)
{
  E2E::Program program;
  program.ProfileUtc();
  program.Profile("DeviceA", "XCTracer");
  /* the first box of the cruise set shows the vario, in m/s */
  program.Profile("InfoBoxPanel1Box0", "24");
  program.Profile("LiftUnit", "7");
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.WaitForDevice());

  /* the fix time moves on with each line, so that each one is taken */
  unsigned second = 0;
  const auto send = [&]{
    char body[160];
    std::snprintf(body, sizeof(body),
                  "XCTRC,2025,6,14,12,%02u,%02u,00,47.5,8.25,1520.5,12.5,271,2.40,,,,950.25,87",
                  (second / 60) % 60, second % 60);
    ++second;
    return program.SendNMEA(body);
  };
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    if (!send())
      return false;
    const auto basic = ReadBasic(program);
    return basic.total_energy_vario_available &&
      basic.total_energy_vario == 2.4;
  }, 20s)) << program.Log();

  /* the feed goes on while the InfoBox catches up */
  std::string vario;
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    if (!send())
      return false;
    vario = ReadInfoBoxValue(program, 0);
    return vario.find("2.4") != std::string::npos;
  }, 20s)) << vario;

  const auto basic = ReadBasic(program);
  EXPECT_TRUE(basic.location_available);
  EXPECT_NEAR(basic.location.latitude.Degrees(), 47.5, 1e-6);
  EXPECT_NEAR(basic.battery_level, 87, 1e-9);

  EXPECT_EQ(program.Stop(), 0);
}

TEST(ProgramDevices, OpenVarioOnAPtyGetsTheMacCready)
{
  DevicePeer::Pty pty;

  E2E::Program program;
  program.ProfileUtc();
  program.Profile("Port2Type", "serial");
  program.Profile("Port2Path", pty.GetSlavePath());
  program.Profile("Port2BaudRate", "9600");
  program.Profile("DeviceB", "OpenVario");
  ASSERT_TRUE(program.Start());

  /* the slot opens at the first tick */
  ASSERT_TRUE(E2E::WaitForSlot(program, 1)) << program.Log();
  std::string received;

  ASSERT_TRUE(program.OnUI([]{
    SettingsActions::SetMacCready(GetComputerSettings(), 3.5, true);
  }));

  const std::string expected = "$POV,C,MC,3.50*";
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    received += pty.Receive(4096, 100);
    return received.find(expected) != std::string::npos;
  }, 10s)) << received;

  /* a whole sentence with its checksum and line end */
  const auto start = received.find(expected);
  const auto end = received.find("\r\n", start);
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(received.substr(start, end + 2 - start),
            E2E::WithChecksum("POV,C,MC,3.50") + "\r\n");

  EXPECT_EQ(program.Stop(), 0);
}

TEST(ProgramDevices, Condor3UdpMovesTheAircraft)
{
  const unsigned udp_port = E2E::FreeLoopbackPort(SOCK_DGRAM);

  E2E::Program program;
  program.ProfileUtc();
  program.Profile("Port3Type", "udp_listener");
  program.Profile("Port3TCPPort", std::to_string(udp_port));
  program.Profile("DeviceC", "Condor3UDP");
  ASSERT_TRUE(program.Start());

  const auto feed = [&](const E2E::IgcFix &fix, const E2E::IgcFix *previous,
                        double bank) {
    std::string datagram;
    for (const auto &s : E2E::FixSentences(fix, previous, "140625"))
      datagram += s + "\r\n";
    datagram += "bank = " + std::to_string(bank) + "\r\n";
    SendDatagram(udp_port, datagram);
  };

  const E2E::IgcFix a{12 * 3600, 47.0, 8.0, 1500, 1500, true};
  const E2E::IgcFix b{12 * 3600 + 10, 47.01, 8.02, 1520, 1520, true};

  /* the slot opens at the first tick: repeat until it listens */
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    feed(a, nullptr, 0.2);
    const auto basic = ReadBasic(program);
    return basic.location_available &&
      std::abs(basic.location.latitude.Degrees() - 47.0) < 1e-5;
  }, 20s)) << program.Log();

  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    feed(b, &a, 0.2);
    const auto basic = ReadBasic(program);
    return std::abs(basic.location.latitude.Degrees() - 47.01) < 1e-5 &&
      std::abs(basic.location.longitude.Degrees() - 8.02) < 1e-5;
  }, 20s));

  const auto basic = ReadBasic(program);
  /* a simulator's fix, and its telemetry through the driver */
  EXPECT_FALSE(basic.gps.real);
  EXPECT_TRUE(basic.attitude.bank_angle_available);
  EXPECT_NEAR(basic.attitude.bank_angle.Radians(), -0.2, 1e-9);

  /* the map follows the aircraft */
  const GeoPoint there(Angle::Degrees(8.02), Angle::Degrees(47.01));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    GeoPoint centre = GeoPoint::Invalid();
    program.OnUI([&]{
      centre = GetMainWindow()->GetMap()->VisibleProjection().GetGeoLocation();
    });
    return centre.IsValid() && centre.Distance(there) < 50;
  }, 10s));

  EXPECT_EQ(program.Stop(), 0);
}

TEST(ProgramDevices, LarusManageDialogOpensAndCloses)
{
  E2E::Program program;
  program.ProfileUtc();
  ASSERT_TRUE(program.Start());

  std::atomic_bool closed{false}, over_main_window{false};
  DeviceInfo info;
  info.Clear();
  info.product = "Larus";
  info.software_version = "2.4.1";
  ASSERT_TRUE(program.Post([&closed, &over_main_window, info]{
    over_main_window = UIGlobals::GetMainWindow() != nullptr;
    ShowManageLarusDialog(info);
    closed = true;
  }));

  /* the modal loop runs until the key closes it */
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    program.Key(SDLK_ESCAPE);
    return closed.load();
  }, 20s));
  EXPECT_TRUE(over_main_window);

  EXPECT_EQ(program.Stop(), 0);
}
