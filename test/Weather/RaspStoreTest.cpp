#include "RaspTestUtil.hpp"
#include "Weather/Rasp/RaspStore.hpp"
#include "support/LogWatch.hpp"
#include "Foundation/IO/ZipArchive.hpp"

#include <gtest/gtest.h>

using WaypointTest::ZipBuilder;
using RaspTest::EntryName;

namespace {

struct StoreFixture : ::testing::Test {
  TestUtil::TempDir dir{"rasp-store"};

  RaspStore Make(ZipBuilder &zip) {
    const auto path = dir.Get() / "rasp.dat";
    TestUtil::WriteFile(path, zip.Finish());
    RaspStore store(AllocatedPath::FromUTF8(path.string()));
    store.Scan();
    return store;
  }
};

std::vector<unsigned>
Slots(const RaspStore &store, unsigned item)
{
  std::vector<unsigned> result;
  for (unsigned s = 0; s < RaspStore::MAX_SLOTS; ++s)
    if (store.HasSlot(int(item), int(s)))
      result.push_back(s);
  return result;
}

} // namespace

TEST_F(StoreFixture, BuiltInsFirstThenTheArchivesOwnParameters)
{
  ZipBuilder zip;
  zip.Add(EntryName("mytest", 9, 15), "x");
  zip.Add(EntryName("wstar", 12, 0), "x");
  zip.Add(EntryName("mytest", 10, 0), "x");   /* the same parameter again */
  zip.Add(EntryName("hbl", 23, 45), "x");
  zip.Add("readme.txt", "not a grid");
  zip.Add("no_slots.jp2", "a grid without a time");
  const RaspStore store = Make(zip);

  ASSERT_EQ(store.GetItemCount(), 3u);
  EXPECT_STREQ(store.GetItem(0).name, "wstar");
  EXPECT_STREQ(store.GetItem(0).label, "W*");
  EXPECT_EQ(Slots(store, 0), std::vector<unsigned>{48});
  EXPECT_STREQ(store.GetItem(1).name, "hbl");
  EXPECT_EQ(Slots(store, 1), std::vector<unsigned>{95});
  EXPECT_STREQ(store.GetItem(2).name, "mytest");
  EXPECT_EQ(store.GetItem(2).label, nullptr);
  EXPECT_EQ(Slots(store, 2), (std::vector<unsigned>{37, 40}));
  EXPECT_STREQ(store.GetDisplayName(2), "mytest");
  EXPECT_STREQ(store.GetDisplayName(7), "");
}

TEST_F(StoreFixture, AtMostFiftyItemsAndNoOverlongNames)
{
  ZipBuilder zip;
  for (unsigned i = 0; i < 60; ++i)
    zip.Add(EntryName(("p" + std::to_string(i)).c_str(), 12, 0), "x");
  /* longer than a parameter name may be, and than an entry name may be */
  zip.Add(std::string(32, 'a') + ".curr.1200lst.d2.jp2", "x");
  zip.Add(std::string(300, 'b') + ".curr.1200lst.d2.jp2", "x");
  const RaspStore store = Make(zip);

  ASSERT_EQ(store.GetItemCount(), RaspStore::MAX_ITEMS);
  EXPECT_STREQ(store.GetItem(0).name, "p0");
  EXPECT_STREQ(store.GetItem(49).name, "p49");

  char name[300];
  EXPECT_TRUE(MakeRaspEntryName(name, sizeof(name), "wstar", 48));
  EXPECT_STREQ(name, "wstar.curr.1200lst.d2.jp2");
  EXPECT_FALSE(MakeRaspEntryName(name, sizeof(name),
                                 std::string(250, 'c').c_str(), 0));
}

