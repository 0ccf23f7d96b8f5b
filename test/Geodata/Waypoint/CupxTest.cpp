#include "WaypointTestUtil.hpp"
#include "support/ZipBuilder.hpp"
#include "Geodata/Waypoint/Cupx.hpp"
#include "Geodata/Waypoint/CupxFile.hpp"
#include "Geodata/Waypoint/Factory.hpp"
#include "Geodata/Waypoint/WaypointReader.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/Util/Exception.hpp"

#include <gtest/gtest.h>

#include <system_error>

using namespace WaypointTest;

namespace {

const std::string points_cup =
  "name,code,country,lat,lon,elev,style,rwdir,rwlen,rwwidth,freq,desc,userdata,pics\n"
  "\"Alpha\",ALP,,4807.500N,01131.250E,512m,2,130,800m,,,\"\",\"\",\"alpha.jpg\"\n"
  "\"Beta\",BET,,4707.500N,01031.250E,700m,1,,,,,\"\",\"\",\"\"\n";

std::string
ToString(const std::vector<std::byte> &bytes)
{
  return {reinterpret_cast<const char *>(bytes.data()), bytes.size()};
}

/** a ".cupx": optional "CUPX" block, the pictures, the points */
std::string
MakeCupx(bool header, const std::string &points_name = "POINTS.CUP",
         bool deflate = true)
{
  std::string file;
  if (header) {
    file = "CUPX";
    file.resize(256, '\0');
  }

  file += ZipBuilder()
    .Add("Pics/alpha.jpg", "JPEG alpha bytes", deflate)
    .Add("Pics/beta.png", std::string(5000, 'b'), deflate, true)
    .Finish();
  file += ZipBuilder()
    .Add(points_name, points_cup, deflate)
    .Finish();
  return file;
}

} // namespace

/* Points and pictures with and without the "CUPX" block, stored and
   deflated, names compared ignoring case. */
TEST(Cupx, Read)
{
  TempDir dir;
  struct Case {
    bool header;
    const char *points_name;
    bool deflate;
  };
  for (const auto &c : {Case{true, "POINTS.CUP", true}, Case{false, "POINTS.CUP", true},
                        Case{true, "points.cup", false}, Case{false, "Points.Cup", false}}) {
    const std::string path = dir / "test.cupx";
    WriteFile(path, MakeCupx(c.header, c.points_name, c.deflate));

    EXPECT_EQ(ToString(ReadCupxPoints(path.c_str())), points_cup) << c.points_name;
    EXPECT_EQ(ToString(ReadCupxPicture(path.c_str(), "alpha.jpg")), "JPEG alpha bytes");
    EXPECT_EQ(ToString(ReadCupxPicture(path.c_str(), "ALPHA.JPG")), "JPEG alpha bytes");
    EXPECT_EQ(ToString(ReadCupxPicture(path.c_str(), "beta.png")), std::string(5000, 'b'));
    EXPECT_TRUE(ReadCupxPicture(path.c_str(), "gamma.png").empty());
    EXPECT_TRUE(ReadCupxPicture(path.c_str(), std::string(515, 'a')).empty());

    Waypoints waypoints;
    NullOperationEnvironment env;
    ReadWaypointFile(path.c_str(), waypoints, WaypointFactory(Waypoint::Origin::Primary), env);
    waypoints.Optimise();
    ASSERT_EQ(waypoints.size(), 2u);
    const auto alpha = waypoints.LookupName("alpha");
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->files, std::vector<std::string>{"alpha.jpg"});
    EXPECT_EQ(alpha->runway.length, 800);
  }
}

/* Damaged containers give empty results and the reader's error, never a
   crash. */
TEST(Cupx, Damaged)
{
  TempDir dir;
  const std::string good = MakeCupx(true);
  const std::string path = dir / "bad.cupx";

  auto expect_failure = [&](const std::string &content, const char *what,
                            bool pictures_intact = false) {
    WriteFile(path, content);
    EXPECT_TRUE(ReadCupxPoints(path.c_str()).empty()) << what;
    EXPECT_EQ(ToString(ReadCupxPicture(path.c_str(), "alpha.jpg")),
              pictures_intact ? "JPEG alpha bytes" : "") << what;

    Waypoints waypoints;
    NullOperationEnvironment env;
    try {
      ReadWaypointFile(path.c_str(), waypoints, WaypointFactory(Waypoint::Origin::Primary), env);
      ADD_FAILURE() << what << ": no error";
    } catch (const std::exception &e) {
      EXPECT_STREQ(e.what(), "Failed to read POINTS.CUP from CUPX archive") << what;
    }
    EXPECT_TRUE(waypoints.IsEmpty());
  };

  /* the central directory of the points archive: find its signature from
     the end and break it */
  {
    std::string s = good;
    const auto cd = s.rfind("PK\x01\x02");
    ASSERT_NE(cd, s.npos);
    s[cd + 2] = 9;
    expect_failure(s, "central directory signature");
  }

  {
    /* a central directory size beyond the file */
    std::string s = good;
    const auto eocd = s.rfind("PK\x05\x06");
    s[eocd + 15] = 0x7f;
    expect_failure(s, "central directory size");
  }

  {
    /* a local header offset far outside */
    std::string s = good;
    const auto cd = s.rfind("PK\x01\x02");
    s[cd + 45] = 0x40;
    expect_failure(s, "local header offset", true);
  }

  {
    /* the deflated data cut short */
    std::string s = good;
    const auto local = s.rfind("PK\x03\x04");
    for (std::size_t i = local + 30 + 10; i < local + 30 + 30; ++i)
      s[i] = '\xff';
    expect_failure(s, "deflate data", true);
  }

  expect_failure(good.substr(0, good.size() - 10), "cut end");
  expect_failure("", "empty file");
  expect_failure("not a zip at all, just text that is long enough to search", "text");

  /* without the points entry */
  {
    std::string s = "CUPX";
    s.resize(256, '\0');
    s += ZipBuilder().Add("Pics/a.jpg", "x").Finish();
    s += ZipBuilder().Add("OTHER.CUP", points_cup).Finish();
    expect_failure(s, "no POINTS.CUP");
  }

  /* a missing file */
  EXPECT_TRUE(ReadCupxPoints((dir / "missing.cupx").c_str()).empty());
  EXPECT_TRUE(ReadCupxPicture((dir / "missing.cupx").c_str(), "a.jpg").empty());
}

TEST(Cupx, FileLayer)
{
  TempDir dir;
  const std::string path = dir / "f.bin";
  WriteFile(path, "0123456789");

  const CupxFile file = CupxFile::Open(path.c_str());
  EXPECT_EQ(file.GetSize(), 10);
  std::byte buffer[4];
  ASSERT_TRUE(file.ReadAt(6, buffer));
  EXPECT_EQ(std::string_view(reinterpret_cast<const char *>(buffer), 4), "6789");
  EXPECT_FALSE(file.ReadAt(7, buffer));
  EXPECT_FALSE(file.ReadAt(-1, buffer));

  const std::string missing = dir / "missing.cupx";
  EXPECT_FALSE(CupxFile::TryOpen(missing.c_str()).IsOpen());
  try {
    CupxFile::Open(missing.c_str());
    ADD_FAILURE();
  } catch (const std::system_error &e) {
    EXPECT_EQ(std::string(e.what()).rfind("Failed to open '" + missing + "'", 0), 0u) << e.what();
  }
}
