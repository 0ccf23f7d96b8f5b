#pragma once

#include "CurlResponseHandler.hpp"

#include <curl/curl.h>

#include <cstdint>
#include <exception>
#include <span>

class CurlEasyHandle;

/**
 * Turns libcurl's header, write and completion callbacks into calls of a
 * CurlResponseHandler.  Only the last response's headers survive (a
 * followed redirect or an interim 100 clears them).
 */
class CurlResponseParser {
public:
  enum class State : std::uint8_t { NONE, HEADERS, BODY, END };

private:
  CURL *easy = nullptr;

  CurlResponseHandler &handler;

  Curl::Headers headers;

  /** caught inside a libcurl callback, reported by Done() */
  std::exception_ptr postponed_error;

  char error_buffer[CURL_ERROR_SIZE];

  /** the handle's body cap, and the body bytes so far: an answer
      without a length is only stopped here */
  std::uint64_t max_body = 0, received = 0;

  State state = State::NONE;

public:
  explicit CurlResponseParser(CurlResponseHandler &_handler) noexcept
    :handler(_handler) {
    error_buffer[0] = 0;
  }

  CurlResponseParser(const CurlResponseParser &) = delete;
  CurlResponseParser &operator=(const CurlResponseParser &) = delete;

  State GetState() const noexcept {
    return state;
  }

  /** Installs the error buffer and the header and write callbacks, and
      takes the body cap of @p easy's limits. */
  void SetupCallbacks(CurlEasyHandle &easy);

  /** The transfer ended with @p result. */
  void Done(CURLcode result) noexcept;

  /** Ends a transfer that will not complete: OnError() unless the
      handler has been told the outcome already. */
  void Abort(std::exception_ptr error) noexcept {
    if (state == State::END)
      return;
    state = State::END;
    handler.OnError(std::move(error));
  }

  /** One header line as libcurl hands it over (exposed for tests). */
  void HeaderLine(std::span<const char> line) noexcept;

  const Curl::Headers &GetHeaders() const noexcept {
    return headers;
  }

private:
  void FinishHeaders();
  void FinishBody();

  std::size_t DataReceived(const void *ptr, std::size_t n) noexcept;

  static std::size_t HeaderFunction(char *ptr, std::size_t size,
                                    std::size_t nmemb,
                                    void *userdata) noexcept;
  static std::size_t WriteFunction(char *ptr, std::size_t size,
                                   std::size_t nmemb,
                                   void *userdata) noexcept;
};
