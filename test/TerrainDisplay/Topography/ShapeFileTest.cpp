#include "TerrainDisplay/Topography/ShapeFile.hpp"
#include "TerrainDisplay/Topography/TopographyTestUtil.hpp"

#include <gtest/gtest.h>

#include <random>
#include <set>

using namespace TopographyTest;

namespace {

/* the layer "roads": eight polylines, number 3 a null record */
constexpr unsigned kRoads = 8;
constexpr ShapeBox kRoadsBounds{10.0, 50.0, 11.0, 51.0};

std::set<unsigned>
Selected(const ShapeFile &file)
{
  std::set<unsigned> s;
  for (unsigned i = 0; i < file.GetShapeCount(); ++i)
    if (file.IsSelected(i))
      s.insert(i);
  return s;
}

/** The shapes whose record bounds overlap @p box, read one by one. */
std::set<unsigned>
BruteForce(ShapeFile &file, const ShapeBox &box)
{
  std::set<unsigned> s;
  for (unsigned i = 0; i < file.GetShapeCount(); ++i) {
    ShapeBox b;
    if (file.ReadShapeBounds(i, b) && b.Overlaps(box))
      s.insert(i);
  }
  return s;
}

/** Runs every reading operation over the whole file. */
void
Exercise(ShapeFile &file)
{
  file.Query(nullptr, {10.0, 50.0, 10.5, 50.5});
  file.Query(nullptr, {-180, -90, 180, 90});
  ShapeRecord shape;
  for (unsigned i = 0; i < std::min(file.GetShapeCount() + 2, 64u); ++i) {
    file.ReadShape(i, shape);
    for (unsigned f = 0; f < 5; ++f)
      file.ReadAttribute(i, f);
  }
}

} // namespace

TEST(ShapeFile, OpensTheFilesOfALayer)
{
  TempDirectory dir;
  dir.CopyLayer("roads");
  dir.Copy({"UPPER.SHP", "UPPER.SHX", "UPPER.DBF"});

  ShapeFile file;
  ASSERT_EQ(file.Open(nullptr, (dir / "roads.shp").c_str()), 0);
  EXPECT_EQ(file.GetShapeCount(), kRoads);
  EXPECT_EQ(file.GetShapeType(), 3);
  EXPECT_EQ(file.GetBounds().min_x, kRoadsBounds.min_x);
  EXPECT_EQ(file.GetBounds().max_y, kRoadsBounds.max_y);
  EXPECT_EQ(file.GetAttributeTable().GetFieldCount(), 4u);

  /* the extension of the given path is replaced, whatever it is */
  EXPECT_EQ(file.Open(nullptr, (dir / "roads").c_str()), 0);
  EXPECT_EQ(file.Open(nullptr, (dir / "roads.xyz").c_str()), 0);

  /* upper-case names when the lower-case ones are missing */
  ASSERT_EQ(file.Open(nullptr, (dir / "UPPER.shp").c_str()), 0);
  EXPECT_EQ(file.GetShapeCount(), 1u);
  EXPECT_STREQ(file.ReadAttribute(0, 0), "Pass");

  /* each of the three files is required */
  for (const char *missing : {"roads.shp", "roads.shx", "roads.dbf"}) {
    TempDirectory partial;
    partial.CopyLayer("roads");
    fs::remove(partial / missing);
    EXPECT_EQ(file.Open(nullptr, (partial / "roads.shp").c_str()), -1) << missing;
    EXPECT_FALSE(file.IsOpen());
  }

  EXPECT_EQ(file.Open(nullptr, std::string(2000, 'a').c_str()), -1);
}

