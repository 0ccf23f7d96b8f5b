#include "Dialogs/Waypoint/WaypointDetailsDialog.hpp"
#include "Dialogs/Waypoint/WaypointEditor.hpp"
#include "Dialogs/Waypoint/WaypointInfoWidget.hpp"
#include "MovingMap/WaypointListRenderer.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/Formatter/GeoPointFormatter.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace P = WaypointDetailsPages;

TEST(WaypointDetails, PageNumbersSkipTheMissingDetailsText)
{
  /* pages: 0 information, 1 details, 2 commands, 3... pictures */
  struct Case {
    unsigned page, pictures;
    bool details;
    P::Number expected;
  } cases[] = {
    {0, 0, false, {1, 2}}, {2, 0, false, {2, 2}},
    {0, 0, true, {1, 3}}, {1, 0, true, {2, 3}}, {2, 0, true, {3, 3}},
    {3, 2, false, {3, 4}}, {4, 2, false, {4, 4}},
    {4, 2, true, {5, 5}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(P::GetNumber(c.page, c.pictures, c.details), c.expected)
      << c.page << " " << c.pictures << " " << c.details;
}

TEST(WaypointDetails, SteppingWrapsAndSkipsPageOne)
{
  /* without details text: 0, 2, 3, 4 and round again */
  std::vector<unsigned> forward;
  unsigned page = 0;
  for (int i = 0; i < 5; ++i)
    forward.push_back(page = P::Step(page, 1, 2, false));
  EXPECT_EQ(forward, (std::vector<unsigned>{2, 3, 4, 0, 2}));

  std::vector<unsigned> back;
  page = 0;
  for (int i = 0; i < 5; ++i)
    back.push_back(page = P::Step(page, -1, 2, false));
  EXPECT_EQ(back, (std::vector<unsigned>{4, 3, 2, 0, 4}));

  EXPECT_EQ(P::Step(0, 1, 0, true), 1u);
  EXPECT_EQ(P::Step(2, 1, 0, true), 0u);
  EXPECT_EQ(P::Step(0, -1, 0, false), 2u);
}

TEST(WaypointDetails, ZoomStaysWithinOneAndThirtyTwo)
{
  double zoom = 1;
  EXPECT_EQ(P::ZoomOut(zoom), 1);
  for (double expected : {2., 4., 8., 16., 32., 32.})
    EXPECT_EQ(zoom = P::ZoomIn(zoom), expected);
  for (double expected : {16., 8., 4., 2., 1., 1.})
    EXPECT_EQ(zoom = P::ZoomOut(zoom), expected);
}

/* picture names come from downloaded files: only plain names are read,
   and only from the data directory */
TEST(WaypointDetails, PicturesOnlyFromTheDataDirectory)
{
  Waypoint w(GeoPoint::FromDegrees(10, 50));
  w.files = {"a.png", "../secret.png", "/etc/passwd", "sub/b.png", "..", "",
             "c.jpg", "..\\x.png", "d.png", "e.png", "f.png", "g.png"};

  std::vector<std::string> opened;
  const unsigned n = LoadWaypointPictures(
    w, nullptr, "/data",
    [](std::span<const std::byte>) { return true; },
    [&](Path p) { opened.emplace_back(p.c_str()); return true; });

  EXPECT_EQ(n, 5u);
  EXPECT_EQ(opened, (std::vector<std::string>{"/data/a.png", "/data/c.jpg",
                                              "/data/d.png", "/data/e.png",
                                              "/data/f.png"}));

  EXPECT_FALSE(ResolveWaypointPicture("/data", "../secret.png"));
  EXPECT_FALSE(ResolveWaypointPicture("/data", "/etc/passwd"));
  EXPECT_FALSE(ResolveWaypointPicture("/data", std::string_view("a\0b", 3)));
  EXPECT_FALSE(ResolveWaypointPicture(nullptr, "a.png"));
  ASSERT_TRUE(ResolveWaypointPicture("/data", "ok.png"));
}

/* a picture that fails (or throws) is skipped, the others count */
TEST(WaypointDetails, BrokenPicturesAreSkipped)
{
  Waypoint w(GeoPoint::FromDegrees(10, 50));
  for (unsigned i = 0; i < 7; ++i)
    w.files.push_back("p" + std::to_string(i) + ".png");

  unsigned calls = 0;
  const unsigned n = LoadWaypointPictures(
    w, "/data/points.cup", "/data", {},
    [&](Path) {
      ++calls;
      if (calls == 1)
        throw std::runtime_error("bad PNG");
      return calls != 2;
    });
  EXPECT_EQ(n, 5u);
  EXPECT_EQ(calls, 7u);
}

TEST(WaypointDetails, RunwayText)
{
  struct Case {
    Runway runway;
    const char *expected;
  } cases[] = {
    {{}, ""},
    {{94, 0, 0}, "09"},
    {{355, 0, 0}, "36"},
    {{4, 0, 0}, "00"},
    {{90, 800, 0}, "09; 800 m"},
    {{270, 1200, 30}, "27; 1200 m x 30 m"},
    {{Runway::UNKNOWN_DIRECTION, 600, 0}, "600 m"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(FormatRunway(c.runway), c.expected);
}

TEST(WaypointDetails, InfoRowsOnlyWithValues)
{
  Waypoint w(GeoPoint::FromDegrees(15.43, 47.0));
  w.name = "Graz";
  w.type = Waypoint::Type(42);
  MoreData basic;
  basic.Reset();
  DerivedInfo calculated;
  calculated.Reset();
  ComputerSettings settings;
  settings.SetDefaults();

  auto captions = [&]{
    std::vector<std::string> c;
    for (const auto &[caption, text] : MakeWaypointInfoRows(w, basic, calculated, settings))
      c.push_back(caption + "=" + (caption == "Location" ? "" : text));
    return c;
  };
  EXPECT_EQ(captions(), (std::vector<std::string>{"Type=Unknown", "Location=", "Elevation=?"}));

  w.type = Waypoint::Type::Airport;
  w.comment = "Tower 118.2";
  w.shortname = "LOWG";
  w.SetElevation(340);
  w.radio_frequency = RadioFrequency::Parse("118.200");
  w.runway = {169, 3000, 45};
  const auto rows = captions();
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[0], "=Tower 118.2");
  EXPECT_EQ(rows[1], "Type=Airport");
  EXPECT_EQ(rows[2], "Short Name=LOWG");
  EXPECT_EQ(rows[4], "Elevation=340 m");
  EXPECT_EQ(rows[5], "Radio frequency=118.200 MHz");
  EXPECT_EQ(rows[6], "Runway=17; 3000 m x 45 m");

  /* 118.020 MHz is off the channel grid */
  w.radio_frequency = RadioFrequency::Parse("118.020");
  for (const auto &row : captions())
    EXPECT_EQ(row.find("Radio frequency"), std::string::npos);
}

TEST(WaypointListRenderer, RowTexts)
{
  Waypoint w(GeoPoint::FromDegrees(15.43, 47.0));
  w.name = "Graz";
  EXPECT_EQ(WaypointListRenderer::FirstRowText(w), "Graz");
  EXPECT_EQ(WaypointListRenderer::SecondRowText(w), "Elevation: ?");

  w.shortname = "LOWG";
  w.SetElevation(340);
  w.radio_frequency = RadioFrequency::Parse("118.200");
  w.comment = "Tower";
  EXPECT_EQ(WaypointListRenderer::FirstRowText(w), "Graz (LOWG)");

  /* the temporary "(takeoff)" carries its name as short name too */
  Waypoint takeoff(GeoPoint::FromDegrees(15.43, 47.0));
  takeoff.name = takeoff.shortname = "(takeoff)";
  EXPECT_EQ(WaypointListRenderer::FirstRowText(takeoff), "(takeoff)");
  EXPECT_EQ(WaypointListRenderer::SecondRowText(w),
            "Elevation: 340 m - 118.200 MHz - Tower");

  /* a long comment is cut at a whole character below 256 bytes */
  w.comment = std::string(254, 'x') + "ä";
  const std::string second = WaypointListRenderer::SecondRowText(w);
  EXPECT_EQ(second.substr(second.size() - 3), "xxx");
}

TEST(WaypointEditor, ApplyEdit)
{
  struct Case {
    Waypoint::Type from;
    bool flag;
    std::optional<Waypoint::Type> to;
    bool expected_flag;
  } cases[] = {
    {Waypoint::Type::Turnpoint, true, Waypoint::Type::Landable, false},
    {Waypoint::Type::Turnpoint, true, Waypoint::Type::Airport, true},
    {Waypoint::Type::Landable, false, Waypoint::Type::Turnpoint, true},
    {Waypoint::Type::Landable, false, Waypoint::Type::Bridge, false},
    /* the kind untouched: the flag too */
    {Waypoint::Type::Landable, true, std::nullopt, true},
  };
  for (const auto &c : cases) {
    Waypoint w(GeoPoint::FromDegrees(10, 50));
    w.type = c.from;
    w.flags.turn_point = c.flag;
    WaypointEdit edit{"N", "S", "C", GeoPoint::FromDegrees(11, 51), std::nullopt, c.to};
    ApplyWaypointEdit(w, edit);
    EXPECT_EQ(w.flags.turn_point, c.expected_flag) << unsigned(c.from);
    EXPECT_EQ(w.type, c.to.value_or(c.from));
    EXPECT_EQ(w.name, "N");
    EXPECT_FALSE(w.HasElevation());
  }

  Waypoint w(GeoPoint::FromDegrees(10, 50));
  ApplyWaypointEdit(w, {"N", "", "", w.location, 0., std::nullopt});
  EXPECT_TRUE(w.HasElevation());
  EXPECT_EQ(w.elevation, 0);
}

/* the editor cannot edit a UTM location: it says so and changes nothing */
TEST(WaypointEditor, RefusesWithUTM)
{
  std::vector<std::string> shown;
  decltype(show_message_box)::Scoped scoped{show_message_box,
    [&](const char *text, const char *caption, unsigned) {
      shown.push_back(std::string(caption) + ": " + text);
      return 0;
    }};

  const CoordinateFormat saved = GetUserCoordinateFormat();
  SetUserCoordinateFormat(CoordinateFormat::UTM);
  Waypoint w(GeoPoint::FromDegrees(10, 50));
  w.name = "A";
  EXPECT_FALSE(ShowWaypointEditor(w));
  SetUserCoordinateFormat(saved);

  EXPECT_EQ(w.name, "A");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "Waypoint Editor: Sorry, the waypoint editor is not yet "
            "available for the UTM coordinate format.");
}
