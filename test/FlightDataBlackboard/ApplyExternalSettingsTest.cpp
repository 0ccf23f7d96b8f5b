#include "ExternalSettingsTestUtil.hpp"
#include "FlightDataBlackboard/ApplyExternalSettings.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"

#include <memory>

namespace {

using namespace std::chrono_literals;

class ExternalSettingsApplyTest : public PlaneSettingsFixture {
protected:
  MoreData basic;
  DerivedInfo calculated;
  ExternalSettingsApplier applier;
  ExternalSettingsApplier::Clock::time_point now{1000s};

  /** the stamps' clock, seconds */
  double clock = 100;

  void SetUp() override {
    PlaneSettingsFixture::SetUp();
    basic.Reset();
    calculated.Reset();
    applier.SetPlanesDirectory(AllocatedPath(Path(planes.c_str())));
  }

  ExternalSettings &Reported() {
    return basic.settings;
  }

  double Tick() {
    return clock += 1;
  }

  void Apply() {
    applier.Apply(basic, calculated, settings, now);
  }

  const GlidePolar &Polar() const {
    return settings.polar.glide_polar_task;
  }
};

} // namespace

TEST_F(ExternalSettingsApplyTest, PolarOnlyFromReceivingSlots)
{
  /* the first call sends the running polar; keep it out of the way */
  Apply();
  port.sent.clear();

  ExternalSettings &r = Reported();
  r.ProvidePolarCoefficients(0.002, -0.1, 2.0, Tick());
  r.ProvidePolarReferenceMass(450, Tick());
  r.ProvidePolarLoad(45, Tick());
  r.ProvideEmptyMass(310, Tick());
  r.ProvideCrewMass(80, Tick());
  Apply();
  EXPECT_EQ(Polar().GetIdealPolar().a, RUNNING.a);
  EXPECT_EQ(Polar().GetReferenceMass(), 400);
  EXPECT_EQ(Polar().GetCrewMass(), 90);
  EXPECT_TRUE(messages.empty());

  port.receiving_polar = true;
  ASSERT_TRUE(r.ProvidePolarCoefficients(0.003, -0.12, 2.2, Tick()));
  Apply();
  const PolarCoefficients &c = Polar().GetIdealPolar();
  EXPECT_EQ(c.a, 0.003);
  EXPECT_EQ(c.b, -0.12);
  EXPECT_EQ(c.c, 2.2);
  EXPECT_EQ(Polar().GetReferenceMass(), 450);
  EXPECT_EQ(Polar().GetDryMass(), 310);
  EXPECT_EQ(Polar().GetCrewMass(), 80);
  EXPECT_EQ(Polar().GetWingArea(), 10);
  EXPECT_EQ(Polar().GetVMax(), 75);
  EXPECT_TRUE(Polar().IsValid());
  EXPECT_EQ(messages, (std::vector<std::string>{"Polar received from device"}));
  EXPECT_GE(pushed, 1u);

  /* the same stamp again changes nothing */
  Apply();
  EXPECT_EQ(messages.size(), 1u);

  /* unusable coefficients are not taken, even stamped */
  r.polar_a = -0.001;
  r.polar_coefficients_available.Update(Tick());
  Apply();
  EXPECT_EQ(Polar().GetIdealPolar().a, 0.003);
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(ExternalSettingsApplyTest, ReceivedPolarRewritesThePlaneInUse)
{
  const auto path = WritePlane("D-5.zpp", "D-5", "WingArea=\"12\"\n");
  Profile::SetPath("PlanePath", path.c_str());
  settings.plane = ReadPlane(path);
  ASSERT_TRUE(settings.plane.loaded);
  settings.plane.polar_shape[1].v = 0;

  port.receiving_polar = true;
  ExternalSettings &r = Reported();
  r.ProvidePolarCoefficients(0.002, -0.1, 2.0, Tick());
  r.ProvidePolarReferenceMass(450, Tick());
  /* no load: the wing area stays */
  Apply();

  const Plane saved = ReadPlane(path);
  ASSERT_TRUE(saved.loaded);
  EXPECT_NEAR(saved.polar_shape[0].v, 25, 1e-9);
  EXPECT_NEAR(saved.polar_shape[1].v, 36.111, 1e-9);
  EXPECT_NEAR(saved.polar_shape[2].v, 50, 1e-9);
  const PolarCoefficients c = PolarFromThreePoints(saved.polar_shape);
  EXPECT_NEAR(c.a, 0.002, 1e-9);
  EXPECT_NEAR(c.b, -0.1, 1e-8);
  EXPECT_NEAR(c.c, 2.0, 1e-7);
  EXPECT_EQ(saved.reference_mass, 450);
  EXPECT_EQ(saved.empty_mass, 300);
  EXPECT_EQ(saved.wing_area, 12);
  EXPECT_EQ(saved.max_speed, 75);
  EXPECT_STREQ(saved.registration.c_str(), "D-5");
}

TEST_F(ExternalSettingsApplyTest, CrewMassNeedsARealChange)
{
  port.receiving_polar = true;
  ExternalSettings &r = Reported();

  const struct {
    double reported, expected;
  } cases[] = {
    {90.1, 90},   /* within 0.1 kg */
    {89.95, 90},
    {90.3, 90.3},
    {75, 75},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.reported);
    ASSERT_TRUE(r.ProvideCrewMass(c.reported, Tick()));
    Apply();
    EXPECT_EQ(Polar().GetCrewMass(), c.expected);
  }
}

