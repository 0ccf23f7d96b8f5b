#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <span>

/** A borrowed system socket address and its length. */
class SocketAddress {
  const struct sockaddr *address = nullptr;
  socklen_t size = 0;

public:
  constexpr SocketAddress() noexcept = default;
  constexpr SocketAddress(const struct sockaddr *_address,
                          socklen_t _size) noexcept
    :address(_address), size(_size) {}

  constexpr bool IsNull() const noexcept {
    return address == nullptr;
  }

  constexpr const struct sockaddr *GetAddress() const noexcept {
    return address;
  }

  constexpr socklen_t GetSize() const noexcept {
    return size;
  }

  /** AF_UNSPEC for a null address. */
  int GetFamily() const noexcept {
    return address != nullptr ? address->sa_family : AF_UNSPEC;
  }

  /** The port in host byte order; 0 unless IPv4 or IPv6. */
  unsigned GetPort() const noexcept;

  std::span<const std::byte> GetBytes() const noexcept {
    return {reinterpret_cast<const std::byte *>(address), size};
  }

  /** Equal sizes and bytes. */
  bool operator==(const SocketAddress &other) const noexcept;
};

/** A socket address in a buffer large enough for any family. */
class StaticSocketAddress {
  socklen_t size = 0;
  struct sockaddr_storage address{};

public:
  constexpr StaticSocketAddress() noexcept = default;

  /** 127.0.0.1 and @p port (host byte order). */
  static StaticSocketAddress IPv4Loopback(unsigned port) noexcept;

  /** Any local IPv4 address and @p port (host byte order). */
  static StaticSocketAddress IPv4Any(unsigned port) noexcept;

  /** ::1 and @p port (host byte order). */
  static StaticSocketAddress IPv6Loopback(unsigned port) noexcept;

  operator SocketAddress() const noexcept {
    return {reinterpret_cast<const struct sockaddr *>(&address), size};
  }

  struct sockaddr *GetAddress() noexcept {
    return reinterpret_cast<struct sockaddr *>(&address);
  }

  static constexpr socklen_t GetCapacity() noexcept {
    return sizeof(address);
  }

  socklen_t GetSize() const noexcept {
    return size;
  }

  void SetSize(socklen_t _size) noexcept {
    size = _size;
  }

  int GetFamily() const noexcept {
    return address.ss_family;
  }

  unsigned GetPort() const noexcept {
    return SocketAddress(*this).GetPort();
  }

  /** Writes the port (host byte order) into an IPv4 or IPv6 address;
      false for other families. */
  bool SetPort(unsigned port) noexcept;
};

/** An owned copy of a socket address. */
class AllocatedSocketAddress {
  struct sockaddr *address = nullptr;
  socklen_t size = 0;

public:
  AllocatedSocketAddress() noexcept = default;

  explicit AllocatedSocketAddress(SocketAddress src) {
    *this = src;
  }

  AllocatedSocketAddress(const AllocatedSocketAddress &src)
    :AllocatedSocketAddress(SocketAddress(src)) {}

  AllocatedSocketAddress(AllocatedSocketAddress &&src) noexcept
    :address(src.address), size(src.size) {
    src.address = nullptr;
    src.size = 0;
  }

  ~AllocatedSocketAddress() noexcept;

  /** Copies the bytes (an empty address frees the copy). */
  AllocatedSocketAddress &operator=(SocketAddress src);

  AllocatedSocketAddress &operator=(const AllocatedSocketAddress &src) {
    return *this = SocketAddress(src);
  }

  AllocatedSocketAddress &operator=(AllocatedSocketAddress &&src) noexcept;

  operator SocketAddress() const noexcept {
    return {address, size};
  }

  bool IsNull() const noexcept {
    return address == nullptr;
  }

  socklen_t GetSize() const noexcept {
    return size;
  }

  int GetFamily() const noexcept {
    return SocketAddress(*this).GetFamily();
  }

  unsigned GetPort() const noexcept {
    return SocketAddress(*this).GetPort();
  }

  /**
   * Writes the port (host byte order) in network byte order into an IPv4
   * or IPv6 address and returns true; false (nothing changed) for other
   * families or an empty address.
   */
  bool SetPort(unsigned port) noexcept;

  bool operator==(const AllocatedSocketAddress &other) const noexcept {
    return SocketAddress(*this) == SocketAddress(other);
  }

private:
  void Clear() noexcept;
};
