#include "TerrainDisplay/Topography/TopographyFile.hpp"
#include "TerrainDisplay/Topography/XShape.hpp"
#include "TerrainDisplay/Topography/TopographyTestUtil.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <thread>

using namespace TopographyTest;

namespace {

constexpr double kRange = 50000;

std::unique_ptr<TopographyFile>
OpenLayer(const fs::path &shp, int label_field = 0)
{
  return std::make_unique<TopographyFile>(nullptr, shp.c_str(), kRange, kRange, 0,
                                          TopographyColor{128, 128, 128, 255},
                                          label_field, "", 1);
}

/** Loaded shapes by their first point's longitude (degrees, rounded to
    0.01), with their labels. */
std::map<long, std::string>
Loaded(const TopographyFile &file)
{
  const auto lock = file.Lock();
  std::map<long, std::string> result;
  for (const XShape &shape : file) {
    const double lon = shape.GetBounds().GetWest().Degrees();
    result[std::lround(lon * 100)] = shape.GetLabel() != nullptr ? shape.GetLabel() : "-";
  }
  return result;
}

unsigned
Serial(const TopographyFile &file)
{
  const auto lock = file.Lock();
  return file.GetSerial();
}

ShapeRecord
MakeLine(unsigned parts, unsigned points_per_part, ShapeKind type = ShapeKind::LINE)
{
  ShapeRecord r;
  r.type = type;
  r.bounds = {10.0, 50.0, 10.1, 50.1};
  for (unsigned p = 0; p < parts; ++p) {
    r.part_starts.push_back(uint32_t(r.points.size()));
    for (unsigned i = 0; i < points_per_part; ++i)
      r.points.push_back({10.0 + 0.1 * i / points_per_part, 50.0 + 0.001 * p, 0, 0});
  }
  r.part_starts.push_back(uint32_t(r.points.size()));
  return r;
}

} // namespace

TEST(XShape, LocalPlaneAndLimits)
{
  const GeoPoint center = GeoPoint::FromDegrees(10.05, 50.05);
  const double center_y = XShape::Mercator(center.latitude.Radians());

  /* a line of 20000 points keeps its first 16384 */
  const XShape long_line{MakeLine(1, 20000), center, center_y, nullptr};
  ASSERT_EQ(long_line.GetLineCount(), 1u);
  EXPECT_EQ(long_line.GetLines()[0], XShape::MAX_POINTS);
  EXPECT_EQ(long_line.GetPointCount(), XShape::MAX_POINTS);

  /* at most 32 parts */
  const XShape many{MakeLine(40, 3), center, center_y, nullptr};
  EXPECT_EQ(many.GetLineCount(), XShape::MAX_LINES);

  /* points relative to the centre, latitude as Mercator ordinate */
  const auto &p = long_line.GetPoints()[0];
  EXPECT_NEAR(p.x, Angle::Degrees(-0.05).Radians(), 1e-7);
  EXPECT_NEAR(p.y, XShape::Mercator(Angle::Degrees(50.0).Radians()) - center_y, 1e-7);
  EXPECT_DOUBLE_EQ(XShape::Mercator(0.5), std::asinh(std::tan(0.5)));
  EXPECT_DOUBLE_EQ(XShape::Mercator(1.55), XShape::Mercator(1.4844222297453327));

  /* across the date line the offsets stay small */
  const GeoPoint east = GeoPoint::FromDegrees(179.9, 0);
  ShapeRecord across = MakeLine(1, 2);
  across.points = {{179.95, 0, 0, 0}, {-179.95, 0, 0, 0}};
  across.bounds = {-179.95, 0, 179.95, 0};
  const XShape wrapped{across, east, 0, nullptr};
  EXPECT_NEAR(wrapped.GetPoints()[1].x, Angle::Degrees(0.15).Radians(), 1e-6);

  /* each kind needs a minimum of points per part */
  struct Case {
    ShapeKind type;
    unsigned points;
    bool kept;
  };
  for (const Case c : {Case{ShapeKind::POINT, 1, true}, Case{ShapeKind::LINE, 1, false},
                       Case{ShapeKind::LINE, 2, true}, Case{ShapeKind::AREA, 2, false},
                       Case{ShapeKind::AREA, 3, true}}) {
    const XShape s{MakeLine(1, c.points, c.type), center, center_y, nullptr};
    EXPECT_EQ(s.GetLineCount(), c.kept ? 1u : 0u) << int(c.type) << " " << c.points;
  }
}