TEST_F(ExternalSettingsApplyTest, PolarSentAtMostEveryTenSecondsAndNeverTheDefault)
{
  const std::string running = fmt::format("polar={},{},{}", RUNNING.a, RUNNING.b,
                                          RUNNING.c);
  const struct {
    std::chrono::seconds at;
    bool set_default;
    unsigned expected;
  } steps[] = {
    {0s, false, 1},
    {5s, false, 1},
    {9s, false, 1},
    {10s, false, 2},
    {20s, true, 2},   /* the default is never sent ... */
    {25s, false, 2},  /* ... and the check at 20 s counted */
    {30s, false, 3},
  };

  const auto start = now;
  for (const auto &step : steps) {
    SCOPED_TRACE(step.at.count());
    GlidePolar &polar = settings.polar.glide_polar_task;
    polar.SetIdealPolar(step.set_default ? PlaneFile::DEFAULT_POLAR : RUNNING);
    polar.Update();
    now = start + step.at;
    Apply();
    EXPECT_EQ(port.Count("polar="), step.expected);
  }
  EXPECT_EQ(port.sent.front(), running);
}

TEST_F(ExternalSettingsApplyTest, ReportedValuesAreTakenAndOnlySomeForwarded)
{
  Apply();
  port.sent.clear();
  pushed = 0;

  ExternalSettings &r = Reported();
  r.ProvideMacCready(1.5, Tick());
  r.ProvideBallastFraction(0.5, Tick());
  r.ProvideBugs(0.9, Tick());
  r.ProvideActiveFrequency(RadioFrequency::FromKiloHertz(122800), "Info", Tick());
  r.ProvideStandbyFrequency(RadioFrequency::FromKiloHertz(130125), nullptr, Tick());
  r.ProvideTransponderCode(07000, Tick());
  r.ProvideTransponderMode(5, Tick());
  r.ProvideQNH(AtmosphericPressure::HectoPascal(1020), Tick());
  Apply();

  EXPECT_EQ(Polar().GetMC(), 1.5);
  EXPECT_EQ(Polar().GetBallastLitres(), 50);
  EXPECT_EQ(settings.polar.bugs, 0.9);
  EXPECT_EQ(settings.radio.active_frequency.GetKiloHertz(), 122800u);
  EXPECT_STREQ(settings.radio.active_name.c_str(), "Info");
  EXPECT_EQ(settings.radio.standby_frequency.GetKiloHertz(), 130125u);
  EXPECT_EQ(settings.radio.transponder_code, 07000u);
  EXPECT_EQ(settings.radio.transponder_mode, 5);
  EXPECT_EQ(settings.pressure.GetHectoPascal(), 1020);
  EXPECT_GE(pushed, 1u);
  /* only the QNH goes on to the instruments */
  EXPECT_EQ(port.sent, (std::vector<std::string>{"qnh=1020"}));

  /* seen once: nothing again */
  port.sent.clear();
  Apply();
  EXPECT_TRUE(port.sent.empty());

  /* the glide computer's QNH goes out with the elevation */
  calculated.auto_qnh = AtmosphericPressure::HectoPascal(1015);
  calculated.auto_qnh_available.Update(Tick());
  calculated.elevation = 312.6;
  calculated.elevation_available.Update(clock);
  Apply();
  EXPECT_EQ(settings.pressure.GetHectoPascal(), 1015);
  EXPECT_EQ(port.sent, (std::vector<std::string>{"qnh=1015", "elevation=313"}));

  /* an older reported QNH does not replace it */
  port.sent.clear();
  calculated.auto_qnh_available.Update(Tick());
  Apply();
  port.sent.clear();
  r.qnh = AtmosphericPressure::HectoPascal(990);
  r.qnh_available.Update(clock - 5);
  Apply();
  EXPECT_EQ(settings.pressure.GetHectoPascal(), 1015);
  EXPECT_TRUE(port.sent.empty());
}

