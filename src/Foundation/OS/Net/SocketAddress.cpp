#include "SocketAddress.hpp"

#include <netinet/in.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

bool
SetPortIn(struct sockaddr *address, socklen_t size, unsigned port) noexcept
{
  if (address == nullptr)
    return false;

  switch (address->sa_family) {
  case AF_INET:
    if (size < socklen_t(sizeof(struct sockaddr_in)))
      return false;
    reinterpret_cast<struct sockaddr_in *>(address)->sin_port = htons(uint16_t(port));
    return true;

  case AF_INET6:
    if (size < socklen_t(sizeof(struct sockaddr_in6)))
      return false;
    reinterpret_cast<struct sockaddr_in6 *>(address)->sin6_port = htons(uint16_t(port));
    return true;

  default:
    return false;
  }
}

} // namespace

unsigned
SocketAddress::GetPort() const noexcept
{
  if (address == nullptr)
    return 0;

  switch (address->sa_family) {
  case AF_INET:
    if (size < socklen_t(sizeof(struct sockaddr_in)))
      return 0;
    return ntohs(reinterpret_cast<const struct sockaddr_in *>(address)->sin_port);

  case AF_INET6:
    if (size < socklen_t(sizeof(struct sockaddr_in6)))
      return 0;
    return ntohs(reinterpret_cast<const struct sockaddr_in6 *>(address)->sin6_port);

  default:
    return 0;
  }
}

bool
SocketAddress::operator==(const SocketAddress &other) const noexcept
{
  return size == other.size &&
    (size == 0 || std::memcmp(address, other.address, size) == 0);
}

StaticSocketAddress
StaticSocketAddress::IPv4Loopback(unsigned port) noexcept
{
  StaticSocketAddress a;
  auto &in = reinterpret_cast<struct sockaddr_in &>(a.address);
  in.sin_family = AF_INET;
  in.sin_port = htons(uint16_t(port));
  in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.size = sizeof(in);
  return a;
}

StaticSocketAddress
StaticSocketAddress::IPv4Any(unsigned port) noexcept
{
  StaticSocketAddress a;
  auto &in = reinterpret_cast<struct sockaddr_in &>(a.address);
  in.sin_family = AF_INET;
  in.sin_port = htons(uint16_t(port));
  in.sin_addr.s_addr = htonl(INADDR_ANY);
  a.size = sizeof(in);
  return a;
}

StaticSocketAddress
StaticSocketAddress::IPv6Loopback(unsigned port) noexcept
{
  StaticSocketAddress a;
  auto &in = reinterpret_cast<struct sockaddr_in6 &>(a.address);
  in.sin6_family = AF_INET6;
  in.sin6_port = htons(uint16_t(port));
  in.sin6_addr = in6addr_loopback;
  a.size = sizeof(in);
  return a;
}

bool
StaticSocketAddress::SetPort(unsigned port) noexcept
{
  return SetPortIn(GetAddress(), size, port);
}

AllocatedSocketAddress::~AllocatedSocketAddress() noexcept
{
  std::free(address);
}

void
AllocatedSocketAddress::Clear() noexcept
{
  std::free(address);
  address = nullptr;
  size = 0;
}

AllocatedSocketAddress &
AllocatedSocketAddress::operator=(SocketAddress src)
{
  if (src.IsNull() || src.GetSize() == 0) {
    Clear();
    return *this;
  }

  if (src.GetAddress() == address)
    return *this;

  if (size != src.GetSize()) {
    void *p = std::malloc(src.GetSize());
    if (p == nullptr)
      throw std::bad_alloc{};
    std::free(address);
    address = static_cast<struct sockaddr *>(p);
    size = src.GetSize();
  }

  std::memcpy(address, src.GetAddress(), size);
  return *this;
}

AllocatedSocketAddress &
AllocatedSocketAddress::operator=(AllocatedSocketAddress &&src) noexcept
{
  std::swap(address, src.address);
  std::swap(size, src.size);
  return *this;
}

bool
AllocatedSocketAddress::SetPort(unsigned port) noexcept
{
  return SetPortIn(address, size, port);
}
