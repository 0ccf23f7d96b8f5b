#pragma once

#include "SocketAddress.hpp"

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <utility>

/**
 * A socket handle; -1 means none.  It does not close by itself: closing is
 * explicit (see UniqueSocketDescriptor for an owning one).  Sockets are
 * created close-on-exec, and sends never raise SIGPIPE.
 */
class SocketDescriptor {
protected:
  int fd = -1;

public:
  constexpr SocketDescriptor() noexcept = default;
  explicit constexpr SocketDescriptor(int _fd) noexcept :fd(_fd) {}

  static constexpr SocketDescriptor Undefined() noexcept {
    return SocketDescriptor{};
  }

  constexpr bool IsDefined() const noexcept {
    return fd >= 0;
  }

  constexpr int Get() const noexcept {
    return fd;
  }

  constexpr bool operator==(const SocketDescriptor &other) const noexcept {
    return fd == other.fd;
  }

  /** Creates a socket; false on failure (errno tells why). */
  bool Create(int family, int type, int protocol) noexcept;

  /**
   * Closes a defined socket and marks it undefined; returns close()'s
   * result, or -1 when there was none.
   */
  int Close() noexcept;

  void CloseIfOpen() noexcept {
    if (IsDefined())
      Close();
  }

  bool Bind(SocketAddress address) const noexcept;
  bool Listen(int backlog) const noexcept;

  /** The accepted socket, or an undefined one on failure. */
  SocketDescriptor Accept() const noexcept;

  /** Accepts and makes the new socket non-blocking. */
  SocketDescriptor AcceptNonBlock() const noexcept;

  /** True when connect() did not fail; a pending non-blocking connect
      counts as failure (errno EINPROGRESS). */
  bool Connect(SocketAddress address) const noexcept;

  ssize_t Read(void *buffer, std::size_t size, int flags = 0) const noexcept;

  /** send() with MSG_NOSIGNAL added. */
  ssize_t Write(const void *buffer, std::size_t size,
                int flags = 0) const noexcept;

  bool SetOption(int level, int name,
                 const void *value, std::size_t size) const noexcept;

  bool SetBoolOption(int level, int name, bool value) const noexcept {
    const int i = value;
    return SetOption(level, name, &i, sizeof(i));
  }

  bool SetReuseAddress(bool value = true) const noexcept;

  /** SO_SNDTIMEO: a blocking send gives up after this time. */
  bool SetSendTimeout(std::chrono::milliseconds timeout) const noexcept;

  bool SetNonBlocking() const noexcept;

  /** The pending socket error (SO_ERROR), or errno when the query fails. */
  int GetError() const noexcept;

  /** An integer option, or @p fallback when the query fails. */
  int GetIntOption(int level, int name, int fallback) const noexcept;

  int GetType() const noexcept;

  bool IsStream() const noexcept;

  /** Waits for readability; negative @p timeout waits without limit.
      Returns poll()'s count (0 on time-out, negative on error). */
  int WaitReadable(int timeout_ms) const noexcept;
  int WaitWritable(int timeout_ms) const noexcept;

  /** On failure an address of family AF_UNSPEC and size 2. */
  StaticSocketAddress GetLocalAddress() const noexcept;
  StaticSocketAddress GetPeerAddress() const noexcept;
};

/** A socket handle that closes itself. */
class UniqueSocketDescriptor : public SocketDescriptor {
public:
  UniqueSocketDescriptor() noexcept = default;
  explicit UniqueSocketDescriptor(SocketDescriptor s) noexcept
    :SocketDescriptor(s) {}

  UniqueSocketDescriptor(UniqueSocketDescriptor &&src) noexcept
    :SocketDescriptor(src.Release()) {}

  ~UniqueSocketDescriptor() noexcept {
    CloseIfOpen();
  }

  UniqueSocketDescriptor &operator=(UniqueSocketDescriptor &&src) noexcept {
    std::swap(fd, src.fd);
    return *this;
  }

  /** Hands the socket over; this one becomes undefined. */
  SocketDescriptor Release() noexcept {
    return SocketDescriptor{std::exchange(fd, -1)};
  }
};
