#include "DriverTestUtil.hpp"
#include "DeviceDriver/ManageLarus.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"

#include <cmath>

using namespace DriverTest;
using FlightMode = SwitchState::FlightMode;

namespace {

constexpr double KNOTS = 0.514444;

std::string
Line(std::string_view body)
{
  return Sentence(body) + "\r\n";
}

/** "!" + body + "*XX" */
std::string
Bang(std::string_view body)
{
  return Sentence(body).replace(0, 1, "!");
}

std::size_t
Count(std::string_view haystack, std::string_view needle)
{
  std::size_t n = 0;
  for (auto i = haystack.find(needle); i != std::string_view::npos;
       i = haystack.find(needle, i + 1))
    ++n;
  return n;
}

} // namespace

TEST(OpenVarioDriver, Values)
{
  RunLineCases({
    {"OpenVario", Sentence("POV,E,1.5,T,20.0,X,9,S,100"), true,
     [](const NMEAInfo &i) {
      EXPECT_DOUBLE_EQ(i.total_energy_vario, 1.5);
      EXPECT_NEAR(i.temperature, 293.15, 1e-9);
      EXPECT_NEAR(i.true_airspeed, 27.7778, 1e-4);
    }},
    {"OpenVario", Sentence("POV,P,1013.25,Q,250,R,1015.75,H,45,V,12.6"), true,
     [](const NMEAInfo &i) {
      EXPECT_DOUBLE_EQ(i.static_pressure.GetHectoPascal(), 1013.25);
      EXPECT_DOUBLE_EQ(i.dynamic_pressure.GetHectoPascal(), 2.5);
      EXPECT_DOUBLE_EQ(i.pitot_pressure.GetHectoPascal(), 1015.75);
      EXPECT_DOUBLE_EQ(i.humidity, 45);
      EXPECT_DOUBLE_EQ(i.voltage, 12.6);
    }},
    /* a code of two letters ends the parse */
    {"OpenVario", Sentence("POV,E,1.5,TT,20,V,12"), true, [](const NMEAInfo &i) {
      EXPECT_TRUE(i.total_energy_vario_available);
      EXPECT_FALSE(i.voltage_available);
    }},
    /* and so does a value that is not a number */
    {"OpenVario", Sentence("POV,E,x,V,12"), true, [](const NMEAInfo &i) {
      EXPECT_FALSE(i.voltage_available);
    }},
    {"OpenVario", "$POV,E,1.5", false, nullptr},
    {"OpenVario", Sentence("PFV,M,U"), false, nullptr},
  });
}

TEST(OpenVarioDriver, AccelerationAndRatesAverageTwoSamples)
{
  DriverFixture f{"OpenVario"};
  /* the instrument counts 9.81 m/s² to the g */
  EXPECT_TRUE(f.ParseSentence("POV,A,0,0,9.81,G,10,20,-30"));
  EXPECT_NEAR(f.info.acceleration.g_load, 0.5, 1e-9);
  EXPECT_TRUE(f.info.acceleration.real);
  EXPECT_NEAR(f.info.rotation_rates.roll_rate, 5 * M_PI / 180, 1e-9);

  EXPECT_TRUE(f.ParseSentence("POV,A,0,0,9.81,G,10,20,-30"));
  EXPECT_NEAR(f.info.acceleration.g_load, 1, 1e-9);
  EXPECT_NEAR(f.info.rotation_rates.roll_rate, 10 * M_PI / 180, 1e-9);
  EXPECT_NEAR(f.info.rotation_rates.pitch_rate, 20 * M_PI / 180, 1e-9);
  EXPECT_NEAR(f.info.rotation_rates.yaw_rate, -30 * M_PI / 180, 1e-9);
  EXPECT_TRUE(f.info.rotation_rates.available);
}

