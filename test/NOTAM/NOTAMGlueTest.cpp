// The NOTAM glue with a real I/O thread, a proxy on 127.0.0.1, a real
// airspace database and the UI thread's queue pumped by the test; the
// glue's clocks are moved by the test instead of sleeping.

#include "NOTAMTestUtil.hpp"
#include "Geodata/Airspace/AirspaceTestUtil.hpp"
#include "support/FakeHttpServer.hpp"
#include "support/TempDir.hpp"
#include "NOTAM/NOTAMGlue.hpp"
#include "NOTAM/NOTAMCache.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "NetClient/Curl/Global.hpp"
#include "NetClient/Curl/Limits.hpp"
#include "Toolkit/Window/EventLoop.hpp"
#include "Toolkit/Window/EventQueue.hpp"
#include "Foundation/OS/Event/AsioThread.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace NOTAMTest;
using namespace std::chrono_literals;
using TestUtil::LogWatch;

namespace {

const GeoPoint zurich = GeoPoint::FromDegrees(8.55, 47.46);
/* about 33 km from Zurich: more than half of a 50-km radius */
const GeoPoint lucerne = GeoPoint::FromDegrees(8.31, 47.05);
/* about 200 km away */
const GeoPoint geneva = GeoPoint::FromDegrees(6.14, 46.2);

std::string
ThreeNOTAMs()
{
  const char *perm = R"("effectiveEnd":"PERM","radius":"3")";
  return Payload({Feature("A1", perm, R"({"type":"Point","coordinates":[8.56,47.46]})"),
                  Feature("A2", perm, R"({"type":"Point","coordinates":[8.6,47.5]})"),
                  Feature("A3", perm, R"({"type":"Point","coordinates":[8.3,47.05]})")});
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

/** What the listeners were told. */
struct Listener final : NOTAMListener {
  unsigned changed = 0;
  std::vector<NOTAMLoadNotification> loaded;
  std::function<void()> on_changed;

  void OnNOTAMsChanged() override {
    ++changed;
    if (on_changed)
      on_changed();
  }

  void OnNOTAMsLoaded(const NOTAMLoadNotification &n) override {
    loaded.push_back(n);
  }
};

/** The proxy's answers: status and body switchable, and a gate that
    holds the answer until the test opens it. */
struct Proxy {
  FakeHttpServer server;
  std::mutex mutex;
  std::condition_variable cond;
  unsigned status = 200;
  std::string body = ThreeNOTAMs();
  FakeHttpServer::Mode mode = FakeHttpServer::Mode::NORMAL;
  bool gate_closed = false;
  unsigned answered = 0;
  /** the answer to a POST (a delta request); empty: as a GET */
  std::optional<std::pair<unsigned, std::string>> post;

  Proxy() {
    server.Route("/notam.php", [this](const FakeHttpServer::Request &request) {
      std::unique_lock lock{mutex};
      cond.wait(lock, [this]{ return !gate_closed; });
      const bool delta = request.method == "POST" && post;
      FakeHttpServer::Response r{.status = delta ? post->first : status,
                                 .headers = {{"Content-Type", "application/json"}},
                                 .body = delta ? post->second : body,
                                 .mode = mode, .drip_size = 4096};
      ++answered;
      cond.notify_all();
      return r;
    });
  }

  ~Proxy() noexcept {
    Open();
  }

  void Set(unsigned _status, std::string _body = ThreeNOTAMs()) {
    const std::lock_guard lock{mutex};
    status = _status;
    body = std::move(_body);
  }

  void SetMode(FakeHttpServer::Mode _mode, std::string _body) {
    const std::lock_guard lock{mutex};
    mode = _mode;
    body = std::move(_body);
  }

  void SetPost(unsigned _status, std::string _body) {
    const std::lock_guard lock{mutex};
    post.emplace(_status, std::move(_body));
  }

  void Close() {
    const std::lock_guard lock{mutex};
    gate_closed = true;
  }

  void Open() {
    const std::lock_guard lock{mutex};
    gate_closed = false;
    cond.notify_all();
  }

  bool WaitAnswered(unsigned n) {
    std::unique_lock lock{mutex};
    return cond.wait_for(lock, 20s, [&]{ return answered >= n; });
  }
};

struct NOTAMGlueTest : DataFixture {
  std::optional<EventQueue> queue;
  std::optional<UI::EventLoop> ui;
  AsioThread io;
  Proxy proxy;

  std::atomic<std::int64_t> wall_offset{0}, steady_offset{0};
  /* the glue's clocks stand still but for Advance(): its spacing and
     intervals are checked to the second, whatever the machine's load */
  const std::chrono::steady_clock::time_point steady_base =
    std::chrono::steady_clock::now();
  const TimePoint wall_base = std::chrono::system_clock::now();

  AirspaceTest::Parsed db;
  std::size_t file_airspaces = 0;

  NOTAMSettings settings;
  std::unique_ptr<NOTAMGlue> glue;
  Listener listener;

  void SetUp() override {
    queue.emplace();
    ui.emplace(*queue);
    io.Start();
    CreateCurlGlobal(io.GetEventLoop());

    AirspaceTest::ParseText(db, TestUtil::ReadFile(ZEPLOR_SHARED_DATA_DIR
                                                   "/airspace/sample.txt"));
    file_airspaces = db.airspaces.GetSize();

    settings.SetDefaults();
    settings.enabled = true;
    settings.api_base_url = proxy.server.Url("/notam.php");
  }

  void TearDown() override {
    proxy.Open();
    glue.reset();
    DrainCurl();
    io.Stop();
    ui.reset();
    queue.reset();
  }

  void MakeGlue() {
    glue = std::make_unique<NOTAMGlue>(settings, *global_curl);
    glue->SetClocks([this]{ return steady_base +
                              std::chrono::seconds{steady_offset.load()}; },
                    [this]{ return WallNow(); });
    glue->SetAirspaces(&db.airspaces);
    glue->AddListener(listener);
  }

  TimePoint WallNow() const {
    return wall_base + std::chrono::seconds{wall_offset.load()};
  }

  /** Moves both clocks on. */
  void Advance(std::chrono::seconds s) {
    wall_offset += s.count();
    steady_offset += s.count();
  }

  void Tick(GeoPoint location) {
    glue->OnTimer(location, WallNow());
  }

  void DispatchPending() {
    SDL_Event event;
    while (queue->Poll(event))
      ui->Dispatch(event);
  }

  bool DispatchUntil(const std::function<bool()> &condition) {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > end)
        return false;
      DispatchPending();
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  bool WaitLoaded(std::size_t n) {
    return DispatchUntil([&]{ return listener.loaded.size() >= n; });
  }

  bool WaitIdle() {
    return DispatchUntil([&]{ return !glue->IsLoading(); });
  }

  unsigned NOTAMAirspaces() const {
    unsigned n = 0;
    for (const Airspace &a : db.airspaces.QueryAll())
      if (a.GetAirspace().GetType() == AbstractAirspace::NOTAM_TYPE)
        ++n;
    return n;
  }

  std::size_t Requests() const {
    return proxy.server.CountRequests();
  }

  fs::path CacheFile() const {
    return temp.cache / "notams.json";
  }

  /** A cache file as a load stores it, @p edit applied to its JSON. */
  void WriteCache(GeoPoint location, unsigned radius_km,
                  const std::function<void(boost::json::object &)> &edit = {}) {
    NOTAMCache::SaveToFile(NOTAMCache::GetWritePath(),
                           boost::json::parse(ThreeNOTAMs()), location,
                           radius_km, settings.refresh_interval_min,
                           settings.api_base_url.c_str());
    /* saved at the glue's time, not the machine's */
    auto json = boost::json::parse(TestUtil::ReadFile(CacheFile())).as_object();
    json["zeplor_timestamp"] = std::chrono::duration_cast<std::chrono::seconds>(
      wall_base.time_since_epoch()).count();
    if (edit)
      edit(json);
    std::ofstream(CacheFile()) << boost::json::serialize(json);
  }
};

} // namespace

/* One case per reason the start-up replay refuses a cache file, and the
   two that apply it. */
TEST_F(NOTAMGlueTest, StartupReplay)
{
  struct Case {
    const char *what;
    bool write = true;
    std::function<void(boost::json::object &)> edit{};
    std::function<void(NOTAMSettings &)> configure{};
    std::int64_t age_s = 0;
    GeoPoint position = zurich;
    const char *line = nullptr;
    bool applied = false;
  };


  const Case cases[] = {
    {.what = "disabled", .configure = [](NOTAMSettings &s) { s.enabled = false; }},
    {.what = "no file", .write = false, .line = "NOTAM: No cached NOTAMs to apply"},
    {.what = "no timestamp",
     .edit = [](boost::json::object &o) { o["zeplor_timestamp"] = 0; },
     .line = "NOTAM: Startup cache replay skipped - missing timestamp metadata"},
    {.what = "expired", .age_s = 30 * 60 + 1,
     .line = "NOTAM: Startup cache replay skipped - cached data is expired"},
    {.what = "other URL",
     .configure = [](NOTAMSettings &s) { s.api_base_url = "http://127.0.0.1:1/other.php"; },
     .line = "NOTAM: Startup cache replay skipped - cached API endpoint differs"},
    {.what = "radius 50 against 60",
     .configure = [](NOTAMSettings &s) { s.radius_km = 60; },
     .line = "NOTAM: Startup cache replay skipped - cached radius 50 km does not match current radius 60 km"},
    {.what = "no location",
     .edit = [](boost::json::object &o) {
       o.erase("zeplor_location_lat");
       o.erase("zeplor_location_lon");
     },
     .line = "NOTAM: Startup cache replay skipped - missing location metadata"},
    {.what = "outside coverage", .position = geneva,
     .line = "NOTAM: Startup cache replay skipped - current location outside cached coverage"},
    {.what = "no fix yet", .position = GeoPoint::Invalid(),
     .line = "NOTAM: Loaded 3 NOTAMs from cache for startup", .applied = true},
    {.what = "within coverage", .age_s = 29 * 60, .position = lucerne,
     .line = "NOTAM: Loaded 3 NOTAMs from cache for startup", .applied = true},
  };

  const NOTAMSettings defaults = settings;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    fs::remove(CacheFile(), ec);
    settings = defaults;
    if (c.write)
      WriteCache(zurich, 50, c.edit);
    if (c.configure)
      c.configure(settings);
    wall_offset = c.age_s;

    AirspaceTest::Parsed fresh;
    AirspaceTest::ParseText(fresh, TestUtil::ReadFile(ZEPLOR_SHARED_DATA_DIR
                                                      "/airspace/sample.txt"));
    listener = {};
    MakeGlue();

    const LogWatch log;
    EXPECT_EQ(glue->ReplayStartupCache(fresh.airspaces, c.position), c.applied);
    if (c.line != nullptr) {
      EXPECT_EQ(log.Count(c.line), 1u);
    }
    const bool skipped = c.line != nullptr &&
      std::string_view{c.line}.starts_with("NOTAM: Startup cache replay skipped");
    EXPECT_EQ(log.Count("NOTAM: Startup cache replay skipped"), skipped ? 1u : 0u);

    unsigned notams = 0;
    for (const Airspace &a : fresh.airspaces.QueryAll())
      notams += a.GetAirspace().GetType() == AbstractAirspace::NOTAM_TYPE;
    EXPECT_EQ(notams, c.applied ? 3u : 0u);
    EXPECT_EQ(fresh.airspaces.GetSize(), file_airspaces + notams);
    EXPECT_EQ(glue->GetNOTAMs().size(), c.applied ? 3u : 0u);

    DispatchPending();
    EXPECT_EQ(listener.changed, c.applied ? 1u : 0u);

    /* an applied file is fresh for its place: the first tick there
       loads nothing */
    if (c.applied) {
      EXPECT_FALSE(glue->IsCacheExpired());
      EXPECT_EQ(glue->GetCacheRadius(), 50u);
      Tick(zurich);
      EXPECT_FALSE(glue->IsLoading());
    }
    glue.reset();
  }

