#pragma once

#include "Foundation/OS/Event/Loop.hpp"
#include "Foundation/OS/Net/SocketDescriptor.hpp"

#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

/**
 * A DNS server on 127.0.0.1 (UDP, a free port) for resolver tests, run by
 * the test's event loop.  It answers A and AAAA questions from its table,
 * NXDOMAIN for unknown names and an empty answer for a known name without
 * addresses of the asked family.
 */
class FakeDnsServer {
public:
  static constexpr uint16_t TYPE_A = 1;
  static constexpr uint16_t TYPE_AAAA = 28;

private:
  struct Host {
    std::vector<std::array<uint8_t, 4>> v4;
    std::vector<std::array<uint8_t, 16>> v6;
  };

  struct Answer {
    std::vector<uint8_t> packet;
    StaticSocketAddress peer;
    uint16_t type;
  };

  UniqueSocketDescriptor fd;
  SocketEvent event;
  unsigned port;

  std::map<std::string, Host> hosts;
  std::vector<Answer> held;

  /** keep every answer until Release() */
  bool hold_all = false;

  /** send AAAA answers only after an A answer went out */
  bool aaaa_after_a = false;

public:
  unsigned n_queries = 0, n_answers = 0;
  std::vector<uint16_t> query_types;

  explicit FakeDnsServer(EventLoop &loop)
    :event(loop, [this](unsigned){ OnReadable(); }) {
    if (!fd.Create(AF_INET, SOCK_DGRAM, 0) ||
        !fd.Bind(StaticSocketAddress::IPv4Loopback(0)) ||
        !fd.SetNonBlocking())
      throw std::runtime_error("cannot set up the fake DNS server");

    port = fd.GetLocalAddress().GetPort();
    event.Open(fd);
    event.Schedule(SocketEvent::READ);
  }

  ~FakeDnsServer() noexcept {
    event.Cancel();
  }

  /** For ares_set_servers_ports_csv(). */
  std::string GetServers() const {
    return "127.0.0.1:" + std::to_string(port);
  }

  void AddV4(const std::string &name, std::array<uint8_t, 4> a) {
    hosts[name].v4.push_back(a);
  }

  void AddV6(const std::string &name, std::array<uint8_t, 16> a) {
    hosts[name].v6.push_back(a);
  }

  void HoldAll(bool value) noexcept {
    hold_all = value;
  }

  void SendAAAAAfterA(bool value) noexcept {
    aaaa_after_a = value;
  }

  std::size_t CountHeld() const noexcept {
    return held.size();
  }

  /** Sends every held answer. */
  void Release() {
    auto list = std::move(held);
    held.clear();
    for (auto &a : list)
      Send(a);
  }

private:
  void Send(const Answer &a) {
    ::sendto(fd.Get(), a.packet.data(), a.packet.size(), 0,
             SocketAddress(a.peer).GetAddress(), a.peer.GetSize());
    ++n_answers;
  }

  void OnReadable() {
    uint8_t buffer[1500];
    StaticSocketAddress peer;
    socklen_t peer_size = peer.GetCapacity();
    const ssize_t n = ::recvfrom(fd.Get(), buffer, sizeof(buffer), 0,
                                 peer.GetAddress(), &peer_size);
    if (n < 12)
      return;
    peer.SetSize(peer_size);

    /* the question: labels, type, class */
    std::size_t p = 12;
    std::string name;
    while (p < std::size_t(n) && buffer[p] != 0) {
      const std::size_t length = buffer[p++];
      if (p + length > std::size_t(n))
        return;
      if (!name.empty())
        name += '.';
      for (std::size_t i = 0; i < length; ++i)
        name += char(std::tolower(buffer[p + i]));
      p += length;
    }
    if (p + 5 > std::size_t(n))
      return;
    ++p;
    const uint16_t type = uint16_t(buffer[p] << 8 | buffer[p + 1]);
    p += 4;
    const std::size_t question_end = p;

    ++n_queries;
    query_types.push_back(type);

    Answer a;
    a.peer = peer;
    a.type = type;
    auto &out = a.packet;
    out.assign(buffer, buffer + question_end);
    /* response, recursion desired and available */
    out[2] = 0x81;
    out[3] = 0x80;
    /* one question, no authority or additional records */
    out[4] = 0; out[5] = 1;
    out[8] = out[9] = out[10] = out[11] = 0;

    unsigned count = 0;
    const auto i = hosts.find(name);
    if (i == hosts.end()) {
      out[3] |= 3; /* NXDOMAIN */
    } else if (type == TYPE_A) {
      for (const auto &address : i->second.v4) {
        AppendRecord(out, TYPE_A, address.data(), address.size());
        ++count;
      }
    } else if (type == TYPE_AAAA) {
      for (const auto &address : i->second.v6) {
        AppendRecord(out, TYPE_AAAA, address.data(), address.size());
        ++count;
      }
    }
    out[6] = uint8_t(count >> 8);
    out[7] = uint8_t(count);

    if (hold_all || (aaaa_after_a && type == TYPE_AAAA)) {
      held.push_back(std::move(a));
      return;
    }

    Send(a);
    if (aaaa_after_a && type == TYPE_A)
      Release();
  }

  static void AppendRecord(std::vector<uint8_t> &out, uint16_t type,
                           const uint8_t *data, std::size_t size) {
    const uint8_t header[] = {
      0xc0, 0x0c, /* the question's name */
      uint8_t(type >> 8), uint8_t(type),
      0, 1, /* IN */
      0, 0, 0, 60, /* TTL */
      0, uint8_t(size),
    };
    out.insert(out.end(), std::begin(header), std::end(header));
    out.insert(out.end(), data, data + size);
  }
};