TEST(OpenVarioDriver, QueriesAndPolar)
{
  DriverFixture f{"OpenVario"};

  /* nothing known yet */
  EXPECT_TRUE(f.ParseSentence("POV,?,MC,IPO"));
  EXPECT_EQ(f.TakeWritten(), Line("POV,C,NA,MC") + Line("POV,C,NA,IPO"));

  MoreData basic;
  basic.Reset();
  DerivedInfo calculated;
  calculated.glide_polar_task.SetIdealPolar({0.0005, -0.05, 1.5});

  f.device->OnCalculatedUpdate(basic, calculated);
  const auto first = f.TakeWritten();
  EXPECT_EQ(Count(first, "$POV,C,IPO,0.000500,-0.050000,1.500000*"), 1u);
  EXPECT_EQ(Count(first, "$POV,C,RPO,"), 1u);
  /* the polar's MacCready, once */
  EXPECT_EQ(Count(first, "$POV,C,MC,"), 1u);

  /* unchanged coefficients are not sent again */
  for (unsigned i = 0; i < 3; ++i)
    f.device->OnCalculatedUpdate(basic, calculated);
  EXPECT_EQ(f.TakeWritten(), "");

  calculated.glide_polar_task.SetIdealPolar({0.0006, -0.05, 1.5});
  f.device->OnCalculatedUpdate(basic, calculated);
  EXPECT_EQ(Count(f.TakeWritten(), "$POV,C,IPO,0.000600"), 1u);

  EXPECT_TRUE(f.device->PutMacCready(1.5, f.env));
  EXPECT_TRUE(f.device->PutBugs(0.9, f.env));
  EXPECT_TRUE(f.device->PutBallast(0.5, 1.25, f.env));
  EXPECT_EQ(f.TakeWritten(), Line("POV,C,MC,1.50") + Line("POV,C,BU,0.90") +
            Line("POV,C,WL,1.250"));

  EXPECT_TRUE(f.ParseSentence("POV,?,MC,BU,WL,XY,IPO"));
  EXPECT_EQ(f.TakeWritten(), Line("POV,C,MC,1.50") + Line("POV,C,BU,0.90") +
            Line("POV,C,WL,1.250") +
            Line("POV,C,IPO,0.000600,-0.050000,1.500000"));
}

TEST(LarusDriver, Sentences)
{
  RunLineCases({
    {"Larus", Sentence("PLARS,L,BUGS,15"), true, [](const NMEAInfo &i) {
      EXPECT_TRUE(i.settings.bugs_available);
      EXPECT_DOUBLE_EQ(i.settings.bugs, 0.85);
    }},
    {"Larus", Sentence("PLARS,H,BUGS,15"), false, [](const NMEAInfo &i) {
      EXPECT_FALSE(i.settings.bugs_available);
    }},
    {"Larus", Sentence("PLARS,L,MC,1.5"), true, [](const NMEAInfo &i) {
      EXPECT_DOUBLE_EQ(i.settings.mac_cready, 1.5);
    }},
    {"Larus", Sentence("PLARS,L,QNH,1020.5"), true, [](const NMEAInfo &i) {
      EXPECT_DOUBLE_EQ(i.settings.qnh.GetHectoPascal(), 1020.5);
    }},
    {"Larus", Sentence("PLARS,L,CIR,1"), true, [](const NMEAInfo &i) {
      EXPECT_EQ(i.switch_state.flight_mode, FlightMode::CIRCLING);
    }},
    {"Larus", Sentence("PLARS,L,VOL,5"), false, nullptr},
    {"Larus", Sentence("PLARV,1.5,0.2,1000,100,1.2"), true,
     [](const NMEAInfo &i) {
      EXPECT_DOUBLE_EQ(i.total_energy_vario, 1.5);
      EXPECT_DOUBLE_EQ(i.pressure_altitude, 1000);
      EXPECT_NEAR(i.true_airspeed, 27.7778, 1e-4);
      /* derived at 1000 m */
      EXPECT_LT(i.indicated_airspeed, i.true_airspeed);
      EXPECT_DOUBLE_EQ(i.acceleration.g_load, 1.2);
    }},
    {"Larus", Sentence("PLARW,270,36,A"), true, [](const NMEAInfo &i) {
      EXPECT_NEAR(i.external_wind.bearing.Degrees(), 270, 1e-9);
      EXPECT_NEAR(i.external_wind.norm, 10, 1e-9);
      EXPECT_FALSE(i.external_instantaneous_wind_available);
    }},
    {"Larus", Sentence("PLARW,90,18,I"), true, [](const NMEAInfo &i) {
      EXPECT_FALSE(i.external_wind_available);
      EXPECT_NEAR(i.external_instantaneous_wind.norm, 5, 1e-9);
    }},
    {"Larus", Sentence("PLARW,270,36,X"), false, nullptr},
    {"Larus", Sentence("PLARA,-10.5,5,361"), true, [](const NMEAInfo &i) {
      EXPECT_NEAR(i.attitude.bank_angle.Degrees(), -10.5, 1e-9);
      EXPECT_NEAR(i.attitude.pitch_angle.Degrees(), 5, 1e-9);
      EXPECT_FALSE(i.attitude.heading_available);
    }},
    {"Larus", Sentence("PLARB,26,21"), true, [](const NMEAInfo &i) {
      EXPECT_FALSE(i.voltage_available);
      EXPECT_NEAR(i.temperature, 294.15, 1e-9);
    }},
    {"Larus", Sentence("PLARF,1.2.3-\xC3\xA9xtra"), true, [](const NMEAInfo &i) {
      EXPECT_EQ(std::string_view{i.device.product}, "Larus");
      EXPECT_EQ(std::string_view{i.device.software_version}, "1.2.3-xtra");
    }},
    {"Larus", Sentence("HCHDT,123.5,T"), true, [](const NMEAInfo &i) {
      EXPECT_NEAR(i.attitude.heading.Degrees(), 123.5, 1e-9);
    }},
    {"Larus", Sentence("HCHDT,123.5,M"), true, [](const NMEAInfo &i) {
      EXPECT_FALSE(i.attitude.heading_available);
    }},
    {"Larus", Sentence("PLAR"), false, nullptr},
  });

  DriverFixture f{"Larus"};
  EXPECT_TRUE(f.device->PutMacCready(1.5, f.env));
  EXPECT_TRUE(f.device->PutBugs(0.85, f.env));
  EXPECT_TRUE(f.device->PutBallast(0.25, 1.1, f.env));
  EXPECT_TRUE(f.device->PutQNH(AtmosphericPressure::HectoPascal(1020), f.env));
  EXPECT_EQ(f.TakeWritten(), Line("PLARS,H,MC,1.5") + Line("PLARS,H,BUGS,15") +
            Line("PLARS,H,BAL,0.250") + Line("PLARS,H,QNH,1020.0"));
}