  EXPECT_EQ(Requests(), 0u);
}

/* The main timer's decisions: the first tick without a cache loads;
   within 120 s of a load start nothing starts, even after a long move;
   a move beyond half the radius loads at the first tick after that; a
   load within the interval reads the file instead of fetching. */
TEST_F(NOTAMGlueTest, TimerRefresh)
{
  MakeGlue();
  Tick(zurich);
  ASSERT_TRUE(glue->IsLoading());
  ASSERT_TRUE(WaitLoaded(1)) << "first load";
  /* the data reaches the listeners before the load has ended */
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(listener.loaded[0].success);
  EXPECT_FALSE(listener.loaded[0].report_success);
  EXPECT_EQ(listener.loaded[0].count, 3u);
  EXPECT_EQ(listener.changed, 1u);
  EXPECT_EQ(NOTAMAirspaces(), 3u);
  EXPECT_EQ(db.airspaces.GetSize(), file_airspaces + 3);
  EXPECT_EQ(Requests(), 1u);
  EXPECT_EQ(proxy.server.LastRequest().method, "GET");
  EXPECT_TRUE(fs::is_regular_file(CacheFile()));
  EXPECT_FALSE(glue->IsCacheExpired());

  /* a long move within the spacing */
  Advance(119s);
  Tick(geneva);
  EXPECT_FALSE(glue->IsLoading());

  /* fresh data where it was fetched: nothing to do */
  Advance(2s);
  Tick(zurich);
  EXPECT_FALSE(glue->IsLoading());

  /* more than half the radius away: a new load, without the known ids */
  {
    const LogWatch log;
    Tick(lucerne);
    ASSERT_TRUE(glue->IsLoading());
    ASSERT_TRUE(WaitLoaded(2));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Requests(), 2u);
    EXPECT_EQ(proxy.server.LastRequest().method, "GET");
    EXPECT_EQ(log.Count("NOTAM: Attempting delta fetch"), 0u);
    EXPECT_EQ(NOTAMAirspaces(), 3u);
    EXPECT_EQ(db.airspaces.GetSize(), file_airspaces + 3);
  }

  /* a load within the interval reads the saved file */
  Advance(29min);
  {
    const LogWatch log;
    glue->StartLoad(lucerne);
    ASSERT_TRUE(WaitLoaded(3));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Requests(), 2u);
    EXPECT_EQ(log.Count("NOTAM: Cache is still valid, attempting to load from cache"), 1u);
    EXPECT_EQ(log.Count("NOTAM: Using cached data, fetch complete"), 1u);
  }

  /* once the interval since the file was saved passed, the data has
     expired: reading the file did not make it younger */
  Advance(2min);
  Tick(lucerne);
  ASSERT_TRUE(glue->IsLoading());
  ASSERT_TRUE(WaitLoaded(4));
  EXPECT_EQ(Requests(), 3u);
}

