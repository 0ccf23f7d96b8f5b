#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

/**
 * The 256-byte receive buffer of the binary radio drivers.  When it is
 * full, its unread bytes move to the front; a full buffer of which
 * nothing was read is emptied, so that a stream without frames cannot
 * block it.
 */
class RadioReceiveBuffer {
  static constexpr std::size_t SIZE = 256;
  std::uint8_t data[SIZE];
  std::size_t read = 0, fill = 0;

public:
  /** Takes as much of @p src as fits; returns what it took. */
  std::size_t Append(std::span<const std::byte> src) noexcept {
    if (fill == SIZE) {
      if (read == 0) {
        fill = 0;
      } else {
        std::memmove(data, data + read, fill - read);
        fill -= read;
        read = 0;
      }
    }
    const std::size_t n = std::min(src.size(), SIZE - fill);
    std::memcpy(data + fill, src.data(), n);
    fill += n;
    return n;
  }

  const std::uint8_t *Begin() const noexcept { return data + read; }
  std::size_t Available() const noexcept { return fill - read; }

  void Consume(std::size_t n) noexcept {
    read += n;
    if (read == fill)
      read = fill = 0;
  }

  /**
   * Takes all of @p src, handing the unread bytes to @p decode (data,
   * length) after each chunk until it uses none; each frame it uses
   * calls @p on_frame.
   */
  template<typename Decode, typename OnFrame>
  void Feed(std::span<const std::byte> src, Decode &&decode,
            OnFrame &&on_frame) {
    while (!src.empty()) {
      src = src.subspan(Append(src));

      while (Available() > 0) {
        const std::size_t used = decode(Begin(), Available());
        if (used == 0)
          break;
        Consume(used);
        on_frame();
      }
    }
  }
};