TEST(FreeVarioDriver, Commands)
{
  DriverFixture f{"FreeVario"};
  /* above 4.9 the step up ends at 5 (4.95 would give 5 as well, but the
     setter takes changes of more than 0.05 only) */
  f.info.settings.ProvideMacCready(4.93, f.info.clock);
  EXPECT_TRUE(f.ParseSentence("PFV,M,U"));
  EXPECT_DOUBLE_EQ(f.info.settings.mac_cready, 5);

  /* each step starts from the value the one before left */
  f.info.settings.ProvideMacCready(2.0, f.info.clock);
  EXPECT_TRUE(f.ParseSentence("PFV,M,D,M,D"));
  EXPECT_NEAR(f.info.settings.mac_cready, 1.8, 1e-9);

  f.info.settings.ProvideMacCready(0.07, f.info.clock);
  EXPECT_TRUE(f.ParseSentence("PFV,M,D"));
  EXPECT_DOUBLE_EQ(f.info.settings.mac_cready, 0);

  EXPECT_TRUE(f.ParseSentence("PFV,B,S,10,F,C,Q,S,1020"));
  EXPECT_DOUBLE_EQ(f.info.settings.bugs, 0.9);
  EXPECT_EQ(f.info.switch_state.flight_mode, FlightMode::CIRCLING);
  EXPECT_DOUBLE_EQ(f.info.settings.qnh.GetHectoPascal(), 1020);

  EXPECT_TRUE(f.ParseSentence("PFV,A,S,3,S,S,1"));
  EXPECT_EQ(f.TakeWritten(), Line("PFV,ATT,3") + Line("PFV,MUT,1"));
  /* no number: no answer */
  EXPECT_TRUE(f.ParseSentence("PFV,A,S,x"));
  EXPECT_EQ(f.TakeWritten(), "");

  EXPECT_FALSE(f.ParseSentence("PFV,X,Y"));
  EXPECT_FALSE(f.ParseSentence("PFV,M"));

  /* the "$POV" commands are echoed, and the line goes on */
  EXPECT_FALSE(f.ParseSentence("POV,C,MC,C,WL"));
  EXPECT_EQ(f.TakeWritten(), Line("POV,C,MC") + Line("POV,C,WL"));

  EXPECT_TRUE(f.device->PutMacCready(2.5, f.env));
  EXPECT_TRUE(f.device->PutBugs(0.9, f.env));
  EXPECT_EQ(f.TakeWritten(), Line("PFV,MCI,2.50") + Line("PFV,BUG,10.000000"));

  MoreData basic;
  basic.Reset();
  f.device->OnSensorUpdate(basic);
  EXPECT_EQ(f.TakeWritten(), Line("PFV,VAN,0.000000"));
}

