#include "DriverTestUtil.hpp"
#include "DeviceDriver/LX/LXDevice.hpp"
#include "DeviceDriver/LX/Protocol.hpp"
#include "Device/Job/Declaration.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/Plane.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"
#include "TaskGlide/GlidePolar.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace DriverTest;

namespace {

/** An "LX" driver on a fake port, optionally told which product it is. */
struct LXFixture : DriverFixture {
  explicit LXFixture(const char *product = nullptr,
                     const char *driver = "LX") :DriverFixture(driver) {
    if (product != nullptr)
      Identify(product);
  }

  LXDevice &lx() { return dynamic_cast<LXDevice &>(*device); }

  void Identify(std::string_view product) {
    EXPECT_TRUE(ParseSentence("LXWP1," + std::string{product} +
                              ",12345,1.0,2.0"));
  }

  /** What was written as the bodies of the NMEA sentences, one per line. */
  std::vector<std::string> TakeBodies() {
    std::vector<std::string> result;
    const auto written = TakeWritten();
    std::size_t p = 0;
    while ((p = written.find('$', p)) != written.npos) {
      const auto star = written.find('*', p);
      result.emplace_back(written.substr(p + 1, star - p - 1));
      p = star;
    }
    return result;
  }
};

std::unique_ptr<Device>
CreateDevice(const char *name, const DeviceConfig &config, Port &port)
{
  return FindDriverInRegistry(name).create_on_port(config, port);
}

LineCase
LXLine(std::string body, bool handled, std::function<void(const NMEAInfo &)> check)
{
  return {"LX", Sentence(body), handled, std::move(check)};
}

} // namespace

