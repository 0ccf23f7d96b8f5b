#include "PasswordHash.hpp"
#include "Foundation/IO/Digest.hpp"
#include "Foundation/OS/SystemError.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

#include <sys/random.h>

namespace {

constexpr std::size_t SALT_SIZE = 16;
constexpr std::size_t BLOCK_SIZE = 64;

/* bounds for iteration counts read from a file: a crafted value must not
   make the check hang */
constexpr unsigned MIN_ITERATIONS = 1;
constexpr unsigned MAX_ITERATIONS = 10000000;

using Digest = SHA256State::Digest;

/** HMAC-SHA-256 with the key's inner and outer pads absorbed once. */
class HmacSha256 {
  SHA256State inner, outer;

public:
  explicit HmacSha256(std::span<const std::byte> key) noexcept {
    std::array<std::byte, BLOCK_SIZE> block{};
    if (key.size() > BLOCK_SIZE) {
      SHA256State h;
      h.Update(key);
      const Digest d = h.Final();
      std::copy(d.begin(), d.end(), block.begin());
    } else
      std::copy(key.begin(), key.end(), block.begin());

    std::array<std::byte, BLOCK_SIZE> pad;
    for (std::size_t i = 0; i < BLOCK_SIZE; ++i)
      pad[i] = block[i] ^ std::byte{0x36};
    inner.Update(pad);

    for (std::size_t i = 0; i < BLOCK_SIZE; ++i)
      pad[i] = block[i] ^ std::byte{0x5c};
    outer.Update(pad);

    std::fill(block.begin(), block.end(), std::byte{0});
    std::fill(pad.begin(), pad.end(), std::byte{0});
  }

  Digest Compute(std::span<const std::byte> a,
                 std::span<const std::byte> b = {}) const noexcept {
    SHA256State i = inner;
    i.Update(a);
    i.Update(b);
    const Digest inner_digest = i.Final();

    SHA256State o = outer;
    o.Update(inner_digest);
    return o.Final();
  }
};

std::string
ToHex(std::span<const std::byte> src)
{
  std::string s;
  s.reserve(src.size() * 2);
  for (const std::byte b : src)
    fmt::format_to(std::back_inserter(s), "{:02x}", unsigned(b));
  return s;
}

/** Exactly 2 × dest.size() hexadecimal digits. */
bool
FromHex(std::string_view src, std::span<std::byte> dest) noexcept
{
  if (src.size() != dest.size() * 2)
    return false;

  for (std::size_t i = 0; i < dest.size(); ++i) {
    unsigned value;
    const char *first = src.data() + 2 * i;
    const auto [end, ec] = std::from_chars(first, first + 2, value, 16);
    if (ec != std::errc{} || end != first + 2)
      return false;
    dest[i] = std::byte(value);
  }

  return true;
}

void
FillRandom(std::span<std::byte> dest)
{
  while (!dest.empty()) {
    const ssize_t n = getrandom(dest.data(), dest.size(), 0);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      throw MakeErrno("getrandom() failed");
    }
    dest = dest.subspan(std::size_t(n));
  }
}

} // namespace

void
Pbkdf2HmacSha256(std::string_view password, std::span<const std::byte> salt,
                 unsigned iterations, std::span<std::byte> out) noexcept
{
  const HmacSha256 hmac{std::as_bytes(std::span{password})};

  for (std::uint32_t block = 1; !out.empty(); ++block) {
    const std::array<std::byte, 4> index{
      std::byte(block >> 24), std::byte(block >> 16),
      std::byte(block >> 8), std::byte(block),
    };

    Digest u = hmac.Compute(salt, index);
    Digest t = u;
    for (unsigned j = 1; j < iterations; ++j) {
      u = hmac.Compute(u);
      for (std::size_t k = 0; k < t.size(); ++k)
        t[k] ^= u[k];
    }

    const std::size_t n = std::min(out.size(), t.size());
    std::copy_n(t.begin(), n, out.begin());
    out = out.subspan(n);
  }
}

std::string
HashPassword(std::string_view password, unsigned iterations)
{
  std::array<std::byte, SALT_SIZE> salt;
  FillRandom(salt);

  Digest digest;
  Pbkdf2HmacSha256(password, salt, iterations, digest);

  return fmt::format("{}{}${}${}", PASSWORD_HASH_PREFIX, iterations,
                     ToHex(salt), ToHex(digest));
}

bool
VerifyPasswordHash(std::string_view stored, std::string_view password) noexcept
{
  if (!IsPasswordHash(stored))
    return false;
  stored.remove_prefix(PASSWORD_HASH_PREFIX.size());

  /* <iterations>$<salt hex>$<digest hex> */
  const auto dollar1 = stored.find('$');
  if (dollar1 == stored.npos)
    return false;
  const auto dollar2 = stored.find('$', dollar1 + 1);
  if (dollar2 == stored.npos)
    return false;

  const std::string_view iterations_text = stored.substr(0, dollar1);
  unsigned iterations;
  const auto [end, ec] = std::from_chars(iterations_text.data(),
                                         iterations_text.data() + iterations_text.size(),
                                         iterations);
  if (ec != std::errc{} || end != iterations_text.data() + iterations_text.size() ||
      iterations < MIN_ITERATIONS || iterations > MAX_ITERATIONS)
    return false;

  std::array<std::byte, SALT_SIZE> salt;
  Digest expected;
  if (!FromHex(stored.substr(dollar1 + 1, dollar2 - dollar1 - 1), salt) ||
      !FromHex(stored.substr(dollar2 + 1), expected))
    return false;

  Digest actual;
  Pbkdf2HmacSha256(password, salt, iterations, actual);

  std::byte difference{0};
  for (std::size_t i = 0; i < actual.size(); ++i)
    difference |= actual[i] ^ expected[i];
  return difference == std::byte{0};
}
