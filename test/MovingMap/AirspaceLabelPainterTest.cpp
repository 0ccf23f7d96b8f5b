#include "MovingMap/AirspaceLabelPainter.hpp"
#include "Gauges/TextInBox.hpp"
#include "Foundation/Units/UnitPresets.hpp"
#include "Foundation/Units/Units.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const PixelRect kScreen{0, 0, 400, 300};

} // namespace

/* Every kind at one point with an odd box, so that the integer halves
   show; the box is kept whole. */
TEST(AirspaceLabelPlacement, Kinds)
{
  const PixelPoint p{100, 100};
  const PixelSize size{41, 21};
  const int m = 2;
  struct Case {
    unsigned kind;
    int left, top;
  } cases[] = {
    {0, 80, 100},   // below, centred
    {1, 80, 74},    // above
    {2, 125, 90},   // right
    {3, 34, 90},    // left
    {4, 125, 126},  // below right
    {5, 34, 126},   // below left
    {6, 125, 64},   // above right
    {7, 34, 64},    // above left
  };
  for (const auto &c : cases) {
    const auto placement = TryAirspaceLabelPlacement(p, size, m, kScreen,
                                                     nullptr, c.kind);
    ASSERT_TRUE(placement) << c.kind;
    EXPECT_EQ(placement->kind, c.kind);
    EXPECT_EQ(placement->box,
              (PixelRect{c.left, c.top, c.left + 41, c.top + 21})) << c.kind;
  }

  EXPECT_FALSE(TryAirspaceLabelPlacement(p, {0, 21}, m, kScreen, nullptr, 0));
  EXPECT_FALSE(TryAirspaceLabelPlacement(p, {41, 0}, m, kScreen, nullptr, 0));
}

/* The margin must stay inside the screen on every side: the last point
   that fits, and one pixel further. */
TEST(AirspaceLabelPlacement, ScreenEdges)
{
  const PixelSize size{41, 21};
  struct Case {
    PixelPoint p;
    unsigned kind;
    bool fits;
  } cases[] = {
    {{22, 100}, 0, true}, {{21, 100}, 0, false},      // left
    {{100, 2}, 0, true}, {{100, 1}, 0, false},        // top
    {{377, 100}, 0, true}, {{378, 100}, 0, false},    // right
    {{100, 277}, 0, true}, {{100, 278}, 0, false},    // bottom
    {{100, 28}, 1, true}, {{100, 27}, 1, false},      // above the point
    {{332, 100}, 2, true}, {{333, 100}, 2, false},    // right of it
  };
  for (const auto &c : cases)
    EXPECT_EQ(bool(TryAirspaceLabelPlacement(c.p, size, 2, kScreen, nullptr,
                                             c.kind)), c.fits)
      << c.p.x << "," << c.p.y << " kind " << c.kind;
}

/* The collision map sees the box with its margin and records it. */
TEST(AirspaceLabelPlacement, CollisionMap)
{
  LabelBlock block;
  const auto first = TryAirspaceLabelPlacement({100, 100}, {40, 20}, 2,
                                               kScreen, &block, 0);
  ASSERT_TRUE(first);
  /* the same place again is taken */
  EXPECT_FALSE(TryAirspaceLabelPlacement({100, 100}, {40, 20}, 2, kScreen,
                                         &block, 0));
  /* the margin is part of what was recorded */
  EXPECT_FALSE(block.Check({first->box.left - 2, first->box.bottom + 1,
                            first->box.left, first->box.bottom + 2}));

  /* kind 0 taken: the next kind in order */
  const auto next = FindAirspaceLabelPlacement({100, 100}, {40, 20}, 2,
                                               kScreen, &block, std::nullopt);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->kind, 1);
}

TEST(AirspaceLabelPlacement, RememberedKindFirst)
{
  const PixelPoint p{200, 150};
  const PixelSize size{40, 20};
  struct Case {
    std::optional<AirspaceLabelCandidate> remembered;
    PixelPoint p;
    std::optional<unsigned> kind;
  } cases[] = {
    {std::nullopt, p, 0},
    /* kept even though kind 0 fits */
    {AirspaceLabelCandidate{5}, p, 5},
    /* left kinds do not fit near the left edge: back to the order */
    {AirspaceLabelCandidate{3}, {30, 150}, 0},
    /* nothing fits in a box smaller than the label */
    {std::nullopt, {5, 5}, std::nullopt},
  };
  const PixelRect small{0, 0, 30, 20};
  for (const auto &c : cases) {
    const PixelRect &screen = c.kind ? kScreen : small;
    const auto placement = FindAirspaceLabelPlacement(c.p, size, 2, screen,
                                                      nullptr, c.remembered);
    ASSERT_EQ(bool(placement), bool(c.kind));
    if (placement) {
      EXPECT_EQ(placement->kind, *c.kind);
    }
  }
}