TEST(LXSentences, ReceivedValues)
{
  RunLineCases({
    /* an absurd airspeed drops the whole sentence */
    LXLine("LXWP0,Y,251,1000,1,1,1,1,1,1,,90,20", false,
       [](const NMEAInfo &i) {
         EXPECT_FALSE(i.airspeed_available);
         EXPECT_FALSE(i.pressure_altitude_available);
       }),
    LXLine("LXWP0,Y,-51,1000,1", false, nullptr),
    /* six equal values: the weights sum to 1 */
    LXLine("LXWP0,Y,100,1000,2.5,2.5,2.5,2.5,2.5,2.5,,90,36", true,
       [](const NMEAInfo &i) {
         ASSERT_TRUE(i.total_energy_vario_available);
         EXPECT_NEAR(i.total_energy_vario, 2.5, 1e-9);
         EXPECT_NEAR(i.true_airspeed, 100 / 3.6, 1e-9);
         EXPECT_NEAR(i.pressure_altitude, 1000, 1e-9);
         ASSERT_TRUE(i.external_wind_available);
         EXPECT_NEAR(i.external_wind.norm, 10, 1e-9);
       }),
    /* five values: the first, unfiltered */
    LXLine("LXWP0,Y,100,1000,1.5,3,3,3,3,,,90,36", true,
       [](const NMEAInfo &i) {
         EXPECT_NEAR(i.total_energy_vario, 1.5, 1e-9);
       }),
    /* no airspeed: the vario is uncompensated */
    LXLine("LXWP0,Y,,1000,1.5,3,3,3,3", true,
       [](const NMEAInfo &i) {
         EXPECT_FALSE(i.airspeed_available);
         EXPECT_FALSE(i.total_energy_vario_available);
         EXPECT_NEAR(i.noncomp_vario, 1.5, 1e-9);
       }),
    /* bugs as a factor and in percent */
    LXLine("LXWP2,1.5,1.2,1.2,,,,50", true,
       [](const NMEAInfo &i) {
         EXPECT_NEAR(i.settings.bugs, 0.8, 1e-9);
         EXPECT_NEAR(i.settings.mac_cready, 1.5, 1e-9);
         EXPECT_NEAR(i.settings.ballast_overload, 1.2, 1e-9);
         EXPECT_EQ(i.settings.volume, 50u);
       }),
    LXLine("LXWP2,,,20", true,
       [](const NMEAInfo &i) { EXPECT_NEAR(i.settings.bugs, 0.8, 1e-9); }),
    /* kind 0 before any product is known: no QNH */
    LXLine("LXWP3,328,0,5", true,
       [](const NMEAInfo &i) {
         EXPECT_FALSE(i.settings.qnh_available);
         EXPECT_NEAR(i.settings.aux_value_b, 5, 1e-9);
       }),
    /* a QNH with a decimal point is only stored */
    LXLine("PLXV0,QNH,W,1013.25", true,
       [](const NMEAInfo &i) { EXPECT_FALSE(i.settings.qnh_available); }),
    LXLine("PLXV0,QNH,W,101500", true,
       [](const NMEAInfo &i) {
         EXPECT_NEAR(i.settings.qnh.GetHectoPascal(), 1015, 1e-9);
       }),
    /* radio: 118.020 leaves 20, 118.015 leaves 15 */
    LXLine("PLXVC,RADIO,A,118020,COMM", true,
       [](const NMEAInfo &i) {
         EXPECT_FALSE(i.settings.active_frequency_available);
       }),
    LXLine("PLXVC,RADIO,A,118015,COMM,Tower", true,
       [](const NMEAInfo &i) {
         ASSERT_TRUE(i.settings.active_frequency_available);
         EXPECT_EQ(i.settings.active_frequency.GetKiloHertz(), 118015u);
         EXPECT_STREQ(i.settings.active_frequency_name.c_str(), "Tower");
       }),
    LXLine("PLXVC,RADIO,A,118013,SBY", true,
       [](const NMEAInfo &i) {
         EXPECT_FALSE(i.settings.standby_frequency_available);
       }),
    LXLine("PLXVC,RADIO,A,137000,SBY", true,
       [](const NMEAInfo &i) {
         EXPECT_FALSE(i.settings.standby_frequency_available);
       }),
    LXLine("PLXVC,XPDR,A,SQUAWK,7000", true,
       [](const NMEAInfo &i) {
         EXPECT_EQ(i.settings.transponder_code, 07000u);
       }),
    LXLine("PLXVC,XPDR,A,MODE,ALT", true,
       [](const NMEAInfo &i) { EXPECT_EQ(i.settings.transponder_mode, 5u); }),
    LXLine("PLXVF,0,0.1,0.2,0.97,1.2,30,1200", true,
       [](const NMEAInfo &i) {
         EXPECT_TRUE(i.acceleration.available);
         EXPECT_NEAR(i.acceleration.g_load,
                     std::sqrt(0.01 + 0.04 + 0.97 * 0.97), 1e-9);
         EXPECT_NEAR(i.total_energy_vario, 1.2, 1e-9);
         EXPECT_NEAR(i.indicated_airspeed, 30, 1e-9);
         EXPECT_NEAR(i.pressure_altitude, 1200, 1e-9);
       }),
    LXLine("PLXVS,21.5,0,12.4,500,L", true,
       [](const NMEAInfo &i) {
         EXPECT_NEAR(i.temperature, 294.65, 1e-9);
         EXPECT_EQ(i.switch_state.flight_mode,
                   SwitchState::FlightMode::CIRCLING);
         EXPECT_NEAR(i.voltage, 12.4, 1e-9);
         EXPECT_EQ(i.switch_state.flap_position,
                   SwitchState::FlapPosition::LANDING);
       }),
    /* a wrong checksum is left to the generic parser */
    {"LX", "$LXWP2,1.5,,*00", false, nullptr},
    {"LX", Sentence("GPRMC,1"), false, nullptr},
  });
}

