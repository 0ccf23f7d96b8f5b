#include "WeatherForecasts/XCTherm/XCThermDownloadGlue.hpp"
#include "NetClient/NetTestUtil.hpp"
#include "support/LogWatch.hpp"
#include "support/TempDir.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"

#include <fmt/format.h>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace NetTest;
using TestUtil::TempDir;

namespace {

constexpr const char *P = "vertical_wind_1500amsl";
constexpr const char *PASSWORD = "s3cret-pass";

/* one run at 06 UTC, steps 0..48 */
const std::string INDEX = std::string{"{\"parameters\":{\""} + P +
  "\":{\"slots\":[{\"run\":\"2026-06-01T06:00:00Z\",\"steps\":{\"min\":0,\"max\":48}}]}}}";

std::string
SlicePath(int step)
{
  return fmt::format("/forecast/icon-ch/20260601/06/{:03}/{}.geojson", step, P);
}

std::string
SliceText(int step)
{
  return fmt::format("{{\"type\":\"FeatureCollection\",\"step\":{}}}", step);
}

/** Answers with the statuses in order, the last one repeating; 200
    carries the slice. */
struct Script {
  std::vector<unsigned> statuses;
  int step;
  std::atomic<unsigned> count{0};

  FakeHttpServer::Response Next() {
    const unsigned i = count++;
    const unsigned status = statuses[std::min<std::size_t>(i, statuses.size() - 1)];
    FakeHttpServer::Response r;
    r.status = status;
    if (status == 200)
      r.body = SliceText(step);
    return r;
  }
};

struct XCThermDownload : LoopFixture {
  TempDir dir{"xctherm-run"};
  FakeHttpServer account, tiles;
  std::optional<XCThermAPI> api;
  XCThermSettings settings{};
  std::atomic<unsigned> logins{0};
  std::mutex token_mutex;
  std::vector<std::string> slice_tokens;
  std::map<int, std::unique_ptr<Script>> scripts;

  XCThermDownload() {
    XCThermAPI::Config c;
    c.account_server = account.Url("");
    c.tile_server = tiles.Url("");
    c.data_dir = dir.c_str();
    api.emplace(std::move(c));
    api->EnsureCacheDirectory();

    account.Route("/api/accounts/authenticate",
                  [this](const FakeHttpServer::Request &) {
      FakeHttpServer::Response r;
      r.body = fmt::format("{{\"jwtToken\":\"tok-{}\"}}", ++logins);
      return r;
    });
    tiles.Route("/forecast/icon-ch/index.json", FakeHttpServer::Response{.body = INDEX});

    settings.email = "pilot@example.org";
    settings.password = PASSWORD;
    settings.span = 1;
    api->ApplySettings(settings);
  }

  /** Scripts the slice of @p step; without a script a step answers 200. */
  void Serve(int step, std::vector<unsigned> statuses) {
    auto &s = scripts[step];
    s = std::make_unique<Script>();
    s->statuses = std::move(statuses);
    s->step = step;
    Script *script = s.get();
    tiles.Route(SlicePath(step), [this, script](const FakeHttpServer::Request &r) {
      {
        const std::lock_guard lock{token_mutex};
        slice_tokens.push_back(r.Header("Authorization"));
      }
      return script->Next();
    });
  }

  std::shared_ptr<XCThermDownloadJob> Job(int start_hour) {
    return XCTherm::MakeDownloadJob(settings, 0, start_hour);
  }

  bool Run(std::shared_ptr<XCThermDownloadJob> job,
           std::chrono::steady_clock::duration second = 20ms) {
    QuietProgress progress;
    XCTherm::RunOptions options;
    options.second = second;
    options.progress = &progress;
    options.update_text = false;
    return RunTask(RunXCThermDownload(curl, *api, job, options), 30s);
  }

  unsigned Requests(int step) const {
    const auto i = scripts.find(step);
    return i == scripts.end() ? 0 : i->second->count.load();
  }
};

} // namespace

