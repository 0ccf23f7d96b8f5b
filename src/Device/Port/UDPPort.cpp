#include "UDPPort.hpp"
#include "Foundation/OS/Event/Loop.hpp"
#include "Foundation/OS/SystemError.hpp"

UDPPort::UDPPort(EventLoop &event_loop, unsigned port,
                 PortListener *_listener, DataHandler &_handler)
  :SocketPort(event_loop, _listener, _handler)
{
  UniqueSocketDescriptor s;
  if (!s.Create(AF_INET, SOCK_DGRAM, 0))
    throw MakeSocketError("Failed to create socket");

  if (!s.Bind(StaticSocketAddress::IPv4Any(port)))
    throw MakeSocketError("Failed to bind socket");

  OpenIndirect(std::move(s));
}

UDPPort::~UDPPort() noexcept
{
  /* before this object's part is gone, so that no receive runs into it */
  try {
    GetEventLoop().InjectCall([this]{ CloseSocket(); });
  } catch (...) {
    CloseSocket();
  }
}
