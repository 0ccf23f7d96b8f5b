#include "Storage/Download/DownloadManager.hpp"
#include "Storage/Download/ProgressDownload.hpp"
#include "Storage/Repository/DownloadCheck.hpp"
#include "support/FakeHttpServer.hpp"
#include "support/UiTestDriver.hpp"
#include "Forms/Progress/ProgressDialog.hpp"
#include "NetClient/Curl/Global.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/Event/AsioThread.hpp"
#include "Foundation/Util/Exception.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Mode = FakeHttpServer::Mode;

namespace {

/** What a listener heard, in order. */
struct Heard {
  std::string kind, path;
  int64_t size = -1, position = -1;
  std::exception_ptr error;
};

class RecordingListener final : public Net::DownloadListener {
  mutable std::mutex mutex;
  std::condition_variable cond;
  std::vector<Heard> events;

public:
  /** called after recording a completion or an error, outside the lock */
  std::function<void(const Heard &)> after;

  void OnDownloadAdded(const char *path, int64_t size,
                       int64_t position) noexcept override {
    Add({"added", path, size, position, {}});
  }

  void OnDownloadComplete(const char *path) noexcept override {
    Add({"complete", path, -1, -1, {}});
  }

  void OnDownloadError(const char *path,
                       std::exception_ptr error) noexcept override {
    Add({"error", path, -1, -1, error});
  }

  std::vector<Heard> Get() const {
    const std::lock_guard lock{mutex};
    return events;
  }

  /** Waits for a completion or an error of @p path. */
  std::optional<Heard> WaitEnd(const std::string &path,
                               std::chrono::milliseconds timeout = 20s) {
    std::unique_lock lock{mutex};
    std::optional<Heard> found;
    cond.wait_for(lock, timeout, [&]{
      for (const auto &e : events)
        if (e.path == path && e.kind != "added") {
          found = e;
          return true;
        }
      return false;
    });
    return found;
  }

  unsigned Count(const std::string &kind, const std::string &path) const {
    const std::lock_guard lock{mutex};
    unsigned n = 0;
    for (const auto &e : events)
      n += e.kind == kind && e.path == path;
    return n;
  }

private:
  void Add(Heard e) {
    {
      const std::lock_guard lock{mutex};
      events.push_back(e);
    }
    cond.notify_all();
    if (after && e.kind != "added")
      after(e);
  }
};

struct DownloadManager : ::testing::Test {
  TestUtil::TempDir dir{"downloads"};
  FakeHttpServer server;
  RecordingListener listener;

  void SetUp() override {
    SetSingleDataPath(Path{dir.Get().c_str()});
    InitialiseAsioThread();
    CreateCurlGlobal(asio_thread->GetEventLoop());
    Net::DownloadManager::Initialise(*global_curl);
    Net::DownloadManager::AddListener(listener);
  }

  void TearDown() override {
    Net::DownloadManager::RemoveListener(listener);
    Net::DownloadManager::Deinitialise();
    server.Stop();
    DrainCurl();
    DeinitialiseAsioThread();
  }

  std::string Read(const std::string &name) const {
    return TestUtil::ReadFile(dir.Get() / name);
  }

  bool Exists(const std::string &name) const {
    return std::filesystem::exists(dir.Get() / name);
  }

  /** A body of @p n bytes that arrives slowly. */
  static FakeHttpServer::Response Slow(std::size_t n) {
    FakeHttpServer::Response r;
    r.body = std::string(n, 'x');
    r.mode = Mode::SLOW_DRIP;
    r.drip_size = 10;
    r.drip_interval = 20ms;
    return r;
  }
};

} // namespace

TEST_F(DownloadManager, SamePathTwiceIsOneDownload)
{
  server.Route("/a.txt", {.body = "new content"});
  TestUtil::WriteFile(dir.Get() / "sub/a.txt", "old");

  const auto url = server.Url("/a.txt");
  Net::DownloadManager::Enqueue(url.c_str(), "sub/a.txt");
  Net::DownloadManager::Enqueue(url.c_str(), "sub/a.txt");

  const auto end = listener.WaitEnd("sub/a.txt");
  ASSERT_TRUE(end);
  EXPECT_EQ(end->kind, "complete");
  EXPECT_EQ(listener.Count("added", "sub/a.txt"), 1u);
  EXPECT_EQ(Read("sub/a.txt"), "new content");
  EXPECT_FALSE(Exists("sub/a.txt.tmp"));
  EXPECT_EQ(server.CountRequests(), 1u);
}

