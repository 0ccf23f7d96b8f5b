#pragma once

#include <cstddef>
#include <cstdlib>

/*
 * Size-checked allocation for the decoder: element counts are multiplied
 * with overflow detection, and every failure is a null result that the
 * caller turns into a decoding failure.
 */

/** @return false when a × b overflows */
constexpr bool
J2kMultiply(std::size_t a, std::size_t b, std::size_t &result) noexcept
{
  return !__builtin_mul_overflow(a, b, &result);
}

/** malloc() of a × b bytes; null on overflow or when memory runs out */
inline void *
J2kAlloc2(std::size_t a, std::size_t b) noexcept
{
  std::size_t n;
  if (!J2kMultiply(a, b, n))
    return nullptr;
  return std::malloc(n > 0 ? n : 1);
}

/** malloc() of a × b × c bytes; null on overflow or when memory runs out */
inline void *
J2kAlloc3(std::size_t a, std::size_t b, std::size_t c) noexcept
{
  std::size_t n;
  if (!J2kMultiply(a, b, n))
    return nullptr;
  return J2kAlloc2(n, c);
}
