#include "support/FakeHttpServer.hpp"
#include "support/LogWatch.hpp"
#include "NetClient/auth/JwtBearerSession.hpp"

#include <curl/curl.h>

#include <gtest/gtest.h>

#include <string>

using Net::Client::Auth::JwtBearerSession;
using Net::Client::Auth::JwtBearerSessionConfig;
using Response = FakeHttpServer::Response;

namespace {

struct BearerSession : ::testing::Test {
  FakeHttpServer server;
  std::string authenticate_url = server.Url("/api/accounts/authenticate");
  std::string refresh_url = server.Url("/api/accounts/refresh-token");
  JwtBearerSessionConfig config{
    "xctherm", authenticate_url.c_str(), refresh_url.c_str(),
    "jwtToken", "email", "password", "refreshToken", 840,
  };
  std::time_t now = 1700000000;
  JwtBearerSession session{config, [this]{ return now; }};
  TestUtil::LogWatch log;

  static void SetUpTestSuite() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
  }

  void LoginAnswers(Response r) {
    server.Route("/api/accounts/authenticate", std::move(r));
  }

  void RefreshAnswers(Response r) {
    server.Route("/api/accounts/refresh-token", std::move(r));
  }

  static Response Token(const char *token, const char *cookie = nullptr) {
    Response r;
    r.body = std::string{R"({"jwtToken":")"} + token + R"(","other":1})";
    if (cookie != nullptr)
      r.headers.emplace_back("Set-Cookie", cookie);
    return r;
  }

  std::size_t Count(std::string_view path) const {
    std::size_t n = 0;
    for (const auto &r : server.GetRequests())
      n += r.target == path;
    return n;
  }
};

} // namespace

TEST_F(BearerSession, EmptyPasswordMakesNoRequest)
{
  session.SetCredentials("pilot@example.org", "");
  EXPECT_FALSE(session.EnsureAccessToken());
  EXPECT_EQ(server.CountRequests(), 0u);
  EXPECT_EQ(log.Count("xctherm: auth skipped — no credentials"), 1u);
}

TEST_F(BearerSession, LoginPostsTheCredentialsAndKeepsTheCookieValue)
{
  LoginAnswers(Token("tok1", "refreshToken=ref1; Path=/; HttpOnly"));
  session.SetCredentials("pilot@example.org", "hunter2secret");

  ASSERT_TRUE(session.EnsureAccessToken());
  EXPECT_EQ(session.GetAccessToken(), "tok1");
  EXPECT_EQ(session.GetRefreshToken(), "ref1");
  EXPECT_EQ(session.GetExpiry(), now + 840);
  EXPECT_EQ(session.GetAuthorizationHeader(), "Authorization: Bearer tok1");

  const auto request = server.LastRequest();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.body, R"({"email":"pilot@example.org","password":"hunter2secret"})");
  EXPECT_EQ(request.Header("Content-Type"), "application/json");

  EXPECT_EQ(log.Count("xctherm: authenticating (user len=17)"), 1u);
  EXPECT_EQ(log.Count("xctherm: got refreshToken (len=4)"), 1u);
  EXPECT_EQ(log.Count("xctherm: auth success, token_len=4"), 1u);
  /* neither credential nor token reaches the log */
  EXPECT_EQ(log.Count("pilot@example.org"), 0u);
  EXPECT_EQ(log.Count("hunter2secret"), 0u);
  EXPECT_EQ(log.Count("tok1"), 0u);
  EXPECT_EQ(log.Count("ref1"), 0u);
}

TEST_F(BearerSession, LoginFailures)
{
  struct Case {
    Response answer;
    const char *log_line;
  };
  const Case cases[] = {
    {[]{ auto r = Token("tok"); r.status = 201; return r; }(),
     "xctherm: auth failed http=201"},
    {Response{.body = R"({"token":"x"})"}, "xctherm: no jwtToken in auth response"},
    {Response{.body = "not json"}, "xctherm: no jwtToken in auth response"},
    {Response{.body = R"({"jwtToken":5})"}, "xctherm: no jwtToken in auth response"},
    {Response{.mode = FakeHttpServer::Mode::CLOSE_AT_ONCE}, "xctherm: auth failed http=0"},
  };

  session.SetCredentials("u", "p");
  for (const auto &c : cases) {
    TestUtil::LogWatch watch;
    LoginAnswers(c.answer);
    EXPECT_FALSE(session.Authenticate()) << c.log_line;
    EXPECT_EQ(watch.Count(c.log_line), 1u) << c.log_line;
    EXPECT_TRUE(session.GetAccessToken().empty());
  }
}