TEST(LXSentences, QNHFromAltitudeOffset)
{
  const double h = -(328 * 0.3048);
  struct Case {
    const char *product;
    double expected_hpa;
  } cases[] = {
    /* an S-series vario: linear (kind 2) */
    {"S80", 1013.25 + 328 * 0.3048 / 8.5},
    /* other products: the standard atmosphere (kind 1) */
    {"LX5000", AtmosphericPressure::FromPressureAltitude(h).GetHectoPascal()},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.product);
    LXFixture f{c.product};
    EXPECT_TRUE(f.ParseSentence("LXWP3,328,0,5"));
    ASSERT_TRUE(f.info.settings.qnh_available);
    EXPECT_NEAR(f.info.settings.qnh.GetHectoPascal(), c.expected_hpa, 1e-6);
  }
  EXPECT_NEAR(1013.25 + 328 * 0.3048 / 8.5 - 1013.25, 11.76, 0.01);
}

TEST(LXSentences, RepeatedQNHIsProvidedAgain)
{
  LXFixture f;
  ASSERT_TRUE(f.ParseSentence("PLXV0,QNH,W,101325"));
  ASSERT_TRUE(f.info.settings.qnh_available);
  f.info.clock = 2000;
  ASSERT_TRUE(f.ParseSentence("PLXV0,QNH,W,101325"));
  EXPECT_EQ(f.info.settings.qnh_available, Validity{2000});

  /* stored in any case, even when not a QNH the system takes */
  ASSERT_TRUE(f.ParseSentence("PLXV0,QNH,W,1013.25"));
  EXPECT_EQ(f.lx().GetVarioSettings().Get("QNH"), "1013.25");
  EXPECT_NEAR(f.info.settings.qnh.GetHectoPascal(), 1013.25, 1e-9);
}

TEST(LXDetection, Products)
{
  struct Case {
    const char *product;
    bool v7, s, nano, lx16;
  } cases[] = {
    {"V7", true, false, false, false},
    {"S80", false, true, false, false},
    {"S8x", false, true, false, false},
    {"NINC", false, true, false, false},
    {"S7", false, false, false, false},
    {"NANO3", false, false, true, false},
    {"NANO5", false, false, false, false},
    {"1606", false, false, false, true},
    {"LX5000", false, false, false, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.product);
    LXFixture f{c.product};
    EXPECT_EQ(f.lx().IsV7(), c.v7);
    EXPECT_EQ(f.lx().IsSSeries(), c.s);
    EXPECT_EQ(f.lx().IsNano(), c.nano);
    EXPECT_EQ(f.lx().IsLX16xx(), c.lx16);
    EXPECT_STREQ(f.info.device.product.c_str(), c.product);
  }

  /* the INFO answer of a vario behind which a Nano sits */
  LXFixture f;
  EXPECT_TRUE(f.ParseSentence("PLXVC,INFO,A,V7,9.0,x,1234"));
  EXPECT_TRUE(f.ParseSentence("PLXVC,GPSINFO,A,LXWP1,NANO4,42,1.1,2"));
  EXPECT_TRUE(f.lx().IsV7());
  EXPECT_TRUE(f.lx().IsForwardedNano());
  EXPECT_STREQ(f.info.secondary_device.product.c_str(), "NANO4");
  EXPECT_STREQ(f.info.device.serial.c_str(), "1234");
}

TEST(LXSentences, PolarWithSevenNumbersIsIgnored)
{
  LXFixture f{"V7"};
  EXPECT_TRUE(f.ParseSentence("PLXV0,POLAR,W,1.5,-2.5,1.2,33,300,525,250"));
  EXPECT_FALSE(f.lx().GetDevicePolar().received);
  EXPECT_FALSE(f.info.settings.polar_coefficients_available);

  EXPECT_TRUE(f.ParseSentence("PLXV0,POLAR,W,1.5,-2.5,1.2,33,300,525,250,90,"
                              "LS8,70"));
  const auto p = f.lx().GetDevicePolar();
  ASSERT_TRUE(p.received);
  EXPECT_NEAR(p.a, 1.5 * 0.001296, 1e-12);
  EXPECT_NEAR(p.b, -2.5 * 0.036, 1e-12);
  EXPECT_EQ(p.name, "LS8");
  ASSERT_TRUE(f.info.settings.polar_coefficients_available);
  EXPECT_NEAR(f.info.settings.max_mass, 525, 1e-9);
  EXPECT_NEAR(f.info.settings.crew_mass, 90, 1e-9);
}

