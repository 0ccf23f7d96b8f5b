#include "TerrainDisplay/Topography/TopographyStore.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Foundation/Util/Hook.hpp"
#include "TerrainDisplay/Topography/TopographyTestUtil.hpp"

#include <gtest/gtest.h>

using namespace TopographyTest;

TEST(TopographyLine, Fields)
{
  struct Case {
    const char *line;
    bool valid;
    double range = 0;
    int label_field = 0;
    TopographyColor color{};
    unsigned pen_width = 1;
    double label_range = 0;
    double important_label_range = 0;
    const char *icon = "";
  };

  const Case cases[] = {
    {"roads,20,,0,128,128,128", true, 20, 0, {128, 128, 128, 255}, 1, 20, 0},
    {"roads,20,,0,128,128,128,50", true, 20, 0, {128, 128, 128, 255}, 31, 20, 0},
    {"roads,20,,0,128,128,128,0", true, 20, 0, {128, 128, 128, 255}, 1, 20, 0},
    {"roads,20,,0,128,128,128,-4", true, 20, 0, {128, 128, 128, 255}, 1, 20, 0},
    {"lakes,100,,2,0,0,255,1,20,5,128", true, 100, 2, {0, 0, 255, 128}, 1, 20, 5},
    {"towns,7.5,town,3,10,20,30,2,4.5", true, 7.5, 3, {10, 20, 30, 255}, 2, 4.5, 0, "town"},
    /* an unknown icon is no icon */
    {"towns,7.5,castle_big,3,10,20,30", true, 7.5, 3, {10, 20, 30, 255}, 1, 7.5, 0, ""},
    /* empty optional fields count as missing */
    {"areas,100,town,1,0,0,255,1,,,128", true, 100, 1, {0, 0, 255, 128}, 1, 100, 0, "town"},
    /* numbers are read from the start of a field */
    {"roads,20,,2x,128y,128,128,3px", true, 20, 2, {128, 128, 128, 255}, 3, 20, 0},
    {"roads, 20,,0,999,-5,128", true, 20, 0, {255, 0, 128, 255}, 1, 20, 0},
    /* only the low byte of the alpha counts */
    {"roads,20,,0,1,2,3,1,20,5,300", true, 20, 0, {1, 2, 3, 44}, 1, 20, 5},

    {"roads,20,,0,1,2,3,1,20,5,256", false},
    {"roads,20,,0,1,2,3,1,20,5,0", false},
    {"roads,20,,0,128,128", false},
    {"roads,20,,0,128", false},
    {"roads,20", false},
    {"roads", false},
    {",20,,0,128,128,128", false},
    {"roads,20km,,0,128,128,128", false},
    {"roads,nan,,0,128,128,128", false},
    {"* roads,20,,0,128,128,128", false},
    {"", false},
  };

  for (const Case &c : cases) {
    const auto l = ParseTopographyLine(c.line);
    ASSERT_EQ(l.has_value(), c.valid) << c.line;
    if (!l)
      continue;

    EXPECT_EQ(l->range, c.range) << c.line;
    EXPECT_EQ(l->label_field, c.label_field) << c.line;
    EXPECT_EQ(l->color, c.color) << c.line;
    EXPECT_EQ(l->pen_width, c.pen_width) << c.line;
    EXPECT_EQ(l->label_range, c.label_range) << c.line;
    EXPECT_EQ(l->important_label_range, c.important_label_range) << c.line;
    EXPECT_EQ(l->icon, c.icon) << c.line;
  }

  EXPECT_EQ(ParseTopographyLine("roads,20,,0,128,128,128")->file, "roads");
  EXPECT_TRUE(IsTopographyIcon("pglanding"));
  EXPECT_FALSE(IsTopographyIcon(""));
}