TEST(ShapeFile, IndexFileCode)
{
  const auto shx = ReadBytes(kFixtures / "roads.shx");
  /* 00 00 27 0A is the file code; 00 00 27 0D is accepted as well */
  for (const auto &[last, accepted] : {std::pair{0x0A, true}, {0x0D, true},
                                       {0x0B, false}, {0x00, false}}) {
    TempDirectory dir;
    dir.CopyLayer("roads", {".shp", ".dbf"});
    auto patched = shx;
    patched[3] = uint8_t(last);
    WriteBytes(dir / "roads.shx", patched);

    ShapeFile file;
    EXPECT_EQ(file.Open(nullptr, (dir / "roads.shp").c_str()) == 0, accepted) << last;
  }

  /* a record count beyond the limit or beyond what the index holds,
     and a header cut short */
  TempDirectory dir;
  dir.CopyLayer("roads", {".shp", ".dbf"});
  auto huge = shx;
  PutBE32(huge, 24, 50 + 4 * (ShapeFile::MAX_SHAPES + 1u));
  WriteBytes(dir / "roads.shx", huge);
  ShapeFile file;
  EXPECT_EQ(file.Open(nullptr, (dir / "roads.shp").c_str()), -1);

  auto more = shx;
  PutBE32(more, 24, GetBE32(shx, 24) + 4);
  WriteBytes(dir / "roads.shx", more);
  EXPECT_EQ(file.Open(nullptr, (dir / "roads.shp").c_str()), -1);

  WriteBytes(dir / "roads.shx", {shx.begin(), shx.begin() + 60});
  EXPECT_EQ(file.Open(nullptr, (dir / "roads.shp").c_str()), -1);
}

TEST(ShapeFile, QueryOfTheWholeFileReadsNoRecord)
{
  /* the main file is cut after its header: a query that reads a record
     would fail */
  TempDirectory dir;
  dir.CopyLayer("roads", {".shx", ".dbf"});
  const auto shp = ReadBytes(kFixtures / "roads.shp");
  WriteBytes(dir / "roads.shp", {shp.begin(), shp.begin() + 100});

  ShapeFile file;
  ASSERT_EQ(file.Open(nullptr, (dir / "roads.shp").c_str()), 0);
  ASSERT_EQ(file.Query(nullptr, {9, 49, 12, 52}), 0);
  EXPECT_EQ(Selected(file).size(), kRoads);

  /* exactly the file's box is "containing" too (closed intervals) */
  ASSERT_EQ(file.Query(nullptr, kRoadsBounds), 0);
  EXPECT_EQ(Selected(file).size(), kRoads);

  /* anything less needs the records and fails */
  EXPECT_EQ(file.Query(nullptr, {10.0, 50.0, 10.5, 50.5}), 1);
  EXPECT_TRUE(Selected(file).empty());

  /* a box beside the file: nothing can be in it */
  EXPECT_EQ(file.Query(nullptr, {11.5, 50, 12, 51}), 2);
  EXPECT_TRUE(Selected(file).empty());
  /* touching counts as overlapping */
  EXPECT_NE(file.Query(nullptr, {11.0, 51.0, 12, 52}), 2);
}