TEST(XCVarioDriver, WaitsForTheProtocolVersion)
{
  const std::string pxcv = Sentence("PXCV,1.5,2.0,45,1.2,1,20,1013,950,250,10,5,0,0,1");

  {
    DriverFixture f{"XCVario"};
    EXPECT_TRUE(f.device->EnableNMEA(f.env));
    /* nothing asked before the first sentence */
    f.device->OnSysTicker();
    EXPECT_EQ(f.TakeWritten(), "");

    EXPECT_TRUE(f.Parse(pxcv));
    EXPECT_FALSE(f.info.total_energy_vario_available);

    f.device->OnSysTicker();
    EXPECT_EQ(f.TakeWritten(), Bang("zpl,version,2") + "\r\n");

    EXPECT_TRUE(f.Parse(Bang("xcv,version,7")));
    EXPECT_TRUE(f.Parse(pxcv));
    EXPECT_DOUBLE_EQ(f.info.total_energy_vario, 1.5);
    EXPECT_DOUBLE_EQ(f.info.settings.mac_cready, 2);
    /* 45 % is clamped to 30 % */
    EXPECT_DOUBLE_EQ(f.info.settings.bugs, 0.7);
    /* the second version skips the overload */
    EXPECT_FALSE(f.info.settings.ballast_overload_available);
    EXPECT_EQ(f.info.switch_state.flight_mode, FlightMode::CIRCLING);
    EXPECT_DOUBLE_EQ(f.info.settings.qnh.GetHectoPascal(), 1013);
    EXPECT_DOUBLE_EQ(f.info.dynamic_pressure.GetHectoPascal(), 2.5);
    EXPECT_DOUBLE_EQ(f.info.acceleration.g_load, 1);

    /* answered: no more questions */
    f.device->OnSysTicker();
    EXPECT_EQ(f.TakeWritten(), "");
  }

  {
    DriverFixture f{"XCVario"};
    EXPECT_TRUE(f.device->EnableNMEA(f.env));
    EXPECT_TRUE(f.Parse(pxcv));
    for (unsigned i = 0; i < 4; ++i)
      f.device->OnSysTicker();
    EXPECT_TRUE(f.Parse(pxcv));
    EXPECT_FALSE(f.info.total_energy_vario_available);

    /* the fifth tick without answer: the first version */
    f.device->OnSysTicker();
    EXPECT_EQ(Count(f.TakeWritten(), "!zpl,version,2*"), 5u);
    EXPECT_TRUE(f.Parse(pxcv));
    EXPECT_DOUBLE_EQ(f.info.total_energy_vario, 1.5);
    EXPECT_DOUBLE_EQ(f.info.settings.ballast_overload, 1.2);

    f.device->LinkTimeout();
    f.info.total_energy_vario_available.Clear();
    EXPECT_TRUE(f.Parse(pxcv));
    EXPECT_FALSE(f.info.total_energy_vario_available);
  }
}

TEST(XCVarioDriver, Senders)
{
  DriverFixture f{"XCVario"};
  EXPECT_TRUE(f.device->PutMacCready(2.0, f.env));
  EXPECT_TRUE(f.device->PutBugs(0.85, f.env));
  EXPECT_TRUE(f.device->PutBallast(0.5, 1.2, f.env));
  EXPECT_TRUE(f.device->PutQNH(AtmosphericPressure::HectoPascal(1013.6), f.env));
  EXPECT_TRUE(f.device->PutQNH(AtmosphericPressure::HectoPascal(2500), f.env));
  EXPECT_EQ(f.TakeWritten(),
            "!g,m39\r!g,u85\r!g,b5.000\r!g,q1014\r!g,q2000\r");

  EXPECT_TRUE(f.Parse(Bang("xcv,bal-water,42.5")));
  EXPECT_DOUBLE_EQ(f.info.settings.ballast_litres, 42.5);
}