TEST_F(NOTAMGlueTest, IntervalZeroNeverLoadsByItself)
{
  settings.refresh_interval_min = 0;
  MakeGlue();
  for (int i = 0; i < 3; ++i) {
    Tick(i % 2 ? geneva : zurich);
    Advance(1h);
  }
  EXPECT_FALSE(glue->IsLoading());
  EXPECT_EQ(Requests(), 0u);

  /* a failed manual refresh schedules no retry */
  proxy.Set(500);
  EXPECT_TRUE(glue->StartManualRefresh(zurich, false));
  ASSERT_TRUE(WaitLoaded(1));
  EXPECT_FALSE(listener.loaded[0].success);
  EXPECT_FALSE(glue->IsRetryPending());
}

/* A failure keeps the held NOTAMs, is reported once until a success
   with new data, and is retried at the first tick 30 s or more later,
   which the 120-s spacing does not hold back. */
TEST_F(NOTAMGlueTest, FailureAndRetry)
{
  MakeGlue();
  Tick(zurich);
  ASSERT_TRUE(WaitLoaded(1));
  ASSERT_EQ(NOTAMAirspaces(), 3u);

  proxy.Set(500);
  Advance(31min);
  {
    const LogWatch log;
    Tick(zurich);
    ASSERT_TRUE(WaitLoaded(2));
    EXPECT_EQ(log.Count("NOTAM: Fetch failed, scheduling retry in 30 seconds"), 1u);
    EXPECT_EQ(log.Count("NOTAM: Keeping existing NOTAMs after fetch error"), 1u);
  }
  EXPECT_FALSE(listener.loaded[1].success);
  EXPECT_TRUE(listener.loaded[1].report_failure);
  EXPECT_TRUE(glue->IsRetryPending());
  EXPECT_EQ(NOTAMAirspaces(), 3u);
  EXPECT_EQ(glue->GetNOTAMs().size(), 3u);

  Advance(29s);
  Tick(zurich);
  EXPECT_FALSE(glue->IsLoading());

  {
    const LogWatch log;
    Advance(1s);
    Tick(zurich);
    EXPECT_EQ(log.Count("NOTAM: Retry timer fired, attempting fetch again"), 1u);
    ASSERT_TRUE(glue->IsLoading());
  }
  ASSERT_TRUE(WaitLoaded(3));
  EXPECT_FALSE(listener.loaded[2].success);
  EXPECT_FALSE(listener.loaded[2].report_failure);
  /* each failed load tried a delta first, then the full list */
  EXPECT_EQ(Requests(), 5u);

  /* success with new data arms the report again */
  proxy.Set(200);
  Advance(30s);
  Tick(zurich);
  ASSERT_TRUE(WaitLoaded(4));
  EXPECT_TRUE(listener.loaded[3].success);
  EXPECT_FALSE(glue->IsRetryPending());

  proxy.Set(500);
  EXPECT_TRUE(glue->StartManualRefresh(zurich, false));
  ASSERT_TRUE(WaitLoaded(5));
  EXPECT_FALSE(listener.loaded[4].success);
  EXPECT_TRUE(listener.loaded[4].report_failure);
}

