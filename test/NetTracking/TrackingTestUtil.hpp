#pragma once

#include "NetTracking/SkyLines/SkyLinesProtocol.hpp"
#include "Foundation/OS/Event/FineTimer.hpp"
#include "Foundation/OS/Event/Loop.hpp"
#include "Foundation/OS/Net/SocketAddress.hpp"
#include "Foundation/OS/Net/SocketDescriptor.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <vector>

namespace TrackingTest {

using namespace std::chrono_literals;

/** A UDP tracking server of the test on 127.0.0.1: receives with a
    bounded wait and checks the CRC of what arrives itself. */
class UdpPeer {
  UniqueSocketDescriptor fd;
  StaticSocketAddress last_sender;

public:
  UdpPeer() {
    if (!fd.Create(AF_INET, SOCK_DGRAM, 0) ||
        !fd.Bind(StaticSocketAddress::IPv4Loopback(0)))
      throw std::runtime_error("UDP peer");
  }

  unsigned GetPort() const noexcept {
    return fd.GetLocalAddress().GetPort();
  }

  /** The next datagram within @p timeout, or nothing. */
  std::optional<std::vector<std::byte>>
  Receive(std::chrono::milliseconds timeout = 5000ms) {
    if (fd.WaitReadable(int(timeout.count())) <= 0)
      return std::nullopt;

    std::vector<std::byte> buffer(4096);
    socklen_t size = last_sender.GetCapacity();
    const ssize_t n = ::recvfrom(fd.Get(), buffer.data(), buffer.size(), 0,
                                 last_sender.GetAddress(), &size);
    if (n < 0)
      return std::nullopt;
    last_sender.SetSize(size);
    buffer.resize(std::size_t(n));
    return buffer;
  }

  /** Everything that arrives within @p timeout. */
  std::vector<std::vector<std::byte>>
  Drain(std::chrono::milliseconds timeout = 200ms) {
    std::vector<std::vector<std::byte>> result;
    while (auto p = Receive(timeout))
      result.push_back(std::move(*p));
    return result;
  }

  void SendToLastSender(std::span<const std::byte> packet) {
    ASSERT_GT(last_sender.GetSize(), 0u);
    const SocketAddress to = last_sender;
    ASSERT_EQ(::sendto(fd.Get(), packet.data(), packet.size(), 0,
                       to.GetAddress(), to.GetSize()),
              ssize_t(packet.size()));
  }

  SocketAddress GetLastSender() const noexcept {
    return last_sender;
  }
};

inline unsigned
Get16(std::span<const std::byte> p, std::size_t offset)
{
  return (unsigned(p[offset]) << 8) | unsigned(p[offset + 1]);
}

inline std::uint32_t
Get32(std::span<const std::byte> p, std::size_t offset)
{
  return (std::uint32_t(Get16(p, offset)) << 16) | Get16(p, offset + 2);
}

inline std::uint64_t
Get64(std::span<const std::byte> p, std::size_t offset)
{
  return (std::uint64_t(Get32(p, offset)) << 32) | Get32(p, offset + 4);
}

/** The peer's own CRC check of a received packet. */
inline bool
HasValidCRC(std::vector<std::byte> p)
{
  if (p.size() < 16)
    return false;
  const unsigned crc = Get16(p, 4);
  p[4] = p[5] = std::byte{0};
  return SkyLinesTracking::ComputeCRC(p.data(), p.size()) == crc;
}

inline void
Put16(std::byte *p, unsigned v)
{
  p[0] = std::byte(v >> 8);
  p[1] = std::byte(v);
}

inline void
Put32(std::byte *p, std::uint32_t v)
{
  Put16(p, v >> 16);
  Put16(p + 2, v & 0xffff);
}

inline void
Seal(std::vector<std::byte> &p)
{
  Put16(p.data() + 4, 0);
  Put16(p.data() + 4, SkyLinesTracking::ComputeCRC(p.data(), p.size()));
}

/** A server packet of @p type: header, @p size bytes, count at 19. */
inline std::vector<std::byte>
MakeServerPacket(SkyLinesTracking::Type type, std::size_t size,
                 unsigned count = 0)
{
  std::vector<std::byte> p(size);
  Put32(p.data(), SkyLinesTracking::MAGIC);
  Put16(p.data() + 6, unsigned(type));
  if (size > 19)
    p[19] = std::byte(count);
  return p;
}

struct TrafficRecord {
  std::uint32_t pilot_id;
  GeoPoint location;
  int altitude;
  /** the flags word: bit 14 altitude valid */
  unsigned flags = 0x4000;
  std::uint32_t flarm = 0;
};

inline std::vector<std::byte>
MakeTrafficResponse(std::initializer_list<TrafficRecord> records)
{
  auto p = MakeServerPacket(SkyLinesTracking::Type::TRAFFIC_RESPONSE,
                            24 + 24 * records.size(), unsigned(records.size()));
  std::byte *r = p.data() + 24;
  for (const auto &t : records) {
    Put32(r, t.pilot_id);
    const auto location = SkyLinesTracking::PackGeoPoint(t.location);
    std::memcpy(r + 8, location.data(), 8);
    Put16(r + 16, unsigned(t.altitude) & 0xffff);
    Put16(r + 18, t.flags);
    Put32(r + 20, t.flarm);
    r += 24;
  }
  Seal(p);
  return p;
}

inline std::vector<std::byte>
MakeUserNameResponse(std::uint32_t id, std::string_view name)
{
  auto p = MakeServerPacket(SkyLinesTracking::Type::USER_NAME_RESPONSE,
                            40 + name.size());
  Put32(p.data() + 16, id);
  p[28] = std::byte(name.size());
  std::memcpy(p.data() + 40, name.data(), name.size());
  Seal(p);
  return p;
}

/** Runs @p loop until @p done() or @p timeout. */
template<typename F>
bool
RunUntil(EventLoop &loop, F &&done, std::chrono::steady_clock::duration timeout = 10s)
{
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done() && std::chrono::steady_clock::now() < end) {
    FineTimer stop{loop, [&loop]{ loop.Break(); }};
    stop.Schedule(2ms);
    loop.Run();
  }
  return done();
}

} // namespace TrackingTest
