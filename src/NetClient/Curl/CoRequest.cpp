#include "CoRequest.hpp"
#include "Foundation/IO/OutputStream.hpp"

namespace Curl {

CoRequest::CoRequest(NoStart, CurlGlobal &global, CurlEasyHandle &&easy,
                     HeadersCallback _headers_callback)
  :request(global, std::move(easy), *this),
   resume_event(global.GetEventLoop(), [this]{ OnDeferredResume(); }),
   headers_callback(std::move(_headers_callback))
{
}

CoRequest::CoRequest(CurlGlobal &global, CurlEasyHandle &&easy,
                     HeadersCallback _headers_callback)
  :CoRequest(NoStart{}, global, std::move(easy), std::move(_headers_callback))
{
  request.Start();
}

void
CoRequest::OnHeaders(std::uint32_t status, Headers &&headers)
{
  response.status = status;
  response.headers = std::move(headers);
  if (headers_callback)
    headers_callback(status, response.headers);
}

void
CoRequest::OnData(std::span<const std::byte> data)
{
  response.body.append(reinterpret_cast<const char *>(data.data()),
                       data.size());
}

void
CoRequest::OnEnd()
{
  if (ready)
    return;

  ready = true;
  resume_event.Cancel();
  if (continuation)
    std::exchange(continuation, nullptr).resume();
}

void
CoRequest::OnError(std::exception_ptr e) noexcept
{
  if (ready)
    /* a stream error came first and is what the caller gets */
    return;

  error = std::move(e);
  ready = true;
  resume_event.Cancel();
  if (continuation)
    std::exchange(continuation, nullptr).resume();
}

void
CoRequest::OnDeferredResume() noexcept
{
  if (continuation)
    std::exchange(continuation, nullptr).resume();
}

CoStreamRequest::CoStreamRequest(CurlGlobal &global, CurlEasyHandle &&easy,
                                 OutputStream &_stream,
                                 HeadersCallback _headers_callback)
  :CoRequest(NoStart{}, global, std::move(easy), std::move(_headers_callback)),
   stream(_stream)
{
  request.Start();
}

void
CoStreamRequest::OnData(std::span<const std::byte> data)
{
  try {
    stream.Write(data);
  } catch (...) {
    error = std::current_exception();
    ready = true;
    /* not from inside libcurl's write callback: the coroutine may
       destroy this request */
    if (continuation)
      resume_event.Schedule();
    throw Pause{};
  }
}

} // namespace Curl
