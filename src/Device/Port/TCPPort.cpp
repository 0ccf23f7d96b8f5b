#include "TCPPort.hpp"
#include "Foundation/OS/Event/Loop.hpp"
#include "Foundation/OS/SystemError.hpp"

#include <cerrno>

using namespace std::chrono_literals;

TCPPort::TCPPort(EventLoop &event_loop, unsigned port,
                 PortListener *_listener, DataHandler &_handler)
  :SocketPort(event_loop, _listener, _handler),
   listener_event(event_loop, [this](unsigned flags){ OnListenerReady(flags); })
{
  UniqueSocketDescriptor s;
  if (!s.Create(AF_INET, SOCK_STREAM, 0))
    throw MakeSocketError("Failed to create socket");

  s.SetReuseAddress(true);

  if (!s.Bind(StaticSocketAddress::IPv4Any(port)))
    throw MakeSocketError("Failed to bind socket");

  if (!s.Listen(1))
    throw MakeSocketError("Failed to listen on socket");

  /* a client that gives up between the wake-up and the accept must not
     block the I/O thread */
  s.SetNonBlocking();

  event_loop.InjectCall([this, &s]{
    listener_event.Open(s.Release());
    if (!listener_event.ScheduleRead()) {
      const int code = errno;
      listener_event.Close();
      throw MakeSocketError(code, "Failed to listen on socket");
    }

    listening.store(true);
  });
}

TCPPort::~TCPPort() noexcept
{
  try {
    GetEventLoop().InjectCall([this]{
      listener_event.Close();
      listening.store(false);
      CloseSocket();
    });
  } catch (...) {
    listener_event.Close();
    CloseSocket();
  }
}

PortStatus
TCPPort::GetStatus() const noexcept
{
  if (HasSocket())
    return PortStatus::Ready;

  return listening.load() ? PortStatus::Connecting : PortStatus::Failed;
}

void
TCPPort::OnListenerReady(unsigned) noexcept
{
  UniqueSocketDescriptor client{listener_event.GetSocket().Accept()};
  if (!client.IsDefined()) {
    switch (errno) {
    case EAGAIN:
    case EINTR:
    case ECONNABORTED:
      /* the client is gone already; keep listening */
      return;
    }

    const auto error = std::make_exception_ptr(MakeSocketError("Failed to accept"));
    listener_event.Close();
    listening.store(false);
    StateChanged();
    Error(error);
    return;
  }

  /* a write to a client that does not read blocks at most this long */
  client.SetSendTimeout(1000ms);

  try {
    /* the newest client replaces the older one */
    Open(std::move(client));
  } catch (...) {
    StateChanged();
    Error(std::current_exception());
    return;
  }

  StateChanged();
}