TEST(ShapeFile, QueryWithAndWithoutQuadTree)
{
  /* every tree variant lacks shape 7 ("Far East"), so a result without
     it shows that the tree was used */
  struct Case {
    const char *qix;
    const char *name;
    bool tree_used;
  };
  const Case cases[] = {
    {nullptr, "roads.qix", false},
    {"qix/le.qix", "roads.qix", true},
    {"qix/le.qix", "roads.QIX", true},
    {"qix/be.qix", "roads.qix", true},
    {"qix/old-le.qix", "roads.qix", true},
    {"qix/old-be.qix", "roads.qix", true},
    /* a tree for another number of shapes is ignored */
    {"qix/wrong-count.qix", "roads.qix", false},
    /* shape numbers beyond the count are ignored */
    {"qix/bad-id.qix", "roads.qix", true},
  };

  const ShapeBox box{10.0, 50.0, 10.95, 50.95};
  for (const Case &c : cases) {
    TempDirectory dir;
    dir.CopyLayer("roads");
    if (c.qix != nullptr)
      fs::copy_file(kFixtures / c.qix, dir / c.name);

    ShapeFile file;
    ASSERT_EQ(file.Open(nullptr, (dir / "roads.shp").c_str()), 0);
    ASSERT_EQ(file.Query(nullptr, box), 0) << c.qix;

    std::set<unsigned> expected{0, 1, 2, 4, 5, 6, 7};
    if (c.tree_used)
      expected.erase(7);
    EXPECT_EQ(Selected(file), expected) << (c.qix ? c.qix : "no tree");
  }

  /* the tree's nodes only narrow the search: shapes outside the box are
     cleared again */
  TempDirectory dir;
  dir.CopyLayer("roads", {".shp", ".shx", ".dbf", ".qix"});
  ShapeFile file;
  ASSERT_EQ(file.Open(nullptr, (dir / "roads.shp").c_str()), 0);
  ASSERT_EQ(file.Query(nullptr, {10.0, 50.0, 10.05, 50.05}), 0);
  EXPECT_EQ(Selected(file), std::set<unsigned>{0});
  ASSERT_EQ(file.Query(nullptr, {10.3, 50.3, 10.42, 50.42}), 0);
  EXPECT_EQ(Selected(file), (std::set<unsigned>{4, 5}));
}

TEST(ShapeFile, QuadTreeSelectsWhatAFullScanSelects)
{
  /* our own tree and one written by GDAL, over 310 lines */
  for (const char *qix : {"grid.qix", "qix/grid-gdal.qix"}) {
    TempDirectory tree_dir, plain_dir;
    tree_dir.CopyLayer("grid");
    plain_dir.CopyLayer("grid");
    fs::copy_file(kFixtures / qix, tree_dir / "grid.qix");

    ShapeFile tree, plain;
    ASSERT_EQ(tree.Open(nullptr, (tree_dir / "grid.shp").c_str()), 0);
    ASSERT_EQ(plain.Open(nullptr, (plain_dir / "grid.shp").c_str()), 0);
    ASSERT_EQ(tree.GetShapeCount(), 310u);

    std::mt19937 rng{42};
    std::uniform_real_distribution<double> x(4.5, 15.5), y(44.5, 55.5), size(0.01, 3);
    for (unsigned n = 0; n < 200; ++n) {
      const double x0 = x(rng), y0 = y(rng);
      const ShapeBox box{x0, y0, x0 + size(rng), y0 + size(rng)};
      const int result = tree.Query(nullptr, box);
      ASSERT_EQ(result, plain.Query(nullptr, box));
      if (result != 0)
        continue;

      const auto expected = BruteForce(plain, box);
      ASSERT_EQ(Selected(plain), expected) << n;
      ASSERT_EQ(Selected(tree), expected) << qix << " " << n;
    }
  }
}

TEST(ShapeFile, Attributes)
{
  TempDirectory dir;
  dir.CopyLayer("roads");
  ShapeFile file;
  ASSERT_EQ(file.Open(nullptr, (dir / "roads.shp").c_str()), 0);

  struct Case {
    unsigned record, field;
    const char *expected;
  };
  const Case cases[] = {
    {0, 0, "Main Road"},
    /* numbers lose their leading blanks */
    {0, 1, "12.5"},
    {0, 2, "2"},
    {0, 3, "20200101"},
    /* text keeps them; trailing blanks go */
    {2, 0, "  RAILWAY STATION"},
    /* a number of asterisks and the empty date read as "0" */
    {1, 2, "0"},
    {1, 3, "0"},
    {3, 1, "0"},
    {7, 0, "Far East"},
    /* no such record or field */
    {8, 0, nullptr},
    {0, 4, nullptr},
    {1000000, 0, nullptr},
  };

  for (const Case &c : cases) {
    const char *value = file.ReadAttribute(c.record, c.field);
    if (c.expected == nullptr)
      EXPECT_EQ(value, nullptr) << c.record << "," << c.field;
    else
      EXPECT_STREQ(value, c.expected) << c.record << "," << c.field;
  }
}

