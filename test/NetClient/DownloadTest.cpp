#include "NetTestUtil.hpp"
#include "support/TempDir.hpp"
#include "NetClient/Download.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/OS/DataPath.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>
#include <vector>

using namespace NetTest;
using Mode = FakeHttpServer::Mode;

namespace {

struct RecordingProgress final : ProgressListener {
  std::vector<unsigned> ranges, positions;

  void SetProgressRange(unsigned range) noexcept override {
    ranges.push_back(range);
  }
  void SetProgressPosition(unsigned position) noexcept override {
    positions.push_back(position);
  }
  void SetProgressExtra(unsigned) noexcept override {}
};

std::string
Hex(const SHA256State::Digest &d)
{
  static constexpr char digits[] = "0123456789abcdef";
  std::string s;
  for (std::byte b : d) {
    s += digits[unsigned(b) >> 4];
    s += digits[unsigned(b) & 15];
  }
  return s;
}

struct Download : LoopFixture {
  FakeHttpServer server;
  TestUtil::TempDir dir{"download"};
  std::filesystem::path target = dir.Get() / "file.bin";
  std::filesystem::path tmp = dir.Get() / "file.bin.tmp";
  RecordingProgress progress;

  void SetUp() override {
    TestUtil::WriteFile(target, "old content");
  }

  Co::Task<void> Run(std::string path, SHA256State::Digest *digest,
                     CurlResponse &response) {
    response = co_await Net::CoDownloadToFile(curl, server.Url(path), {}, {},
                                              AllocatedPath{Path{target.c_str()}},
                                              digest, progress);
  }
};

constexpr const char *abc_sha256 =
  "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

} // namespace

TEST_F(Download, ReplacesTheTargetAndReportsTheDigest)
{
  server.Route("/abc", {.headers = {{"X-Kind", "letters"}}, .body = "abc"});

  SHA256State::Digest digest{};
  CurlResponse response;
  ASSERT_TRUE(RunTask(Run("/abc", &digest, response)));
  EXPECT_EQ(response.status, 200u);
  EXPECT_EQ(response.headers.count("x-kind"), 1u);
  EXPECT_TRUE(response.body.empty());
  EXPECT_EQ(TestUtil::ReadFile(target), "abc");
  EXPECT_FALSE(std::filesystem::exists(tmp));
  EXPECT_EQ(Hex(digest), abc_sha256);
}

TEST_F(Download, FailuresKeepTheOldTarget)
{
  const std::string body(64 * 1024, 'n');
  struct Case {
    const char *path;
    FakeHttpServer::Response response;
  };
  const Case cases[] = {
    {"/broken", {.body = body, .mode = Mode::CLOSE_MID_BODY}},
    {"/missing", {.status = 404, .body = "error page"}},
    {"/server", {.status = 500, .body = "oops"}},
  };

  for (const auto &c : cases) {
    server.Route(c.path, c.response);
    CurlResponse response;
    EXPECT_THROW(RunTask(Run(c.path, nullptr, response)), std::system_error)
      << c.path;
    EXPECT_EQ(TestUtil::ReadFile(target), "old content") << c.path;
    EXPECT_FALSE(std::filesystem::exists(tmp)) << c.path;
  }
}

TEST_F(Download, FollowsRedirects)
{
  server.Route("/old", FakeHttpServer::Response::Redirect(server.Url("/abc"), 302));
  server.Route("/abc", {.body = "abc"});

  CurlResponse response;
  ASSERT_TRUE(RunTask(Run("/old", nullptr, response)));
  EXPECT_EQ(TestUtil::ReadFile(target), "abc");
}

TEST_F(Download, ProgressOnlyWithAKnownLength)
{
  const std::string body(200000, 'q');
  server.Route("/sized", {.body = body, .mode = Mode::SLOW_DRIP,
                          .drip_size = 50000, .drip_interval = 20ms});
  server.Route("/unsized", {.body = body, .mode = Mode::CHUNKED,
                            .drip_size = 50000});

  CurlResponse response;
  ASSERT_TRUE(RunTask(Run("/sized", nullptr, response)));
  ASSERT_FALSE(progress.ranges.empty());
  EXPECT_EQ(progress.ranges.back(), 200000u);
  EXPECT_EQ(progress.positions.back(), 200000u);

  progress = {};
  ASSERT_TRUE(RunTask(Run("/unsized", nullptr, response)));
  EXPECT_EQ(TestUtil::ReadFile(target), body);
  EXPECT_TRUE(progress.ranges.empty());
  EXPECT_TRUE(progress.positions.empty());
}

TEST_F(Download, ExpectedDigestIsCheckedBeforeTheCommit)
{
  server.Route("/abc", {.body = "abc"});

  SHA256State::Digest good{};
  for (unsigned i = 0; i < good.size(); ++i)
    good[i] = std::byte(std::stoul(std::string{abc_sha256 + 2 * i, 2}, nullptr, 16));
  SHA256State::Digest bad = good;
  bad[31] ^= std::byte{1};

  NullOperationEnvironment env;
  auto run = [&](const SHA256State::Digest *expected) -> Co::Task<void> {
    co_await Net::StartDownloadToFile(curl, server.Url("/abc"), {}, {},
                                      AllocatedPath{Path{target.c_str()}},
                                      expected, env);
  };

  EXPECT_THROW(RunTask(run(&bad)), std::runtime_error);
  EXPECT_EQ(TestUtil::ReadFile(target), "old content");
  EXPECT_FALSE(std::filesystem::exists(tmp));

  ASSERT_TRUE(RunTask(run(&good)));
  EXPECT_EQ(TestUtil::ReadFile(target), "abc");

  TestUtil::WriteFile(target, "old again");
  ASSERT_TRUE(RunTask(run(nullptr)));
  EXPECT_EQ(TestUtil::ReadFile(target), "abc");
}

TEST_F(Download, CredentialsGoToTheServer)
{
  /* any method: libcurl asks first, then answers the server's challenge */
  server.Route("/private", [](const FakeHttpServer::Request &request){
    FakeHttpServer::Response r;
    if (request.Header("Authorization") != "Basic cGlsb3Q6c2VjcmV0") {
      r.status = 401;
      r.headers.emplace_back("WWW-Authenticate", "Basic realm=\"files\"");
      r.body = "who are you";
    } else
      r.body = "abc";
    return r;
  });

  auto run = [&]() -> Co::Task<void> {
    co_await Net::CoDownloadToFile(curl, server.Url("/private"), "pilot", "secret",
                                   AllocatedPath{Path{target.c_str()}},
                                   nullptr, progress);
  };
  ASSERT_TRUE(RunTask(run()));
  EXPECT_EQ(TestUtil::ReadFile(target), "abc");
}

TEST(ResolveDataPath, AbsoluteStaysRelativeGoesIntoTheDataFolder)
{
  TestUtil::TempDir dir{"resolve"};
  SetSingleDataPath(Path{dir.Get().c_str()});

  EXPECT_STREQ(ResolveDataPath("/srv/maps/alps.zpm").c_str(), "/srv/maps/alps.zpm");
  EXPECT_EQ(std::string{ResolveDataPath("alps.zpm").c_str()},
            (dir.Get() / "alps.zpm").string());
}