TEST(AirspaceLabelText, NotamNames)
{
  const std::string euro = "\xe2\x82\xac", e_acute = "\xc3\xa9";
  auto repeat = [](const std::string &s, unsigned n) {
    std::string r;
    for (unsigned i = 0; i < n; ++i)
      r += s;
    return r;
  };
  struct Case {
    std::string name, text;
  } cases[] = {
    {"", "NOTAM"},
    {" \t\r\n ", "NOTAM"},
    {"\xff\xfe" "abc", "NOTAM"},
    {"CLOSED\r\nRWY 09", "CLOSED  RWY 09"},
    {repeat("A", 40), repeat("A", 40)},
    {repeat("A", 41), repeat("A", 40) + "..."},
    /* 60 bytes in 30 characters is the whole name */
    {repeat(e_acute, 30), repeat(e_acute, 30)},
    {repeat(e_acute, 31), repeat(e_acute, 30) + "..."},
    /* three-byte characters: 20 of them fill the 60 bytes */
    {repeat(euro, 21), repeat(euro, 20) + "..."},
  };
  for (const auto &c : cases) {
    std::array<char, NotamLabelCluster::TEXT_SIZE> out;
    out.fill('x');
    FormatNotamLabelText(c.name, out);
    EXPECT_EQ(std::string(out.data()), c.text) << c.name;
  }
}

TEST(AirspaceLabelText, Altitudes)
{
  const UnitSetting units = Units::GetUserUnits();
  struct Case {
    UnitSystem system;
    AirspaceAltitude altitude;
    const char *text;
  } cases[] = {
    {UnitSystem::EUROPEAN, AirspaceAltitude::MSL(1500.4), "1500"},
    {UnitSystem::EUROPEAN, AirspaceAltitude::FlightLevel(95), "FL95"},
    {UnitSystem::EUROPEAN, AirspaceAltitude::AGL(0), "GND"},
    {UnitSystem::EUROPEAN, AirspaceAltitude::AGL(300), "300 AGL"},
    {UnitSystem::AMERICAN, AirspaceAltitude::MSL(1000), "3281"},
    {UnitSystem::AMERICAN, AirspaceAltitude::AGL(300), "984 AGL"},
  };
  for (const auto &c : cases) {
    Units::SetUserUnits(GetUnitPreset(c.system));
    std::array<char, 32> out;
    FormatAirspaceLabelAltitude(c.altitude, out);
    EXPECT_STREQ(out.data(), c.text);
  }
  Units::SetUserUnits(units);
}

/* Flagged classes first, then the higher base, then the identity; the
   513th label is dropped. */
TEST(AirspaceLabelList, SortAndCapacity)
{
  static AirspaceLabelList list;
  const AbstractAirspace *const ids[] = {
    reinterpret_cast<const AbstractAirspace *>(0x1000),
    reinterpret_cast<const AbstractAirspace *>(0x2000),
    reinterpret_cast<const AbstractAirspace *>(0x3000),
    reinterpret_cast<const AbstractAirspace *>(0x4000),
  };
  const GeoPoint c(Angle::Degrees(8), Angle::Degrees(47));
  list.Add(c, AirspaceClass(1), AirspaceAltitude::MSL(500),
           AirspaceAltitude::MSL(2000), ids[3]);
  list.Add(c, AirspaceClass(2), AirspaceAltitude::MSL(100),
           AirspaceAltitude::MSL(2000), ids[2]);
  list.Add(c, AirspaceClass(1), AirspaceAltitude::MSL(900),
           AirspaceAltitude::MSL(2000), ids[1]);
  list.Add(c, AirspaceClass(1), AirspaceAltitude::MSL(500),
           AirspaceAltitude::MSL(2000), ids[0]);

  std::array<bool, AIRSPACECLASSCOUNT> flags{};
  flags[2] = true;
  list.Sort(flags);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].airspace, ids[2]);  // flagged, though lowest
  EXPECT_EQ(list[1].airspace, ids[1]);  // highest base
  EXPECT_EQ(list[2].airspace, ids[0]);  // same base: smaller identity
  EXPECT_EQ(list[3].airspace, ids[3]);

  for (std::size_t i = list.size(); i < AirspaceLabelList::CAPACITY; ++i)
    EXPECT_TRUE(list.Add(c, AirspaceClass(1), AirspaceAltitude::MSL(0),
                         AirspaceAltitude::MSL(1), ids[0]));
  EXPECT_FALSE(list.Add(c, AirspaceClass(1), AirspaceAltitude::MSL(0),
                        AirspaceAltitude::MSL(1), ids[0]));
  EXPECT_EQ(list.size(), AirspaceLabelList::CAPACITY);
}

/* Up to three NOTAMs show their texts; from four on, two texts and the
   count of the rest. */
TEST(NotamLabelCluster, Lines)
{
  NotamLabelCluster cluster{};
  for (unsigned i = 0; i < 3; ++i)
    FormatNotamLabelText(std::string(1, char('A' + i)), cluster.texts[i]);

  struct Case {
    std::uint32_t count;
    unsigned n_texts;
    std::vector<std::string> lines;
  } cases[] = {
    {1, 1, {"A"}},
    {3, 3, {"A", "B", "C"}},
    {4, 3, {"A", "B", "+ 2 NOTAMs"}},
    {5, 3, {"A", "B", "+ 3 NOTAMs"}},
    {300, 3, {"A", "B", "+ 298 NOTAMs"}},
  };
  for (const auto &c : cases) {
    cluster.count = c.count;
    cluster.n_texts = c.n_texts;
    std::array<const char *, 3> lines;
    std::array<char, 32> more;
    const unsigned n = GetNotamClusterLines(cluster, lines, more);
    ASSERT_EQ(n, c.lines.size()) << c.count;
    for (unsigned i = 0; i < n; ++i)
      EXPECT_EQ(std::string(lines[i]), c.lines[i]) << c.count;
  }
}
