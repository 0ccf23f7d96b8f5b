#include "support/FakeHttpServer.hpp"
#include "Device/Config/DeviceConfig.hpp"
#include "DeviceDriver/FLARM/FlarmHub.hpp"
#include "DeviceDriver/FlightDownload.hpp"
#include "Device/Job/RecordedFlight.hpp"
#include "Foundation/OS/Event/FineTimer.hpp"
#include "Foundation/OS/Event/Loop.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"
#include "NetClient/Curl/Global.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

std::string
TempPath(const char *name)
{
  return (std::filesystem::temp_directory_path() /
          (std::string{"zeplor-dl-"} + std::to_string(getpid()) + "-" + name))
    .string();
}

std::string
ReadFile(const std::string &path)
{
  std::ifstream in{path, std::ios::binary};
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Progress final : ProgressListener {
  unsigned range = 0, position = 0;
  void SetProgressRange(unsigned r) noexcept override { range = r; }
  void SetProgressPosition(unsigned p) noexcept override { position = p; }
  void SetProgressExtra(unsigned) noexcept override {}
};

/** A loop with a CurlGlobal on the test's thread. */
struct HubFixture : ::testing::Test {
  EventLoop loop;
  CurlGlobal curl{loop};
  FakeHttpServer server;
  Progress progress;

  static void SetUpTestSuite() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
  }

  std::string Address() const {
    return "127.0.0.1:" + std::to_string(server.GetPort());
  }

  struct State {
    EventLoop *loop;
    bool finished = false;
    std::exception_ptr error;
  };

  /** Runs @p task to its end (bounded); rethrows its failure. */
  void Run(Co::Task<void> task) {
    State state{&loop, false, nullptr};
    auto handle = task.Release();
    handle.promise().completion = [](void *ctx, std::exception_ptr e) noexcept {
      auto &s = *static_cast<State *>(ctx);
      s.finished = true;
      s.error = std::move(e);
      s.loop->Break();
    };
    handle.promise().completion_context = &state;

    FineTimer watchdog{loop, [this]{ loop.Break(); }};
    watchdog.Schedule(20s);
    handle.resume();
    if (!state.finished)
      loop.Run();
    watchdog.Cancel();
    handle.destroy();

    ASSERT_TRUE(state.finished);
    if (state.error)
      std::rethrow_exception(state.error);
  }

  Co::Task<void> ReadList(RecordedFlightList &list, bool &result) {
    result = co_await FlarmHub::ReadFlightList(curl, Address(), list, progress);
  }
};

constexpr const char *LIST = R"([
  {"index": 0, "timestamp": "2024-05-01T23:10:00Z", "duration": "01:00:00"},
  {"index": -1, "timestamp": "2024-05-01T10:00:00", "duration": "01:00:00"},
  {"index": 2, "timestamp": "2024-05-01T10:00", "duration": "01:00:00"},
  {"index": 3, "timestamp": "2024-05-01T10:00:00", "duration": "1000:00:00"},
  {"index": 4, "timestamp": "1700-05-01T10:00:00", "duration": "01:00:00"},
  {"index": "5", "timestamp": "2024-05-01T10:00:00", "duration": "01:00:00"},
  7,
  {"index": 8, "timestamp": "2024-05-02T09:05:07", "duration": "999:59:59"}
])";

} // namespace

TEST(FlarmHubList, ElementsAreChecked)
{
  RecordedFlightList list;
  FlarmHub::ParseFlightList(LIST, list);
  ASSERT_EQ(list.size(), 2u);

  EXPECT_EQ(FlarmHub::GetFlightIndex(list[0]), 0);
  EXPECT_EQ(list[0].date.year, 2024);
  EXPECT_EQ(list[0].start_time.hour, 23);
  /* 23:10 + 1:00 wraps past midnight */
  EXPECT_EQ(list[0].end_time.hour, 0);
  EXPECT_EQ(list[0].end_time.minute, 10);
  EXPECT_LT(list[0].date.day_of_week, 0);

  EXPECT_EQ(FlarmHub::GetFlightIndex(list[1]), 8);

  for (const char *bad : {"{}", "not json", "\"x\""}) {
    RecordedFlightList l;
    EXPECT_THROW(FlarmHub::ParseFlightList(bad, l), std::runtime_error) << bad;
  }
}