/* A proxy that stalls after its headers, or sends more than the answer
   cap without announcing a length, fails the load within the time-out:
   the held NOTAMs stay and the retry rule applies. */
TEST_F(NOTAMGlueTest, StalledOrOversizedAnswerKeepsTheHeld)
{
  MakeGlue();
  Tick(zurich);
  ASSERT_TRUE(WaitLoaded(1));
  ASSERT_EQ(NOTAMAirspaces(), 3u);

  const TestSeam<Curl::Limits(Curl::RequestKind)>::Scoped short_limits{
    Curl::limits_for, [](Curl::RequestKind){
      return Curl::Limits{3s, 10, 1s, 64u << 10};
    }};

  const struct {
    FakeHttpServer::Mode mode;
    std::string body;
  } cases[] = {
    {FakeHttpServer::Mode::HANG, ThreeNOTAMs()},
    /* valid JSON, padded past the cap */
    {FakeHttpServer::Mode::CHUNKED, ThreeNOTAMs() + std::string(100000, ' ')},
  };

  std::size_t loads = 1;
  for (const auto &c : cases) {
    proxy.SetMode(c.mode, c.body);
    Advance(31min);
    const auto start = std::chrono::steady_clock::now();
    Tick(zurich);
    ASSERT_TRUE(WaitLoaded(++loads));
    /* a delta request and the full one, each ended by the limits */
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_FALSE(listener.loaded.back().success);
    EXPECT_TRUE(glue->IsRetryPending());
    EXPECT_EQ(NOTAMAirspaces(), 3u);
    EXPECT_EQ(glue->GetNOTAMs().size(), 3u);
  }
}