TEST_F(StoreFixture, MissingFileGivesAnEmptyStore)
{
  TestUtil::LogWatch log;
  RaspStore missing(AllocatedPath::FromUTF8((dir.Get() / "none.dat").string()));
  missing.Scan();
  EXPECT_EQ(missing.GetItemCount(), 0u);
  /* an optional file that is not there: one plain line, no error */
  EXPECT_EQ(log.Count("No rasp data file"), 1u);
  EXPECT_EQ(log.Count("Failed"), 0u);
  EXPECT_EQ(log.Count("\n"), 1u);
  EXPECT_FALSE(missing.GetFileTime().IsPlausible());

  TestUtil::WriteFile(dir.Get() / "broken.dat", "PK but not a zip");
  RaspStore broken(AllocatedPath::FromUTF8((dir.Get() / "broken.dat").string()));
  broken.Scan();
  EXPECT_EQ(broken.GetItemCount(), 0u);

  RaspStore none(nullptr);
  none.Scan();
  EXPECT_EQ(none.GetItemCount(), 0u);
  EXPECT_EQ(none.OpenArchive(), nullptr);
}

TEST_F(StoreFixture, NearestSlotAndTimeAvailability)
{
  ZipBuilder zip;
  /* wstar at 10:00, 10:15 and 14:00; hbl only at 12:00 */
  for (auto [h, m] : {std::pair{10u, 0u}, {10u, 15u}, {14u, 0u}})
    zip.Add(EntryName("wstar", h, m), "x");
  zip.Add(EntryName("hbl", 12, 0), "x");
  const RaspStore store = Make(zip);
  ASSERT_EQ(store.GetItemCount(), 2u);
  EXPECT_GT(store.GetFileTime().year, 2000u);

  const struct {
    int item, slot;
    unsigned nearest;
  } nearest[] = {
    {0, 0, 40}, {0, 40, 40}, {0, 41, 41}, {0, 42, 56}, {0, 56, 56},
    {0, 57, 56}, {0, 95, 56}, {1, 0, 48}, {1, 90, 48},
    {2, 0, RaspStore::MAX_SLOTS}, {-1, 0, RaspStore::MAX_SLOTS},
  };
  for (const auto &c : nearest)
    EXPECT_EQ(store.FindNearestSlot(c.item, c.slot), c.nearest)
      << c.item << " " << c.slot;

  const BrokenTime invalid = BrokenTime::Invalid();
  const struct {
    int item;
    bool automatic;
    BrokenTime requested, current;
    bool available;
  } times[] = {
    /* automatic: the current time decides */
    {0, true, {14, 0}, {10, 15}, true},
    {0, true, {10, 0}, {11, 0}, false},
    {0, true, {10, 0}, invalid, false},
    /* manual: the requested time, else the current one */
    {0, false, {14, 0}, {11, 0}, true},
    {0, false, {13, 0}, {10, 0}, false},
    {0, false, invalid, {10, 0}, true},
    {0, false, invalid, invalid, false},
    /* one slot: at any time */
    {1, true, invalid, invalid, true},
    {1, false, {3, 0}, {3, 0}, true},
    /* out of range */
    {2, true, {10, 0}, {10, 0}, false},
    {-1, false, {10, 0}, {10, 0}, false},
  };
  for (const auto &c : times)
    EXPECT_EQ(store.IsTimeAvailable(c.item, c.automatic, c.requested,
                                    c.current), c.available)
      << c.item << " " << c.automatic << " " << int(c.requested.hour) << ":"
      << int(c.requested.minute) << " " << int(c.current.hour);

  EXPECT_EQ(store.CountSlots(0), 3u);
  EXPECT_EQ(store.CountSlots(5), 0u);
  EXPECT_FALSE(store.HasSlot(0, 96));
  EXPECT_FALSE(store.HasSlot(0, -1));
}

TEST_F(StoreFixture, CriticalHeightHelpTexts)
{
  ZipBuilder zip;
  zip.Add(EntryName("dwcrit", 12, 0), "x");
  zip.Add(EntryName("hwcrit", 12, 0), "x");
  zip.Add(EntryName("blcwbase", 12, 0), "x");
  const RaspStore store = Make(zip);
  ASSERT_EQ(store.GetItemCount(), 3u);

  char buffer[512];
  const std::string d = store.GetHelpText(0, buffer);
  EXPECT_NE(d.find("estimates the height above ground at which"),
            std::string::npos);
  const std::string h = store.GetHelpText(1, buffer);
  EXPECT_NE(h.find("estimates the height at which"), std::string::npos);
  EXPECT_EQ(store.GetHelpText(2, buffer), nullptr);
}