TEST(XCThermDownloadJob, SlotsCoverThePresentHour)
{
  struct Case {
    int start;
    unsigned span;
    std::vector<unsigned> hours;
  } cases[] = {
    {14, 1, {13, 14, 15}},
    {0, 2, {23, 0, 1, 2}},
    {23, 1, {22, 23, 0}},
    {12, 6, {11, 12, 13, 14, 15, 16, 17, 18}},
  };

  for (const auto &c : cases) {
    XCThermSettings s{};
    s.span = c.span;
    const auto job = XCTherm::MakeDownloadJob(s, 2, c.start);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->parameter, "vertical_wind_3000amsl");
    std::vector<unsigned> hours;
    for (unsigned i = 0; i < job->GetSlotCount(); ++i)
      hours.push_back(job->GetSlotHour(i));
    EXPECT_EQ(hours, c.hours) << c.start << "+" << c.span;
  }
}

TEST(XCThermDownloadJob, RefusedWithoutSpanOrLayer)
{
  XCThermSettings s{};
  EXPECT_FALSE(XCTherm::MakeDownloadJob(s, 0, 14)) << "span 0";
  s.span = 2;
  EXPECT_FALSE(XCTherm::MakeDownloadJob(s, -1, 14));
  EXPECT_FALSE(XCTherm::MakeDownloadJob(s, 10, 14)) << "icon-ch has 10 layers";
  s.model = 1;
  const int ukv = int(XCTherm::GetModel(1).layers.size());
  EXPECT_FALSE(XCTherm::MakeDownloadJob(s, ukv, 14));
  ASSERT_TRUE(XCTherm::MakeDownloadJob(s, ukv - 1, 14));
  EXPECT_EQ(XCTherm::MakeDownloadJob(s, 0, 14)->parameter,
            XCTherm::GetModel(1).layers[0].parameter);
  EXPECT_TRUE(XCTherm::MakeDownloadJob(s, 0, 14));
}

TEST_F(XCThermDownload, SpanOneAtFourteenFetchesThePreviousPresentAndNextHour)
{
  ASSERT_TRUE(api->EnsureAccessToken());
  for (int step : {7, 8, 9})
    Serve(step, {200});

  const auto job = Job(14);
  ASSERT_TRUE(Run(job));
  EXPECT_TRUE(job->done);
  EXPECT_FALSE(job->error);
  EXPECT_FALSE(job->some_unavailable);
  EXPECT_EQ(job->present.load(), 3u);
  EXPECT_EQ(job->downloaded.load(), 3u);
  EXPECT_EQ(job->wire_bytes.load(),
            SliceText(7).size() + SliceText(8).size() + SliceText(9).size());
  EXPECT_EQ(api->ListCachedHours(P), (std::vector<unsigned>{13, 14, 15}));
  EXPECT_EQ(api->GetSliceData(P, 14), SliceText(8));
  EXPECT_EQ(job->newest_run_date, "20260601");
  EXPECT_EQ(job->newest_run_hour, "06");

  /* a second run of the same index reuses every slice */
  const auto again = Job(14);
  ASSERT_TRUE(Run(again));
  EXPECT_EQ(again->present.load(), 3u);
  EXPECT_EQ(again->downloaded.load(), 0u);
  for (int step : {7, 8, 9})
    EXPECT_EQ(Requests(step), 1u) << step;
}