TEST(WesterboerDriver, SentencesAndSenders)
{
  RunLineCases({
    {"Westerboer VW1150", Sentence("PWES0,22,15,8,x,y,1500,1480,1000,1100,125,215"),
     true, [](const NMEAInfo &i) {
      EXPECT_DOUBLE_EQ(i.total_energy_vario, 1.5);
      EXPECT_DOUBLE_EQ(i.netto_vario, 0.8);
      EXPECT_DOUBLE_EQ(i.pressure_altitude, 1500);
      EXPECT_DOUBLE_EQ(i.baro_altitude, 1480);
      EXPECT_NEAR(i.indicated_airspeed, 100 / 3.6, 1e-9);
      EXPECT_NEAR(i.true_airspeed, 110 / 3.6, 1e-9);
      EXPECT_TRUE(i.airspeed_real);
      EXPECT_DOUBLE_EQ(i.voltage, 12.5);
      EXPECT_NEAR(i.temperature, 294.65, 1e-9);
    }},
    {"Westerboer VW1150", Sentence("PWES1,22,15,1,x,y,z,350,10"), true,
     [](const NMEAInfo &i) {
      EXPECT_DOUBLE_EQ(i.settings.mac_cready, 1.5);
      EXPECT_EQ(i.switch_state.flight_mode, FlightMode::CRUISE);
      EXPECT_DOUBLE_EQ(i.settings.aux_value_a, 35);
      EXPECT_DOUBLE_EQ(i.settings.bugs, 0.9);
    }},
    {"Westerboer VW1150", Sentence("PWES1,22,15,2"), true,
     [](const NMEAInfo &i) {
      EXPECT_EQ(i.switch_state.flight_mode, FlightMode::UNKNOWN);
    }},
    {"Westerboer VW1150", "$PWES1,22,15,0", false, nullptr},
    {"Westerboer VW1150", Sentence("PWES2,1"), false, nullptr},
  });

  DriverFixture f{"Westerboer VW1150"};
  EXPECT_TRUE(f.device->PutMacCready(7.5, f.env));
  EXPECT_TRUE(f.device->PutMacCready(2.04, f.env));
  EXPECT_TRUE(f.device->PutBugs(0.85, f.env));
  EXPECT_EQ(f.TakeWritten(), Line("PWES4,,60,,,,,,,") + Line("PWES4,,20,,,,,,,") +
            Line("PWES4,,,,,15,,,,"));
}

TEST(VaulterDriver, SentencesAndSenders)
{
  RunLineCases({
    {"Vaulter", Sentence("PITV3,-12,4,361,30,1.5"), true, [](const NMEAInfo &i) {
      EXPECT_NEAR(i.attitude.bank_angle.Degrees(), -12, 1e-9);
      EXPECT_FALSE(i.attitude.heading_available);
      EXPECT_DOUBLE_EQ(i.indicated_airspeed, 30);
      EXPECT_DOUBLE_EQ(i.acceleration.g_load, 1.5);
    }},
    {"Vaulter", Sentence("PITV4,-2.5"), true, [](const NMEAInfo &i) {
      EXPECT_DOUBLE_EQ(i.total_energy_vario, -2.5);
    }},
    {"Vaulter", Sentence("PITV5,5,270,a,b,0,1.5"), true, [](const NMEAInfo &i) {
      EXPECT_NEAR(i.external_wind.norm, 5, 1e-9);
      EXPECT_NEAR(i.external_wind.bearing.Degrees(), 270, 1e-9);
      EXPECT_EQ(i.switch_state.flight_mode, FlightMode::CIRCLING);
      EXPECT_DOUBLE_EQ(i.settings.mac_cready, 1.5);
    }},
    {"Vaulter", Sentence("PITV6,1"), false, nullptr},
  });

  DriverFixture f{"Vaulter"};
  EXPECT_TRUE(f.device->PutMacCready(1.5, f.env));
  EXPECT_TRUE(f.device->PutBallast(0.3, 1.2, f.env));
  EXPECT_EQ(f.TakeWritten(), Line("PITV1,MC=1.50") + Line("PITV1,WL=1.30"));
}