TEST(LXSettingStore, IsBounded)
{
  LXFixture f;
  auto &store = f.lx().GetVarioSettings();
  const std::string long_name(LXSettingStore::MAX_NAME + 1, 'N');
  EXPECT_TRUE(f.ParseSentence("PLXV0," + long_name + ",W,1"));
  EXPECT_EQ(store.size(), 0u);

  for (unsigned i = 0; i < LXSettingStore::MAX_NAMES + 10; ++i)
    f.ParseSentence("PLXV0,N" + std::to_string(i) + ",W,1");
  EXPECT_EQ(store.size(), LXSettingStore::MAX_NAMES);
  /* known names are still updated */
  f.ParseSentence("PLXV0,N0,W,2");
  EXPECT_EQ(store.Get("N0"), "2");
  EXPECT_FALSE(store.Get("N" + std::to_string(LXSettingStore::MAX_NAMES)));

  /* the logger store likewise */
  for (unsigned i = 0; i < LXSettingStore::MAX_NAMES + 10; ++i)
    f.ParseSentence("PLXVC,SET,A,S" + std::to_string(i) + ",1");
  EXPECT_EQ(f.lx().GetLoggerSettings().size(), LXSettingStore::MAX_NAMES);
}

TEST(LXModes, EnableSequence)
{
  {
    LXFixture f;
    ASSERT_TRUE(f.device->EnableNMEA(f.env));
    EXPECT_EQ(f.TakeWritten(),
              "$PLXV0,CONNECTION,W,VSEVEN*52\r\n"
              "$PLXV0,NMEARATE,W,10,5,1,60,5,5,0*6F\r\n"
              "$PFLX0,LXWP0,1,LXWP1,60,LXWP2,10,LXWP3,60,LXWP5,60*22\r\n"
              "$PLXVC,GPSINFO,R*49\r\n"
              "$PLXVC,INFO,R*0D\r\n");
    /* in NMEA mode already */
    ASSERT_TRUE(f.device->EnableNMEA(f.env));
    EXPECT_EQ(f.TakeWritten(), "");
  }
  {
    /* a V7 gets no PFLX0 and no INFO request */
    LXFixture f{"V7"};
    ASSERT_TRUE(f.device->EnableNMEA(f.env));
    EXPECT_EQ(f.TakeBodies(), (std::vector<std::string>{
      "PLXV0,CONNECTION,W,VSEVEN", "PLXV0,NMEARATE,W,10,5,1,60,5,5,0",
      "PLXVC,GPSINFO,R"}));
  }
}

TEST(LXModes, Legacy4800SendsNothing)
{
  NullDataHandler handler;
  FakePort port{handler};
  DeviceConfig config;
  config.Clear();
  config.port_type = PortType::Serial;
  config.baud_rate = 4800;
  const auto device = LXDevice::Create(config, port);
  NullOperationEnvironment env;
  EXPECT_TRUE(device->IsLegacy4800());
  EXPECT_TRUE(device->EnableNMEA(env));
  EXPECT_EQ(port.written, "");

  /* a sentence only LXNAV products send ends it */
  NMEAInfo info;
  info.Reset();
  device->ParseNMEA(Sentence("PLXVS,20,1,12").c_str(), info);
  EXPECT_FALSE(device->IsLegacy4800());
}

