#pragma once

// An old LX logger for a peer thread: the SYN/ACK handshake and the
// binary commands (declaration, class, flight list, flight selection,
// section sizes and sections), each block with its CRC-8.

#include "DeviceDriver/LX/BinaryLogger.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace DevicePeer {

class LXBinaryEmulator {
  using Bytes = std::vector<std::uint8_t>;

  mutable std::mutex mutex;
  bool stx = false;
  std::uint8_t command = 0;
  std::size_t expected = 0;
  Bytes data;
  Bytes declaration, class_block;
  Bytes address;
  std::vector<std::uint8_t> commands;

public:
  /** flight list entries (95 bytes each, without their CRC) */
  std::vector<Bytes> entries;
  /** a bad CRC on this list entry (-1: none) */
  int bad_entry_crc = -1;
  /** end the list with a terminator entry */
  bool terminator = true;

  /** the image, cut into sections of this size */
  Bytes image;
  std::size_t section_size = 1000;
  /** bad CRCs on the first n answers of the section sizes and sections */
  unsigned bad_crcs = 0;

  static std::string Block(const Bytes &b, bool bad = false) {
    std::string r{b.begin(), b.end()};
    r.push_back(char(LX::CRC8(b) ^ (bad ? 1 : 0)));
    return r;
  }

  static Bytes Entry(const char *date, const char *start, const char *end) {
    Bytes e(95, 0);
    e[0] = 1;
    for (unsigned i = 1; i <= 8; ++i)
      e[i] = std::uint8_t(0x10 * i);
    std::copy_n(date, std::min<std::size_t>(8, std::strlen(date)), e.begin() + 9);
    std::copy_n(start, 8, e.begin() + 18);
    std::copy_n(end, 8, e.begin() + 27);
    return e;
  }

  std::vector<std::uint8_t> Commands() const {
    const std::lock_guard lock{mutex};
    return commands;
  }
  Bytes Declaration() const {
    const std::lock_guard lock{mutex};
    return declaration;
  }
  Bytes ClassBlock() const {
    const std::lock_guard lock{mutex};
    return class_block;
  }
  Bytes Address() const {
    const std::lock_guard lock{mutex};
    return address;
  }

  std::string Feed(std::string_view chunk) {
    const std::lock_guard lock{mutex};
    std::string out;
    for (const char ch : chunk) {
      const auto b = static_cast<std::uint8_t>(ch);
      if (expected > 0) {
        data.push_back(b);
        if (--expected == 0)
          out += Received();
        continue;
      }
      if (stx) {
        stx = false;
        command = b;
        commands.push_back(b);
        out += Command();
        continue;
      }
      if (b == 0x16)
        out.push_back(0x06);
      else if (b == 0x02)
        stx = true;
    }
    return out;
  }

private:
  std::string Command() {
    data.clear();
    switch (command) {
    case 0xca: expected = 119 + 230 + 1; return {};
    case 0xd0: expected = 9 + 1; return {};
    case 0xce: expected = 6 + 1; return {};
    case 0xcd: {
      std::string r;
      for (std::size_t i = 0; i < entries.size(); ++i)
        r += Block(entries[i], int(i) == bad_entry_crc);
      if (terminator)
        r += Block(Bytes(95, 0));
      return r;
    }
    case 0xcc: {
      Bytes sizes(32, 0);
      std::size_t rest = image.size();
      for (unsigned i = 0; i < 16 && rest > 0; ++i) {
        const std::size_t n = std::min(rest, section_size);
        sizes[2 * i] = std::uint8_t(n >> 8);
        sizes[2 * i + 1] = std::uint8_t(n);
        rest -= n;
      }
      return Answer(sizes);
    }
    }
    if (command >= 0xe6) {
      const std::size_t start = (command - 0xe6) * section_size;
      if (start >= image.size())
        return {};
      const std::size_t n = std::min(image.size() - start, section_size);
      return Answer(Bytes(image.begin() + start, image.begin() + start + n));
    }
    return {};
  }

  std::string Answer(const Bytes &b) {
    const bool bad = bad_crcs > 0;
    if (bad)
      --bad_crcs;
    return Block(b, bad);
  }

  std::string Received() {
    const Bytes body(data.begin(), data.end() - 1);
    if (LX::CRC8(body) != data.back())
      return {};
    if (command == 0xca)
      declaration = body;
    else if (command == 0xd0)
      class_block = body;
    else if (command == 0xce)
      address = body;
    return std::string{"\x06", 1};
  }
};

} // namespace DevicePeer
