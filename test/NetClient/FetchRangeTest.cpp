#include "NetTestUtil.hpp"
#include "NetClient/FetchRange.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

using namespace NetTest;
using Response = FakeHttpServer::Response;

namespace {

const std::string file_body = "0123456789abcdefghij";

struct FetchRange : LoopFixture {
  FakeHttpServer server;
  std::string result;

  Co::Task<void> Fetch(std::string url, std::uint64_t offset,
                       std::uint64_t length) {
    result = co_await Net::CoFetchRange(curl, std::move(url), offset, length);
  }

  /** The message of the failure of a fetch. */
  std::string Failure(std::string url, std::uint64_t offset,
                      std::uint64_t length) {
    try {
      EXPECT_TRUE(RunTask(Fetch(std::move(url), offset, length)));
    } catch (const std::exception &e) {
      return e.what();
    }
    return "no failure";
  }
};

} // namespace

TEST_F(FetchRange, ReturnsTheSliceAndSendsTheRange)
{
  server.Route("/f", Response::Ranges(file_body));

  struct Case { std::uint64_t offset, length; std::string expected; };
  const Case cases[] = {
    {0, 4, "0123"},
    {10, 5, "abcde"},
    /* past the end: the server sends what there is */
    {16, 100, "ghij"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.offset);
    ASSERT_TRUE(RunTask(Fetch(server.Url("/f"), c.offset, c.length)));
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(server.LastRequest().Header("Range"),
              "bytes=" + std::to_string(c.offset) + "-" +
              std::to_string(c.offset + c.length - 1));
  }
}

TEST_F(FetchRange, RefusesBadServersAndArguments)
{
  Response whole = Response::Ranges(file_body);
  whole.ranges_as_200 = true;
  server.Route("/whole", whole);

  /* a 206 with more than was asked */
  Response longer;
  longer.status = 206;
  longer.body = file_body;
  server.Route("/longer", longer);

  server.Route("/f", Response::Ranges(file_body));

  const auto max = std::numeric_limits<std::uint64_t>::max();
  struct Case { std::string url; std::uint64_t offset, length; const char *error; };
  const Case cases[] = {
    {server.Url("/whole"), 0, 4, "The server does not serve byte ranges"},
    {server.Url("/longer"), 0, 4, "The server sent more than the range"},
    {"", 0, 4, "No URL to fetch"},
    {server.Url("/f"), 0, 0, "Empty byte range"},
    {server.Url("/f"), max, 2, "Byte range out of bounds"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(Failure(c.url, c.offset, c.length), c.error);
  }

  /* the last byte of the 64-bit space is still a valid range end */
  EXPECT_NE(Failure(server.Url("/f"), max, 1), "Byte range out of bounds");
}

TEST_F(FetchRange, HttpErrorsPassThrough)
{
  EXPECT_NE(Failure(server.Url("/missing"), 0, 4).find("404"),
            std::string::npos);
}
