#include "Request.hpp"
#include "Global.hpp"
#include "Setup.hpp"

CurlRequest::CurlRequest(CurlGlobal &_global, CurlEasyHandle &&_easy,
                         CurlResponseHandler &handler)
  :global(_global), parser(handler), easy(std::move(_easy))
{
  easy.SetPrivate(static_cast<void *>(this));
  parser.SetupCallbacks(easy);
  ApplyDefaultCurlOptions(easy);
}

void
CurlRequest::Start()
{
  global.Add(*this);
  registered = true;
}

void
CurlRequest::Stop() noexcept
{
  if (!registered)
    return;

  registered = false;
  try {
    global.Remove(*this);
  } catch (...) {
    /* libcurl refuses only a handle it does not hold */
  }
}

void
CurlRequest::Done(CURLcode result) noexcept
{
  Stop();
  parser.Done(result);
}

void
CurlRequest::FreeEasy() noexcept
{
  if (!easy)
    return;

  Stop();
  easy.Free();
}

void
CurlRequest::Abort(std::exception_ptr error) noexcept
{
  FreeEasy();
  parser.Abort(std::move(error));
}
