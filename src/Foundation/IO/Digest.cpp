#include "Digest.hpp"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t round_constants[64] = {
  0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
  0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
  0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
  0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
  0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
  0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
  0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
  0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr std::uint32_t
RotateRight(std::uint32_t x, unsigned n) noexcept
{
  return (x >> n) | (x << (32 - n));
}

/* Overwrites memory in a way the compiler may not drop as a dead store. */
void
SecureZero(void *p, std::size_t n) noexcept
{
  std::memset(p, 0, n);
  asm volatile("" : : "r"(p) : "memory");
}

} // namespace

SHA256State::~SHA256State() noexcept
{
  SecureZero(this, sizeof(*this));
}

void
SHA256State::Init() noexcept
{
  static constexpr std::uint32_t initial[8] = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
  };
  std::memcpy(h, initial, sizeof(h));
  bit_count = 0;
  std::memset(block, 0, sizeof(block));
}

void
SHA256State::Transform(const std::byte *data) noexcept
{
  std::uint32_t w[64];
  for (unsigned i = 0; i < 16; ++i)
    w[i] = (std::uint32_t(data[4 * i]) << 24) | (std::uint32_t(data[4 * i + 1]) << 16) |
      (std::uint32_t(data[4 * i + 2]) << 8) | std::uint32_t(data[4 * i + 3]);
  for (unsigned i = 16; i < 64; ++i) {
    const std::uint32_t s0 = RotateRight(w[i - 15], 7) ^ RotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const std::uint32_t s1 = RotateRight(w[i - 2], 17) ^ RotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }

  std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
  std::uint32_t e = h[4], f = h[5], g = h[6], hh = h[7];
  for (unsigned i = 0; i < 64; ++i) {
    const std::uint32_t S1 = RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25);
    const std::uint32_t ch = (e & f) ^ (~e & g);
    const std::uint32_t t1 = hh + S1 + ch + round_constants[i] + w[i];
    const std::uint32_t S0 = RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22);
    const std::uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
    const std::uint32_t t2 = S0 + maj;
    hh = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }

  h[0] += a, h[1] += b, h[2] += c, h[3] += d;
  h[4] += e, h[5] += f, h[6] += g, h[7] += hh;

  /* the message schedule holds message-derived words */
  SecureZero(w, sizeof(w));
}

void
SHA256State::Update(std::span<const std::byte> src) noexcept
{
  if (src.empty())
    return;

  std::size_t used = (bit_count / 8) % 64;
  bit_count += std::uint64_t(src.size()) * 8;

  if (used > 0) {
    const std::size_t n = std::min(src.size(), 64 - used);
    std::memcpy(block + used, src.data(), n);
    src = src.subspan(n);
    used += n;
    if (used < 64)
      return;
    Transform(block);
  }

  while (src.size() >= 64) {
    Transform(src.data());
    src = src.subspan(64);
  }

  if (!src.empty())
    std::memcpy(block, src.data(), src.size());
}

void
SHA256State::Final(std::span<std::byte, DIGEST_SIZE> out) noexcept
{
  const std::uint64_t length = bit_count;
  std::size_t used = (length / 8) % 64;

  block[used++] = std::byte{0x80};
  if (used > 56) {
    /* no room for the length: it goes into a second block */
    std::memset(block + used, 0, 64 - used);
    Transform(block);
    used = 0;
  }
  std::memset(block + used, 0, 56 - used);
  for (unsigned i = 0; i < 8; ++i)
    block[56 + i] = std::byte(length >> (56 - 8 * i));
  Transform(block);

  for (unsigned i = 0; i < 8; ++i) {
    out[4 * i] = std::byte(h[i] >> 24);
    out[4 * i + 1] = std::byte(h[i] >> 16);
    out[4 * i + 2] = std::byte(h[i] >> 8);
    out[4 * i + 3] = std::byte(h[i]);
  }

  SecureZero(h, sizeof(h));
  SecureZero(block, sizeof(block));
  bit_count = 0;
}
