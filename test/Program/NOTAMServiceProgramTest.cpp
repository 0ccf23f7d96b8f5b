// The NOTAM service in the running program: NMEA fed over TCP, the
// NOTAMs of a proxy on 127.0.0.1 turned into airspaces beside those of
// the airspace file, a refetch after a move once the spacing passed (the
// glue's clocks moved by the test), a failure that keeps them, and the
// next start that replays the cache without a request.

#include "support/ProgramHarness.hpp"
#include "support/FakeHttpServer.hpp"
#include "support/TempDir.hpp"
#include "NOTAM/NOTAMGlue.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Shell/OnlineServiceGlue.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/NMEAInfo.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const std::string openair = ZEPLOR_SHARED_DATA_DIR "/airspace/sample.txt";

std::string
Notam(std::string_view id, double lon, double lat, std::string_view qcode = "QWPLW")
{
  return R"({"type":"Feature","properties":{"coreNOTAMData":{"notam":{"id":")" +
    std::string(id) + R"(","selectionCode":")" + std::string(qcode) +
    R"(","number":")" + std::string(id) +
    R"(/26","lastUpdated":"2026-12-01T10:00:00Z","radius":"3",)"
    R"("effectiveEnd":"PERM","minimumFL":"000","maximumFL":"045"}}},)"
    R"("geometry":{"type":"Point","coordinates":[)" + std::to_string(lon) +
    "," + std::to_string(lat) + "]}}";
}

/** The proxy: two NOTAMs first, three from the second answer on; the
    status can be switched. */
struct Proxy {
  FakeHttpServer server;
  std::atomic<unsigned> status{200};
  std::atomic<unsigned> answers{0};

  Proxy() {
    server.Route("/notam.php", [this](const FakeHttpServer::Request &) {
      const unsigned n = ++answers;
      std::string body = R"({"items":[)" + Notam("A1", 8.56, 47.46) + "," +
        Notam("A2", 8.6, 47.5);
      if (n > 1)
        body += "," + Notam("B1", 8.55, 47.25, "QRTCA");
      body += "]}";
      return FakeHttpServer::Response{.status = status.load(),
                                      .headers = {{"Content-Type", "application/json"}},
                                      .body = body};
    });
  }

  std::string Url() const {
    return server.Url("/notam.php");
  }
};

/** The clocks that the test moves for the running glue. */
struct Clocks {
  std::atomic<std::int64_t> offset_s{0};
};

struct Counts {
  unsigned notam = 0, file = 0;
  bool notam_typed = true;
};

Counts
CountAirspaces(E2E::Program &program)
{
  Counts c;
  program.OnUI([&]{
    if (data_components == nullptr || !data_components->airspaces)
      return;
    for (const Airspace &a : data_components->airspaces->QueryAll()) {
      const auto &airspace = a.GetAirspace();
      if (airspace.GetType() == AbstractAirspace::NOTAM_TYPE) {
        ++c.notam;
        c.notam_typed = c.notam_typed &&
          airspace.GetClass() == AirspaceClass::UNCLASSIFIED &&
          airspace.GetNotamKey().has_value();
      } else
        ++c.file;
    }
  });
  return c;
}

void
Configure(E2E::Program &program, const Proxy &proxy)
{
  program.ProfileUtc();
  program.Profile("NOTAMEnabled", "1");
  program.Profile("NOTAMApiUrl", proxy.Url());
  program.Profile("NOTAMRadius", "30");
  program.Profile("NOTAMRefreshInterval", "30");
  program.AddFile(openair, "", "sample.txt");
  program.Profile("AdditionalAirspaceFile", program.DataPath() + "/sample.txt");
}

void
SendFix(E2E::Program &program, unsigned time, double lat, double lon)
{
  const E2E::IgcFix fix{.time = time, .latitude = lat, .longitude = lon,
                        .pressure_altitude = 900, .gps_altitude = 900,
                        .valid = true};
  for (const auto &sentence : E2E::FixSentences(fix, nullptr, "011226"))
    ASSERT_TRUE(program.SendNMEA(sentence));
}

double
QueryNumber(const std::string &target, const std::string &name)
{
  const auto p = target.find(name + "=");
  if (p == target.npos)
    return std::nan("");
  return std::stod(target.substr(p + name.size() + 1));
}

fs::path
CacheFile(E2E::Program &program)
{
  return fs::path(program.DataPath()).parent_path() / "cache" / "Zeplor" / "notams.json";
}

} // namespace

