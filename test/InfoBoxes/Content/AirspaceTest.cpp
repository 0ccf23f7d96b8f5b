#include "ContentFixture.hpp"
#include "InfoBoxes/Content/InfoBoxContentAirspace.hpp"
#include "InfoBoxes/Content/Dialogs.hpp"
#include "Geodata/Airspace/AirspaceTestUtil.hpp"
#include "Geodata/Airspace/AirspaceWarningManager.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"

#include <memory>
#include <string>

namespace {

using C = ContentFixture;

/* a circle of class C around (7°E, 50°N), where the fixture flies */
std::string
Circle(const char *name, const char *base, const char *top,
       const char *centre = "50:00:00 N 007:00:00 E", double radius_nm = 2)
{
  return std::string("AC C\nAN ") + name + "\nAL " + base + "\nAH " + top +
    "\nV X=" + centre + "\nDC " + std::to_string(radius_nm) + "\n\n";
}

/* the airspaces of an OpenAir text and a real warning manager behind
   the InfoBox hooks */
struct AirspaceRig {
  AirspaceTest::Parsed parsed;
  AirspaceWarningSettings settings = [] {
    AirspaceWarningSettings s;
    s.SetDefaults();
    s.class_warnings.fill(true);
    return s;
  }();
  std::unique_ptr<AirspaceWarningManager> manager;
  std::unique_ptr<ProtectedAirspaceWarningManager> warnings;

  decltype(InfoBoxHooks::get_airspaces)::Scoped airspaces_hook{
    InfoBoxHooks::get_airspaces,
    [this]() -> const Airspaces * { return &parsed.airspaces; }};
  decltype(InfoBoxHooks::get_airspace_warnings)::Scoped warnings_hook{
    InfoBoxHooks::get_airspace_warnings,
    [this] { return warnings.get(); }};

  explicit AirspaceRig(const std::string &text, bool with_manager = true) {
    AirspaceTest::ParseText(parsed, text);
    EXPECT_TRUE(parsed.errors.empty());
    if (with_manager) {
      manager = std::make_unique<AirspaceWarningManager>(settings,
                                                         parsed.airspaces);
      warnings = std::make_unique<ProtectedAirspaceWarningManager>(*manager);
    }
  }
};

/* a glider at 1000 m over the centre */
void
At1000(C &f)
{
  f.Location();
  f.GpsAltitude(1000);
}

struct AirspaceCase {
  const char *name;
  std::string text;
  const char *vertical, *vertical_name;
};

} // namespace

TEST(InfoBoxContent, NearestAirspaceVertical)
{
  const AirspaceCase cases[] = {
    {"base 300 m above", Circle("Above", "1300 M MSL", "2000 M MSL"),
     "+300", "Above"},
    {"only below", Circle("Below", "0 M MSL", "750 M MSL"),
     "-250", "Below"},
    {"inside one only", Circle("Around", "500 M MSL", "1500 M MSL"),
     "---", ""},
    {"stacked without a gap",
     Circle("Upper", "2000 M MSL", "3000 M MSL") +
     Circle("Lower", "1200 M MSL", "2000 M MSL"),
     "+200", "Lower"},
    {"top at the altitude counts as inside",
     Circle("Touching", "0 M MSL", "1000 M MSL"), "---", ""},
    {"top at the altitude blocks the one above",
     Circle("Touching", "0 M MSL", "1000 M MSL") +
     Circle("Above", "1400 M MSL", "2000 M MSL"),
     "---", ""},
    {"equal distances prefer above",
     Circle("Below", "0 M MSL", "700 M MSL") +
     Circle("Above", "1300 M MSL", "2000 M MSL"),
     "+300", "Above"},
    {"nearer below",
     Circle("Below", "0 M MSL", "800 M MSL") +
     Circle("Above", "1300 M MSL", "2000 M MSL"),
     "-200", "Below"},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    AirspaceRig rig(c.text);
    C f;
    At1000(f);
    const auto data = f.Run(90);
    EXPECT_EQ(std::string(data.value), c.vertical);
    EXPECT_EQ(std::string(data.comment), c.vertical_name);
  }
}

