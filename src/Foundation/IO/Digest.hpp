#pragma once

#include "OutputStream.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

/**
 * A running SHA-256 computation (FIPS 180-4).  Final() writes the digest
 * and wipes the state; a finished state must be initialised again (Init())
 * before it is used for another message.
 */
class SHA256State {
public:
  static constexpr std::size_t DIGEST_SIZE = 32;
  using Digest = std::array<std::byte, DIGEST_SIZE>;

private:
  std::uint32_t h[8];
  std::uint64_t bit_count;
  std::byte block[64];

public:
  SHA256State() noexcept {
    Init();
  }

  ~SHA256State() noexcept;

  void Init() noexcept;

  void Update(std::span<const std::byte> src) noexcept;

  /** Writes the digest (big-endian) into @p out and zeroes the state. */
  void Final(std::span<std::byte, DIGEST_SIZE> out) noexcept;

  Digest Final() noexcept {
    Digest digest;
    Final(digest);
    return digest;
  }

private:
  void Transform(const std::byte *data) noexcept;
};

/**
 * Passes every byte on to the next stream and adds it to a digest.  Bytes
 * that the next stream rejects (by throwing) are not hashed.
 */
template<typename State>
class DigestOutputStream final : public OutputStream {
  OutputStream &next;
  State state;

public:
  explicit DigestOutputStream(OutputStream &_next) noexcept :next(_next) {}

  State &GetState() noexcept {
    return state;
  }

  void Write(std::span<const std::byte> src) override {
    next.Write(src);
    state.Update(src);
  }
};
