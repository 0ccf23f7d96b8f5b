#include "JwtBearerSession.hpp"
#include "NetClient/Blocking.hpp"
#include "NetClient/Curl/Easy.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <boost/json.hpp>

namespace Net::Client::Auth {

JwtBearerSession::JwtBearerSession(const JwtBearerSessionConfig &_config,
                                   Clock _clock) noexcept
  :config(_config), clock(std::move(_clock))
{
}

std::uint32_t
JwtBearerSession::Now() const noexcept
{
  const std::time_t t = clock ? clock() : std::time(nullptr);
  return static_cast<std::uint32_t>(t);
}

void
JwtBearerSession::SetCredentials(std::string_view _user,
                                 std::string_view _password)
{
  if (_user == user && _password == password)
    return;

  user = _user;
  password = _password;
  access_token.clear();
  refresh_token.clear();
  expiry = 0;
}

bool
JwtBearerSession::HasValidAccessToken() const noexcept
{
  return !access_token.empty() && Now() < expiry;
}

bool
JwtBearerSession::EnsureAccessToken() noexcept
{
  if (HasValidAccessToken())
    return true;

  if (refresh_token.empty())
    return Authenticate();

  if (Refresh())
    return true;

  LogFormat("{}: refresh failed, falling back to full auth", config.name);
  return Authenticate();
}

bool
JwtBearerSession::Authenticate() noexcept
try {
  if (user.empty() || password.empty()) {
    LogFormat("{}: auth skipped — no credentials", config.name);
    return false;
  }

  LogFormat("{}: authenticating (user len={})", config.name, user.size());

  boost::json::object request;
  request[config.user_key] = user;
  request[config.password_key] = password;
  const std::string body = boost::json::serialize(request);

  CurlHeaderList headers;
  headers.Append("Content-Type: application/json");

  BlockingResponse response;
  const bool ok = HttpPostToString(config.authenticate_url, headers.Get(),
                                   body.size(), body.data(), response,
                                   config.refresh_cookie, nullptr);
  if (!ok || response.status != 200) {
    LogFormat("{}: auth failed http={}", config.name,
              ok ? response.status : 0);
    return false;
  }

  /* into a fresh string: an expired token must not pass for a new one */
  std::string token;
  if (!ParseAccessTokenFromResponse(config, response.body, token)) {
    LogFormat("{}: no {} in auth response", config.name, config.token_key);
    return false;
  }

  access_token = std::move(token);

  expiry = Now() + static_cast<std::uint32_t>(config.lifetime);

  if (!response.cookie.empty()) {
    ParseRefreshTokenFromCookie(config, response.cookie, refresh_token);
    if (!refresh_token.empty())
      LogFormat("{}: got {} (len={})", config.name, config.refresh_cookie,
                refresh_token.size());
  }

  LogFormat("{}: auth success, token_len={}", config.name,
            access_token.size());
  return true;
} catch (const std::exception &e) {
  LogFormat("{}: auth exception: {}", config.name, e.what());
  return false;
} catch (...) {
  LogFormat("{}: auth unknown exception", config.name);
  return false;
}

bool
JwtBearerSession::Refresh() noexcept
try {
  if (refresh_token.empty())
    return false;

  LogFormat("{}: refreshing access token", config.name);

  const std::string cookie = std::string{config.refresh_cookie} + "=" +
    refresh_token;

  CurlHeaderList headers;
  headers.Append("Content-Type: application/json");

  BlockingResponse response;
  const bool ok = HttpPostToString(config.refresh_url, headers.Get(),
                                   0, "", response,
                                   config.refresh_cookie, cookie.c_str());
  if (!ok || response.status != 200) {
    LogFormat("{}: refresh failed http={}", config.name,
              ok ? response.status : 0);
    refresh_token.clear();
    return false;
  }

  /* into a fresh string: an expired token must not pass for a new one */
  std::string token;
  if (!ParseAccessTokenFromResponse(config, response.body, token)) {
    LogFormat("{}: no {} in refresh response", config.name, config.token_key);
    return false;
  }

  access_token = std::move(token);

  expiry = Now() + static_cast<std::uint32_t>(config.lifetime);

  if (!response.cookie.empty()) {
    std::string new_token;
    if (ParseRefreshTokenFromCookie(config, response.cookie, new_token))
      refresh_token = std::move(new_token);
  }

  LogFormat("{}: refresh success, token_len={}", config.name,
            access_token.size());
  return true;
} catch (const std::exception &e) {
  LogFormat("{}: refresh exception: {}", config.name, e.what());
  return false;
} catch (...) {
  LogFormat("{}: refresh unknown exception", config.name);
  return false;
}

bool
JwtBearerSession::ForceReauthenticate() noexcept
{
  access_token.clear();
  expiry = 0;
  return Authenticate();
}

std::string
JwtBearerSession::GetAuthorizationHeader() const
{
  return "Authorization: Bearer " + access_token;
}

bool
JwtBearerSession::ParseAccessTokenFromResponse(const JwtBearerSessionConfig &config,
                                               std::string_view body,
                                               std::string &token) noexcept
try {
  boost::system::error_code ec;
  const boost::json::value value = boost::json::parse(body, ec);
  if (!ec) {
    if (const auto *object = value.if_object()) {
      if (const auto *member = object->if_contains(config.token_key))
        if (const auto *s = member->if_string())
          token.assign(s->data(), s->size());
    }
  }

  return !token.empty();
} catch (...) {
  return false;
}

bool
JwtBearerSession::ParseRefreshTokenFromCookie(const JwtBearerSessionConfig &config,
                                              std::string_view cookie,
                                              std::string &token) noexcept
try {
  if (cookie.empty())
    return false;

  const std::string key = std::string{config.refresh_cookie} + "=";
  const auto start = cookie.find(key);
  if (start == cookie.npos)
    return false;

  std::string_view value = cookie.substr(start + key.size());
  if (const auto semicolon = value.find(';'); semicolon != value.npos)
    value = value.substr(0, semicolon);

  while (!value.empty() &&
         (value.back() == ' ' || value.back() == '\t' ||
          value.back() == '\r' || value.back() == '\n'))
    value.remove_suffix(1);

  token.assign(value);
  return !token.empty();
} catch (...) {
  return false;
}

} // namespace Net::Client::Auth