TEST_F(BearerSession, ExpiredTokenIsNotTakenForANewOne)
{
  LoginAnswers(Token("tok1"));
  session.SetCredentials("u", "p");
  ASSERT_TRUE(session.Authenticate());

  now += 900;
  LoginAnswers(Response{.body = "{}"});
  EXPECT_FALSE(session.EnsureAccessToken());
  EXPECT_FALSE(session.HasValidAccessToken());
}

TEST_F(BearerSession, TokenIsUsedUntilItsExpirySecond)
{
  LoginAnswers(Token("tok1", "refreshToken=ref1"));
  RefreshAnswers(Token("tok2", "refreshToken=ref2; Path=/"));
  session.SetCredentials("u", "p");
  ASSERT_TRUE(session.EnsureAccessToken());

  now += 839;
  EXPECT_TRUE(session.EnsureAccessToken());
  EXPECT_EQ(server.CountRequests(), 1u);

  now += 1;
  ASSERT_TRUE(session.EnsureAccessToken());
  EXPECT_EQ(session.GetAccessToken(), "tok2");
  EXPECT_EQ(session.GetRefreshToken(), "ref2");
  EXPECT_EQ(Count("/api/accounts/refresh-token"), 1u);

  const auto refresh = server.LastRequest();
  EXPECT_EQ(refresh.Header("Cookie"), "refreshToken=ref1");
  EXPECT_EQ(refresh.body, "");
  EXPECT_EQ(log.Count("xctherm: refresh success, token_len=4"), 1u);
}

TEST_F(BearerSession, RefusedRefreshFallsBackToALogin)
{
  LoginAnswers(Token("tok1", "refreshToken=ref1"));
  RefreshAnswers(Response{.status = 401, .body = "expired"});
  session.SetCredentials("u", "p");
  ASSERT_TRUE(session.EnsureAccessToken());

  now += 840;
  LoginAnswers(Token("tok3"));
  ASSERT_TRUE(session.EnsureAccessToken());
  EXPECT_EQ(session.GetAccessToken(), "tok3");
  /* the refused refresh token is gone; the new login brought none */
  EXPECT_TRUE(session.GetRefreshToken().empty());
  EXPECT_EQ(Count("/api/accounts/authenticate"), 2u);
  EXPECT_EQ(log.Count("xctherm: refresh failed http=401"), 1u);
  EXPECT_EQ(log.Count("xctherm: refresh failed, falling back to full auth"), 1u);
}

TEST_F(BearerSession, NewCredentialsForgetTheTokens)
{
  LoginAnswers(Token("tok1", "refreshToken=ref1"));
  session.SetCredentials("u", "p");
  ASSERT_TRUE(session.Authenticate());

  session.SetCredentials("u", "p");
  EXPECT_EQ(session.GetAccessToken(), "tok1");

  session.SetCredentials("u", "q");
  EXPECT_TRUE(session.GetAccessToken().empty());
  EXPECT_TRUE(session.GetRefreshToken().empty());
  EXPECT_EQ(session.GetExpiry(), 0u);
}

TEST(BearerSessionParse, RefreshCookie)
{
  const JwtBearerSessionConfig config{"s", "", "", "jwtToken", "email", "password",
                                      "refreshToken", 840};
  struct Case {
    const char *cookie;
    bool found;
    const char *value;
  };
  static constexpr Case cases[] = {
    {"refreshToken=abc; Path=/; HttpOnly\r\n", true, "abc"},
    {"refreshToken=abc \r\n", true, "abc"},
    {"other=1; refreshToken=xyz", true, "xyz"},
    {"refreshToken=; Path=/", false, ""},
    {"sessionId=1", false, "kept"},
    {"", false, "kept"},
  };

  for (const auto &c : cases) {
    std::string out = "kept";
    EXPECT_EQ(JwtBearerSession::ParseRefreshTokenFromCookie(config, c.cookie, out),
              c.found) << c.cookie;
    EXPECT_EQ(out, c.value) << c.cookie;
  }
}