TEST(ShapeFile, ShapeTypes)
{
  TempDirectory dir;
  for (const char *layer : {"roads", "areas", "points", "multipoints"})
    dir.CopyLayer(layer);

  ShapeFile file;
  ShapeRecord shape;

  ASSERT_EQ(file.Open(nullptr, (dir / "roads.shp").c_str()), 0);
  file.ReadShape(0, shape);
  EXPECT_EQ(shape.type, ShapeKind::LINE);
  EXPECT_EQ(shape.index, 0u);
  ASSERT_EQ(shape.GetPartCount(), 1u);
  ASSERT_EQ(shape.GetPart(0).size(), 3u);
  EXPECT_EQ(shape.GetPart(0)[1].x, 10.02);
  EXPECT_EQ(shape.GetPart(0)[1].y, 50.01);
  EXPECT_EQ(shape.bounds.min_x, 10.0);
  EXPECT_EQ(shape.bounds.max_x, 10.04);

  file.ReadShape(6, shape);
  ASSERT_EQ(shape.GetPartCount(), 2u);
  EXPECT_EQ(shape.GetPart(1)[0].x, 10.56);

  /* a null record cannot be drawn */
  file.ReadShape(3, shape);
  EXPECT_EQ(shape.type, ShapeKind::NONE);
  file.ReadShape(kRoads, shape);
  EXPECT_EQ(shape.type, ShapeKind::NONE);

  /* a null record neither fails a full scan nor is selected */
  ASSERT_EQ(file.Query(nullptr, {9, 49, 10.99, 51}), 0);
  EXPECT_FALSE(file.IsSelected(3));
  EXPECT_TRUE(file.IsSelected(7));

  ASSERT_EQ(file.Open(nullptr, (dir / "areas.shp").c_str()), 0);
  file.ReadShape(0, shape);
  EXPECT_EQ(shape.type, ShapeKind::AREA);
  ASSERT_EQ(shape.GetPartCount(), 2u);
  EXPECT_EQ(shape.GetPart(0).size(), 2u);
  EXPECT_EQ(shape.GetPart(1).size(), 5u);

  ASSERT_EQ(file.Open(nullptr, (dir / "points.shp").c_str()), 0);
  EXPECT_EQ(file.GetShapeType(), 11);
  file.ReadShape(1, shape);
  EXPECT_EQ(shape.type, ShapeKind::POINT);
  ASSERT_EQ(shape.points.size(), 1u);
  EXPECT_EQ(shape.points[0].x, 10.5);
  EXPECT_EQ(shape.points[0].z, 420.0);
  EXPECT_EQ(shape.bounds.min_x, 10.5);
  EXPECT_EQ(shape.bounds.max_y, 50.5);
  /* point files give their bounds from the point itself */
  ASSERT_EQ(file.Query(nullptr, {10.4, 50.4, 10.6, 50.6}), 0);
  EXPECT_EQ(Selected(file), std::set<unsigned>{1});

  ASSERT_EQ(file.Open(nullptr, (dir / "multipoints.shp").c_str()), 0);
  file.ReadShape(0, shape);
  EXPECT_EQ(shape.type, ShapeKind::POINT);
  ASSERT_EQ(shape.GetPartCount(), 1u);
  EXPECT_EQ(shape.GetPart(0).size(), 3u);
}

TEST(ShapeFile, LabelAllocationFailureThrows)
{
  TempDirectory dir;
  dir.CopyLayer("roads");
  ShapeFile file;
  ASSERT_EQ(file.Open(nullptr, (dir / "roads.shp").c_str()), 0);

  {
    decltype(shapefile_text_alloc)::Scoped fail{shapefile_text_alloc,
                                                 [](std::size_t) -> void * { return nullptr; }};
    EXPECT_THROW(file.ReadAttribute(7, 0), std::bad_alloc);
  }

  /* the reader goes on afterwards */
  EXPECT_STREQ(file.ReadAttribute(7, 0), "Far East");
}