TEST(LXModes, LinkTimeoutResets)
{
  LXFixture f{"V7"};
  f.ParseSentence("PLXV0,VOL,W,50");
  f.ParseSentence("PLXVC,SET,A,RECINT,5");
  f.ParseSentence("PLXV0,POLAR,W,1.5,-2.5,1.2,33,300,525,250,90,LS8,70");
  ASSERT_TRUE(f.device->EnableNMEA(f.env));
  ASSERT_TRUE(f.lx().IsV7());

  f.device->LinkTimeout();
  EXPECT_FALSE(f.lx().IsV7());
  EXPECT_TRUE(f.lx().GetSwitchHostBaudForDirect());
  EXPECT_EQ(f.lx().GetMode(), LXDevice::Mode::UNKNOWN);
  EXPECT_EQ(f.lx().GetVarioSettings().size(), 0u);
  EXPECT_EQ(f.lx().GetLoggerSettings().size(), 0u);
  EXPECT_FALSE(f.lx().GetDevicePolar().received);

  /* the next enable sends the whole sequence again */
  f.TakeWritten();
  f.device->EnableNMEA(f.env);
  EXPECT_EQ(f.TakeBodies().size(), 5u);
}

namespace {

Declaration
MakeDeclaration(unsigned n)
{
  LoggerSettings logger{};
  Plane plane{};
  Declaration d{logger, plane};
  d.pilot_name = "A,B*C";
  d.aircraft_type = "LS8\r\n$";
  d.aircraft_registration = "D-1234";
  d.competition_id = "XY";
  DeclarationZone zone;
  zone.radius = 500;
  for (unsigned i = 0; i < n; ++i) {
    Waypoint wp{GeoPoint{Angle::Degrees(8 + i * 0.5),
                         Angle::Degrees(47 + 59.99996 / 60)}};
    wp.name = i == 0 ? "Start,*1" : "Point " + std::to_string(i);
    d.turnpoints.emplace_back(wp, zone, false);
  }
  return d;
}

} // namespace

TEST(LXDeclare, TurnPointCountIsCheckedFirst)
{
  for (unsigned n : {1u, 13u}) {
    LXFixture f{"NANO3"};
    EXPECT_FALSE(f.device->Declare(MakeDeclaration(n), nullptr, f.env));
    EXPECT_EQ(f.TakeWritten(), "");
  }
}

TEST(LXDeclare, NanoLines)
{
  const auto d = MakeDeclaration(2);
  const BrokenDateTime now{2026, 7, 4, 13, 5, 9};
  const auto lines = LX::NanoDeclarationLines(d, now);
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[0], "HFPLTPILOT:ABC");
  EXPECT_EQ(lines[1], "HFCM2CREW2:");
  EXPECT_EQ(lines[2], "HFGTYGLIDERTYPE:LS8");
  EXPECT_EQ(lines[3], "HFGIDGLIDERID:D-1234");
  EXPECT_EQ(lines[4], "HFCIDCOMPETITIONID:XY");
  EXPECT_EQ(lines[5], "HFCCLCOMPETITIONCLASS:");
  EXPECT_EQ(lines[6], "C040726130509000000000000");
  EXPECT_EQ(lines[7], "C0000000N00000000ETAKEOFF");
  EXPECT_EQ(lines[8], "C4800000N00800000EStart1::0.00000");
  EXPECT_EQ(lines[9], "C4800000N00830000EPoint 1::0.00000");
  EXPECT_EQ(lines[10], "C0000000N00000000ELANDING");
  /* the minutes round together with the degrees: no "60.000" */
  EXPECT_EQ(lines[11], "LLXVOZ=-1,Style=2,R1=500m,A1=180.0,R2=0m,A2=0.0,"
                       "A12=89.8,Maxa=0m,Autonext=1,Lat=4800.000N,"
                       "Lon=00800.000E,Near=0");
  EXPECT_EQ(lines[12].substr(0, 36), "LLXVOZ=0,Style=3,R1=500m,A1=180.0,R2");
  EXPECT_TRUE(lines[12].ends_with(",Near=1"));
  EXPECT_EQ(lines[13], "LLXVTSK,StartOnEntry=false,Short=false,Near=true");
}