TEST_F(HubFixture, ListAndDownload)
{
  server.Route("/api/info", {.body = "{}"});
  server.Route("/api/flarm/igc", {.body = LIST});
  server.Route("/api/transfer/progress", {.body = R"({"total": 1000, "loaded": 250})"});
  const std::string igc(200000, 'B');
  server.Route("/api/flarm/igc/8", {.body = igc, .mode = FakeHttpServer::Mode::SLOW_DRIP,
                                    .drip_size = 40000,
                                    .drip_interval = std::chrono::milliseconds{100}});

  RecordedFlightList list;
  bool result = false;
  Run(ReadList(list, result));
  EXPECT_TRUE(result);
  EXPECT_EQ(list.size(), 2u);

  const auto path = TempPath("hub.igc");
  Run(FlarmHub::DownloadFlight(curl, Address(), 8, AllocatedPath{Path{path.c_str()}},
                               progress));
  EXPECT_EQ(ReadFile(path), igc);
  /* the poller ran beside the download */
  EXPECT_EQ(progress.range, 1000u);
  EXPECT_EQ(progress.position, 250u);
  std::filesystem::remove(path);

  for (const auto &r : server.GetRequests())
    EXPECT_EQ(r.method, "GET");
}

TEST_F(HubFixture, Failures)
{
  server.Route("/api/info", {.body = "{}"});
  server.Route("/api/flarm/igc", {.status = 404});

  RecordedFlightList list;
  bool result = false;
  try {
    Run(ReadList(list, result));
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "Failed to read the FLARM flight list: HTTP status 404");
  }

  server.Route("/api/flarm/igc", {.body = "{\"a\": 1}"});
  EXPECT_THROW(Run(ReadList(list, result)), std::runtime_error);

  /* a download that breaks off leaves no file */
  server.Route("/api/flarm/igc/1", {.body = std::string(5000, 'x'),
                                    .mode = FakeHttpServer::Mode::CLOSE_MID_BODY});
  const auto path = TempPath("broken.igc");
  EXPECT_ANY_THROW(Run(FlarmHub::DownloadFlight(curl, Address(), 1,
                                                AllocatedPath{Path{path.c_str()}},
                                                progress)));
  EXPECT_FALSE(std::filesystem::exists(path));

  server.Route("/api/flarm/igc/2", {.status = 500, .body = "oops"});
  EXPECT_ANY_THROW(Run(FlarmHub::DownloadFlight(curl, Address(), 2,
                                                AllocatedPath{Path{path.c_str()}},
                                                progress)));
  EXPECT_FALSE(std::filesystem::exists(path));

  /* no Hub: not reachable, no error */
  server.Stop();
  RecordedFlightList none;
  Run(ReadList(none, result));
  EXPECT_FALSE(result);
  EXPECT_TRUE(none.empty());
}

TEST(FlightDownloadFlow, FileNamesAndItems)
{
  RecordedFlightList list;
  auto &a = *list.Append();
  a.date = BrokenDate{2024, 5, 1};
  a.start_time = BrokenTime{9, 0, 0};
  a.end_time = BrokenTime{10, 5, 0};
  auto &b = *list.Append();
  b.date = BrokenDate{2024, 5, 1};
  b.start_time = BrokenTime{14, 0, 0};
  b.end_time = BrokenTime::Invalid();

  EXPECT_EQ(FormatDownloadItem(a), "2024/05/01 09:00-10:05");
  EXPECT_EQ(FormatDownloadItem(b), "2024/05/01 14:00");
  b.date = BrokenDate::Invalid();
  EXPECT_EQ(FormatDownloadItem(b), "----/--/-- 14:00");
  b.date = BrokenDate{2024, 5, 1};

  const auto path = TempPath("meta.igc");
  const auto write = [&](const char *text) {
    std::ofstream{path, std::ios::binary} << text;
  };

  /* device bytes become letters and digits only */
  write("AXY/../\nHFDTE010524\n");
  const auto name = MakeDownloadFileName(Path{path.c_str()}, list, b);
  EXPECT_EQ(name, "2024-05-01-XY_-___-02.igc");
  EXPECT_EQ(name.find('/'), std::string::npos);

  write("AFLA1AB:7\nHFDTE010524\n");
  EXPECT_EQ(MakeDownloadFileName(Path{path.c_str()}, list, a),
            "2024-05-01-FLA-1AB-07.igc");
  write("AFLA1AB\nHFDTE010524\n");
  EXPECT_EQ(MakeDownloadFileName(Path{path.c_str()}, list, a),
            "2024-05-01-FLA-1AB-01.igc");
  std::filesystem::remove(path);

  DeviceConfig config;
  config.Clear();
  config.port_type = PortType::Serial;
  config.ip_address = "10.0.0.7";
  EXPECT_EQ(GetFlarmHubAddress(config), FlarmHub::DEFAULT_ADDRESS);
  config.port_type = PortType::TcpClient;
  EXPECT_EQ(GetFlarmHubAddress(config), "10.0.0.7");
  config.ip_address.clear();
  EXPECT_EQ(GetFlarmHubAddress(config), FlarmHub::DEFAULT_ADDRESS);

  EXPECT_TRUE(IsFlarmHubDevice("FLARM Flex"));
  EXPECT_TRUE(IsFlarmHubDevice("PowerFLARM Fusion"));
  EXPECT_FALSE(IsFlarmHubDevice("PowerFLARM-Core"));
}