TEST(TopographyStore, LoadIndexFromFolder)
{
  TempDirectory dir;
  dir.CopyLayer("roads", {".shp", ".shx", ".dbf", ".qix"});
  dir.CopyLayer("areas");
  const LogCapture log;

  StringLineReader reader{{
    "* comment",
    "",
    "roads,50,,1,128,128,128,2,20,5",
    "broken",
    "missing,10,,0,1,2,3",
    "../roads,10,,0,1,2,3",
    "areas,100,town,0,0,0,255,40,,,128",
  }};

  TopographyStore store;
  store.LoadIndex(reader, dir.Get().c_str(), nullptr);
  ASSERT_EQ(store.size(), 2u);

  const TopographyFile &roads = store[0];
  EXPECT_EQ(roads.GetScaleThreshold(), 50000);
  EXPECT_EQ(roads.GetLabelThreshold(), 20000);
  EXPECT_EQ(roads.GetImportantLabelThreshold(), 5000);
  EXPECT_EQ(roads.GetLabelField(), 0);
  EXPECT_EQ(roads.GetPenWidth(), 2u);
  EXPECT_EQ(roads.GetIcon(), "");

  const TopographyFile &areas = store[1];
  EXPECT_EQ(areas.GetLabelField(), -1);
  EXPECT_EQ(areas.GetIcon(), "town");
  EXPECT_EQ(areas.GetPenWidth(), 31u);
  EXPECT_EQ(areas.GetLabelThreshold(), 100000);
  EXPECT_EQ(areas.GetColor(), (TopographyColor{0, 0, 255, 128}));

  /* invalid lines are reported with their number, comments are not */
  const std::string text = log.Get();
  EXPECT_NE(text.find("Error in topology.tpl line 4 ('broken')"), std::string::npos) << text;
  EXPECT_NE(text.find("Failed to open shapefile"), std::string::npos) << text;
  EXPECT_NE(text.find("line 6 ('../roads"), std::string::npos) << text;
  EXPECT_EQ(text.find("line 1 "), std::string::npos) << text;
  EXPECT_EQ(text.find("line 2 "), std::string::npos) << text;

  /* the store goes on after a failed layer */
  const auto projection = MakeProjection(GeoPoint::FromDegrees(10.02, 50.005), 1000);
  EXPECT_EQ(store.ScanVisibility(projection), 2u);
  EXPECT_EQ(store.ScanVisibility(projection), 0u);
  EXPECT_EQ(store.GetUpdateCount(), 2u);

  /* reloading starts afresh */
  StringLineReader one{{"areas,100,,0,0,0,255"}};
  store.LoadIndex(one, dir.Get().c_str(), nullptr);
  EXPECT_EQ(store.size(), 1u);

  /* a label column far below the range is no label column */
  StringLineReader low{{"areas,100,,-99999999999,0,0,255"}};
  store.LoadIndex(low, dir.Get().c_str(), nullptr);
  ASSERT_EQ(store.size(), 1u);
  EXPECT_EQ(store[0].GetLabelField(), -1);
}

TEST(TopographyStore, ScanVisibilityLimitAndFailures)
{
  TempDirectory dir;
  dir.CopyLayer("roads", {".shp", ".shx", ".dbf", ".qix"});
  dir.CopyLayer("areas");
  dir.CopyLayer("grid");

  StringLineReader reader{{
    "roads,50,,1,128,128,128",
    "areas,100,,1,0,0,255",
    "grid,100,,0,0,0,255",
  }};
  TopographyStore store;
  store.LoadIndex(reader, dir.Get().c_str(), nullptr);
  ASSERT_EQ(store.size(), 3u);

  /* one layer per pass, as the topography thread asks */
  const auto projection = MakeProjection(GeoPoint::FromDegrees(10.1, 50.1), 2000);
  EXPECT_EQ(store.ScanVisibility(projection, 1), 1u);
  EXPECT_EQ(store.ScanVisibility(projection, 1), 1u);
  EXPECT_EQ(store.ScanVisibility(projection, 1), 1u);
  EXPECT_EQ(store.ScanVisibility(projection, 1), 0u);

  /* a label copy without memory: that layer is logged and skipped, the
     others go on */
  const LogCapture log;
  decltype(shapefile_text_alloc)::Scoped fail{shapefile_text_alloc,
                                               [](std::size_t) -> void * { return nullptr; }};
  StringLineReader again{{
    "roads,50,,1,128,128,128",
    "grid,100,,0,0,0,255",
  }};
  store.LoadIndex(again, dir.Get().c_str(), nullptr);
  ASSERT_EQ(store.size(), 2u);
  EXPECT_EQ(store.ScanVisibility(projection), 1u);
  EXPECT_TRUE(log.Contains("bad_alloc")) << log.Get();
  EXPECT_GT(store[1].GetLoadedCount(), 0u);
}