TEST(ProgramNOTAMService, NOTAMsBecomeAirspacesAndFollowTheAircraft)
{
  Proxy proxy;
  auto clocks = std::make_shared<Clocks>();
  std::string cache;

  {
    E2E::Program program;
    Configure(program, proxy);
    ASSERT_TRUE(program.Start()) << program.Log();
    ASSERT_TRUE(program.WaitForDevice()) << program.Log();

    const unsigned file_airspaces = CountAirspaces(program).file;
    ASSERT_GT(file_airspaces, 0u);
    EXPECT_EQ(CountAirspaces(program).notam, 0u);

    /* the glue runs on the clocks of the test from now on */
    ASSERT_TRUE(program.OnUI([clocks]{
      NOTAMGlue *glue = GetNOTAMGlue();
      ASSERT_NE(glue, nullptr);
      glue->SetClocks([clocks]{ return std::chrono::steady_clock::now() +
                                  std::chrono::seconds{clocks->offset_s.load()}; },
                      [clocks]{ return std::chrono::system_clock::now() +
                                  std::chrono::seconds{clocks->offset_s.load()}; });
    }));

    /* the first fix near Zurich: the NOTAMs appear as airspaces */
    SendFix(program, 36000, 47.4582, 8.5555);
    ASSERT_TRUE(E2E::Program::WaitFor([&]{
      return CountAirspaces(program).notam == 2;
    }, 30s)) << program.Log();
    Counts c = CountAirspaces(program);
    EXPECT_EQ(c.file, file_airspaces);
    EXPECT_TRUE(c.notam_typed);
    EXPECT_EQ(proxy.server.CountRequests(), 1u);
    EXPECT_NEAR(QueryNumber(proxy.server.LastRequest().target, "locationLatitude"),
                47.4582, 1e-6);

    /* 23 km south, more than half the radius: nothing before the 120 s
       since the last start have passed, then a new fetch there */
    SendFix(program, 36010, 47.25, 8.55);
    ASSERT_TRUE(E2E::Program::WaitFor([&]{
      bool there = false;
      program.OnUI([&]{
        there = std::abs(GetUIBlackboard().Basic().location.latitude.Degrees() - 47.25) < 1e-6;
      });
      return there;
    }, 20s));
    EXPECT_EQ(proxy.server.CountRequests(), 1u);

    clocks->offset_s += 121;
    ASSERT_TRUE(E2E::Program::WaitFor([&]{
      return CountAirspaces(program).notam == 3;
    }, 30s)) << program.Log();
    EXPECT_EQ(proxy.server.CountRequests(), 2u);
    EXPECT_NEAR(QueryNumber(proxy.server.LastRequest().target, "locationLatitude"),
                47.25, 1e-6);
    EXPECT_EQ(CountAirspaces(program).file, file_airspaces);

    /* the data expires, the proxy fails: the NOTAMs held stay */
    proxy.status = 500;
    clocks->offset_s += 31 * 60;
    ASSERT_TRUE(E2E::Program::WaitFor([&]{
      return program.Log().find("NOTAM: Fetch failed, scheduling retry in 30 seconds") !=
        std::string::npos;
    }, 30s)) << program.Log();
    c = CountAirspaces(program);
    EXPECT_EQ(c.notam, 3u);
    EXPECT_EQ(c.file, file_airspaces);

    /* the pilot hides the restricted-area codes: that airspace goes, the
       list is stored */
    std::string stored;
    ASSERT_TRUE(program.OnUI([&]{
      GetComputerSettings().airspace.notam.hidden_qcodes = "qa, QRT";
      ApplyNOTAMQCodeFilter();
      if (const char *v = Profile::Get("NOTAMHiddenQCodes"))
        stored = v;
    }));
    EXPECT_EQ(stored, "qa, QRT");
    c = CountAirspaces(program);
    EXPECT_EQ(c.notam, 2u);
    EXPECT_EQ(c.file, file_airspaces);

    EXPECT_EQ(program.Stop(), 0);
    cache = TestUtil::ReadFile(CacheFile(program));
  }

  /* the next start applies the saved file before any fix, and asks the
     proxy nothing */
  ASSERT_FALSE(cache.empty());
  const std::size_t requests = proxy.server.CountRequests();
  proxy.status = 200;

  E2E::Program next;
  Configure(next, proxy);
  fs::create_directories(CacheFile(next).parent_path());
  TestUtil::WriteFile(CacheFile(next), cache);
  ASSERT_TRUE(next.Start()) << next.Log();

  const Counts c = CountAirspaces(next);
  EXPECT_EQ(c.notam, 3u);
  EXPECT_GT(c.file, 0u);
  std::size_t held = 0;
  ASSERT_TRUE(next.OnUI([&]{
    if (const NOTAMGlue *glue = GetNOTAMGlue())
      held = glue->GetNOTAMs().size();
  }));
  EXPECT_EQ(held, 3u);
  EXPECT_EQ(proxy.server.CountRequests(), requests);
  EXPECT_EQ(next.Stop(), 0);
}
