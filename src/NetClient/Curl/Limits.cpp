#include "Limits.hpp"

#include <fmt/format.h>

namespace Curl {

using namespace std::chrono_literals;

Limits
DefaultLimits(RequestKind kind) noexcept
{
  /* a stall: less than 10 bytes a second for half a minute */
  constexpr long slow = 10;
  constexpr std::uint64_t MiB = 1u << 20;

  switch (kind) {
  case RequestKind::API:
    /* a NOTAM answer of a few MiB still arrives over a weak link */
    return {120s, slow, 30s, SizeLimit::JSON};
  case RequestKind::UPLOAD:
    return {300s, slow, 60s, SizeLimit::JSON};
  case RequestKind::TILE:
    return {60s, slow, 30s, 4 * MiB};
  case RequestKind::IMAGE:
    return {120s, slow, 30s, 32 * MiB};
  case RequestKind::FORECAST:
    return {30min, slow, 30s, 256 * MiB};
  case RequestKind::DOWNLOAD:
    /* map files are up to a few GiB */
    return {4h, slow, 30s, 4096 * MiB};
  case RequestKind::RECORDER:
    return {30min, slow, 300s, 64 * MiB};
  }

  return {120s, slow, 30s, SizeLimit::JSON};
}

std::string
FormatByteCount(std::uint64_t n)
{
  if (n >= (1u << 20) && n % (1u << 20) == 0)
    return fmt::format("{} MiB", n >> 20);
  if (n >= 1024 && n % 1024 == 0)
    return fmt::format("{} KiB", n >> 10);
  return fmt::format("{} bytes", n);
}

BodyTooLargeError::BodyTooLargeError(std::uint64_t _limit)
  :InputTooLargeError(fmt::format("The answer is larger than its limit of {}",
                                  FormatByteCount(_limit))),
   limit(_limit)
{
}

} // namespace Curl