class TopographyMapFile : public testing::Test {
protected:
  void SetUp() override {
    Profile::Clear();
  }

  void TearDown() override {
    Profile::Clear();
  }
};

TEST_F(TopographyMapFile, LoadsLayersFromTheMapFile)
{
  const LogCapture log;
  Profile::Set("MapFile", (kFixtures / "map.zpm").string());

  TopographyStore store;
  ASSERT_TRUE(store.Load());
  ASSERT_EQ(store.size(), 2u);
  EXPECT_EQ(store[1].GetIcon(), "town");
  EXPECT_EQ(store[1].GetColor().alpha, 128);
  EXPECT_TRUE(log.Contains("Error in topology.tpl line 5 ('not a layer')")) << log.Get();
  EXPECT_TRUE(log.Contains("missing.shp")) << log.Get();

  /* the shapes come out of the (deflated) archive */
  ASSERT_EQ(store.ScanVisibility(MakeProjection(GeoPoint::FromDegrees(10.5, 50.5), 10000)), 2u);
  const TopographyFile &roads = store[0];
  const auto lock = roads.Lock();
  EXPECT_EQ(roads.GetLoadedCount(), 7u);
  EXPECT_STREQ(roads.begin()->GetLabel(), "Main Road");
}

TEST_F(TopographyMapFile, WithoutLayerList)
{
  TopographyStore store;

  /* no map file configured: quietly nothing */
  {
    const LogCapture log;
    EXPECT_FALSE(store.Load());
    EXPECT_FALSE(log.Contains("topography")) << log.Get();
  }

  /* a map file without "topology.tpl", and one that is not there */
  for (const std::string &map : {std::string{ZEPLOR_SHARED_DATA_DIR} + "/terrain/cascades_map.zpm",
                                 (kFixtures / "nothing.zpm").string()}) {
    const LogCapture log;
    Profile::Set("MapFile", map);
    EXPECT_FALSE(store.Load());
    EXPECT_TRUE(log.Contains("No topography in map file")) << log.Get();
    EXPECT_TRUE(store.empty());
  }
}

TEST_F(TopographyMapFile, ResetThenLoadAgain)
{
  Profile::Set("MapFile", (kFixtures / "map.zpm").string());
  const auto projection = MakeProjection(GeoPoint::FromDegrees(10.5, 50.5), 10000);

  TopographyStore store;
  ASSERT_TRUE(store.Load());
  ASSERT_EQ(store.size(), 2u);
  ASSERT_EQ(store.ScanVisibility(projection), 2u);

  store.Reset();
  EXPECT_TRUE(store.empty());
  EXPECT_EQ(store.ScanVisibility(projection), 0u);
  /* a second reset of an empty store is harmless */
  store.Reset();
  EXPECT_TRUE(store.empty());

  /* the same layers again, with their shapes */
  ASSERT_TRUE(store.Load());
  ASSERT_EQ(store.size(), 2u);
  EXPECT_EQ(store[1].GetIcon(), "town");
  EXPECT_EQ(store.ScanVisibility(projection), 2u);
  const auto lock = store[0].Lock();
  EXPECT_EQ(store[0].GetLoadedCount(), 7u);
}
