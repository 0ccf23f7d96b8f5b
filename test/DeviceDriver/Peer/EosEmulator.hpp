#pragma once

// An LX Eos for a peer thread: acknowledges declaration, zone and class
// frames, answers the flight count, the flight information and the
// blocks of its flights.

#include "DeviceDriver/LX/BinaryLogger.hpp"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace DevicePeer {

class EosEmulator {
  using Bytes = std::vector<std::uint8_t>;

  mutable std::mutex mutex;
  Bytes input;
  std::vector<Bytes> frames;

public:
  std::vector<Bytes> flights;
  std::size_t block_size = 500;
  bool bad_count_crc = false;
  /** every block claims this length (0: the real one) */
  unsigned claimed_length = 0;

  std::vector<Bytes> Frames() const {
    const std::lock_guard lock{mutex};
    return frames;
  }

  static std::string Answer(Bytes body, bool bad = false) {
    const std::uint8_t ack = 0x06;
    std::uint8_t crc = LX::CRC8(body, LX::CRC8({&ack, 1}));
    body.push_back(std::uint8_t(crc ^ (bad ? 1 : 0)));
    std::string r{"\x06", 1};
    r.append(body.begin(), body.end());
    return r;
  }

  std::string Feed(std::string_view chunk) {
    const std::lock_guard lock{mutex};
    input.insert(input.end(), chunk.begin(), chunk.end());
    std::string out;
    while (!input.empty()) {
      if (input[0] != 0x02) {
        input.erase(input.begin());
        continue;
      }
      if (input.size() < 2)
        break;
      std::size_t size;
      switch (input[1]) {
      case 0xca: size = 352; break;
      case 0xf4: size = 31; break;
      case 0xd0: size = 12; break;
      case 0xf2: size = 3; break;
      case 0xf0: size = 4; break;
      case 0xf1: size = 7; break;
      default:
        input.erase(input.begin());
        continue;
      }
      if (input.size() < size)
        break;
      const Bytes frame(input.begin(), input.begin() + size);
      input.erase(input.begin(), input.begin() + size);
      frames.push_back(frame);
      out += Reply(frame);
    }
    return out;
  }

private:
  std::string Reply(const Bytes &f) {
    switch (f[1]) {
    case 0xf2:
      return Answer(Bytes{std::uint8_t(flights.size())}, bad_count_crc);
    case 0xf0: {
      Bytes info(92, 0);
      const unsigned i = f[2] - 1u;
      const std::uint32_t jd = 2461223 + i; // 2026-07-01
      const std::uint32_t start = 12 * 3600, end = 13 * 3600 + 30 * 60;
      const auto size = i < flights.size() ? std::uint32_t(flights[i].size()) : 0;
      for (unsigned k = 0; k < 4; ++k) {
        info[12 + k] = std::uint8_t(jd >> (8 * k));
        info[16 + k] = std::uint8_t(start >> (8 * k));
        info[20 + k] = std::uint8_t(end >> (8 * k));
        info[88 + k] = std::uint8_t(size >> (8 * k));
      }
      return Answer(info);
    }
    case 0xf1: {
      const unsigned index = f[2] | f[3] << 8, block = f[4] | f[5] << 8;
      if (index == 0 || index > flights.size())
        return {};
      const auto &data = flights[index - 1];
      const std::size_t start = std::min(data.size(), block * block_size);
      const std::size_t n = std::min(data.size() - start, block_size);
      const unsigned length = claimed_length != 0 ? claimed_length : unsigned(n);
      Bytes answer{std::uint8_t(length), std::uint8_t(length >> 8),
                   std::uint8_t(block), std::uint8_t(block >> 8)};
      if (claimed_length != 0)
        /* only the head: the rest never comes */
        return std::string{"\x06", 1} + std::string(answer.begin(), answer.end());
      answer.insert(answer.end(), data.begin() + start, data.begin() + start + n);
      return Answer(answer);
    }
    }
    return std::string{"\x06", 1};
  }
};

} // namespace DevicePeer