TEST(XShape, Labels)
{
  const ShapeRecord line = MakeLine(1, 2);
  const GeoPoint center = GeoPoint::FromDegrees(10, 50);
  const struct {
    const char *label;
    const char *expected;
  } cases[] = {
    {nullptr, nullptr},
    {"", nullptr},
    {"Main Road", "Main Road"},
    {" \t\x01" "Ctrl Road", "Ctrl Road"},
    {"UNK", nullptr},
    {"RAILWAY STATION", nullptr},
    {"  RAILROAD STATION", nullptr},
    {"UNKNOWN", "UNKNOWN"},
    {"\xff\xfe" "Bad", nullptr},
    {"Z\xc3\xbcrich", "Z\xc3\xbcrich"},
  };

  for (const auto &c : cases) {
    const XShape s{line, center, 0, c.label};
    if (c.expected == nullptr)
      EXPECT_EQ(s.GetLabel(), nullptr) << (c.label ? c.label : "null");
    else
      EXPECT_STREQ(s.GetLabel(), c.expected);
  }
}

TEST(XShape, MalformedBounds)
{
  const GeoPoint center = GeoPoint::FromDegrees(10, 50);
  for (const ShapeBox box : {ShapeBox{10, 50.1, 10.1, 50.0}, ShapeBox{10, 50, 190, 50.1},
                             ShapeBox{10, -95, 10.1, 50}, ShapeBox{NAN, 50, 10.1, 50.1}}) {
    ShapeRecord r = MakeLine(1, 2);
    r.bounds = box;
    try {
      const XShape shape{r, center, 0, nullptr};
      ADD_FAILURE() << "accepted " << box.min_x << " " << box.min_y;
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), "Malformed shape bounds");
    }
  }
}

TEST(TopographyFile, OpenErrors)
{
  const auto shx = ReadBytes(kFixtures / "roads.shx");

  auto expect_error = [](const fs::path &shp, const char *message) {
    try {
      OpenLayer(shp);
      ADD_FAILURE() << "no error for " << message;
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), message);
    }
  };

  TempDirectory dir;
  expect_error(dir / "nothing.shp", "Failed to open shapefile");

  dir.CopyLayer("roads", {".shp", ".dbf"});

  auto empty = shx;
  PutBE32(empty, 24, 50);
  empty.resize(100);
  WriteBytes(dir / "roads.shx", empty);
  expect_error(dir / "roads.shp", "Empty shapefile");

  /* an index of 16777217 entries (a sparse file) */
  auto many = shx;
  PutBE32(many, 24, 50 + 4 * (TopographyFile::MAX_SHAPES + 1));
  WriteBytes(dir / "roads.shx", many);
  fs::resize_file(dir / "roads.shx", 100 + 8 * std::uintmax_t(TopographyFile::MAX_SHAPES + 1));
  expect_error(dir / "roads.shp", "Too many shapes in shapefile");

  for (const auto &[offset, value] : {std::pair{36, 200.0}, {44, 60.0}, {60, -91.0}}) {
    auto bounds = shx;
    PutLEDouble(bounds, offset, value);
    WriteBytes(dir / "roads.shx", bounds);
    expect_error(dir / "roads.shp", "Malformed shapefile bounds");
  }

  WriteBytes(dir / "roads.shx", shx);
  const auto file = OpenLayer(dir / "roads.shp");
  EXPECT_EQ(file->GetShapeCount(), 8u);
  EXPECT_NEAR(file->GetCenter().longitude.Degrees(), 10.5, 1e-9);
  EXPECT_NEAR(file->GetCenter().latitude.Degrees(), 50.5, 1e-9);
  EXPECT_EQ(Loaded(*file).size(), 0u);
}

TEST(TopographyFile, UpdateFollowsTheView)
{
  TempDirectory dir;
  dir.CopyLayer("roads", {".shp", ".shx", ".dbf", ".qix"});
  const auto file = OpenLayer(dir / "roads.shp");

  /* around "Main Road" (10.00 to 10.04 E): twice the screen box holds
     it and nothing else */
  const GeoPoint main_road = GeoPoint::FromDegrees(10.02, 50.005);
  ASSERT_TRUE(file->Update(MakeProjection(main_road, 1000)));
  EXPECT_EQ(Loaded(*file), (std::map<long, std::string>{{1000, "Main Road"}}));
  const unsigned serial = Serial(*file);
  EXPECT_GT(serial, 0u);

  /* a pan inside the cached box changes nothing */
  EXPECT_FALSE(file->Update(MakeProjection(GeoPoint::FromDegrees(10.025, 50.008), 1000)));
  EXPECT_EQ(Serial(*file), serial);

  /* zoomed out beyond the layer's range: nothing is loaded or dropped */
  EXPECT_FALSE(file->Update(MakeProjection(GeoPoint::FromDegrees(10.5, 50.5), kRange * 1.01)));
  EXPECT_EQ(Loaded(*file).size(), 1u);
  EXPECT_EQ(Serial(*file), serial);

  /* leaving the box: the new area is loaded, the old shape released */
  ASSERT_TRUE(file->Update(MakeProjection(GeoPoint::FromDegrees(10.95, 50.95), 1000)));
  EXPECT_EQ(Loaded(*file), (std::map<long, std::string>{{1090, "Far East"}}));
  EXPECT_GT(Serial(*file), serial);

  /* a large view: every shape but the null record, labels cleaned up */
  ASSERT_TRUE(file->Update(MakeProjection(GeoPoint::FromDegrees(10.5, 50.5), 10000)));
  EXPECT_EQ(Loaded(*file), (std::map<long, std::string>{
                             {1000, "Main Road"}, {1010, "-"}, {1020, "-"}, {1030, "-"},
                             {1040, "Ctrl Road"}, {1050, "Two Parts"}, {1090, "Far East"}}));

  /* a view away from the file changes nothing */
  EXPECT_FALSE(file->Update(MakeProjection(GeoPoint::FromDegrees(30, 10), 1000)));
  EXPECT_EQ(Loaded(*file).size(), 7u);

  file->ClearCache();
  EXPECT_TRUE(Loaded(*file).empty());
  EXPECT_FALSE(file->GetCacheBounds().IsValid());

  /* null records are no failure: they have nothing to draw */
  file->LoadAll();
  EXPECT_EQ(Loaded(*file).size(), 7u);
}

