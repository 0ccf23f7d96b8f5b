#include "RaspTestUtil.hpp"
#include "Weather/Rasp/RaspRenderer.hpp"
#include "Weather/Rasp/RaspStore.hpp"
#include "support/LogWatch.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

#include <gtest/gtest.h>

using WaypointTest::ZipBuilder;
using namespace RaspTest;

namespace {

/* 7° to 8° east, 46° to 47° north */
const GeoPoint inside = GeoPoint::FromDegrees(7.5, 46.5);
const GeoPoint outside = GeoPoint::FromDegrees(9.5, 46.5);

struct RendererFixture : ::testing::Test {
  TestUtil::TempDir dir{"rasp-renderer"};
  std::shared_ptr<RaspStore> store;
  NullOperationEnvironment env;

  RendererFixture() {
    ZipBuilder zip;
    /* W* 1.0 m/s at 12:00, 3.0 m/s at 13:00 (v × 100 + 200); 14:00 is
       no grid at all */
    zip.Add(EntryName("wstar", 12, 0), MakeFlatGrid(300, 7, 8, 46, 47), false);
    zip.Add(EntryName("wstar", 13, 0), MakeFlatGrid(500, 7, 8, 46, 47), false);
    zip.Add(EntryName("wstar", 14, 0), "not a JPEG 2000 grid", false);
    /* 68 °F at 12:00 only */
    zip.Add(EntryName("sfctemp", 12, 0), MakeFlatGrid(68, 7, 8, 46, 47), false);
    const auto path = dir.Get() / "rasp.dat";
    TestUtil::WriteFile(path, zip.Finish());
    store = std::make_shared<RaspStore>(AllocatedPath::FromUTF8(path.string()));
    store->Scan();
  }
};

} // namespace

TEST_F(RendererFixture, ValuesOfTheLoadedSlot)
{
  ASSERT_EQ(store->GetItemCount(), 2u);

  RaspRenderer r(store, 0);
  EXPECT_FALSE(r.GetTime().IsPlausible());
  r.SetTime({12, 0});
  r.Update(BrokenTime::Invalid(), env);
  ASSERT_TRUE(r.HasRaster());
  EXPECT_EQ(r.GetTime(), BrokenTime(12, 0));
  EXPECT_TRUE(r.IsInside(inside));
  EXPECT_FALSE(r.IsInside(outside));
  EXPECT_NEAR(r.GetValue(inside).value_or(-99), 1.0, 1e-6);
  EXPECT_FALSE(r.GetValue(outside).has_value());
  EXPECT_STREQ(r.GetFieldName(), "wstar");
  EXPECT_STREQ(r.GetLabel(), "W*");

  /* no explicit time (and 00:00 counts as none): the current quarter
     hour's slot, else the nearest */
  for (BrokenTime requested : {BrokenTime::Invalid(), BrokenTime(0, 0)}) {
    r.SetTime(requested);
    r.Update({13, 7}, env);
    EXPECT_EQ(r.GetTime(), BrokenTime(13, 0));
    EXPECT_NEAR(r.GetValue(inside).value_or(-99), 3.0, 1e-6);
  }
  r.SetTime({12, 30});
  r.Update({13, 7}, env);
  EXPECT_EQ(r.GetTime(), BrokenTime(13, 0));

  /* one slot: shown at any time; the display factor and offset apply */
  RaspRenderer t(store, 1);
  t.Update({18, 0}, env);
  EXPECT_EQ(t.GetTime(), BrokenTime(12, 0));
  EXPECT_NEAR(t.GetValue(inside).value_or(-99), 68 * 0.5555556 + 255.37, 1e-3);

  /* several slots and no clock: nothing to load */
  RaspRenderer w(store, 0);
  w.Update(BrokenTime::Invalid(), env);
  EXPECT_FALSE(w.HasRaster());

  RaspRenderer none(store, 5);
  none.Update({12, 0}, env);
  EXPECT_FALSE(none.HasRaster());
  EXPECT_STREQ(none.GetFieldName(), "");
}

TEST_F(RendererFixture, FailedSlotIsNotRetriedUntilAnotherLoads)
{
  RaspRenderer r(store, 0);
  r.SetTime({13, 0});
  r.Update(BrokenTime::Invalid(), env);
  ASSERT_EQ(r.GetTime(), BrokenTime(13, 0));

  TestUtil::LogWatch log;
  r.SetTime({14, 0});
  r.Update(BrokenTime::Invalid(), env);
  EXPECT_EQ(log.Count("Failed to load RASP file"), 1u);
  /* the old grid stays */
  EXPECT_EQ(r.GetTime(), BrokenTime(13, 0));
  EXPECT_NEAR(r.GetValue(inside).value_or(-99), 3.0, 1e-6);

  for (int i = 0; i < 3; ++i)
    r.Update(BrokenTime::Invalid(), env);
  EXPECT_EQ(log.Count("Failed to load RASP file"), 1u);

  r.SetTime({12, 0});
  r.Update(BrokenTime::Invalid(), env);
  EXPECT_EQ(r.GetTime(), BrokenTime(12, 0));
  r.SetTime({14, 0});
  r.Update(BrokenTime::Invalid(), env);
  EXPECT_EQ(log.Count("Failed to load RASP file"), 2u);
  EXPECT_EQ(r.GetTime(), BrokenTime(12, 0));
}
