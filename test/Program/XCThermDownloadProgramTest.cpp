#include "support/ProgramHarness.hpp"
#include "support/FakeHttpServer.hpp"
#include "WeatherForecasts/XCTherm/XCThermDownloadGlue.hpp"
#include "Storage/Download/BackgroundDownloadProgress.hpp"
#include "Forms/Progress/ProgressWidget.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Shell/Components.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

using namespace std::chrono_literals;

namespace {

constexpr const char *P = "vertical_wind_1500amsl";
constexpr const char *PASSWORD = "s3cret-e2e";
constexpr const char *TOKEN = "tok-e2e-77";

std::string
SlicePath(int step)
{
  return fmt::format("/forecast/icon-ch/20260601/06/{:03}/{}.geojson", step, P);
}

} // namespace

TEST(ProgramXCTherm, ASpanTwoDownloadFetchesFourHoursAndRetriesA503)
{
  FakeHttpServer account, tiles;
  FakeHttpServer::Response login;
  login.body = std::string{"{\"jwtToken\":\""} + TOKEN + "\"}";
  account.Route("/api/accounts/authenticate", login);
  tiles.Route("/forecast/icon-ch/index.json", FakeHttpServer::Response{
    .body = std::string{"{\"parameters\":{\""} + P +
      "\":{\"slots\":[{\"run\":\"2026-06-01T06:00:00Z\",\"steps\":{\"min\":0,\"max\":48}}]}}}"});
  for (int step : {7, 9, 10})
    tiles.Route(SlicePath(step), FakeHttpServer::Response{.body = "{}"});
  auto burst = std::make_shared<std::atomic<unsigned>>(0);
  tiles.Route(SlicePath(8), [burst](const FakeHttpServer::Request &) {
    FakeHttpServer::Response r;
    if ((*burst)++ == 0)
      r.status = 503;
    else
      r.body = "{}";
    return r;
  });

  E2E::Program program;
  program.Profile("XCThermEmail", "pilot@example.org");
  program.Profile("XCThermPassword", PASSWORD);
  program.Profile("XCThermAccountServer", account.Url(""));
  program.Profile("XCThermTileServer", tiles.Url(""));
  ASSERT_TRUE(program.Start()) << program.Log();

  std::shared_ptr<XCThermDownloadJob> job;
  auto completed = std::make_shared<std::atomic_bool>(false);
  ASSERT_TRUE(program.OnUI([&]{
    ASSERT_NE(XCThermDownloadGlue::Get(), nullptr);
    XCThermSettings settings = GetComputerSettings().weather.xctherm;
    settings.span = 2;
    job = XCTherm::StartLayerDownload(settings, 0,
      [completed](auto){ *completed = true; }, 14);
  }));
  ASSERT_TRUE(job) << program.Log();

  /* the bar stands above the map while the run waits out the 503 */
  std::string text;
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{
      const MainWindow *w = GetMainWindow();
      const auto *top = w != nullptr
        ? dynamic_cast<const ProgressWidget *>(w->GetTopWidget()) : nullptr;
      text = top != nullptr && top->GetBar() != nullptr
        ? std::string(top->GetBar()->GetText()) : std::string{};
    });
    return text.starts_with("Downloading XC Therm");
  })) << text;

  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return completed->load(); }, 60s))
    << program.Log();
  EXPECT_FALSE(job->error);
  EXPECT_EQ(job->downloaded.load(), 4u);
  EXPECT_EQ(burst->load(), 2u) << "the 503 was retried once";

  /* the previous, present and next two hours, each once */
  for (int step : {7, 9, 10}) {
    unsigned n = 0;
    for (const auto &r : tiles.GetRequests())
      n += r.target == SlicePath(step);
    EXPECT_EQ(n, 1u) << step;
  }

  /* each secret only to its own host, and never in the log */
  for (const auto &r : tiles.GetRequests()) {
    EXPECT_EQ(r.body.find(PASSWORD), std::string::npos);
    if (r.target != "/forecast/icon-ch/index.json") {
      EXPECT_EQ(r.Header("Authorization"), std::string{"Bearer "} + TOKEN);
    }
  }
  for (const auto &r : account.GetRequests()) {
    EXPECT_EQ(r.target, "/api/accounts/authenticate");
    EXPECT_EQ(r.Header("Authorization"), "");
  }
  const std::string log = program.Log();
  EXPECT_EQ(log.find(PASSWORD), std::string::npos);
  EXPECT_EQ(log.find(TOKEN), std::string::npos);
  EXPECT_NE(log.find("slot#1 attempt 1 transient failure"), std::string::npos);
}
