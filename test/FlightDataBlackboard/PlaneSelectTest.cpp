#include "ExternalSettingsTestUtil.hpp"
#include "FlightDataBlackboard/PlaneActions.hpp"

namespace {

class PlaneSelectTest : public PlaneSettingsFixture {};

} // namespace

TEST_F(PlaneSelectTest, NewPlaneSendsMassAndPolarOnce)
{
  const auto path = WritePlane("a.zpp", "D-1", "MaxTakeoffMass=\"525\"\nHandicap=\"104\"\n");

  ASSERT_TRUE(PlaneFile::Select(settings, path.c_str(), false));
  EXPECT_TRUE(Profile::PathIsEqual("PlanePath", path.c_str()));
  EXPECT_TRUE(settings.plane.loaded);
  EXPECT_STREQ(settings.plane.registration.c_str(), "D-1");
  EXPECT_EQ(settings.contest.handicap, 104u);
  EXPECT_EQ(settings.polar.glide_polar_task.GetReferenceMass(), 420);
  EXPECT_EQ(settings.polar.glide_polar_task.GetDryMass(), 300);
  EXPECT_EQ(pushed, 1u);
  EXPECT_EQ(port.Count("mtow=525"), 1u);
  EXPECT_EQ(port.Count("polar="), 1u);
  EXPECT_EQ(port.Count("empty="), 0u);

  /* choosing the plane in use again sends nothing */
  port.sent.clear();
  ASSERT_TRUE(PlaneFile::Select(settings, path.c_str(), false));
  EXPECT_TRUE(port.sent.empty());
}

TEST_F(PlaneSelectTest, ReloadSendsOnlyRealChanges)
{
  const auto path = WritePlane("a.zpp", "D-1", "MaxTakeoffMass=\"525\"\n");
  ASSERT_TRUE(PlaneFile::Select(settings, path.c_str(), false));

  const struct {
    const char *masses;
    std::vector<std::string> expected;
  } cases[] = {
    {"PlaneEmptyMass=\"300.05\"\nMaxTakeoffMass=\"525.05\"\n", {}},
    {"PlaneEmptyMass=\"305\"\nMaxTakeoffMass=\"525.05\"\n",
     /* the ballast follows the empty mass */
     {"empty=305", "ballast=0", "overload=0.94047"}},
    {"PlaneEmptyMass=\"305\"\nMaxTakeoffMass=\"540\"\n", {"mtow=540"}},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.masses);
    ProfileTest::WriteFile(path, std::string("Registration=\"D-1\"\n"
                                             "PolarInformation=\"90,-0.7,130,-0.8,180,-1.5\"\n"
                                             "PolarReferenceMass=\"420\"\n") + c.masses);
    port.sent.clear();
    ASSERT_TRUE(PlaneFile::Select(settings, path.c_str(), true));
    ASSERT_EQ(port.sent.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_TRUE(port.sent[i].starts_with(c.expected[i])) << port.sent[i];
  }
}

TEST_F(PlaneSelectTest, InvalidFileOrDefaultPolar)
{
  const auto good = WritePlane("a.zpp", "D-1");
  ASSERT_TRUE(PlaneFile::Select(settings, good.c_str(), false));

  /* an invalid file changes nothing */
  const auto bad = planes / "bad.zpp";
  ProfileTest::WriteFile(bad, "Registration=\"D-2\"\nPolarReferenceMass=\"400\"\n");
  port.sent.clear();
  pushed = 0;
  EXPECT_FALSE(PlaneFile::Select(settings, bad.c_str(), false));
  EXPECT_TRUE(Profile::PathIsEqual("PlanePath", good.c_str()));
  EXPECT_STREQ(settings.plane.registration.c_str(), "D-1");
  EXPECT_EQ(pushed, 0u);
  EXPECT_TRUE(port.sent.empty());

  /* the built-in default polar never goes to the instruments, also after
     a trip through a plane file */
  GlidePolar polar(0);
  polar.SetIdealPolar(PlaneFile::DEFAULT_POLAR);
  polar.SetReferenceMass(400);
  polar.SetVMax(75);
  polar.Update();
  ASSERT_TRUE(polar.IsValid());
  const AllocatedPath created = PlaneFile::Create(planes.c_str(), "D-3", "", "", polar);
  ASSERT_FALSE(created.IsNull());
  ASSERT_TRUE(PlaneFile::Select(settings, created, false));
  EXPECT_EQ(port.Count("polar="), 0u);
}