TEST(TopographyFile, LoadAllAndWithoutLabels)
{
  TempDirectory dir;
  dir.CopyLayer("areas");
  const auto file = OpenLayer(dir / "areas.shp", -1);
  file->LoadAll();

  const auto lock = file->Lock();
  std::vector<const XShape *> shapes;
  for (const XShape &s : *file)
    shapes.push_back(&s);
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(file->GetLoadedCount(), 2u);

  /* the part of two points is not an area */
  EXPECT_EQ(shapes[0]->GetType(), ShapeKind::AREA);
  ASSERT_EQ(shapes[0]->GetLineCount(), 1u);
  EXPECT_EQ(shapes[0]->GetLines()[0], 5u);
  EXPECT_EQ(shapes[0]->GetLabel(), nullptr);
  EXPECT_EQ(shapes[1]->GetLines()[0], 4u);
}

TEST(TopographyFile, UpdateFailures)
{
  const auto shx = ReadBytes(kFixtures / "roads.shx");
  const auto shp = ReadBytes(kFixtures / "roads.shp");
  const GeoPoint main_road = GeoPoint::FromDegrees(10.02, 50.005);
  const GeoPoint far_east = GeoPoint::FromDegrees(10.95, 50.95);

  auto expect_error = [](TopographyFile &file, const WindowProjection &projection,
                         const char *message) {
    try {
      file.Update(projection);
      ADD_FAILURE() << "no error for " << message;
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), message);
    }
  };

  {
    /* a full scan that meets an unreadable record drops all shapes */
    TempDirectory dir;
    dir.CopyLayer("roads", {".shp", ".dbf"});
    auto patched = shx;
    PutBE32(patched, 100 + 8 * 7, 0x3FFFFF00);
    WriteBytes(dir / "roads.shx", patched);
    const auto file = OpenLayer(dir / "roads.shp");
    EXPECT_THROW(file->LoadAll(), std::runtime_error);
    EXPECT_EQ(Loaded(*file).size(), 6u);
    expect_error(*file, MakeProjection(main_road, 1000), "Failed to update shapefile");
    EXPECT_TRUE(Loaded(*file).empty());
  }

  {
    /* through the tree the record is selected, and reading it fails */
    TempDirectory dir;
    dir.CopyLayer("roads", {".shp", ".dbf", ".qix"});
    auto patched = shx;
    PutBE32(patched, 100 + 8 * 7, 0x3FFFFF00);
    WriteBytes(dir / "roads.shx", patched);
    const auto file = OpenLayer(dir / "roads.shp");
    expect_error(*file, MakeProjection(far_east, 1000), "Failed to read shape");
  }

  {
    /* a record whose box lies beyond the poles */
    TempDirectory dir;
    dir.CopyLayer("roads", {".shx", ".dbf", ".qix"});
    auto patched = shp;
    PutLEDouble(patched, RecordOffset(shx, 0) + 12 + 24, 95.0);
    WriteBytes(dir / "roads.shp", patched);
    const auto file = OpenLayer(dir / "roads.shp");
    expect_error(*file, MakeProjection(main_road, 1000), "Malformed shape bounds");
  }
}

TEST(TopographyFile, RendererReadsWhileTheViewMoves)
{
  TempDirectory dir;
  dir.CopyLayer("grid", {".shp", ".shx", ".dbf", ".qix"});
  const auto file = OpenLayer(dir / "grid.shp");

  std::atomic<bool> stop{false};
  std::thread reader{[&] {
    while (!stop) {
      const auto lock = file->Lock();
      float sum = 0;
      for (const XShape &s : *file)
        for (const auto &p : s.GetPoints())
          sum += p.x;
      (void)sum;
    }
  }};

  for (unsigned i = 0; i < 40; ++i) {
    const double lon = 6 + (i % 8), lat = 46 + (i % 5) * 2;
    file->Update(MakeProjection(GeoPoint::FromDegrees(lon, lat), 5000));
  }

  stop = true;
  reader.join();
  EXPECT_GT(Serial(*file), 0u);
}
