#include "NetClient/NetTestUtil.hpp"
#include "Weather/NOAA/NOAAUpdater.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"

#include <fmt/format.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace NetTest;
using Response = FakeHttpServer::Response;

namespace {

std::string
MetarFile(const char *header, const char *code_line, const BrokenDateTime &t)
{
  return fmt::format("{}\nDec 16, 2026 - 11:50 AM EST / {:04}.{:02}.{:02} {:02}{:02} UTC\n"
                     "Temperature: 28 F (-2 C)\nob: {}\ncycle: 17\n",
                     header, t.year, t.month, t.day, t.hour, t.minute,
                     code_line);
}

std::string
TafFile(const char *text, const BrokenDateTime &t)
{
  return fmt::format("{:04}/{:02}/{:02} {:02}:{:02}\n{}\n", t.year, t.month,
                     t.day, t.hour, t.minute, text);
}

struct NOAADownload : LoopFixture {
  FakeHttpServer server;
  QuietProgress progress;
  const BrokenDateTime now = BrokenDateTime::NowUTC();

  bool UpdateAll(std::vector<NOAA::StationResult> &results) {
    bool ok = false;
    auto task = [](NOAADownload &f, std::vector<NOAA::StationResult> &r,
                   bool &out) -> Co::Task<void> {
      out = co_await NOAA::UpdateAll(f.server.Url(""), r, f.curl, f.progress);
    };
    EXPECT_TRUE(RunTask(task(*this, results, ok)));
    return ok;
  }
};

} // namespace

TEST_F(NOAADownload, EveryStationInListOrderAFailureKeepsTheRest)
{
  server.Route("/data/observations/metar/decoded/EDDF.TXT",
               {.body = MetarFile("Frankfurt (EDDF) 50-02N 008-35E 111M",
                                  "EDDF 161650Z 27015KT 9999 M02/M05 Q1013",
                                  now)});
  server.Route("/data/forecasts/taf/stations/EDDF.TXT",
               {.body = TafFile("TAF EDDF 161700Z 1618/1724 27012KT", now)});
  /* EDDM: no METAR on the server, but a TAF */
  server.Route("/data/forecasts/taf/stations/EDDM.TXT",
               {.body = TafFile("TAF EDDM 161700Z 1618/1724 VRB02KT", now)});

  NOAAStore store;
  store.AddStation("EDDF");
  store.AddStation("EDDM");

  auto results = NOAA::MakeResults(store);
  EXPECT_FALSE(UpdateAll(results));

  std::vector<std::string> targets;
  for (const auto &r : server.GetRequests())
    targets.push_back(r.target);
  EXPECT_EQ(targets, (std::vector<std::string>{
        "/data/observations/metar/decoded/EDDF.TXT",
        "/data/forecasts/taf/stations/EDDF.TXT",
        "/data/observations/metar/decoded/EDDM.TXT",
        "/data/forecasts/taf/stations/EDDM.TXT"}));

  /* nothing in the store until the UI thread applies */
  EXPECT_FALSE(store.FindCode("EDDF")->metar_available);
  for (const auto &r : results)
    NOAA::Apply(store, r);

  const auto &eddf = *store.FindCode("EDDF");
  EXPECT_TRUE(eddf.metar_available);
  EXPECT_TRUE(eddf.parsed_metar_available);
  EXPECT_TRUE(eddf.taf_available);
  EXPECT_STREQ(eddf.parsed_metar.name, "Frankfurt");

  const auto &eddm = *store.FindCode("EDDM");
  EXPECT_FALSE(eddm.metar_available);
  EXPECT_TRUE(eddm.taf_available);
  EXPECT_STREQ(eddm.taf.content, "TAF EDDM 161700Z 1618/1724 VRB02KT");
}

TEST_F(NOAADownload, AnOldReportIsRefused)
{
  const BrokenDateTime old =
    BrokenDateTime::FromTimePoint(now.ToUnixTime() - std::chrono::hours(25));
  server.Route("/data/observations/metar/decoded/EDDF.TXT",
               {.body = MetarFile("Frankfurt (EDDF) 50-02N 008-35E 111M",
                                  "EDDF 161650Z 27015KT 9999 M02/M05 Q1013",
                                  old)});
  server.Route("/data/forecasts/taf/stations/EDDF.TXT",
               {.body = TafFile("TAF EDDF 161700Z 1618/1724 27012KT", old)});

  NOAAStore store;
  store.AddStation("EDDF");
  auto results = NOAA::MakeResults(store);
  EXPECT_FALSE(UpdateAll(results));
  EXPECT_FALSE(results[0].metar.has_value());
  /* 25 hours is still fine for a TAF */
  EXPECT_TRUE(results[0].taf.has_value());
}
