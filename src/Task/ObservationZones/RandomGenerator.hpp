#pragma once

#include <cstdint>

/**
 * A small pseudo-random generator (splitmix64) owned by its user: the sequence
 * depends only on the seed, and no state is shared with the rest of the process.
 */
class RandomGenerator {
  uint64_t state;

public:
  explicit constexpr RandomGenerator(uint64_t seed = 0x5eed) noexcept : state(seed) {}

  /** The next 32-bit number. */
  constexpr uint32_t Next() noexcept {
    state += 0x9e3779b97f4a7c15ULL;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    return static_cast<uint32_t>(z >> 32);
  }
};
