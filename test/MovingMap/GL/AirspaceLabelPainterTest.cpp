#include "Toolkit/Canvas/GL/GLFixture.hpp"
#include "MovingMap/AirspaceLabelPainter.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "Geodata/Airspace/AirspaceCircle.hpp"
#include "Geodata/Airspace/AirspacePolygon.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Gauges/TextInBox.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "Look/AirspaceLook.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Text/FontTestUtil.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

const GeoPoint kCenter(Angle::Degrees(8), Angle::Degrees(47));
constexpr double kScale = 0.05;  // pixels per metre
constexpr AirspaceClass kClass = AirspaceClass(3);

/* the location @p east and @p south pixels from the screen centre */
GeoPoint
At(double east, double south)
{
  const GeoPoint p = FindLatitudeLongitude(
    kCenter, Angle::Degrees(east < 0 ? 270. : 90.), std::abs(east) / kScale);
  return FindLatitudeLongitude(p, Angle::Degrees(south < 0 ? 0. : 180.),
                               std::abs(south) / kScale);
}

AirspacePtr
Notam(const char *name, double east, double south, double radius_px = 2)
{
  auto a = std::make_shared<AirspaceCircle>(At(east, south), radius_px / kScale);
  a->SetProperties(name, "", AirspaceClass::OTHER, AirspaceClass::NOTAM,
                   AirspaceAltitude::AGL(0), AirspaceAltitude::MSL(1500));
  return a;
}

AirspacePtr
Square(const char *name, int half_px, AirspaceAltitude base,
       AirspaceAltitude top)
{
  std::vector<GeoPoint> points{At(-half_px, -half_px), At(half_px, -half_px),
                               At(half_px, half_px), At(-half_px, half_px)};
  auto a = std::make_shared<AirspacePolygon>(points);
  a->SetProperties(name, "", kClass, AirspaceClass::OTHER, base, top);
  return a;
}

class AirspaceLabels : public GLFixture {
protected:
  AirspaceRendererSettings settings;
  AirspaceLook look;
  Font font;
  Airspaces airspaces;
  WindowProjection view;
  std::unique_ptr<AirspaceLabelPainter> painter;
  std::array<bool, AIRSPACECLASSCOUNT> ordering{};

  void SetUp() override {
    GLFixture::SetUp();
    settings.SetDefaults();
    LoadTestFont(font, 12);
    look.Initialise(settings, font);

    view.SetScreenSize(window_size);
    view.SetScreenOrigin({int(window_size.width / 2),
                          int(window_size.height / 2)});
    view.SetGeoLocation(kCenter);
    view.SetScale(kScale);
    view.UpdateScreenBounds();

    painter = std::make_unique<AirspaceLabelPainter>(look);
    painter->SetAirspaces(&airspaces);
  }

  void Add(AirspacePtr a) {
    airspaces.Add(std::move(a));
    airspaces.Optimise();
  }

  const AbstractAirspace *Find(const char *name) const {
    for (const auto &a : airspaces.QueryAll())
      if (a.GetAirspace().GetName() == name)
        return &a.GetAirspace();
    return nullptr;
  }

  PixelPoint Pixel(int x, int y) const {
    return {int(window_size.width / 2) + x, int(window_size.height / 2) + y};
  }

  void Draw(Surface &surface, LabelBlock &block, bool airspace_labels,
            bool notam_labels) {
    const auto all = [](const AbstractAirspace &) noexcept { return true; };
    painter->Draw(surface.GetCanvas(), view, all, ordering, airspace_labels,
                  notam_labels, block);
    EXPECT_NO_GL_ERROR();
  }

  void DrawNotams() {
    Surface surface(window_size);
    LabelBlock block;
    Draw(surface, block, false, true);
  }

  std::vector<std::string> Lines(const NotamLabelCluster &c) const {
    std::array<const char *, 3> lines;
    std::array<char, 32> more;
    const unsigned n = GetNotamClusterLines(c, lines, more);
    return {lines.begin(), lines.begin() + n};
  }
};