TEST(LXSettings, Sent)
{
  {
    LXFixture f{"V7"};
    f.device->EnableNMEA(f.env);
    f.TakeWritten();
    f.device->PutBugs(0.3, f.env);
    f.device->PutMacCready(7, f.env);
    f.device->PutBallast(0.5, 2.5, f.env);
    f.device->PutTransponderCode(07000, f.env);
    EXPECT_EQ(f.TakeBodies(), (std::vector<std::string>{
      "PLXV0,BUGS,W,50", "PLXV0,MC,W,5.0", "PLXV0,BAL,W,2.00",
      "PLXVC,XPDR,S,SQUAWK,7000"}));
  }
  {
    LXFixture f{"LX5000"};
    f.device->EnableNMEA(f.env);
    f.TakeWritten();
    f.device->PutBugs(0.3, f.env);
    EXPECT_FALSE(f.device->PutVolume(50, f.env));
    EXPECT_FALSE(f.device->PutElevation(300, f.env));
    EXPECT_EQ(f.TakeBodies(), (std::vector<std::string>{"PFLX2,,,70,,,"}));
  }
  {
    LXFixture f{"1606"};
    f.device->EnableNMEA(f.env);
    f.TakeWritten();
    EXPECT_TRUE(f.device->PutVolume(100, f.env));
    EXPECT_EQ(f.TakeBodies(), (std::vector<std::string>{"PFLX2,,,,,,,99"}));
  }
}

TEST(LXSettings, QNHReportedByTheDeviceIsNotSentBack)
{
  LXFixture f{"V7"};
  f.device->EnableNMEA(f.env);
  ASSERT_TRUE(f.ParseSentence("PLXV0,QNH,W,101325"));
  f.TakeWritten();
  EXPECT_TRUE(f.device->PutQNH(AtmosphericPressure::HectoPascal(1013.254),
                               f.env));
  EXPECT_EQ(f.TakeWritten(), "");
  EXPECT_TRUE(f.device->PutQNH(AtmosphericPressure::HectoPascal(1019.996),
                               f.env));
  EXPECT_EQ(f.TakeBodies(), (std::vector<std::string>{"PLXV0,QNH,W,102000"}));
}

TEST(LXSettings, TargetIsCleanedAndRounded)
{
  /* 47° 59.996' must not come out as 47° 60.00' */
  const GeoPoint p{Angle::Degrees(-(7 + 59.999 / 60)),
                   Angle::Degrees(47 + 59.996 / 60)};
  EXPECT_EQ(LX::FormatTarget(p, "Hof,*\r\n$\x7fX", 512),
            "PLXVTARG,HofX,4800.00,N,00800.00,W,512.0");

  LXFixture f{"S80"};
  f.device->EnableNMEA(f.env);
  f.TakeWritten();
  EXPECT_TRUE(f.device->PutTarget(p, "", std::nullopt, f.env));
  EXPECT_TRUE(f.device->PutTarget(GeoPoint::Invalid(), "X", std::nullopt,
                                  f.env));
  EXPECT_EQ(f.TakeWritten(), "");
  EXPECT_TRUE(f.device->PutTarget(p, "A,B", std::nullopt, f.env));
  EXPECT_EQ(f.TakeBodies(), (std::vector<std::string>{
    "PLXVTARG,AB,4800.00,N,00800.00,W,0.0"}));
}

TEST(LXSettings, PendingMassesAreSentUntilConfirmed)
{
  LXFixture f{"V7"};
  f.device->EnableNMEA(f.env);
  f.TakeWritten();

  /* no polar known: the polar is requested, the mass kept */
  EXPECT_FALSE(f.device->PutEmptyMass(260, f.env));
  EXPECT_EQ(f.TakeBodies(), (std::vector<std::string>{"PLXV0,POLAR,R"}));
  EXPECT_EQ(f.lx().GetPendingEmptyMass(), 260.);

  /* the device still reports the old mass: ours wins */
  f.ParseSentence("PLXV0,POLAR,W,1.5,-2.5,1.2,33,300,525,250,90,LS8,70");
  EXPECT_NEAR(f.info.settings.empty_mass, 260, 1e-9);
  EXPECT_EQ(f.lx().GetPendingEmptyMass(), 260.);

  /* the first calculated update sends the start-up requests, the next
     one the mass again */
  f.device->OnCalculatedUpdate(MoreData{}, DerivedInfo{});
  f.TakeWritten();
  f.device->OnCalculatedUpdate(MoreData{}, DerivedInfo{});
  const auto bodies = f.TakeBodies();
  ASSERT_FALSE(bodies.empty());
  EXPECT_TRUE(bodies.back().starts_with("PLXV0,POLAR,W,"));
  EXPECT_NE(bodies.back().find(",260.0,90.0,LS8,70"), std::string::npos);
  EXPECT_FALSE(f.lx().GetPendingEmptyMass());
}

