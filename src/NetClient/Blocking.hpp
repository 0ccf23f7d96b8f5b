#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class CurlEasyHandle;
class OutputStream;

namespace Net {

/** The result of a blocking transfer. */
struct BlockingResponse {
  std::string body;
  std::int32_t status = 0;
  std::int64_t downloaded = 0;
  /** bytes per second */
  std::int64_t speed = 0;
  /** the captured "Set-Cookie:" line after its first 12 characters,
      attributes and line end included; empty when none */
  std::string cookie;
};

/** What CookieHeaderFunction() looks for and what it found. */
struct CookieCapture {
  /** borrowed; an empty name matches every Set-Cookie line */
  const char *name = nullptr;
  std::string text;
};

/** (received bytes, expected total or 0); false aborts the transfer */
using BlockingProgress =
  std::function<bool(std::uint64_t received, std::uint64_t total)>;

/**
 * libcurl header callback: keeps the last "Set-Cookie:" or "set-cookie:"
 * line (exactly one of those two spellings) that mentions the cookie.
 */
std::size_t
CookieHeaderFunction(char *ptr, std::size_t size, std::size_t nmemb,
                     void *userdata) noexcept;

/**
 * Runs the transfer on the calling thread, the body into @p body.  True
 * when libcurl finished without error, whatever the HTTP status; false on
 * any failure (the reason is dropped), a stall or a body above the
 * handle's cap included.  The default options are applied again, with
 * the limits already set on @p easy.  Never touches the CurlGlobal.
 */
bool
PerformBlocking(CurlEasyHandle &easy, OutputStream &body,
                BlockingResponse &response, CookieCapture *cookie = nullptr,
                const BlockingProgress &progress = {}) noexcept;

/**
 * A POST of @p size bytes at @p data (not copied) with a 30-s time-out,
 * following no redirect.  Captures the cookie @p capture_cookie when not
 * null and sends @p send_cookie (a Cookie header value) when not null.
 * True when the exchange completed (any status); never throws.
 */
bool
HttpPostToString(const char *url, curl_slist *headers,
                 std::size_t size, const void *data,
                 BlockingResponse &response,
                 const char *capture_cookie = nullptr,
                 const char *send_cookie = nullptr) noexcept;

} // namespace Net
