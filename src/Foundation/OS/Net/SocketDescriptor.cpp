#include "SocketDescriptor.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

bool
SocketDescriptor::Create(int family, int type, int protocol) noexcept
{
  const int new_fd = ::socket(family, type | SOCK_CLOEXEC, protocol);
  if (new_fd < 0)
    return false;

  fd = new_fd;
  return true;
}

int
SocketDescriptor::Close() noexcept
{
  if (!IsDefined())
    return -1;

  return ::close(std::exchange(fd, -1));
}

bool
SocketDescriptor::Bind(SocketAddress address) const noexcept
{
  return ::bind(fd, address.GetAddress(), address.GetSize()) == 0;
}

bool
SocketDescriptor::Listen(int backlog) const noexcept
{
  return ::listen(fd, backlog) == 0;
}

SocketDescriptor
SocketDescriptor::Accept() const noexcept
{
  return SocketDescriptor{::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC)};
}

SocketDescriptor
SocketDescriptor::AcceptNonBlock() const noexcept
{
  return SocketDescriptor{::accept4(fd, nullptr, nullptr,
                                    SOCK_CLOEXEC | SOCK_NONBLOCK)};
}

bool
SocketDescriptor::Connect(SocketAddress address) const noexcept
{
  return ::connect(fd, address.GetAddress(), address.GetSize()) >= 0;
}

ssize_t
SocketDescriptor::Read(void *buffer, std::size_t size, int flags) const noexcept
{
  return ::recv(fd, buffer, size, flags);
}

ssize_t
SocketDescriptor::Write(const void *buffer, std::size_t size,
                        int flags) const noexcept
{
  return ::send(fd, buffer, size, flags | MSG_NOSIGNAL);
}

bool
SocketDescriptor::SetOption(int level, int name,
                            const void *value, std::size_t size) const noexcept
{
  return ::setsockopt(fd, level, name, value, socklen_t(size)) == 0;
}

bool
SocketDescriptor::SetReuseAddress(bool value) const noexcept
{
  return SetBoolOption(SOL_SOCKET, SO_REUSEADDR, value);
}

bool
SocketDescriptor::SetSendTimeout(std::chrono::milliseconds timeout) const noexcept
{
  struct timeval tv;
  tv.tv_sec = timeout.count() / 1000;
  tv.tv_usec = (timeout.count() % 1000) * 1000;
  return SetOption(SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
}

bool
SocketDescriptor::SetNonBlocking() const noexcept
{
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

int
SocketDescriptor::GetError() const noexcept
{
  int value = 0;
  socklen_t size = sizeof(value);
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &value, &size) == 0 &&
      size == sizeof(value))
    return value;

  return errno;
}

int
SocketDescriptor::GetIntOption(int level, int name, int fallback) const noexcept
{
  int value = 0;
  socklen_t size = sizeof(value);
  if (::getsockopt(fd, level, name, &value, &size) == 0 &&
      size == sizeof(value))
    return value;

  return fallback;
}

int
SocketDescriptor::GetType() const noexcept
{
  return GetIntOption(SOL_SOCKET, SO_TYPE, -1);
}

bool
SocketDescriptor::IsStream() const noexcept
{
  return GetType() == SOCK_STREAM;
}

static int
WaitFor(int fd, short events, int timeout_ms) noexcept
{
  struct pollfd pfd{};
  pfd.fd = fd;
  pfd.events = events;
  return ::poll(&pfd, 1, timeout_ms < 0 ? -1 : timeout_ms);
}

int
SocketDescriptor::WaitReadable(int timeout_ms) const noexcept
{
  return WaitFor(fd, POLLIN, timeout_ms);
}

int
SocketDescriptor::WaitWritable(int timeout_ms) const noexcept
{
  return WaitFor(fd, POLLOUT, timeout_ms);
}

static StaticSocketAddress
Unspecified() noexcept
{
  StaticSocketAddress a;
  a.GetAddress()->sa_family = AF_UNSPEC;
  a.SetSize(2);
  return a;
}

StaticSocketAddress
SocketDescriptor::GetLocalAddress() const noexcept
{
  StaticSocketAddress a;
  socklen_t size = a.GetCapacity();
  if (::getsockname(fd, a.GetAddress(), &size) < 0)
    return Unspecified();

  a.SetSize(size);
  return a;
}

StaticSocketAddress
SocketDescriptor::GetPeerAddress() const noexcept
{
  StaticSocketAddress a;
  socklen_t size = a.GetCapacity();
  if (::getpeername(fd, a.GetAddress(), &size) < 0)
    return Unspecified();

  a.SetSize(size);
  return a;
}