TEST_F(XCThermDownload, FailuresPerSlot)
{
  using Kind = XCThermAPIError::Kind;
  struct Case {
    const char *name;
    /* statuses of steps 7, 8 and 9 (hours 13, 14 and 15) */
    std::vector<unsigned> s7, s8, s9;
    unsigned downloaded;
    std::vector<unsigned> requests;
    std::optional<Kind> error;
    bool unavailable;
    unsigned logins;
    const char *log;
  } cases[] = {
    {"three 503s then success", {200}, {200}, {503, 503, 503, 200},
     3, {1, 1, 4}, {}, false, 1, "slot#2 attempt 3 transient failure"},
    {"five failures give the slot up", {503}, {200}, {200},
     2, {5, 1, 1}, {}, true, 1, "slot#0 giving up after 5 attempts"},
    {"a missing slot is skipped", {200}, {404}, {200},
     2, {1, 1, 1}, {}, true, 1, "slot#1: Forecast slot not available"},
    {"a 401 logs in again and retries", {200}, {401, 200}, {200},
     3, {1, 2, 1}, {}, false, 2, "token refused, logging in again"},
    {"a second 401 aborts", {200}, {401, 200}, {401},
     2, {1, 2, 1}, Kind::AUTHENTICATION, false, 2, "aborting job"},
    {"a lasting 401 aborts", {200}, {401}, {200},
     1, {1, 2, 0}, Kind::AUTHENTICATION, false, 2, "aborting job — Authentication expired"},
    {"403 aborts at once", {403}, {200}, {200},
     0, {1, 0, 0}, Kind::FORBIDDEN, false, 1, "aborting job — Access denied"},
    {"an unexpected status aborts", {200}, {418}, {200},
     1, {1, 1, 0}, Kind::OTHER, false, 1, "Unexpected HTTP 418"},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    api->DeleteParameter(P);
    logins = 0;
    api->GetSession().ForceReauthenticate();
    ASSERT_EQ(logins.load(), 1u);
    Serve(7, c.s7);
    Serve(8, c.s8);
    Serve(9, c.s9);
    slice_tokens.clear();

    TestUtil::LogWatch log;
    const auto job = Job(14);
    ASSERT_TRUE(Run(job));
    EXPECT_TRUE(job->done);
    EXPECT_EQ(job->downloaded.load(), c.downloaded);
    EXPECT_EQ(job->present.load(), c.downloaded);
    EXPECT_EQ((std::vector<unsigned>{Requests(7), Requests(8), Requests(9)}),
              c.requests);
    EXPECT_EQ(job->some_unavailable.load(), c.unavailable);
    EXPECT_EQ(logins.load(), c.logins);
    EXPECT_GE(log.Count(c.log), 1u);
    EXPECT_EQ(log.Count(PASSWORD), 0u);
    EXPECT_EQ(log.Count("tok-"), 0u);

    if (c.error) {
      ASSERT_TRUE(job->error);
      try {
        std::rethrow_exception(job->error);
      } catch (const XCThermAPIError &e) {
        EXPECT_EQ(e.kind, *c.error);
      }
    } else {
      EXPECT_FALSE(job->error);
    }

    /* after a new login the retried slot carries the new token */
    if (c.logins == 2 && !slice_tokens.empty()) {
      EXPECT_EQ(slice_tokens.back(), "Bearer tok-2");
    }
  }
}

TEST_F(XCThermDownload, ThreeRetriesCountDownFiveSecondsEach)
{
  ASSERT_TRUE(api->EnsureAccessToken());
  Serve(7, {200});
  Serve(8, {200});
  Serve(9, {503, 503, 503, 200});

  std::atomic_bool stop{false};
  std::vector<unsigned> seen;
  const auto job = Job(14);
  std::thread watch([&]{
    unsigned last = 0;
    while (!stop) {
      const unsigned c = job->countdown.load();
      if (c != last && c != 0)
        seen.push_back(c);
      last = c;
      std::this_thread::sleep_for(1ms);
    }
  });
  const bool finished = Run(job, 100ms);
  stop = true;
  watch.join();
  ASSERT_TRUE(finished);
  EXPECT_EQ(job->attempt.load(), 3u);
  EXPECT_EQ(job->countdown.load(), 0u);
  EXPECT_EQ(seen, (std::vector<unsigned>{5, 4, 3, 2, 1, 5, 4, 3, 2, 1,
                                         5, 4, 3, 2, 1}));
}

