#pragma once

#include <cstddef>
#include <cstdint>

/** One decimal below 100 (by magnitude), none from there on. */
void
FormatDecimal(char *buffer, std::size_t size, double value) noexcept;

/**
 * A byte count in B, KB, MB, GB or TB ("1.50 KB"); the simplified form
 * drops the blank and the "B" of the larger units ("1.5K").
 */
void
FormatByteSize(char *buffer, std::size_t size, std::uint64_t bytes,
               bool simplified = false) noexcept;