/*
 * Damaged files
 */

TEST(ShapeFileDamage, AttributeFieldBeyondTheRecord)
{
  TempDirectory dir;
  dir.CopyLayer("roads", {".shp", ".shx"});
  auto dbf = ReadBytes(kFixtures / "roads.dbf");

  /* the first field (text, 24 wide) claims 600 bytes */
  dbf[32 + 16] = 600 & 0xff;
  dbf[32 + 17] = 600 >> 8;
  WriteBytes(dir / "roads.dbf", dbf);

  ShapeFile file;
  ASSERT_EQ(file.Open(nullptr, (dir / "roads.shp").c_str()), 0);
  EXPECT_EQ(file.ReadAttribute(0, 0), nullptr);
  /* the fields after it are pushed out as well */
  EXPECT_EQ(file.ReadAttribute(0, 1), nullptr);
  EXPECT_EQ(file.ReadAttribute(0, 3), nullptr);

  /* a record length shorter than the fields */
  dbf = ReadBytes(kFixtures / "roads.dbf");
  dbf[10] = 26;
  dbf[11] = 0;
  WriteBytes(dir / "roads.dbf", dbf);
  ASSERT_EQ(file.Open(nullptr, (dir / "roads.shp").c_str()), 0);
  EXPECT_NE(file.ReadAttribute(0, 0), nullptr);
  EXPECT_EQ(file.ReadAttribute(0, 1), nullptr);
}

TEST(ShapeFileDamage, IndexPointsBeyondTheMainFile)
{
  const auto shx = ReadBytes(kFixtures / "roads.shx");
  const auto shp_size = fs::file_size(kFixtures / "roads.shp");

  struct Case {
    const char *what;
    uint32_t offset_words, length_words;
    /* whether the bounds at the start of the record are still readable */
    bool bounds_readable;
  };
  const Case cases[] = {
    {"offset beyond the end", 0x3FFFFF00, 20, false},
    {"length up to 2 GB", 50, 0x3FFFFFFE, true},
    {"record running past the end", uint32_t(shp_size / 2 - 10), 40, false},
  };

  for (const Case &c : cases) {
    TempDirectory dir;
    dir.CopyLayer("roads", {".shp", ".dbf", ".qix"});
    auto patched = shx;
    PutBE32(patched, 100, c.offset_words);
    PutBE32(patched, 104, c.length_words);
    WriteBytes(dir / "roads.shx", patched);

    ShapeFile file;
    ASSERT_EQ(file.Open(nullptr, (dir / "roads.shp").c_str()), 0);
    ShapeRecord shape;
    file.ReadShape(0, shape);
    EXPECT_EQ(shape.type, ShapeKind::NONE) << c.what;
    file.ReadShape(1, shape);
    EXPECT_EQ(shape.type, ShapeKind::LINE) << c.what;

    /* through the tree the record stays selected, to fail when it is
       read; a full scan fails at once when the bounds are unreadable */
    EXPECT_EQ(file.Query(nullptr, {10.0, 50.0, 10.5, 50.5}), 0);
    EXPECT_TRUE(file.IsSelected(0));
    fs::remove(dir / "roads.qix");
    EXPECT_EQ(file.Query(nullptr, {10.0, 50.0, 10.5, 50.5}),
              c.bounds_readable ? 0 : 1) << c.what;
  }
}