/* A manual refresh during a load is queued; the running load's data is
   converted without a notification, then the forced load runs for the
   requested position and tries a delta; its success is reported. */
TEST_F(NOTAMGlueTest, ManualRefreshQueuedDuringLoad)
{
  MakeGlue();
  proxy.Close();
  Tick(zurich);
  ASSERT_TRUE(proxy.server.WaitForRequests(1));

  glue->RequestSuccessReport();
  EXPECT_TRUE(glue->StartManualRefresh(GeoPoint::FromDegrees(8.56, 47.47), false));
  EXPECT_TRUE(glue->IsRefreshQueued());

  const LogWatch log;
  proxy.Open();
  ASSERT_TRUE(WaitLoaded(1));
  EXPECT_EQ(log.Count("NOTAM: Starting queued forced refresh"), 1u);
  EXPECT_EQ(log.Count("NOTAM: Attempting delta fetch with 3 known IDs"), 1u);
  EXPECT_EQ(log.Count("NOTAM: Full response accepted (total=3)"), 1u);
  EXPECT_EQ(Requests(), 2u);
  EXPECT_EQ(proxy.server.LastRequest().method, "POST");
  EXPECT_NEAR(QueryNumber(proxy.server.LastRequest().target, "locationLatitude"),
              47.47, 1e-9);

  ASSERT_EQ(listener.loaded.size(), 1u);
  EXPECT_TRUE(listener.loaded[0].success);
  EXPECT_TRUE(listener.loaded[0].report_success);
  EXPECT_EQ(listener.changed, 2u);
  EXPECT_EQ(NOTAMAirspaces(), 3u);
}

/* Results that became stale while they were fetched: switched off with
   a refresh queued ends quietly (no failure, no retry); a radius change
   drops the result without a log line and writes no file; a shutdown
   calls no listener. */