/* Whether any pixel in the rectangle differs from white. */
bool
Ink(const Surface &s, PixelRect rc)
{
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x)
      if (!s(x, y).Near(kWhite, 8))
        return true;
  return false;
}

} // namespace

/* NOTAMs within 20 pixels of a cluster's point share it: up to three
   show their texts, more show two and the count of the others. */
TEST_F(AirspaceLabels, NotamClusters)
{
  struct Case {
    std::vector<std::pair<int, int>> points;
    unsigned clusters;
    std::uint32_t first_count;
  } cases[] = {
    {{{0, 0}, {19, 0}, {0, 19}, {19, 19}, {9, 9}}, 1, 5},
    {{{0, 0}, {19, 0}, {0, 19}}, 1, 3},
    {{{0, 0}, {23, 0}}, 2, 1},
    {{{0, 0}, {0, 23}}, 2, 1},
  };
  for (const auto &c : cases) {
    airspaces.Clear();
    std::vector<std::string> names;
    for (auto [x, y] : c.points) {
      names.push_back("N" + std::to_string(names.size()));
      Add(Notam(names.back().c_str(), x, y));
    }
    DrawNotams();
    ASSERT_EQ(painter->GetClusterCount(), c.clusters) << c.points.size();
    const NotamLabelCluster &first = painter->GetCluster(0);
    EXPECT_EQ(first.count, c.first_count);

    const auto lines = Lines(first);
    if (c.first_count >= 4) {
      ASSERT_EQ(lines.size(), 3u);
      EXPECT_EQ(lines[2], "+ " + std::to_string(c.first_count - 2) +
                " NOTAMs");
      EXPECT_NE(lines[0], lines[1]);
      for (unsigned i = 0; i < 2; ++i)
        EXPECT_NE(std::find(names.begin(), names.end(), lines[i]),
                  names.end()) << lines[i];
    } else {
      ASSERT_EQ(lines.size(), c.first_count);
      /* every name once */
      std::set<std::string> seen(lines.begin(), lines.end());
      EXPECT_EQ(seen.size(), lines.size());
    }
  }
}

/* 64 clusters at most: the 65th separate position gets no label. */
TEST_F(AirspaceLabels, NotamClusterLimit)
{
  for (int row = 0; row < 5; ++row)
    for (int column = 0; column < 13; ++column)
      Add(Notam("N", -144 + column * 24, -48 + row * 24));
  DrawNotams();
  ASSERT_EQ(painter->GetClusterCount(), AirspaceLabelPainter::MAX_CLUSTERS);
  std::uint32_t total = 0;
  for (std::size_t i = 0; i < painter->GetClusterCount(); ++i)
    total += painter->GetCluster(i).count;
  EXPECT_EQ(total, 64u);
}

/* Where a NOTAM is labelled, and with which text. */
TEST_F(AirspaceLabels, NotamPosition)
{
  struct Case {
    const char *name;
    int east, south;
    double radius;
    bool labelled;
    int x, y;
    const char *text;
  } cases[] = {
    {"On screen", 30, -20, 5, true, 190, 100, "On screen"},
    /* centre 50 px left of the screen: the middle of the visible part,
       which reaches 50 px into it */
    {"Off left", -210, 0, 100, true, 25, 120, "Off left"},
    {"Gone", -400, 0, 100, false, 0, 0, nullptr},
    {"", 0, 0, 5, true, 160, 120, "NOTAM"},
    {"\r\n", 0, 0, 5, true, 160, 120, "NOTAM"},
  };
  for (const auto &c : cases) {
    airspaces.Clear();
    Add(Notam(c.name, c.east, c.south, c.radius));
    /* an ordinary airspace gets no NOTAM label */
    Add(Square("Ordinary", 60, AirspaceAltitude::MSL(0),
               AirspaceAltitude::MSL(2000)));
    DrawNotams();
    ASSERT_EQ(painter->GetClusterCount(), c.labelled ? 1u : 0u) << c.name;
    if (!c.labelled)
      continue;
    const NotamLabelCluster &cluster = painter->GetCluster(0);
    EXPECT_NEAR(cluster.x, c.x, 2) << c.name;
    EXPECT_NEAR(cluster.y, c.y, 2) << c.name;
    EXPECT_EQ(Lines(cluster), std::vector<std::string>{c.text});
  }
}

