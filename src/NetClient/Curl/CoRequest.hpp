#pragma once

#include "Global.hpp"
#include "CurlResponseHandler.hpp"
#include "Request.hpp"
#include "Foundation/OS/Event/DeferEvent.hpp"

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

class OutputStream;

/** The outcome of a request: the last response's status and headers and,
    for Curl::CoRequest, the body. */
struct CurlResponse {
  std::uint32_t status = 0;
  Curl::Headers headers;
  std::string body;
};

namespace Curl {

/**
 * An HTTP request awaited by a coroutine on the I/O loop; it collects
 * status, headers and body.  The transfer starts in the constructor and
 * is cancelled by destroying the object (the coroutine frame).  Failures
 * are rethrown by co_await; HTTP statuses are the caller's business.
 */
class CoRequest : protected CurlResponseHandler {
public:
  using HeadersCallback =
    std::function<void(std::uint32_t status, const Headers &headers)>;

protected:
  /* declared first: destroyed last, after the result */
  CurlRequest request;

  DeferEvent resume_event;

  CurlResponse response;

  std::exception_ptr error;

  HeadersCallback headers_callback;

  std::coroutine_handle<> continuation;

  bool ready = false;

public:
  /** Applies the request set-up to @p easy and starts the transfer.
      @throws on failure (nothing is left running) */
  CoRequest(CurlGlobal &global, CurlEasyHandle &&easy,
            HeadersCallback headers_callback = {});

  ~CoRequest() noexcept {
    headers_callback = nullptr;
    error = nullptr;
    resume_event.Cancel();
  }

  CoRequest(const CoRequest &) = delete;
  CoRequest &operator=(const CoRequest &) = delete;

  struct Awaiter {
    CoRequest &request;

    bool await_ready() const noexcept {
      return request.ready;
    }

    void await_suspend(std::coroutine_handle<> h) noexcept {
      request.continuation = h;
    }

    CurlResponse await_resume() {
      if (request.error)
        std::rethrow_exception(request.error);
      return std::move(request.response);
    }
  };

  Awaiter operator co_await() noexcept {
    return Awaiter{*this};
  }

protected:
  struct NoStart {};

  /** For a derived request, which starts the transfer itself once it is
      complete (its OnData() must be in place). */
  CoRequest(NoStart, CurlGlobal &global, CurlEasyHandle &&easy,
            HeadersCallback headers_callback);

  /* CurlResponseHandler */
  void OnHeaders(std::uint32_t status, Headers &&headers) override;
  void OnData(std::span<const std::byte> data) override;
  void OnEnd() override;
  void OnError(std::exception_ptr e) noexcept override;

  void OnDeferredResume() noexcept;
};

/**
 * Like CoRequest, but the body goes into an OutputStream.  An exception
 * from the stream pauses the transfer and is rethrown by co_await as it
 * is.
 */
class CoStreamRequest final : public CoRequest {
  OutputStream &stream;

public:
  CoStreamRequest(CurlGlobal &global, CurlEasyHandle &&easy,
                  OutputStream &stream,
                  HeadersCallback headers_callback = {});

protected:
  void OnData(std::span<const std::byte> data) override;
};

} // namespace Curl