TEST_F(DownloadManager, CancelQueuedThenRunning)
{
  server.Route("/a", Slow(2000));
  server.Route("/b", {.body = "b"});
  server.Route("/c", {.body = "c"});
  TestUtil::WriteFile(dir.Get() / "a", "old a");

  Net::DownloadManager::Enqueue(server.Url("/a").c_str(), "a");
  Net::DownloadManager::Enqueue(server.Url("/b").c_str(), "b");
  Net::DownloadManager::Enqueue(server.Url("/c").c_str(), "c");

  /* a queued one goes at once, with an empty error */
  Net::DownloadManager::Cancel("b");
  auto b = listener.WaitEnd("b", 1s);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->kind, "error");
  EXPECT_FALSE(b->error);

  /* the running one reports its size and position, the others -1 */
  ASSERT_TRUE(server.WaitForRequests(1));
  std::vector<Heard> seen;
  for (int i = 0; i < 200; ++i) {
    RecordingListener probe;
    Net::DownloadManager::Enumerate(probe);
    seen = probe.Get();
    if (!seen.empty() && seen[0].size == 2000 && seen[0].position > 0)
      break;
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].path, "a");
  EXPECT_EQ(seen[0].size, 2000);
  EXPECT_GT(seen[0].position, 0);
  EXPECT_LT(seen[0].position, 2000);
  EXPECT_EQ(seen[1].path, "c");
  EXPECT_EQ(seen[1].size, -1);
  EXPECT_EQ(seen[1].position, -1);

  /* cancelling the running one starts the next */
  Net::DownloadManager::Cancel("a");
  auto a = listener.WaitEnd("a", 1s);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->kind, "error");
  EXPECT_FALSE(a->error);
  EXPECT_EQ(Read("a"), "old a");
  EXPECT_FALSE(Exists("a.tmp"));

  auto c = listener.WaitEnd("c");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->kind, "complete");
  EXPECT_EQ(Read("c"), "c");
  EXPECT_FALSE(Exists("b"));
}

TEST_F(DownloadManager, ListenerRemovesItselfAndCancelsFromTheIOThread)
{
  server.Route("/a", {.body = "a"});
  server.Route("/b", Slow(5000));
  server.Route("/c", {.body = "c"});

  RecordingListener leaving;
  leaving.after = [&](const Heard &){
    Net::DownloadManager::RemoveListener(leaving);
  };
  Net::DownloadManager::AddListener(leaving);

  /* on the I/O thread, from the completion of a: b is cancelled */
  listener.after = [](const Heard &e){
    if (e.path == "a")
      Net::DownloadManager::Cancel("b");
  };

  Net::DownloadManager::Enqueue(server.Url("/a").c_str(), "a");
  Net::DownloadManager::Enqueue(server.Url("/b").c_str(), "b");
  Net::DownloadManager::Enqueue(server.Url("/c").c_str(), "c");

  auto c = listener.WaitEnd("c");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->kind, "complete");
  auto b = listener.WaitEnd("b", 1s);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->kind, "error");
  EXPECT_FALSE(b->error);
  EXPECT_FALSE(Exists("b"));

  /* the leaving listener heard a's end and nothing after it */
  EXPECT_EQ(leaving.Count("complete", "a"), 1u);
  EXPECT_EQ(leaving.Count("complete", "c"), 0u);
  EXPECT_EQ(leaving.Count("error", "b"), 0u);
  listener.after = {};
}

TEST_F(DownloadManager, BeginDeinitialiseDuringATransfer)
{
  server.Route("/a", Slow(5000));
  TestUtil::WriteFile(dir.Get() / "a", "old a");

  Net::DownloadManager::Enqueue(server.Url("/a").c_str(), "a");
  Net::DownloadManager::Enqueue(server.Url("/b").c_str(), "b");
  ASSERT_TRUE(server.WaitForRequests(1));
  std::this_thread::sleep_for(100ms);

  Net::DownloadManager::BeginDeinitialise();
  /* nothing more is accepted, nothing is told */
  Net::DownloadManager::Enqueue(server.Url("/c").c_str(), "c");
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(listener.Count("error", "a"), 0u);
  EXPECT_EQ(listener.Count("added", "c"), 0u);
  RecordingListener probe;
  Net::DownloadManager::Enumerate(probe);
  EXPECT_TRUE(probe.Get().empty());
  EXPECT_EQ(Read("a"), "old a");
  EXPECT_FALSE(Exists("a.tmp"));
  EXPECT_EQ(server.CountRequests(), 1u);
}

