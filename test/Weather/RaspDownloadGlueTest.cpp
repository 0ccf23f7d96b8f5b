#include "RaspTestUtil.hpp"
#include "Weather/Rasp/RaspDownloadGlue.hpp"
#include "Weather/Rasp/RaspMap.hpp"
#include "Weather/Rasp/RaspStore.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Foundation/IO/ZipArchive.hpp"

#include <gtest/gtest.h>

using WaypointTest::ZipBuilder;
using RaspTest::EntryName;

namespace {

struct GlueFixture : ::testing::Test {
  TestUtil::TempDir dir{"rasp-glue"};
  std::string path = (dir.Get() / "alps-rasp.dat").string();

  GlueFixture() {
    ZipBuilder zip;
    zip.Add(EntryName("wstar", 12, 0), "x");
    TestUtil::WriteFile(path, zip.Finish());
    Profile::SetPath("RaspFile", Path(path.c_str()));
    SetMapOverlay(std::make_shared<RaspStore>(nullptr));
  }

  ~GlueFixture() noexcept override {
    Profile::GetMap().Remove("RaspFile");
    ClearRaspMap();
  }
};

} // namespace

/* Only the configured RASP file reloads the map's store: another file
   of the RASP type, an index or a failed download leave it. */
TEST_F(GlueFixture, OnlyTheConfiguredFileReloadsTheStore)
{
  RaspDownloadGlue glue;
  const auto before = GetMapRaspStore();
  EXPECT_TRUE(IsRaspRelatedDownload(path.c_str()));
  EXPECT_TRUE(IsRaspRelatedDownload("cache/repository"));
  EXPECT_TRUE(IsRaspRelatedDownload("cache/user_repository_1"));
  EXPECT_FALSE(IsRaspRelatedDownload("weather/rasp/other-rasp.dat"));
  EXPECT_FALSE(IsRaspRelatedDownload(nullptr));

  auto &listener = glue.GetListener();
  listener.OnDownloadComplete("weather/rasp/other-rasp.dat");
  listener.OnDownloadComplete("airspace/france.txt");
  listener.OnDownloadError("weather/rasp/other-rasp.dat", {});
  glue.OnNotify();
  EXPECT_EQ(GetMapRaspStore(), before);

  listener.OnDownloadError(path.c_str(), {});
  glue.OnNotify();
  EXPECT_EQ(GetMapRaspStore(), before);
  EXPECT_FALSE(glue.IsProgressShown());

  listener.OnDownloadComplete(path.c_str());
  glue.OnNotify();
  const auto after = GetMapRaspStore();
  ASSERT_NE(after, before);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->GetItemCount(), 1u);

  /* the result is taken once */
  glue.OnNotify();
  EXPECT_EQ(GetMapRaspStore(), after);
}
