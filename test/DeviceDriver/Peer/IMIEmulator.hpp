#pragma once

// An IMI ERIXX for a peer thread: HELLO (or busy), device information,
// the flight list, flash reads (plain or run-length compressed) and the
// declaration.

#include "DeviceDriver/IMI/IMIProtocol.hpp"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace DevicePeer {

class IMIEmulator {
  using Bytes = std::vector<std::uint8_t>;

  mutable std::mutex mutex;
  Bytes input;
  Bytes declaration;
  std::vector<std::uint16_t> hello_ids;

public:
  static constexpr std::uint16_t ID = 0x1234;

  /** answer HELLO with "busy" this many times */
  unsigned busy = 0;
  /** the flash from address 0 */
  Bytes flash;
  /** the flights' flash addresses */
  std::vector<std::uint32_t> flights;
  /** compress flash answers */
  bool compress = false;
  /** flash reads from this address on get no answer (0: all answered) */
  std::uint32_t dead_from = 0;

  Bytes Declaration() const {
    const std::lock_guard lock{mutex};
    return declaration;
  }

  static Bytes Compress(const Bytes &data) {
    Bytes r;
    for (std::size_t i = 0; i < data.size();) {
      const std::uint8_t b = data[i];
      if (b != 0 && b != 0xff) {
        r.push_back(b);
        ++i;
        continue;
      }
      std::size_t n = 1;
      while (i + n < data.size() && data[i + n] == b && n < 256)
        ++n;
      r.push_back(b);
      r.push_back(std::uint8_t(n - 1));
      i += n;
    }
    return r;
  }

  std::string Feed(std::string_view chunk) {
    const std::lock_guard lock{mutex};
    input.insert(input.end(), chunk.begin(), chunk.end());
    std::string out;
    while (auto m = IMI::Decode(input))
      out += Reply(*m);
    return out;
  }

private:
  static std::string Message(std::uint8_t id, const Bytes &payload = {},
                             std::uint8_t p1 = 0, std::uint16_t p2 = 0,
                             std::uint16_t p3 = 0) {
    const auto m = IMI::Encode(ID, id, payload, p1, p2, p3);
    return {m.begin(), m.end()};
  }

  std::string Reply(const IMI::Message &m) {
    switch (m.id) {
    case IMI::MSG_HELLO:
      if (busy > 0) {
        --busy;
        return Message(IMI::MSG_BUSY);
      }
      return Message(IMI::MSG_HELLO);
    case IMI::MSG_DEVICE_INFO:
      return Message(IMI::MSG_DEVICE_INFO, Bytes(64, 1));
    case IMI::MSG_FLIGHT_LIST: {
      Bytes page;
      for (const auto address : flights) {
        Bytes r(96, 0);
        for (unsigned k = 0; k < 4; ++k)
          r[k] = std::uint8_t(address >> (8 * k));
        const std::uint32_t start = 835617600, end = start + 3600; // 2026-06-24 12:00
        for (unsigned k = 0; k < 4; ++k) {
          r[8 + k] = std::uint8_t(start >> (8 * k));
          r[12 + k] = std::uint8_t(end >> (8 * k));
        }
        page.insert(page.end(), r.begin(), r.end());
      }
      return Message(IMI::MSG_FLIGHT_LIST, page, 1, 0xffff, 0);
    }
    case IMI::MSG_FLASH: {
      const std::uint32_t address = std::uint32_t(m.p1) << 16 | m.p2;
      if (dead_from != 0 && address >= dead_from)
        return {};
      Bytes data(m.p3, 0xff);
      for (std::size_t i = 0; i < data.size() && address + i < flash.size(); ++i)
        data[i] = flash[address + i];
      return Message(IMI::MSG_FLASH, compress ? Compress(data) : data, m.p1,
                     m.p2, m.p3);
    }
    case IMI::MSG_DECLARATION:
      declaration = m.payload;
      return Message(IMI::MSG_ACK);
    }
    return {};
  }
};

} // namespace DevicePeer
