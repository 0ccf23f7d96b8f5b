#include "WeGlideTestUtil.hpp"
#include "WeGlide/AircraftList.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"

#include <boost/json/parse.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace WeGlideTest;

namespace {

Co::Task<void>
DownloadInto(CurlGlobal &curl, std::string base_url, WeGlide::AircraftList &out)
{
  QuietProgress progress;
  out = co_await WeGlide::DownloadAircraftList(curl, base_url.c_str(), progress);
}

struct WeGlideAircraft : ServiceFixture {
  TempCache cache;
  WeGlide::AircraftList list;

  std::string Download() {
    return Run(DownloadInto(curl, base_url, list));
  }

  void WriteCache(const std::string &text) {
    std::filesystem::create_directories(cache.File().parent_path());
    std::ofstream{cache.File()} << text;
  }
};

} // namespace

TEST_F(WeGlideAircraft, OnlyUsableObjectsAreTakenButTheCacheKeepsTheReply)
{
  const std::string reply =
    R"([{"id":3,"name":"Discus 2b"},{"id":"4","name":"LS 8"},{"name":"Duo"}])";
  server.Route("/v1/aircraft", Json(200, reply));

  ASSERT_EQ(Download(), "");
  EXPECT_EQ(server.LastRequest().target, "/v1/aircraft");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].id, 3u);
  EXPECT_STREQ(list[0].name, "Discus 2b");

  /* the whole reply, written compactly */
  EXPECT_EQ(boost::json::parse(TestUtil::ReadFile(cache.File())),
            boost::json::parse(reply));
  EXPECT_FALSE(std::filesystem::exists(cache.File().string() + ".tmp"));

  char name[96];
  EXPECT_TRUE(WeGlide::FindAircraftName(3, name));
  EXPECT_STREQ(name, "Discus 2b");
  EXPECT_FALSE(WeGlide::FindAircraftName(4, name));

  /* deleted while the program runs: the next look-up finds nothing */
  std::filesystem::remove(cache.File());
  EXPECT_FALSE(WeGlide::FindAircraftName(3, name));
  EXPECT_TRUE(WeGlide::LoadAircraftList().empty());
}

TEST_F(WeGlideAircraft, AnEmptyReplyLeavesTheCache)
{
  WriteCache(R"([{"id":9,"name":"Old"}])");
  server.Route("/v1/aircraft", Json(200, "[]"));
  ASSERT_EQ(Download(), "");
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(TestUtil::ReadFile(cache.File()), R"([{"id":9,"name":"Old"}])");
  ASSERT_EQ(WeGlide::LoadAircraftList().size(), 1u);
}

TEST_F(WeGlideAircraft, IdsMustBeUnsigned32BitWholeNumbers)
{
  WriteCache(R"([{"id":9,"name":"Old"}])");

  server.Route("/v1/aircraft", Json(200, R"([{"id":4.0,"name":"ASW 28"}])"));
  ASSERT_EQ(Download(), "");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].id, 4u);

  for (const char *bad : {R"([{"id":-1,"name":"x"}])", R"([{"id":1.5,"name":"x"}])",
                          R"([{"id":4294967296,"name":"x"}])"}) {
    SCOPED_TRACE(bad);
    server.Route("/v1/aircraft", Json(200, bad));
    EXPECT_NE(Download(), "");
  }
  /* the failed downloads did not touch the last good cache */
  ASSERT_EQ(WeGlide::LoadAircraftList().size(), 1u);
  EXPECT_EQ(WeGlide::LoadAircraftList()[0].id, 4u);
}

TEST_F(WeGlideAircraft, ServiceErrorsAndBrokenCaches)
{
  server.Route("/v1/aircraft", Json(503, R"({"error":"busy"})"));
  EXPECT_EQ(Download(), "WeGlide status 503: busy");

  for (const char *text : {"", "not json", "{\"id\":1}", "[1,2]"}) {
    SCOPED_TRACE(text);
    WriteCache(text);
    EXPECT_TRUE(WeGlide::LoadAircraftList().empty());
  }
}

TEST(WeGlideAircraftList, ParsingSortsAndCutsNames)
{
  /* 60 two-byte characters: 120 bytes, cut to 94 (47 characters) */
  std::string long_name;
  for (int i = 0; i < 60; ++i)
    long_name += "\xc3\xb6";
  const auto list = WeGlide::ParseAircraftList(boost::json::parse(
    R"([{"id":2,"name":"Ventus"},{"id":1,"name":")" + long_name +
    R"("},{"id":5,"name":"ASK 21"},5,"x"])"));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_STREQ(list[0].name, "ASK 21");
  EXPECT_STREQ(list[1].name, "Ventus");
  EXPECT_EQ(std::string(list[2].name), long_name.substr(0, 94));

  EXPECT_TRUE(WeGlide::ParseAircraftList(boost::json::parse("{}")).empty());
}

/* takes 25 s: run with ZEPLOR_SLOW_TESTS=1 */
TEST_F(WeGlideAircraft, SlowTimeOutAfter25Seconds)
{
  if (std::getenv("ZEPLOR_SLOW_TESTS") == nullptr)
    GTEST_SKIP() << "slow test: set ZEPLOR_SLOW_TESTS=1";
  server.Route("/v1/aircraft", {.mode = FakeHttpServer::Mode::HANG_SILENT});
  const auto start = std::chrono::steady_clock::now();
  try {
    RunTask(DownloadInto(curl, base_url, list), std::chrono::seconds{40});
    ADD_FAILURE() << "no time-out";
  } catch (const std::exception &e) {
    EXPECT_NE(std::string(e.what()).find("imeout"), std::string::npos) << e.what();
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(elapsed, std::chrono::seconds{24});
  EXPECT_LT(elapsed, std::chrono::seconds{35});
}
