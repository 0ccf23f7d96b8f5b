#include "support/ProgramHarness.hpp"
#include "support/FakeHttpServer.hpp"
#include "support/DetachedTask.hpp"
#include "NOTAM/NOTAMCache.hpp"
#include "NOTAM/NOTAMClient.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "Foundation/OS/Event/CoTask.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"

#include <boost/json/parse.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

/** What the fetch on the program's I/O thread came back with. */
struct Outcome {
  std::mutex mutex;
  std::atomic_bool done{false};
  std::vector<NOTAM> notams;
  std::string cache_path;
  std::string error;
};

/** Fetches, then stores the payload as the NOTAM feature will. */
Co::Task<void>
FetchAndStore(CurlGlobal &curl, NOTAMSettings settings, GeoPoint location,
              std::shared_ptr<Outcome> outcome)
{
  QuietProgress progress;
  try {
    auto response = co_await NOTAMClient::CoFetch(curl, settings, location,
                                                  progress);
    const auto path = NOTAMCache::GetWritePath();
    NOTAMCache::SaveToFile(path, response.api_payload, location,
                           settings.radius_km, settings.refresh_interval_min,
                           settings.api_base_url.c_str());

    const std::lock_guard lock{outcome->mutex};
    outcome->notams = std::move(response.notams);
    outcome->cache_path = path.c_str();
  } catch (const std::exception &e) {
    const std::lock_guard lock{outcome->mutex};
    outcome->error = e.what();
  }
  outcome->done = true;
}

std::string
Notam(std::string_view id)
{
  return R"({"type":"Feature","properties":{"coreNOTAMData":{"notam":{"id":")" +
    std::string(id) + R"(","lastUpdated":"2026-12-01T10:00:00Z","radius":"3",)"
    R"("minimumFL":"000","maximumFL":"045"}}},)"
    R"("geometry":{"type":"Point","coordinates":[8.56,47.46]}})";
}

/** The number after "NAME=" in @p target; NaN when absent. */
double
QueryNumber(const std::string &target, const std::string &name)
{
  const auto p = target.find(name + "=");
  if (p == target.npos)
    return std::nan("");
  return std::stod(target.substr(p + name.size() + 1));
}

} // namespace

TEST(ProgramNOTAM, FetchForTheFedPositionFillsTheProgramsCache)
{
  FakeHttpServer server;
  const std::string payload =
    R"({"totalCount":2,"items":[)" + Notam("A1") + "," + Notam("A2") + "]}";
  server.Route("/notam.php", {.headers = {{"Content-Type", "application/json"}},
                              .body = payload});

  E2E::Program program;
  program.Profile("NOTAMEnabled", "1");
  program.Profile("NOTAMApiUrl", server.Url("/notam.php"));
  program.Profile("NOTAMRadius", "30");
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();

  /* a GPS fix near Zurich */
  const E2E::IgcFix fix{.time = 36000, .latitude = 47.4582, .longitude = 8.5555,
                        .pressure_altitude = 430, .gps_altitude = 432,
                        .valid = true};
  for (const auto &sentence : E2E::FixSentences(fix, nullptr, "011226"))
    ASSERT_TRUE(program.SendNMEA(sentence));

  GeoPoint location = GeoPoint::Invalid();
  NOTAMSettings settings;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    bool have = false;
    program.OnUI([&]{
      const auto &b = GetUIBlackboard();
      have = b.Basic().location_available.IsValid();
      location = b.Basic().location;
      settings = b.GetComputerSettings().airspace.notam;
    });
    return have;
  }, 20s)) << program.Log();
  EXPECT_EQ(settings.api_base_url, server.Url("/notam.php"));
  EXPECT_EQ(settings.radius_km, 30u);

  auto outcome = std::make_shared<Outcome>();
  ASSERT_TRUE(program.OnCurl([&](CurlGlobal &curl){
    E2E::StartDetached(FetchAndStore(curl, settings, location, outcome));
  }));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return outcome->done.load(); }, 20s));

  const std::string cache_file =
    (fs::path(program.DataPath()).parent_path() / "cache" / "Zeplor" / "notams.json").string();
  {
    const std::lock_guard lock{outcome->mutex};
    ASSERT_EQ(outcome->error, "");
    ASSERT_EQ(outcome->notams.size(), 2u);
    EXPECT_EQ(outcome->notams[0].id, "A1");
    EXPECT_EQ(outcome->notams[0].geometry.type, NOTAM::NOTAMGeometry::Type::CIRCLE);
    EXPECT_NEAR(outcome->notams[0].geometry.radius_m, 3 * 1852, 1e-6);
    EXPECT_EQ(outcome->cache_path, cache_file);
  }

  /* the request named the fed position and the profile's radius */
  const std::string target = server.LastRequest().target;
  EXPECT_NEAR(QueryNumber(target, "locationLongitude"), 8.5555, 1e-6) << target;
  EXPECT_NEAR(QueryNumber(target, "locationLatitude"), 47.4582, 1e-6) << target;
  EXPECT_EQ(target.substr(target.size() - 21), "&locationRadius=16.20") << target;
  EXPECT_EQ(server.LastRequest().Header("User-Agent").rfind("Zeplor/", 0), 0u);

  EXPECT_EQ(program.Stop(), 0);

  /* the file holds the payload for that place */
  std::ifstream in(cache_file);
  std::stringstream text;
  text << in.rdbuf();
  const auto cache = boost::json::parse(text.str()).as_object();
  EXPECT_EQ(cache.at("api"), boost::json::parse(payload));
  EXPECT_EQ(cache.at("api_base_url").as_string(), server.Url("/notam.php"));
  EXPECT_EQ(cache.at("zeplor_radius_km").to_number<std::uint64_t>(), 30u);
  EXPECT_NEAR(cache.at("zeplor_location_lat").as_double(), 47.4582, 1e-5);
  EXPECT_NEAR(cache.at("zeplor_location_lon").as_double(), 8.5555, 1e-5);
}