TEST_F(NOTAMGlueTest, StaleResults)
{
  MakeGlue();

  {
    proxy.Close();
    proxy.Set(500);
    Tick(zurich);
    ASSERT_TRUE(proxy.server.WaitForRequests(1));
    EXPECT_TRUE(glue->StartManualRefresh(zurich, false));
    NOTAMSettings off = settings;
    off.enabled = false;
    glue->SetSettings(off);

    const LogWatch log;
    proxy.Open();
    ASSERT_TRUE(proxy.WaitAnswered(1));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(log.Count("NOTAM: Ignoring stale fetch error"), 1u);
    EXPECT_EQ(log.Count("NOTAM: Fetch failed"), 0u);
    EXPECT_FALSE(glue->IsRetryPending());
    EXPECT_FALSE(glue->IsRefreshQueued());
    DispatchPending();
    EXPECT_TRUE(listener.loaded.empty());
    glue->SetSettings(settings);
  }

  {
    proxy.Set(200);
    proxy.Close();
    glue->StartLoad(zurich);
    ASSERT_TRUE(proxy.server.WaitForRequests(2));
    NOTAMSettings wider = settings;
    wider.radius_km = 80;
    glue->SetSettings(wider);

    const LogWatch log;
    proxy.Open();
    ASSERT_TRUE(proxy.WaitAnswered(2));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(log.Count("NOTAM: Error"), 0u);
    EXPECT_EQ(log.Count("NOTAM: Saving NOTAM cache"), 0u);
    EXPECT_FALSE(fs::exists(CacheFile()));
    EXPECT_TRUE(glue->GetNOTAMs().empty());
    DispatchPending();
    EXPECT_TRUE(listener.loaded.empty());
    EXPECT_EQ(listener.changed, 0u);
  }

  {
    proxy.Close();
    glue->StartLoad(zurich);
    ASSERT_TRUE(proxy.server.WaitForRequests(3));
    glue->Shutdown();
    glue->Shutdown();
    EXPECT_FALSE(glue->IsLoading());
    proxy.Open();
    ASSERT_TRUE(proxy.WaitAnswered(3));

    /* nothing may start or call a listener any more */
    glue->StartLoad(zurich);
    EXPECT_FALSE(glue->StartManualRefresh(zurich, false));
    Tick(zurich);
    EXPECT_FALSE(glue->IsLoading());
    const auto end = std::chrono::steady_clock::now() + 300ms;
    while (std::chrono::steady_clock::now() < end)
      DispatchPending();
    EXPECT_TRUE(listener.loaded.empty());
    EXPECT_EQ(listener.changed, 0u);
    EXPECT_FALSE(fs::exists(CacheFile()));
    EXPECT_EQ(Requests(), 3u);
  }
}

/* Listeners may add and remove listeners inside their call: one added
   is called in the same pass, one that removed itself is not called
   again. */
TEST_F(NOTAMGlueTest, ListenersChangeTheListInsideTheirCall)
{
  MakeGlue();
  Listener added;
  listener.on_changed = [&]{
    glue->AddListener(added);
    glue->RemoveListener(listener);
  };

  Tick(zurich);
  ASSERT_TRUE(DispatchUntil([&]{ return !added.loaded.empty(); }));
  EXPECT_EQ(listener.changed, 1u);
  EXPECT_TRUE(listener.loaded.empty());
  EXPECT_EQ(added.changed, 1u);

  listener.on_changed = {};
  EXPECT_TRUE(glue->StartManualRefresh(zurich, false));
  ASSERT_TRUE(DispatchUntil([&]{ return added.loaded.size() >= 2; }));
  EXPECT_EQ(listener.changed, 1u);
  EXPECT_EQ(added.changed, 2u);
  glue->RemoveListener(added);
}

/* A forced load near the held data sends the known ids: a delta answer
   is merged into the held list and payload and saved; a delta request
   that fails falls back to the full list in the same load. */
