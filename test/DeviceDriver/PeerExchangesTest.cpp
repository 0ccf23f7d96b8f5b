#include "Peer/DevicePeer.hpp"
#include "Peer/DriverLink.hpp"
#include "Peer/Pty.hpp"
#include "Device/Port/PortTestUtil.hpp"
#include "Device/Port/SerialPort.hpp"
#include "Device/Port/UDPPort.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

#include <gtest/gtest.h>

#include <sys/socket.h>

using namespace DevicePeer;

namespace {

/** A driver on a SerialPort on a pseudo-terminal, and its peer. */
struct PtyDriver {
  Pty pty;
  DriverLink link;
  SerialPort port{nullptr, link};
  Peer peer{pty.GetMaster(), 5s};
  QuietOperationEnvironment env;

  explicit PtyDriver(std::string_view driver) {
    port.Open(pty.GetSlavePath(), 9600);
    link.Create(driver, port);
    port.StartRxThread();
  }

  Device &GetDevice() noexcept {
    return link.GetDevice();
  }
};

} // namespace

TEST(DevicePeer, OpenVarioAnswersOverAPty)
{
  PtyDriver d{"OpenVario"};

  /* garbage first: the driver finds the query after it */
  d.peer.SendGarbage(40);
  d.peer.Send("\r\n");
  d.peer.Expect(Nmea("POV,C,NA,MC") + Nmea("POV,C,NA,IPO"));
  d.peer.SendNmea("POV,?,MC,IPO");
  EXPECT_TRUE(d.peer.WaitScriptDone());

  /* values the other way */
  d.peer.SendNmea("POV,E,-1.25");
  EXPECT_TRUE(d.link.WaitFor([](const NMEAInfo &i) {
    return i.total_energy_vario_available && i.total_energy_vario == -1.25;
  }));

  EXPECT_TRUE(d.GetDevice().PutMacCready(2.5, d.env));
  EXPECT_TRUE(d.peer.WaitReceived(Nmea("POV,C,MC,2.50")));
}

TEST(DevicePeer, StartUpSenders)
{
  {
    PtyDriver d{"FlymasterF1"};
    EXPECT_TRUE(d.GetDevice().EnableNMEA(d.env));
    EXPECT_TRUE(d.peer.WaitReceived("$PFMNAV,*2E\r\n"));
    EXPECT_EQ(d.peer.GetReceived(), "$PFMNAV,*2E\r\n");
  }

  {
    PtyDriver d{"CAI GPS-NAV"};
    Clock::time_point control, command;
    d.peer.SetCallback([&](std::string_view chunk) {
      const auto now = Clock::now();
      if (chunk.find('\x03') != std::string_view::npos)
        control = now;
      if (chunk.find('N') != std::string_view::npos)
        command = now;
      return std::string{};
    });
    EXPECT_TRUE(d.GetDevice().EnableNMEA(d.env));
    EXPECT_TRUE(d.peer.WaitReceived("NMEA\r"));
    d.peer.HangUp();
    EXPECT_EQ(d.peer.GetReceived(), "\x03NMEA\r");
    EXPECT_GE(command - control, 190ms);
  }
}

TEST(DevicePeer, SettingSenders)
{
  {
    PtyDriver d{"Westerboer VW1150"};
    EXPECT_TRUE(d.GetDevice().PutMacCready(7.5, d.env));
    EXPECT_TRUE(d.GetDevice().PutMacCready(2.04, d.env));
    EXPECT_TRUE(d.peer.WaitReceived(Nmea("PWES4,,60,,,,,,,") +
                                    Nmea("PWES4,,20,,,,,,,")));
  }

  for (const char *name : {"Borgelt B50", "XCVario"}) {
    SCOPED_TRACE(name);
    PtyDriver d{name};
    EXPECT_TRUE(d.GetDevice().PutMacCready(2.0, d.env));
    EXPECT_TRUE(d.GetDevice().PutBugs(0.9, d.env));
    EXPECT_TRUE(d.peer.WaitReceived("!g,m39\r!g,u90\r"));
  }
}

TEST(DevicePeer, LNavWithoutTargetSendsOnlyGPRMC)
{
  PtyDriver d{"cai_lnav"};
  MoreData basic;
  basic.Reset();
  DerivedInfo calculated;
  d.GetDevice().OnCalculatedUpdate(basic, calculated);
  EXPECT_TRUE(d.peer.WaitReceived("$GPRMC,,V,,,,,,,,,*31\r\n"));
  /* nothing follows */
  EXPECT_FALSE(d.peer.WaitReceived("$P", 200ms));
  EXPECT_EQ(d.peer.GetReceived(), "$GPRMC,,V,,,,,,,,,*31\r\n");
}

TEST(DevicePeer, SilentPeerTimesOut)
{
  PtyDriver d{"OpenVario"};
  d.peer.FallSilent();
  d.peer.SendNmea("POV,E,1");
  const auto start = Clock::now();
  EXPECT_FALSE(d.link.WaitFor([](const NMEAInfo &i) {
    return bool(i.total_energy_vario_available);
  }, 150ms));
  EXPECT_LT(Clock::now() - start, 1s);
}

TEST(DevicePeer, Condor3OverLoopbackUdp)
{
  PortTest::IoThread io;
  DriverLink link;
  const unsigned port_number = PortTest::FindFreePort(SOCK_DGRAM);
  std::unique_ptr<UDPPort> port;
  io.Call([&]{
    port = std::make_unique<UDPPort>(io.GetLoop(), port_number, nullptr, link);
  });
  link.Create("Condor3UDP", *port);
  port->StartRxThread();

  auto socket = PortTest::CreateSocket(SOCK_DGRAM);
  ASSERT_TRUE(socket.Connect(StaticSocketAddress::IPv4Loopback(port_number)));
  {
    Peer peer{socket.Get(), 3s};
    peer.Send("  BANK = 0.1\nvario=1.5\nradiofrequency=123.455\n");
    EXPECT_TRUE(link.WaitFor([](const NMEAInfo &i) {
      return i.noncomp_vario_available && i.attitude.bank_angle_available &&
        i.settings.active_frequency_available;
    }));
  }

  const auto info = link.GetInfo();
  EXPECT_DOUBLE_EQ(info.attitude.bank_angle.Radians(), -0.1);
  EXPECT_DOUBLE_EQ(info.noncomp_vario, 1.5);
  EXPECT_EQ(info.settings.active_frequency.GetKiloHertz(), 123455u);

  io.Call([&]{ port.reset(); });
}
