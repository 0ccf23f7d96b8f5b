#include "ConnectSocket.hpp"
#include "TimeoutError.hpp"
#include "Foundation/OS/SystemError.hpp"

#include <cerrno>

void
ConnectSocketHandler::OnSocketConnectTimeout() noexcept
{
  OnSocketConnectError(std::make_exception_ptr(TimeoutError("Connect timeout")));
}

ConnectSocket::ConnectSocket(EventLoop &loop,
                             ConnectSocketHandler &_handler) noexcept
  :handler(_handler),
   event(loop, [this](unsigned flags){ OnSocketReady(flags); }),
   timeout_timer(loop, [this]{ OnTimeout(); })
{
}

ConnectSocket::~ConnectSocket() noexcept
{
  Cancel();
}

void
ConnectSocket::Cancel() noexcept
{
  timeout_timer.Cancel();
  event.Close();
}

bool
ConnectSocket::Connect(SocketAddress address, Event::Duration timeout) noexcept
{
  Cancel();

  UniqueSocketDescriptor fd;
  if (!fd.Create(address.GetFamily(), SOCK_STREAM, 0) ||
      !fd.SetNonBlocking()) {
    handler.OnSocketConnectError(std::make_exception_ptr(MakeSocketError("Failed to create socket")));
    return false;
  }

  if (!fd.Connect(address) && errno != EINPROGRESS && errno != EAGAIN) {
    const int code = errno;
    fd.Close();
    handler.OnSocketConnectError(std::make_exception_ptr(MakeSocketError(code, "Failed to connect")));
    return false;
  }

  event.Open(fd.Release());
  if (!event.Schedule(SocketEvent::WRITE)) {
    /* without the watch the connect would never finish */
    const int code = errno;
    event.Close();
    handler.OnSocketConnectError(std::make_exception_ptr(MakeSocketError(code, "Failed to connect")));
    return false;
  }

  if (timeout >= Event::Duration::zero())
    timeout_timer.Schedule(timeout);

  return true;
}

void
ConnectSocket::OnSocketReady(unsigned) noexcept
{
  timeout_timer.Cancel();

  const int error = event.GetSocket().GetError();
  if (error != 0) {
    event.Close();
    handler.OnSocketConnectError(std::make_exception_ptr(MakeSocketError(error, "Failed to connect")));
    return;
  }

  /* the handler may destroy this object: keep the socket in a local */
  UniqueSocketDescriptor fd{event.ReleaseSocket()};
  handler.OnSocketConnectSuccess(std::move(fd));
}

void
ConnectSocket::OnTimeout() noexcept
{
  event.Close();
  handler.OnSocketConnectTimeout();
}
