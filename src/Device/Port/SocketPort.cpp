#include "SocketPort.hpp"
#include "Foundation/OS/Event/Loop.hpp"
#include "Foundation/OS/SystemError.hpp"

#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <stdexcept>

SocketPort::SocketPort(EventLoop &_event_loop,
                       PortListener *_listener, DataHandler &_handler) noexcept
  :BufferedPort(_listener, _handler),
   event_loop(_event_loop),
   socket_event(_event_loop, [this](unsigned flags){ OnSocketReady(flags); })
{
}

SocketPort::~SocketPort() noexcept
{
  try {
    event_loop.InjectCall([this]{ CloseSocket(); });
  } catch (...) {
    /* only the call's own allocation can fail: close here as a last
       resort */
    CloseSocket();
  }
}

PortStatus
SocketPort::GetStatus() const noexcept
{
  return HasSocket() ? PortStatus::Ready : PortStatus::Failed;
}

std::size_t
SocketPort::Write(std::span<const std::byte> src)
{
  const std::lock_guard lock{socket_mutex};

  const SocketDescriptor s = socket_event.GetSocket();
  if (!s.IsDefined())
    throw std::runtime_error("Port is closed");

  const ssize_t n = s.Write(src.data(), src.size());
  if (n < 0)
    throw MakeSocketError("Failed to send");

  return std::size_t(n);
}

void
SocketPort::Open(UniqueSocketDescriptor s)
{
  const bool new_stream = s.IsStream();

  {
    const std::lock_guard lock{socket_mutex};
    socket_event.Close();
    socket_event.Open(s.Release());
    stream = new_stream;
    has_socket.store(true);
  }

  if (!socket_event.ScheduleRead()) {
    const int code = errno;
    CloseSocket();
    throw MakeSocketError(code, "Failed to watch socket");
  }
}

void
SocketPort::OpenIndirect(UniqueSocketDescriptor s)
{
  event_loop.InjectCall([this, &s]{ Open(std::move(s)); });
}

void
SocketPort::CloseSocket() noexcept
{
  const std::lock_guard lock{socket_mutex};
  socket_event.Close();
  has_socket.store(false);
}

void
SocketPort::SocketFailed(std::exception_ptr error) noexcept
{
  CloseSocket();
  OnSocketError();
  StateChanged();
  Error(std::move(error));
}

void
SocketPort::OnSocketReady(unsigned) noexcept
{
  std::array<std::byte, 4096> buffer;

  const ssize_t n = socket_event.GetSocket().Read(buffer.data(), buffer.size(),
                                                  MSG_DONTWAIT);
  if (n > 0) {
    DataReceived({buffer.data(), std::size_t(n)});
    return;
  }

  if (n == 0) {
    if (!stream)
      /* an empty datagram: anybody can send one, it must not stop the
         port */
      return;

    CloseSocket();

    try {
      OnPeerClosed();
    } catch (...) {
      SocketFailed(std::current_exception());
      return;
    }

    StateChanged();
    return;
  }

  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
    /* nothing there after all */
    return;

  SocketFailed(std::make_exception_ptr(MakeSocketError("Failed to receive")));
}