TEST_F(XCThermDownload, CancelDuringTheCountdownEndsTheRun)
{
  ASSERT_TRUE(api->EnsureAccessToken());
  Serve(7, {503});
  Serve(8, {200});
  Serve(9, {200});

  const auto job = Job(14);
  std::thread canceller([&]{
    while (job->countdown.load() == 0 && !job->done)
      std::this_thread::sleep_for(1ms);
    job->cancelled = true;
  });
  const auto t0 = std::chrono::steady_clock::now();
  const bool finished = Run(job, 1s);
  canceller.join();
  ASSERT_TRUE(finished);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 3s)
    << "the five-second countdown did not end";
  EXPECT_TRUE(job->done);
  EXPECT_FALSE(job->error);
  EXPECT_FALSE(job->some_unavailable) << "a cancel is no missing data";
  EXPECT_EQ(Requests(7), 1u);
  EXPECT_EQ(Requests(8), 0u);
  EXPECT_EQ(Requests(9), 0u);
}

TEST_F(XCThermDownload, IndexFailures)
{
  struct Case {
    const char *name;
    FakeHttpServer::Response index;
    bool no_parameters, error;
  } cases[] = {
    {"no vertical wind", {.body = "{\"parameters\":{\"temperature_2m\":{\"slots\":[]}}}"}, true, false},
    {"server error", {.status = 500}, false, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    XCThermAPI::Config config;
    config.account_server = account.Url("");
    config.tile_server = tiles.Url("");
    config.data_dir = dir.c_str();
    api.emplace(std::move(config));
    tiles.Route("/forecast/icon-ch/index.json", c.index);
    const auto job = Job(14);
    ASSERT_TRUE(Run(job));
    EXPECT_TRUE(job->done);
    EXPECT_EQ(job->no_parameters.load(), c.no_parameters);
    EXPECT_EQ(bool(job->error), c.error);
    EXPECT_EQ(job->slot.load(), 0u);
  }
}

namespace {

struct XCThermGlue : XCThermDownload {
  std::optional<XCThermDownloadGlue> glue;

  XCThermGlue() {
    XCTherm::RunOptions options;
    options.second = 20ms;
    options.update_text = false;
    static QuietProgress quiet;
    options.progress = &quiet;
    glue.emplace(curl, *api, options);
    XCThermDownloadGlue::Set(&*glue);
  }

  ~XCThermGlue() override {
    XCThermDownloadGlue::Set(nullptr);
  }

  /** Runs the loop until the run is off it, then the completion pass
      that the UI notification would run. */
  bool Finish() {
    const bool idle = RunUntil([this]{ return !glue->IsPending(); }, 20s);
    glue->OnComplete();
    return idle;
  }
};

} // namespace

TEST_F(XCThermGlue, StartLayerDownloadLogsInRunsAndCallsBack)
{
  for (int step : {7, 8, 9})
    Serve(step, {200});

  std::shared_ptr<XCThermDownloadJob> completed;
  const auto job = XCTherm::StartLayerDownload(settings, 0,
    [&](std::shared_ptr<XCThermDownloadJob> j){ completed = std::move(j); }, 14);
  ASSERT_TRUE(job);
  EXPECT_EQ(logins.load(), 1u) << "the login comes before the run";
  EXPECT_TRUE(glue->IsBusy());

  /* a second start while busy is ignored */
  EXPECT_FALSE(XCTherm::StartLayerDownload(settings, 1, {}, 14));
  EXPECT_FALSE(glue->Start(XCTherm::MakeDownloadJob(settings, 1, 14), {}));
  EXPECT_EQ(logins.load(), 1u) << "no login while a run uses the token";

  ASSERT_TRUE(Finish());
  ASSERT_EQ(completed, job);
  EXPECT_TRUE(job->done);
  EXPECT_EQ(job->downloaded.load(), 3u);
  EXPECT_EQ(Requests(7) + Requests(8) + Requests(9), 3u);
  EXPECT_FALSE(glue->GetJob());
}

TEST_F(XCThermGlue, NoStartBetweenTheRunsEndAndItsCompletionPass)
{
  for (int step : {7, 8, 9})
    Serve(step, {200});
  ASSERT_TRUE(api->EnsureAccessToken());

  std::vector<std::shared_ptr<XCThermDownloadJob>> completed;
  const auto record = [&](std::shared_ptr<XCThermDownloadJob> j) {
    completed.push_back(std::move(j));
  };
  const auto first = Job(14);
  ASSERT_TRUE(glue->Start(first, record));
  ASSERT_TRUE(RunUntil([this]{ return !glue->IsPending(); }, 20s));

  /* the loop is done with it; the UI thread has not yet heard */
  EXPECT_TRUE(glue->IsBusy());
  const auto second = Job(14);
  EXPECT_FALSE(glue->Start(second, record));
  EXPECT_FALSE(XCTherm::StartLayerDownload(settings, 0, record, 14));
  EXPECT_EQ(glue->GetJob(), first);

  glue->OnComplete();
  ASSERT_EQ(completed.size(), 1u);
  EXPECT_EQ(completed[0], first);
  EXPECT_TRUE(first->done);
  EXPECT_FALSE(glue->IsBusy());

  /* and the next start now runs to its own end */
  ASSERT_TRUE(glue->Start(second, record));
  ASSERT_TRUE(Finish());
  ASSERT_EQ(completed.size(), 2u);
  EXPECT_EQ(completed[1], second);
  EXPECT_TRUE(second->done);
}

TEST_F(XCThermGlue, RefusedStarts)
{
  XCThermSettings no_span = settings;
  no_span.span = 0;
  XCThermSettings no_password = settings;
  no_password.password.clear();

  TestUtil::LogWatch log;
  EXPECT_FALSE(XCTherm::StartLayerDownload(no_span, 0, {}, 14));
  EXPECT_FALSE(XCTherm::StartLayerDownload(no_password, 0, {}, 14));
  EXPECT_EQ(logins.load(), 0u);

  account.Route("/api/accounts/authenticate", FakeHttpServer::Response{.status = 401});
  EXPECT_FALSE(XCTherm::StartLayerDownload(settings, 0, {}, 14));
  EXPECT_EQ(log.Count("xctherm: cannot start download — auth failed"), 1u);
  EXPECT_FALSE(glue->IsBusy());

  EXPECT_FALSE(glue->Start(nullptr, {}));
  EXPECT_EQ(log.Count("xctherm: Start() called with null job"), 1u);
}

TEST_F(XCThermGlue, CancelStopsTheRunAndStopDropsTheCallback)
{
  ASSERT_TRUE(api->EnsureAccessToken());
  Serve(7, {503});

  bool called = false;
  const auto job = XCTherm::MakeDownloadJob(settings, 0, 14);
  ASSERT_TRUE(glue->Start(job, [&](auto){ called = true; }));
  ASSERT_TRUE(RunUntil([&]{ return job->countdown.load() != 0; }));
  glue->Stop();
  ASSERT_TRUE(Finish());
  EXPECT_TRUE(job->done);
  EXPECT_TRUE(job->cancelled);
  EXPECT_FALSE(called);
  EXPECT_EQ(Requests(7), 1u);
  EXPECT_EQ(Requests(8), 0u);
}

TEST_F(XCThermGlue, FetchIndexCallsBackOnce)
{
  unsigned calls = 0;
  glue->FetchIndex([&]{ ++calls; });
  EXPECT_EQ(calls, 0u);
  ASSERT_TRUE(Finish());
  EXPECT_EQ(calls, 1u);
  EXPECT_TRUE(api->IsIndexReady());

  /* ready: at once, without a request */
  const auto before = tiles.CountRequests();
  glue->FetchIndex([&]{ ++calls; });
  EXPECT_EQ(calls, 2u);
  EXPECT_EQ(tiles.CountRequests(), before);
}
