#include "Client.hpp"
#include "Foundation/OS/Event/Loop.hpp"
#include "Foundation/OS/Net/Cares/Channel.hpp"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <stdexcept>

namespace SkyLinesTracking {

Client::Client(EventLoop &_event_loop, unsigned _source,
               Handler *_handler) noexcept
  :event_loop(_event_loop), handler(_handler), source(_source),
   socket(_event_loop, [this](unsigned flags){ OnSocketReady(flags); })
{
}

Client::~Client() noexcept
{
  Close();
}

void
Client::InternalClose() noexcept
{
  socket.Close();
  resolver.reset();
}

void
Client::Open(Cares::Channel &channel, const char *host, unsigned port)
{
  const std::string name{host};
  event_loop.InjectCall([this, &channel, &name, port]{
    {
      const std::lock_guard lock{mutex};
      InternalClose();
      resolver.emplace(static_cast<Cares::SimpleHandler &>(*this), port);
    }

    /* the resolver may report before Start() returns (numeric hosts,
       cached answers), and its report takes the lock */
    try {
      resolver->Start(channel, name.c_str());
    } catch (...) {
      {
        const std::lock_guard lock{mutex};
        resolver.reset();
      }
      if (handler != nullptr)
        handler->OnSkyLinesError(std::current_exception());
    }
  });
}

bool
Client::InternalOpen(SocketAddress new_address) noexcept
{
  InternalClose();

  try {
    address = new_address;
  } catch (...) {
    return false;
  }

  SocketDescriptor fd;
  if (!fd.Create(new_address.GetFamily(), SOCK_DGRAM, 0))
    return false;
  fd.SetNonBlocking();

  socket.Open(fd);
  socket.ScheduleRead();
  return true;
}

bool
Client::Open(SocketAddress new_address)
{
  bool result = false;
  event_loop.InjectCall([this, new_address, &result]{
    {
      const std::lock_guard lock{mutex};
      result = InternalOpen(new_address);
    }

    if (result && handler != nullptr)
      handler->OnSkyLinesReady();
  });
  return result;
}

void
Client::Close() noexcept
{
  try {
    event_loop.InjectCall([this]{
      const std::lock_guard lock{mutex};
      InternalClose();
    });
  } catch (...) {
  }
}

bool
Client::IsBusy() const noexcept
{
  const std::lock_guard lock{mutex};
  return resolver.has_value() || socket.IsDefined();
}

bool
Client::IsOpen() const noexcept
{
  const std::lock_guard lock{mutex};
  return socket.IsDefined();
}

void
Client::SendPacket(std::span<const std::byte> packet) noexcept
{
  const std::lock_guard lock{mutex};
  if (!socket.IsDefined() || address.IsNull())
    return;

  const SocketAddress to = address;
  (void)::sendto(socket.GetSocket().Get(), packet.data(), packet.size(),
                 MSG_DONTWAIT | MSG_NOSIGNAL, to.GetAddress(), to.GetSize());
}

void
Client::SendFix(const NMEAInfo &basic) noexcept
{
  SendPacket(MakeFix(key, basic));
}

void
Client::SendTrafficRequest(bool friends, bool second, bool near) noexcept
{
  SendPacket(MakeTrafficRequest(key, friends, second, near));
}

void
Client::SendUserNameRequest(std::uint32_t user_id) noexcept
{
  SendPacket(MakeUserNameRequest(key, user_id));
}

void
Client::SendThermalRequest() noexcept
{
  SendPacket(MakeThermalRequest(key));
}

void
Client::SendThermalSubmit(std::uint32_t time,
                          GeoPoint bottom_location, int bottom_altitude,
                          GeoPoint top_location, int top_altitude,
                          double lift) noexcept
{
  SendPacket(MakeThermalSubmit(key, time, bottom_location, bottom_altitude,
                               top_location, top_altitude, lift));
}

/** Same family, port and host address (the padding of the system's
    structures is not compared). */
static bool
SameEndpoint(SocketAddress a, SocketAddress b) noexcept
{
  if (a.IsNull() || b.IsNull() || a.GetFamily() != b.GetFamily())
    return false;

  switch (a.GetFamily()) {
  case AF_INET: {
    const auto &x = *reinterpret_cast<const sockaddr_in *>(a.GetAddress());
    const auto &y = *reinterpret_cast<const sockaddr_in *>(b.GetAddress());
    return x.sin_port == y.sin_port && x.sin_addr.s_addr == y.sin_addr.s_addr;
  }

  case AF_INET6: {
    const auto &x = *reinterpret_cast<const sockaddr_in6 *>(a.GetAddress());
    const auto &y = *reinterpret_cast<const sockaddr_in6 *>(b.GetAddress());
    return x.sin6_port == y.sin6_port &&
      std::memcmp(&x.sin6_addr, &y.sin6_addr, sizeof(x.sin6_addr)) == 0;
  }

  default:
    return a == b;
  }
}

void
Client::OnSocketReady(unsigned) noexcept
{
  std::byte buffer[4096];

  while (socket.IsDefined()) {
    StaticSocketAddress from;
    socklen_t from_size = from.GetCapacity();
    const ssize_t n = ::recvfrom(socket.GetSocket().Get(), buffer,
                                 sizeof(buffer), MSG_DONTWAIT,
                                 from.GetAddress(), &from_size);
    if (n <= 0)
      break;
    from.SetSize(from_size);

    if (!SameEndpoint(from, address))
      continue;

    if (handler != nullptr)
      Dispatch(std::span{buffer, std::size_t(n)}, *handler, source);
  }
}

void
Client::OnResolverSuccess(std::forward_list<AllocatedSocketAddress> addresses) noexcept
{
  bool opened = false;
  {
    const std::lock_guard lock{mutex};
    /* the resolver may be inside its Start(): it touches nothing after
       reporting */
    resolver.reset();

    if (!addresses.empty())
      opened = InternalOpen(addresses.front());
  }

  if (handler == nullptr)
    return;

  if (addresses.empty())
    handler->OnSkyLinesError(std::make_exception_ptr(std::runtime_error("No address")));
  else if (opened)
    handler->OnSkyLinesReady();
}

void
Client::OnResolverError(std::exception_ptr error) noexcept
{
  {
    const std::lock_guard lock{mutex};
    resolver.reset();
  }

  if (handler != nullptr)
    handler->OnSkyLinesError(std::move(error));
}

} // namespace SkyLinesTracking
