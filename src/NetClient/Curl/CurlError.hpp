#pragma once

#include "Foundation/OS/Net/TimeoutError.hpp"

#include <curl/curl.h>

#include <cstdint>
#include <ctime>
#include <stdexcept>
#include <system_error>

namespace Curl {

/** The category of libcurl's CURLcode values; named "curl". */
const std::error_category &
ErrorCategory() noexcept;

/** A failed transfer or option: "text: libcurl's message". */
inline std::system_error
MakeError(CURLcode code, const char *text)
{
  return std::system_error(static_cast<int>(code), ErrorCategory(), text);
}

} // namespace Curl

/** What every option setter throws when libcurl refuses an option. */
inline std::system_error
MakeCurlOptionError(CURLcode code)
{
  return Curl::MakeError(code, "Failed to set option");
}

/** An HTTP status that the caller does not accept. */
class HttpStatusError : public std::runtime_error {
  std::uint32_t status;

  /** seconds since the epoch, 0 when the response named none */
  std::int64_t retry_after;

public:
  HttpStatusError(std::uint32_t _status, const char *what,
                  std::int64_t _retry_after = 0)
    :std::runtime_error(what), status(_status), retry_after(_retry_after) {}

  std::uint32_t GetStatus() const noexcept {
    return status;
  }

  std::int64_t GetRetryAfter() const noexcept {
    return retry_after;
  }
};