TEST_F(NOTAMGlueTest, DeltaMergedOrFallsBack)
{
  MakeGlue();
  Tick(zurich);
  ASSERT_TRUE(WaitLoaded(1));

  const char *perm = R"("effectiveEnd":"PERM","radius":"3")";
  proxy.SetPost(200, R"({"delta":true,"removedIds":["A2"],"items":[)" +
                Feature("A4", perm, R"({"type":"Point","coordinates":[8.5,47.4]})") +
                "]}");
  {
    const LogWatch log;
    EXPECT_TRUE(glue->StartManualRefresh(zurich, false));
    ASSERT_TRUE(WaitLoaded(2));
    EXPECT_EQ(log.Count("NOTAM: Delta applied (updates=1, removed=1, total=3)"), 1u);
    EXPECT_EQ(log.Count("NOTAM: Performing full fetch"), 0u);
  }
  EXPECT_EQ(proxy.server.LastRequest().method, "POST");

  std::vector<std::string> ids;
  for (const auto &n : glue->GetNOTAMs())
    ids.push_back(n.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"A1", "A3", "A4"}));
  EXPECT_EQ(NOTAMAirspaces(), 3u);

  /* the file holds the merged payload */
  const auto saved = boost::json::parse(TestUtil::ReadFile(CacheFile())).as_object();
  EXPECT_EQ(saved.at("api").at("items").as_array().size(), 3u);

  proxy.SetPost(500, "{}");
  {
    const LogWatch log;
    EXPECT_TRUE(glue->StartManualRefresh(zurich, false));
    ASSERT_TRUE(WaitLoaded(3));
    EXPECT_EQ(log.Count("NOTAM: Delta fetch failed: Failed to fetch NOTAMs: HTTP 500"), 1u);
    EXPECT_EQ(log.Count("NOTAM: Delta not applied"), 0u);
    EXPECT_EQ(log.Count("NOTAM: Performing full fetch"), 1u);
  }
  EXPECT_TRUE(listener.loaded[2].success);
  EXPECT_EQ(glue->GetNOTAMs().size(), 3u);
  EXPECT_EQ(proxy.server.LastRequest().method, "GET");

  /* a new address drops the known ids: no delta */
  NOTAMSettings other = settings;
  other.api_base_url = proxy.server.Url("/notam.php?key=2");
  glue->SetSettings(other);
  {
    const LogWatch log;
    EXPECT_TRUE(glue->StartManualRefresh(zurich, false));
    ASSERT_TRUE(WaitLoaded(4));
    EXPECT_EQ(log.Count("NOTAM: Attempting delta fetch"), 0u);
  }
  EXPECT_EQ(proxy.server.LastRequest().method, "GET");
}

/* What the NOTAM list and details read: the held NOTAMs with the cache
   file's time stamp and position, and one NOTAM found by number or id. */
TEST_F(NOTAMGlueTest, SnapshotAndLookup)
{
  MakeGlue();

  /* nothing held, no file */
  NOTAMListSnapshot empty = glue->GetSnapshot();
  EXPECT_TRUE(empty.notams.empty());
  EXPECT_EQ(empty.timestamp, 0);
  EXPECT_FALSE(empty.location.IsValid());
  EXPECT_FALSE(glue->FindNOTAM("A1").has_value());

  const char *perm = R"("effectiveEnd":"PERM","radius":"3")";
  const std::string payload =
    Payload({Feature("id-1", std::string(perm) + R"(,"number":"A0001/26")"),
             Feature("id-2", perm),
             /* a number that is another NOTAM's id: the first in order wins */
             Feature("id-3", std::string(perm) + R"(,"number":"id-2")")});
  NOTAMCache::SaveToFile(NOTAMCache::GetWritePath(), boost::json::parse(payload),
                         zurich, 50, settings.refresh_interval_min,
                         settings.api_base_url.c_str());

  glue = std::make_unique<NOTAMGlue>(settings, *global_curl);
  ASSERT_EQ(glue->LoadCachedNOTAMs(), 3u);

  const NOTAMListSnapshot s = glue->GetSnapshot();
  ASSERT_EQ(s.notams.size(), 3u);
  EXPECT_EQ(s.notams[0].id, "id-1");
  EXPECT_EQ(s.notams[2].id, "id-3");
  EXPECT_GT(s.timestamp, 0);
  ASSERT_TRUE(s.location.IsValid());
  EXPECT_NEAR(s.location.latitude.Degrees(), 47.46, 1e-6);

  struct Case { const char *key; const char *id; };
  const Case cases[] = {
    {"A0001/26", "id-1"},
    {"id-1", "id-1"},
    {"id-2", "id-2"},
    {"id-3", "id-3"},
    {"A0001", nullptr},
    {"a0001/26", nullptr},
    {"", nullptr},
  };
  for (const Case &c : cases) {
    const auto found = glue->FindNOTAM(c.key);
    if (c.id == nullptr)
      EXPECT_FALSE(found.has_value()) << c.key;
    else {
      ASSERT_TRUE(found.has_value()) << c.key;
      EXPECT_EQ(found->id, c.id) << c.key;
    }
  }
}