TEST(ShapeFileDamage, CountsTooLargeForTheRecord)
{
  const auto shx = ReadBytes(kFixtures / "roads.shx");
  const auto shp = ReadBytes(kFixtures / "roads.shp");
  const std::size_t record = RecordOffset(shx, 0);

  struct Case {
    const char *what;
    std::size_t offset;
    uint32_t value;
  };
  const Case cases[] = {
    {"points", record + 48, 1000000},
    {"points, negative", record + 48, 0xFFFFFFFF},
    {"points above the limit", record + 48, 60000000},
    {"parts", record + 44, 5},
    {"parts above the limit", record + 44, 20000000},
    {"part start beyond the points", record + 52, 7},
    {"part start negative", record + 52, 0xFFFFFFF0},
  };

  for (const Case &c : cases) {
    TempDirectory dir;
    dir.CopyLayer("roads", {".shx", ".dbf"});
    auto patched = shp;
    PutLE32(patched, c.offset, c.value);
    WriteBytes(dir / "roads.shp", patched);

    ShapeFile file;
    ASSERT_EQ(file.Open(nullptr, (dir / "roads.shp").c_str()), 0);
    ShapeRecord shape;
    file.ReadShape(0, shape);
    EXPECT_EQ(shape.type, ShapeKind::NONE) << c.what;
    EXPECT_TRUE(shape.points.empty()) << c.what;
    file.ReadShape(1, shape);
    EXPECT_EQ(shape.type, ShapeKind::LINE) << c.what;
  }
}

TEST(ShapeFileDamage, DeeplyNestedQuadTree)
{
  /* a chain of 200000 nodes, each the only child of the one before */
  constexpr unsigned kDepth = 200000;
  std::vector<uint8_t> qix{'S', 'Q', 'T', 1, 1, 0, 0, 0};
  qix.resize(16);
  PutLE32(qix, 8, kRoads);
  PutLE32(qix, 12, kDepth);
  for (unsigned i = 0; i < kDepth; ++i) {
    const std::size_t node = qix.size();
    qix.resize(node + 48);
    PutLE32(qix, node, (kDepth - 1 - i) * 48);
    PutLEDouble(qix, node + 4, 10.0);
    PutLEDouble(qix, node + 12, 50.0);
    PutLEDouble(qix, node + 20, 11.0);
    PutLEDouble(qix, node + 28, 51.0);
    PutLE32(qix, node + 36, 1);
    PutLE32(qix, node + 40, i % kRoads);
    PutLE32(qix, node + 44, i + 1 < kDepth ? 1 : 0);
  }

  TempDirectory dir;
  dir.CopyLayer("roads");
  WriteBytes(dir / "roads.qix", qix);

  ShapeFile file;
  ASSERT_EQ(file.Open(nullptr, (dir / "roads.shp").c_str()), 0);
  ASSERT_EQ(file.Query(nullptr, {10.0, 50.0, 10.5, 50.5}), 0);
  /* the levels read before the depth limit still count */
  EXPECT_TRUE(file.IsSelected(0));
}

TEST(ShapeFileDamage, CutAndScrambledFilesNeverCrash)
{
  const char *const extensions[] = {".shp", ".shx", ".dbf", ".qix"};
  std::vector<std::vector<uint8_t>> originals;
  for (const char *ext : extensions)
    originals.push_back(ReadBytes(kFixtures / (std::string{"roads"} + ext)));

  std::mt19937 rng{7};
  TempDirectory dir;
  for (unsigned round = 0; round < 300; ++round) {
    for (unsigned f = 0; f < 4; ++f) {
      auto data = originals[f];
      switch (rng() % 4) {
      case 0:
        break;

      case 1:
        /* cut short */
        data.resize(rng() % (data.size() + 1));
        break;

      default:
        /* a few bytes scrambled */
        for (unsigned n = rng() % 8 + 1; n > 0; --n)
          data[rng() % data.size()] = uint8_t(rng());
      }
      WriteBytes(dir / (std::string{"roads"} + extensions[f]), data);
    }

    ShapeFile file;
    if (file.Open(nullptr, (dir / "roads.shp").c_str()) == 0)
      Exercise(file);
  }
}