TEST_F(DownloadManager, RefusedDownloadsLeaveTheOldFile)
{
  const std::string old_map{"PK\x03\x04old map", 11};

  server.Route("/missing", {.status = 404, .body = "<html>not found</html>"});
  server.Route("/portal", {.body = "\xef\xbb\xbf\n<html><body>Log in first</body></html>"});
  server.Route("/good", {.body = std::string{"PK\x03\x04new map", 11}});
  server.Route("/to-file", FakeHttpServer::Response::Redirect("file:///etc/passwd"));

  /* the digest of "PK\3\4new map" is not all zeros */
  SHA256State::Digest wrong{};
  wrong[0] = std::byte{1};

  struct Case {
    const char *what;
    std::string url;
    FileType type;
    const SHA256State::Digest *sha256;
    const char *message;
  };

  const Case cases[] = {
    {"HTTP 404", server.Url("/missing"), FileType::MAP, nullptr, "404"},
    {"captive portal", server.Url("/portal"), FileType::MAP, nullptr,
     "A web page was downloaded instead of the file"},
    {"wrong digest", server.Url("/good"), FileType::MAP, &wrong, "SHA-256"},
    {"file address", "file:///etc/passwd", FileType::UNKNOWN, nullptr, "Failed to download"},
    {"redirect to a file address", server.Url("/to-file"), FileType::UNKNOWN, nullptr,
     "Failed to download"},
  };

  unsigned n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "maps/m" + std::to_string(n++) + ".zpm";
    TestUtil::WriteFile(dir.Get() / name, old_map);

    Net::DownloadManager::Enqueue(c.url.c_str(), name.c_str(), c.type, c.sha256);
    const auto end = listener.WaitEnd(name);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->kind, "error");
    ASSERT_TRUE(end->error);
    const std::string message = GetFullMessage(end->error);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_EQ(Read(name), old_map);
    EXPECT_FALSE(Exists(name + ".tmp"));
  }

  /* the check's refusal keeps its code for the file list */
  const auto portal = listener.WaitEnd("maps/m1.zpm");
  try {
    std::rethrow_exception(portal->error);
  } catch (const DownloadCheckError &e) {
    EXPECT_EQ(e.GetCode(), 4u);
  } catch (...) {
    ADD_FAILURE() << "not a check error";
  }

  /* the digest compared right lets it through */
  Net::DownloadManager::Enqueue(server.Url("/good").c_str(), "maps/ok.zpm",
                                FileType::MAP, nullptr);
  const auto ok = listener.WaitEnd("maps/ok.zpm");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->kind, "complete");
  EXPECT_EQ(Read("maps/ok.zpm"), std::string("PK\x03\x04new map", 11));
}

TEST_F(DownloadManager, ListenersHearTheStartBeforeTheEnd)
{
  /* refused at once on the I/O thread: the end may come while the
     caller is still announcing the start */
  constexpr unsigned N = 200;
  for (unsigned i = 0; i < N; ++i)
    Net::DownloadManager::Enqueue("file:///etc/passwd",
                                  ("f" + std::to_string(i)).c_str());
  ASSERT_TRUE(listener.WaitEnd("f" + std::to_string(N - 1)));

  for (unsigned i = 0; i < N; ++i) {
    const std::string path = "f" + std::to_string(i);
    ASSERT_TRUE(listener.WaitEnd(path)) << path;
    std::vector<std::string> kinds;
    for (const auto &e : listener.Get())
      if (e.path == path)
        kinds.push_back(e.kind);
    EXPECT_EQ(kinds, (std::vector<std::string>{"added", "error"})) << path;
  }
}

TEST_F(DownloadManager, ForegroundDownloadRethrowsOrCancels)
{
  UiTest::Driver ui;
  server.Route("/ok", {.body = "fresh"});
  server.Route("/slow", Slow(5000));
  TestUtil::WriteFile(dir.Get() / "slow.txt", "old");

  AllocatedPath result;
  ui.RunModal([&]{
    result = DownloadWithProgressDialog("Download", server.Url("/ok").c_str(),
                                        "ok.txt");
    return 0;
  });
  EXPECT_FALSE(ui.TimedOut());
  EXPECT_EQ(std::string{result.c_str()}, (dir.Get() / "ok.txt").string());
  EXPECT_EQ(Read("ok.txt"), "fresh");

  /* a failure comes back as the download's error */
  bool thrown = false;
  ui.RunModal([&]{
    try {
      DownloadWithProgressDialog("Download", server.Url("/missing").c_str(),
                                 "missing.txt");
    } catch (const std::exception &e) {
      thrown = GetFullMessage(e).find("missing.txt") != std::string::npos;
    }
    return 0;
  });
  EXPECT_FALSE(ui.TimedOut());
  EXPECT_TRUE(thrown);

  /* Cancel: no result, the download is cancelled, the old file stays */
  ui.Then([&]{
    auto *d = dynamic_cast<ProgressDialog *>(ui.GetMainWindow().GetTopDialog());
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->GetCancelButton(), nullptr);
    d->GetCancelButton()->Click();
  });
  result = nullptr;
  ui.RunModal([&]{
    result = DownloadWithProgressDialog("Download", server.Url("/slow").c_str(),
                                        "slow.txt");
    return 0;
  });
  EXPECT_FALSE(ui.TimedOut());
  EXPECT_TRUE(result.IsNull());
  RecordingListener probe;
  Net::DownloadManager::Enumerate(probe);
  EXPECT_TRUE(probe.Get().empty());
  EXPECT_EQ(Read("slow.txt"), "old");
  const auto cancelled = listener.WaitEnd("slow.txt", 1s);
  ASSERT_TRUE(cancelled);
  EXPECT_FALSE(cancelled->error);
}
