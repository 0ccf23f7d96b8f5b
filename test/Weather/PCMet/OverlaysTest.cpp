#include "PCMetTestUtil.hpp"
#include "VerticalWindTiff.hpp"
#include "NetClient/NetTestUtil.hpp"
#include "support/FakeFtpServer.hpp"
#include "Weather/PCMet/Overlays.hpp"
#include "MovingMap/Overlay/MapOverlayBitmap.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace NetTest;

namespace {

std::string
Read(Path path)
{
  std::ifstream in{path.c_str(), std::ios::binary};
  return {std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{}};
}

bool
Contains(const std::vector<std::string> &lines, std::string_view part)
{
  return std::any_of(lines.begin(), lines.end(), [part](const std::string &l) {
    return l.find(part) != l.npos;
  });
}

} // namespace

TEST(PCMetOverlays, Run)
{
  struct Case { unsigned hour, minute; const char *run; };
  const Case cases[] = {
    {13, 40, "1200"}, {2, 10, "0000"}, {0, 0, "0000"}, {3, 0, "0300"},
    {23, 59, "2100"}, {11, 59, "0900"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(PCMet::FormatRun(BrokenDateTime{2026, 6, 1, c.hour, c.minute, 0}),
              c.run) << c.hour << ":" << c.minute;

  const PCMet::OverlayInfo info{1, 3000, 4, "Vertikal Süd 3000m +4h", nullptr};
  EXPECT_EQ(PCMet::MakeOverlayFileName(info, BrokenDateTime{2026, 6, 1, 13, 40, 0}),
            "nb_cosde_ome_sued_lv_003000_p_004_1200.tiff");
}

TEST(PCMetOverlays, FtpCredentials)
{
  WeatherSettings::PCMet s{};
  EXPECT_FALSE(PCMet::HasFtpCredentials(s));
  s.ftp_username = "u";
  EXPECT_FALSE(PCMet::HasFtpCredentials(s));
  s.ftp_password = "p";
  EXPECT_TRUE(PCMet::HasFtpCredentials(s));
  s.ftp_username.clear();
  EXPECT_FALSE(PCMet::HasFtpCredentials(s));
}

/* Ten entries, each with the newest file of its forecast that is not
   dated in the future. */
TEST(PCMetOverlays, ListWithTheNewestFiles)
{
  PCMetTest::ScopedCache cache;
  auto list = PCMet::ListOverlays();
  ASSERT_EQ(list.size(), 10u);
  EXPECT_EQ(list[0].label, "Vertikal Nord 3000m +2h");
  EXPECT_EQ(list[4].label, "Vertikal Nord 3000m +6h");
  EXPECT_EQ(list[5].label, "Vertikal Süd 3000m +2h");
  EXPECT_EQ(list[9].label, "Vertikal Süd 3000m +6h");
  for (unsigned i = 0; i < 10; ++i) {
    EXPECT_EQ(list[i].area, i / 5);
    EXPECT_EQ(list[i].step, 2 + i % 5);
    EXPECT_EQ(list[i].level, 3000u);
    EXPECT_TRUE(list[i].path.IsNull()) << i;
  }

  const auto folder = cache.Folder();
  const auto now = std::filesystem::file_time_type::clock::now();
  auto make = [&](const char *name, std::chrono::hours age) {
    TestUtil::WriteFile(folder / name, "x");
    std::filesystem::last_write_time(folder / name, now - age);
  };
  make("nb_cosde_ome_nord_lv_003000_p_002_0600.tiff", std::chrono::hours{6});
  make("nb_cosde_ome_nord_lv_003000_p_002_0900.tiff", std::chrono::hours{3});
  /* dated in the future: not taken */
  make("nb_cosde_ome_nord_lv_003000_p_002_1200.tiff", std::chrono::hours{-5});
  make("nb_cosde_ome_sued_lv_003000_p_006_0000.tiff", std::chrono::hours{1});
  /* other names */
  make("nb_cosde_ome_sued_lv_003000_p_005_0000.tif", std::chrono::hours{1});
  make("nb_cosde_ome_sued_lv_005000_p_004_0000.tiff", std::chrono::hours{1});

  list = PCMet::ListOverlays();
  ASSERT_EQ(list.size(), 10u);
  ASSERT_FALSE(list[0].path.IsNull());
  EXPECT_EQ(std::string{list[0].path.GetBase().c_str()},
            "nb_cosde_ome_nord_lv_003000_p_002_0900.tiff");
  ASSERT_FALSE(list[9].path.IsNull());
  EXPECT_EQ(std::string{list[9].path.GetBase().c_str()},
            "nb_cosde_ome_sued_lv_003000_p_006_0000.tiff");
  for (unsigned i : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u})
    EXPECT_TRUE(list[i].path.IsNull()) << i;

  /* the dialog's item keeps its own copy */
  const PCMet::OverlayInfo copy = list[0];
  list.clear();
  EXPECT_EQ(std::string{copy.path.GetBase().c_str()},
            "nb_cosde_ome_nord_lv_003000_p_002_0900.tiff");
  EXPECT_EQ(copy.label, "Vertikal Nord 3000m +2h");
}

namespace {

struct PCMetVerticalWind : LoopFixture {
  PCMetTest::ScopedCache cache;
  FakeFtpServer ftp;
  NullOperationEnvironment env;
  WeatherSettings::PCMet settings{};
  PCMet::Overlay result;
  std::string tiff = PCMetTest::MakeVerticalWindTiff((cache.root / "w.tif").string());

  const PCMet::OverlayInfo nord2{0, 3000, 2, "Vertikal Nord 3000m +2h", nullptr};
  const BrokenDateTime now{2026, 6, 1, 13, 40, 0};
  const char *const name = "nb_cosde_ome_nord_lv_003000_p_002_1200.tiff";

  PCMetVerticalWind() {
    settings.username = "web-user";
    settings.password = "web-secret";
    settings.ftp_username = "ftp-user";
    settings.ftp_password = "ftp-secret";
    settings.ftp_url = ftp.Url("").c_str();
    ftp.SetLogin("ftp-user", "ftp-secret");
    ftp.AddFile(name, tiff);
  }

  Co::Task<void> Download(PCMet::OverlayInfo info, BrokenDateTime t) {
    co_await PCMet::CoDownloadOverlayInto(std::move(info), t, settings, curl,
                                          env, result);
  }

  std::string Failure(PCMet::OverlayInfo info, BrokenDateTime t) {
    try {
      EXPECT_TRUE(RunTask(Download(std::move(info), t)));
    } catch (const std::exception &e) {
      return e.what();
    }
    return {};
  }
};

} // namespace

/* The run of the clock over FTP with the FTP login; the file is a
   GeoTIFF that lies over its area, and the list offers it. */
TEST_F(PCMetVerticalWind, DownloadsTheRunOfTheClock)
{
  ASSERT_TRUE(RunTask(Download(nord2, now)));
  EXPECT_EQ(std::string{result.path.c_str()}, (cache.Folder() / name).string());
  EXPECT_EQ(Read(result.path), tiff);
  EXPECT_EQ(result.run_time, (BrokenDateTime{2026, 6, 1, 12, 0, 0}));
  EXPECT_EQ(result.valid_time, (BrokenDateTime{2026, 6, 1, 14, 0, 0}));

  const auto commands = ftp.GetCommands();
  EXPECT_TRUE(Contains(commands, "USER ftp-user"));
  EXPECT_TRUE(Contains(commands, "PASS ftp-secret"));
  EXPECT_TRUE(Contains(commands, std::string{"RETR "} + name));
  /* the web login is not the FTP one */
  EXPECT_FALSE(Contains(commands, "web-"));

  /* the list entry now has the file */
  const auto list = PCMet::ListOverlays();
  ASSERT_FALSE(list[0].path.IsNull());
  EXPECT_EQ(std::string{list[0].path.c_str()}, std::string{result.path.c_str()});

  const MapOverlayBitmap overlay{result.path};
  EXPECT_STREQ(overlay.GetLabel(), name);
  EXPECT_TRUE(overlay.IsInside(GeoPoint{Angle::Degrees(10), Angle::Degrees(50)}));
  EXPECT_FALSE(overlay.IsInside(GeoPoint{Angle::Degrees(20), Angle::Degrees(50)}));
  EXPECT_NEAR(overlay.GetBounds().GetWest().Degrees(), 5, 1e-6);
  EXPECT_NEAR(overlay.GetBounds().GetNorth().Degrees(), 55.5, 1e-6);

  /* a later download of the same run replaces the file */
  ftp.AddFile(name, tiff + "more");
  ASSERT_TRUE(RunTask(Download(nord2, now))) << [&]{
    std::string all;
    for (const auto &c : ftp.GetCommands())
      all += c + "\n";
    return all;
  }();
  EXPECT_EQ(Read(result.path), tiff + "more");
}

/* The valid time passes into the next day. */
TEST_F(PCMetVerticalWind, ValidTimeOverMidnight)
{
  const PCMet::OverlayInfo sued6{1, 3000, 6, "Vertikal Süd 3000m +6h", nullptr};
  ftp.AddFile("nb_cosde_ome_sued_lv_003000_p_006_2100.tiff", tiff);
  ASSERT_TRUE(RunTask(Download(sued6, BrokenDateTime{2026, 6, 30, 22, 15, 0})));
  EXPECT_EQ(result.run_time, (BrokenDateTime{2026, 6, 30, 21, 0, 0}));
  EXPECT_EQ(result.valid_time, (BrokenDateTime{2026, 7, 1, 3, 0, 0}));
}

/* A run not yet on the server, a wrong login, an "ftps://" address at a
   peer without TLS, an address of another protocol: errors, no file,
   and the password never leaves without TLS where TLS was asked for. */
TEST_F(PCMetVerticalWind, Failures)
{
  EXPECT_NE(Failure(nord2, BrokenDateTime{2026, 6, 1, 16, 0, 0}), "");

  settings.ftp_password = "wrong";
  EXPECT_NE(Failure(nord2, now), "");
  settings.ftp_password = "ftp-secret";

  const auto before = ftp.GetCommands().size();
  settings.ftp_url = ("ftps://127.0.0.1:" + std::to_string(ftp.GetPort())).c_str();
  EXPECT_NE(Failure(nord2, now), "");
  const auto commands = ftp.GetCommands();
  for (std::size_t i = before; i < commands.size(); ++i)
    EXPECT_FALSE(commands[i].starts_with("PASS")) << commands[i];

  settings.ftp_url = "http://127.0.0.1:1";
  EXPECT_EQ(Failure(nord2, now),
            "The pc_met FTP address is not an ftp:// or ftps:// address");

  EXPECT_FALSE(std::filesystem::exists(cache.Folder() / name));
  for (const auto &e : std::filesystem::directory_iterator{cache.Folder()})
    ADD_FAILURE() << e.path();
}
