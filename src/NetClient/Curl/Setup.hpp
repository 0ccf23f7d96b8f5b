#pragma once

#include "Limits.hpp"
#include "Foundation/Util/Hook.hpp"

#include <cstdint>

class CurlEasyHandle;
class ProgressListener;

namespace Curl {

/** The program's short version for the user agent "Zeplor/<version>";
    the shell installs its own version. */
inline Hook<const char *()> user_agent_version{[]{ return "1.0"; }};

/** "Zeplor/" and the version, cut to 31 characters. */
const char *
GetUserAgent() noexcept;

} // namespace Curl

/**
 * The options every request gets, set last so that they win: the user
 * agent, no signals, a 10-s connect time-out, any authentication method
 * but the old IE-style digest, and the limits: an overall time-out, the
 * stall rule and the body cap.  TLS verification is never turned off
 * here or anywhere else.
 *
 * Without @p kind the limits already set on @p easy stay (the request
 * set-up calls it so); a handle without any gets those of an API
 * request.
 */
void
ApplyDefaultCurlOptions(CurlEasyHandle &easy);

/** The same with the limits of @p kind (Curl::limits_for). */
void
ApplyDefaultCurlOptions(CurlEasyHandle &easy, Curl::RequestKind kind);

/** The same with the given @p limits. */
void
ApplyDefaultCurlOptions(CurlEasyHandle &easy, const Curl::Limits &limits);

/** Keeps the listener of SetCurlProgressCallback(); must outlive the
    transfer. */
struct CurlProgressHolder {
  ProgressListener *listener = nullptr;
};

/**
 * Reports the transfer's byte counts to @p listener, but only while a
 * total is known and at most 4 GiB.
 */
void
SetCurlProgressCallback(CurlProgressHolder &holder, CurlEasyHandle &easy,
                        ProgressListener &listener);