TEST_F(ExternalSettingsApplyTest, AutomaticMacCreadyForwardedOnce)
{
  Apply();
  port.sent.clear();

  calculated.auto_mac_cready = 2.0;
  calculated.auto_mac_cready_available.Update(Tick());
  Apply();
  EXPECT_EQ(Polar().GetMC(), 2.0);
  EXPECT_EQ(port.sent, (std::vector<std::string>{"mc=2"}));

  Apply();
  EXPECT_EQ(port.Count("mc="), 1u);

  /* an instrument's value wins over the automatic one in the same call
     and is not sent back */
  calculated.auto_mac_cready = 2.5;
  calculated.auto_mac_cready_available.Update(Tick());
  Reported().ProvideMacCready(1.0, Tick());
  Apply();
  EXPECT_EQ(Polar().GetMC(), 1.0);
  EXPECT_EQ(port.Count("mc="), 1u);

  /* the next call forwards the pending automatic value */
  Apply();
  EXPECT_EQ(Polar().GetMC(), 2.5);
  EXPECT_EQ(port.Count("mc="), 2u);

  /* the calculated record started over: its stamps are older now */
  calculated.auto_mac_cready = 0.5;
  calculated.auto_mac_cready_available.Update(1);
  Apply();
  EXPECT_EQ(Polar().GetMC(), 0.5);
  EXPECT_EQ(port.Count("mc="), 3u);
}

TEST_F(ExternalSettingsApplyTest, BallastFromOverload)
{
  settings.plane.max_ballast = 100;
  settings.plane.reference_mass = 400;
  ASSERT_TRUE(Reported().ProvideBallastOverload(1.1, Tick()));
  Apply();
  /* 1.1 x 400 - 90 - 280 */
  EXPECT_NEAR(Polar().GetBallastLitres(), 70, 1e-9);

  /* without ballast capacity in the plane nothing changes */
  settings.plane.max_ballast = 0;
  ASSERT_TRUE(Reported().ProvideBallastOverload(1.2, Tick()));
  Apply();
  EXPECT_NEAR(Polar().GetBallastLitres(), 70, 1e-9);
  EXPECT_TRUE(port.Count("ballast") == 0);
}