TEST(InfoBoxContent, NearestAirspaceHorizontal)
{
  /* one containing the glider, one 10 km east, one 20 km east */
  const std::string text =
    Circle("Around", "0 M MSL", "3000 M MSL") +
    Circle("East", "500 M MSL", "1500 M MSL", "50:00:00 N 007:10:00 E", 1) +
    Circle("Far", "500 M MSL", "1500 M MSL", "50:00:00 N 007:20:00 E", 1);

  {
    AirspaceRig rig(text);
    C f;
    At1000(f);
    const auto data = f.Run(89);
    EXPECT_EQ(std::string(data.comment), "East");
    /* 10' of longitude at 50°N is about 11.9 km, less the 1 NM radius */
    EXPECT_EQ(std::string(data.value), "10.1");
    /* above the band by more than 50 m: skipped */
    f.GpsAltitude(1560);
    EXPECT_EQ(std::string(f.Run(89).value), "---");
    /* without an altitude every band counts */
    f.basic.gps_altitude_available.Clear();
    EXPECT_EQ(std::string(f.Run(89).comment), "East");
    /* without a location nothing */
    f.basic.location_available.Clear();
    EXPECT_EQ(std::string(f.Run(89).value), "---");
  }

  /* without a warning manager: the own active flags for type 89, and
     nothing counted for type 90 */
  {
    AirspaceRig rig(text + Circle("Above", "1300 M MSL", "2000 M MSL"), false);
    C f;
    At1000(f);
    EXPECT_EQ(std::string(f.Run(89).comment), "East");
    EXPECT_EQ(std::string(f.Run(90).value), "---");
  }

  /* without airspaces */
  C f;
  At1000(f);
  EXPECT_EQ(std::string(f.Run(89).value), "---");
  EXPECT_EQ(std::string(f.Run(90).value), "---");
}

TEST(InfoBoxContent, NearestAirspaceClick)
{
  struct FakeDialogs : InfoBoxDialogs::WaypointDialogs {
    std::string shown;
    FakeDialogs() { InfoBoxDialogs::SetWaypointDialogs(this); }
    ~FakeDialogs() noexcept override { InfoBoxDialogs::SetWaypointDialogs(nullptr); }
    void ShowAirspaceDetails(const ConstAirspacePtr &a) override {
      shown = a->GetName();
    }
  } dialogs;

  AirspaceRig rig(Circle("Above", "1300 M MSL", "2000 M MSL") +
                  Circle("East", "500 M MSL", "1500 M MSL",
                         "50:00:00 N 007:10:00 E", 1));
  C f;
  At1000(f);
  EXPECT_TRUE(InfoBoxFactory::Create(89)->HandleClick());
  EXPECT_EQ(dialogs.shown, "East");
  EXPECT_TRUE(InfoBoxFactory::Create(90)->HandleClick());
  EXPECT_EQ(dialogs.shown, "Above");
  f.basic.location_available.Clear();
  EXPECT_FALSE(InfoBoxFactory::Create(90)->HandleClick());
}

TEST(InfoBoxContent, NearestBandEdge)
{
  struct Case {
    const char *name;
    std::vector<AirspaceBand> bands;
    bool up;
    int index;
    double distance;
  };
  const Case cases[] = {
    {"up into the lower of two", {{2000, 3000}, {1200, 2000}}, true, 1, 200},
    {"down into the top", {{0, 700}}, false, 0, 300},
    {"out of one, into none", {{500, 1500}}, true, -1, 0},
    {"out of one into another above", {{500, 1500}, {1800, 2500}}, true, 1, 800},
    {"overlapping above", {{1200, 2000}, {1100, 1300}}, true, 1, 100},
    {"inside two that end together", {{500, 1500}, {800, 1500}}, true, -1, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    double distance = 0;
    EXPECT_EQ(FindNearestBandEdge(c.bands, 1000, c.up, distance), c.index);
    if (c.index >= 0) {
      EXPECT_DOUBLE_EQ(distance, c.distance);
    }
  }
}