TEST(LXSettings, PolarWithinTolerancesIsNotSentAgain)
{
  LXFixture f{"V7"};
  f.device->EnableNMEA(f.env);
  f.ParseSentence("PLXV0,POLAR,W,1.5,-2.5,1.2,0,300,525,250,90,LS8,70");
  f.TakeWritten();

  GlidePolar polar{0};
  polar.SetIdealPolar({1.5 * 0.001296 + 5e-5, -2.5 * 0.036, 1.2});
  polar.SetReferenceMass(300.05);
  polar.SetDryMass(250);
  polar.SetCrewMass(90);
  polar.Update();
  ASSERT_TRUE(polar.IsValid());
  EXPECT_TRUE(f.device->PutPolar(polar, f.env));
  EXPECT_EQ(f.TakeWritten(), "");

  polar.SetCrewMass(100);
  polar.Update();
  EXPECT_TRUE(f.device->PutPolar(polar, f.env));
  const auto bodies = f.TakeBodies();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_TRUE(bodies[0].ends_with(",100.0,LS8,70")) << bodies[0];
}

TEST(LX160, SendPositionSwallowsTheEcho)
{
  for (bool send_position : {false, true}) {
    SCOPED_TRACE(send_position);
    NullDataHandler handler;
    FakePort port{handler};
    DeviceConfig config;
    config.Clear();
    config.send_position = send_position;
    const auto device = CreateDevice("LX160", config, port);
    NMEAInfo info;
    info.Reset();
    EXPECT_EQ(device->ParseNMEA(
                Sentence("GPRMC,120000,A,4800.000,N,00800.000,E,0,0,010126,,")
                  .c_str(), info), send_position);
    EXPECT_EQ(device->ParseNMEA(Sentence("GPGGA,1").c_str(), info),
              send_position);
    EXPECT_TRUE(device->ParseNMEA(Sentence("LXWP0,Y,100,500,1").c_str(), info));
    EXPECT_NEAR(info.pressure_altitude, 500, 1e-9);
  }
}

TEST(PosiGraph, GPWINAndNoPolarSync)
{
  DriverFixture f{"PosiGraph Logger"};
  EXPECT_FALSE(f.Parse("$GPWIN,1,2,100,3*00"));
  ASSERT_TRUE(f.info.pressure_altitude_available);
  EXPECT_NEAR(f.info.pressure_altitude, 10, 1e-9);
  EXPECT_FALSE(f.Parse("$GPWIN,1,2"));
  EXPECT_TRUE(f.ParseSentence("LXWP2,1.5,,"));

  /* polar sync "Receive from device" is ignored */
  NullDataHandler handler;
  FakePort port{handler};
  DeviceConfig config;
  config.Clear();
  config.polar_sync = DeviceConfig::PolarSync::ReceiveFromDevice;
  const auto device = CreateDevice("PosiGraph Logger", config, port);
  NMEAInfo info;
  info.Reset();
  device->ParseNMEA(Sentence("LXWP1,V7,1,1,1").c_str(), info);
  NullOperationEnvironment env;
  device->EnableNMEA(env);
  for (int i = 0; i < 2; ++i)
    device->OnCalculatedUpdate(MoreData{}, DerivedInfo{});
  EXPECT_EQ(port.written.find("DECL"), std::string::npos);
}
