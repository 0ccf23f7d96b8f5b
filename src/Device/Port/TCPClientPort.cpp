#include "TCPClientPort.hpp"
#include "Foundation/OS/Event/Loop.hpp"

#include <fcntl.h>

#include <stdexcept>
#include <string>

using namespace std::chrono_literals;

TCPClientPort::TCPClientPort(EventLoop &event_loop, Cares::Channel &channel,
                             const char *host, unsigned port,
                             PortListener *_listener, DataHandler &_handler)
  :SocketPort(event_loop, _listener, _handler)
{
  const std::string name{host != nullptr ? host : ""};

  event_loop.InjectCall([this, &channel, &name, port]{
    resolver.reset();
    resolver.emplace(static_cast<Cares::SimpleHandler &>(*this), port);

    try {
      /* the result may arrive before this returns */
      resolver->Start(channel, name.c_str());
    } catch (...) {
      resolver.reset();
      throw;
    }
  });
}

TCPClientPort::~TCPClientPort() noexcept
{
  auto cleanup = [this]{
    connect.reset();
    resolver.reset();
    CloseSocket();
  };

  try {
    GetEventLoop().InjectCall(cleanup);
  } catch (...) {
    cleanup();
  }
}

void
TCPClientPort::Fail(std::exception_ptr error) noexcept
{
  state.store(PortStatus::Failed);
  StateChanged();
  Error(std::move(error));
}

void
TCPClientPort::OnResolverSuccess(std::forward_list<AllocatedSocketAddress> list) noexcept
{
  /* the lookup has ended; the resolver allows being destroyed here */
  resolver.reset();

  addresses = std::move(list);
  if (addresses.empty()) {
    Fail(std::make_exception_ptr(std::runtime_error("No address")));
    return;
  }

  ConnectNext();
}

void
TCPClientPort::OnResolverError(std::exception_ptr error) noexcept
{
  resolver.reset();
  Fail(std::move(error));
}

void
TCPClientPort::ConnectNext() noexcept
{
  const AllocatedSocketAddress address = std::move(addresses.front());
  addresses.pop_front();

  connect.reset();

  try {
    connect = std::make_unique<ConnectSocket>(GetEventLoop(),
                                              static_cast<ConnectSocketHandler &>(*this));
  } catch (...) {
    addresses.clear();
    Fail(std::current_exception());
    return;
  }

  /* an immediate failure comes back through OnSocketConnectError(),
     which may already have replaced #connect */
  connect->Connect(address, CONNECT_TIMEOUT);
}

void
TCPClientPort::OnSocketConnectSuccess(UniqueSocketDescriptor &&fd) noexcept
{
  /* writes block (at most for the send time-out) instead of failing
     whenever the send buffer is full */
  const int flags = fcntl(fd.Get(), F_GETFL);
  if (flags >= 0)
    fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
  fd.SetSendTimeout(1000ms);

  try {
    Open(std::move(fd));
  } catch (...) {
    connect.reset();
    addresses.clear();
    Fail(std::current_exception());
    return;
  }

  /* the connect calls us from inside; it allows being destroyed here */
  connect.reset();
  addresses.clear();

  state.store(PortStatus::Ready);
  StateChanged();
}

void
TCPClientPort::OnSocketConnectError(std::exception_ptr error) noexcept
{
  connect.reset();

  if (!addresses.empty()) {
    /* only the last address's error is reported */
    ConnectNext();
    return;
  }

  Fail(std::move(error));
}

void
TCPClientPort::OnPeerClosed()
{
  throw std::runtime_error("Connection closed by peer");
}