TEST_F(ExternalSettingsApplyTest, RegistrationSelectsOrCreatesAPlane)
{
  const auto existing = WritePlane("glider.zpp", "D-1234", "CompetitionID=\"OLD\"\n");
  ExternalSettings &r = Reported();

  r.ProvideRegistration("D-1234", Tick());
  r.ProvideCompetitionId("ZX", Tick());
  Apply();
  EXPECT_TRUE(settings.plane.loaded);
  EXPECT_STREQ(settings.plane.registration.c_str(), "D-1234");
  EXPECT_STREQ(settings.plane.competition_id.c_str(), "ZX");
  EXPECT_EQ(settings.polar.glide_polar_task.GetReferenceMass(), 420);
  EXPECT_TRUE(Profile::PathIsEqual("PlanePath", existing.c_str()));
  EXPECT_EQ(messages, (std::vector<std::string>{"Plane profile matched: D-1234"}));

  /* the plane in use: only the competition id is taken */
  r.ProvideRegistration("D-1234", Tick());  /* equal text: refused, */
  r.registration_available.Update(Tick());  /* so stamp it anew */
  r.ProvideCompetitionId("QQ", Tick());
  Apply();
  EXPECT_STREQ(settings.plane.competition_id.c_str(), "QQ");
  EXPECT_EQ(messages.size(), 1u);

  /* an unknown registration creates a file from the running polar */
  r.ProvideRegistration("D-9 9", Tick());
  r.ProvidePlaneType("LS-4", Tick());
  Apply();
  const auto created = planes / "D-99.zpp";
  ASSERT_TRUE(ProfileTest::fs::exists(created));
  EXPECT_TRUE(Profile::PathIsEqual("PlanePath", created.c_str()));
  EXPECT_STREQ(settings.plane.registration.c_str(), "D-9 9");
  EXPECT_STREQ(settings.plane.type.c_str(), "LS-4");
  EXPECT_EQ(messages.back(), "Plane profile created: D-9 9");
  EXPECT_NE(NewLog().find("Created plane profile"), std::string::npos);

  /* a registration that gives no file name: logged, nothing else */
  const std::size_t n = messages.size();
  r.ProvideRegistration("äöü", Tick());
  Apply();
  EXPECT_EQ(messages.size(), n);
  EXPECT_STREQ(settings.plane.registration.c_str(), "D-9 9");
  EXPECT_NE(NewLog().find("Failed to match/create plane profile"), std::string::npos);
}

TEST_F(ExternalSettingsApplyTest, ActiveWaypointFollowsTheTaskState)
{
  WaypointPtr active;
  decltype(get_active_waypoint)::Scoped waypoint_hook{
    get_active_waypoint, [&active] { return active; }};

  const auto make = [](const char *name, double lat, std::optional<double> elevation) {
    auto w = std::make_shared<Waypoint>(GeoPoint(Angle::Degrees(8), Angle::Degrees(lat)));
    w->name = name;
    if (elevation)
      w->SetElevation(*elevation);
    return WaypointPtr(std::move(w));
  };

  Apply();
  port.sent.clear();

  const struct {
    WaypointPtr waypoint;
    std::uint8_t mode;
    std::vector<std::string> expected;
  } steps[] = {
    {make("A", 50, 400), 1, {}},
    /* going to the point that was already active still tells the
       instruments */
    {make("A", 50, 400), 3, {"target=A", "target-elevation=400"}},
    {make("A", 50, 400), 3, {}},
    {make("B", 50, std::nullopt), 2, {"target=B"}},
    {make("B", 50.1, std::nullopt), 2, {"target=B"}},
    {make("C", 51, std::nullopt), 1, {"target=C"}},
    {make("D", 52, std::nullopt), 1, {}},
    {nullptr, 3, {}},
    {make("D", 52, std::nullopt), 3, {"target=D"}},
  };

  unsigned i = 0;
  for (const auto &step : steps) {
    SCOPED_TRACE(i++);
    active = step.waypoint;
    calculated.task_mode = step.mode;
    port.sent.clear();
    Apply();
    EXPECT_EQ(port.sent, step.expected);
  }
}
