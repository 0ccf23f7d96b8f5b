#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace Net::Client::Auth {

/** What differs between the services that log in this way. */
struct JwtBearerSessionConfig {
  /** the first word of every log line */
  const char *name;
  const char *authenticate_url;
  const char *refresh_url;
  /** the JSON member of the answer holding the access token */
  const char *token_key;
  /** the JSON member names of the login body */
  const char *user_key;
  const char *password_key;
  /** the cookie carrying the refresh token, both ways */
  const char *refresh_cookie;
  /** seconds a new access token is taken as valid */
  std::int32_t lifetime;
};

/**
 * An access token for a service that logs in with user name and password
 * and renews the token with a refresh cookie.  Every operation blocks its
 * thread for its HTTP exchanges (blocking POSTs, 30-s time-out each) and
 * reports failures as false and one log line.  User name and password are
 * never logged, nor are the tokens: only their lengths.  No lock: the
 * owner calls from one thread at a time.
 */
class JwtBearerSession {
public:
  /** seconds since the epoch */
  using Clock = std::function<std::time_t()>;

private:
  const JwtBearerSessionConfig &config;

  Clock clock;

  std::string user, password;
  std::string access_token, refresh_token;

  /** seconds since the epoch (32 bits) until which the token is used */
  std::uint32_t expiry = 0;

public:
  explicit JwtBearerSession(const JwtBearerSessionConfig &_config,
                            Clock _clock = {}) noexcept;

  /** Nothing when both equal the stored ones; otherwise stores them and
      forgets both tokens and the expiry. */
  void SetCredentials(std::string_view user, std::string_view password);

  const std::string &GetAccessToken() const noexcept {
    return access_token;
  }

  const std::string &GetRefreshToken() const noexcept {
    return refresh_token;
  }

  std::uint32_t GetExpiry() const noexcept {
    return expiry;
  }

  bool HasValidAccessToken() const noexcept;

  /** A usable token afterwards: the one held, a refreshed one, or a new
      login. */
  bool EnsureAccessToken() noexcept;

  bool Authenticate() noexcept;
  bool Refresh() noexcept;

  /** Forgets the access token and logs in again. */
  bool ForceReauthenticate() noexcept;

  /** The "Authorization: Bearer ..." header line. */
  std::string GetAuthorizationHeader() const;

  static bool ParseAccessTokenFromResponse(const JwtBearerSessionConfig &config,
                                           std::string_view body,
                                           std::string &token) noexcept;

  static bool ParseRefreshTokenFromCookie(const JwtBearerSessionConfig &config,
                                          std::string_view cookie,
                                          std::string &token) noexcept;

private:
  std::uint32_t Now() const noexcept;
};

} // namespace Net::Client::Auth