/* NOTAM labels sit above their point in a box; the altitude box of an
   airspace sits below its centre, top and base as text. */
TEST_F(AirspaceLabels, Pixels)
{
  Add(Notam("CLOSED", 0, 40));
  Add(Square("Square", 100, AirspaceAltitude::MSL(1000),
             AirspaceAltitude::FlightLevel(95)));

  {
    Surface surface(window_size);
    LabelBlock block;
    Draw(surface, block, false, true);
    const PixelPoint notam = Pixel(0, 40);
    EXPECT_TRUE(Ink(surface, {notam.x - 20, notam.y - 20, notam.x + 20,
                              notam.y - 16}));
    EXPECT_FALSE(Ink(surface, {notam.x - 30, notam.y + 8, notam.x + 30,
                               notam.y + 30}));
  }

  Surface surface(window_size);
  LabelBlock block;
  Draw(surface, block, true, false);
  const AbstractAirspace *square = Find("Square");
  ASSERT_NE(square, nullptr);
  ASSERT_TRUE(painter->FindMemory(square));
  EXPECT_EQ(painter->FindMemory(square)->kind, 0);
  /* both text lines below the centre, nothing above it */
  const PixelPoint centre = view.GeoToScreen(square->GetCenter());
  EXPECT_TRUE(Ink(surface, {centre.x - 20, centre.y + 2, centre.x + 20,
                            centre.y + 10}));
  EXPECT_TRUE(Ink(surface, {centre.x - 20, centre.y + 16, centre.x + 20,
                            centre.y + 24}));
  EXPECT_FALSE(Ink(surface, {centre.x - 30, centre.y - 30, centre.x + 30,
                             centre.y - 4}));
}

/* A placement is kept while it fits, even when a better one would fit
   again; a new database, look or screen size forgets it. */
TEST_F(AirspaceLabels, KeptPlacement)
{
  Add(Square("Square", 100, AirspaceAltitude::MSL(1000),
             AirspaceAltitude::MSL(2000)));
  const AbstractAirspace *square = Find("Square");
  const PixelPoint centre = view.GeoToScreen(square->GetCenter());

  const auto frame = [&](bool block_below) {
    Surface surface(window_size);
    LabelBlock block;
    if (block_below)
      block.Check({centre.x - 60, centre.y, centre.x + 60, centre.y + 60});
    Draw(surface, block, true, false);
    const auto kind = painter->FindMemory(square);
    return kind ? int(kind->kind) : -1;
  };

  EXPECT_EQ(frame(false), 0);
  EXPECT_EQ(frame(true), 1);
  EXPECT_EQ(frame(false), 1);

  struct Change {
    const char *what;
    std::function<void()> apply;
  } changes[] = {
    {"database", [&] {
      Add(Notam("N", 150, 110));
      square = Find("Square");
    }},
    {"look", [&] { look.Initialise(settings, font); }},
    {"screen size", [&] {
      view.SetScreenSize({window_size.width - 2, window_size.height});
      view.UpdateScreenBounds();
    }},
  };
  for (const auto &c : changes) {
    EXPECT_EQ(frame(true), 1) << c.what;
    c.apply();
    EXPECT_EQ(frame(false), 0) << c.what;
  }

  /* an airspace without a label this frame is forgotten */
  Surface surface(window_size);
  LabelBlock block;
  const auto none = [](const AbstractAirspace &) noexcept { return false; };
  painter->Draw(surface.GetCanvas(), view, none, ordering, true, false,
                block);
  EXPECT_EQ(painter->GetMemorySize(), 0u);

  /* without airspace labels the memory is emptied */
  EXPECT_EQ(frame(false), 0);
  EXPECT_GT(painter->GetMemorySize(), 0u);
  Draw(surface, block, false, true);
  EXPECT_EQ(painter->GetMemorySize(), 0u);
}