TEST(ZanderDriver, Sentences)
{
  const auto wind = [](bool accepted) {
    return [accepted](const NMEAInfo &i) {
      EXPECT_EQ(bool(i.external_wind_available), accepted);
      if (accepted) {
        EXPECT_NEAR(i.external_wind.bearing.Degrees(), 250, 1e-9);
        EXPECT_NEAR(i.external_wind.norm, 10, 1e-9);
      }
    };
  };

  RunLineCases({
    {"Zander", Sentence("PZAN1,1250"), true, [](const NMEAInfo &i) {
      EXPECT_DOUBLE_EQ(i.baro_altitude, 1250);
      EXPECT_FALSE(i.baro_altitude_weak);
    }},
    {"Zander", Sentence("PZAN2,108,10150"), true, [](const NMEAInfo &i) {
      EXPECT_NEAR(i.true_airspeed, 30, 1e-9);
      EXPECT_NEAR(i.total_energy_vario, 1.5, 1e-9);
    }},
    {"Zander", Sentence("PZAN3,1,2,3,250,36,A"), true, wind(true)},
    {"Zander", Sentence("PZAN3,1,2,3,250,36,V,A"), true, wind(true)},
    {"Zander", Sentence("PZAN3,1,2,3,250,36,V,x,A"), true, wind(true)},
    {"Zander", Sentence("PZAN3,1,2,3,250,36,V,V"), true, wind(false)},
    {"Zander", Sentence("PZAN3,1,2,3,250,36,X"), true, wind(false)},
    {"Zander", Sentence("PZAN3,1,2,3,250,,A"), false, wind(false)},
    {"Zander", Sentence("PZAN4,2.5"), true, [](const NMEAInfo &i) {
      EXPECT_DOUBLE_EQ(i.settings.mac_cready, 2.5);
    }},
    {"Zander", Sentence("PZAN5,SF"), true, [](const NMEAInfo &i) {
      EXPECT_EQ(i.switch_state.flight_mode, FlightMode::CRUISE);
    }},
    {"Zander", Sentence("PZAN5,VA"), true, [](const NMEAInfo &i) {
      EXPECT_EQ(i.switch_state.flight_mode, FlightMode::CIRCLING);
    }},
    {"Zander", "$PZAN1,1250", false, nullptr},
  });
}

TEST(B50Driver, SentencesAndSenders)
{
  RunLineCases({
    {"Borgelt B50", Sentence("PBB50,52,2,3,2500,45,1.2,1,20"), true,
     [](const NMEAInfo &i) {
      EXPECT_NEAR(i.indicated_airspeed, 50 * KNOTS, 1e-9);
      EXPECT_NEAR(i.true_airspeed, 52 * KNOTS, 1e-9);
      EXPECT_TRUE(i.airspeed_real);
      EXPECT_NEAR(i.total_energy_vario, 2 * KNOTS, 1e-9);
      EXPECT_NEAR(i.settings.mac_cready, 3 * KNOTS, 1e-9);
      EXPECT_DOUBLE_EQ(i.settings.bugs, 0.7);
      EXPECT_DOUBLE_EQ(i.settings.ballast_overload, 1.2);
      EXPECT_EQ(i.switch_state.flight_mode, FlightMode::CIRCLING);
      EXPECT_NEAR(i.temperature, 293.15, 1e-9);
    }},
    {"Borgelt B50", Sentence("PBB50,52,2,3,,5"), true, [](const NMEAInfo &i) {
      EXPECT_NEAR(i.true_airspeed, 52 * KNOTS, 1e-9);
      EXPECT_DOUBLE_EQ(i.settings.bugs, 0.95);
    }},
    {"Borgelt B50", Sentence("PBB500,52"), false, nullptr},
  });

  DriverFixture f{"Borgelt B50"};
  EXPECT_TRUE(f.device->PutMacCready(2.0, f.env));
  EXPECT_TRUE(f.device->PutBugs(0.85, f.env));
  EXPECT_TRUE(f.device->PutBallast(0.55, 1.3, f.env));
  EXPECT_EQ(f.TakeWritten(), "!g,m39\r!g,u85\r!g,b6\r");
}

TEST(LarusDriver, ManageDialogShowsTheFirmwareVersion)
{
  DriverFixture f{"Larus"};
  EXPECT_EQ(ManageLarusWidget::GetVersionText(f.info.device), "Unknown");

  EXPECT_TRUE(f.ParseSentence("PLARF,2.4.1"));
  EXPECT_EQ(ManageLarusWidget::GetVersionText(f.info.device), "2.4.1");

  DeviceInfo info;
  info.Clear();
  info.software_version = "v\xC3\xA9" "1";
  EXPECT_EQ(ManageLarusWidget::GetVersionText(info), "v1");
}
