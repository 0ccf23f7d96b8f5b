#pragma once

#include <cstdint>

/*
 * What the drawing code may afford: costly effects give way on slow
 * processors and electronic-paper displays.  Drawing code asks these
 * instead of reading the settings.
 */

/** Stores the display mode from the display settings (1 and 2 are e-paper). */
void
SetDisplayMode(std::uint8_t mode) noexcept;

std::uint8_t
GetDisplayMode() noexcept;

constexpr bool
IsEPaperMode(std::uint8_t mode) noexcept
{
  return mode == 1 || mode == 2;
}

inline bool
HasEPaper() noexcept
{
  return IsEPaperMode(GetDisplayMode());
}

/**
 * The maximum processor frequency in kHz, 0 when unknown.  It is never
 * determined here: drawing must not depend on the machine it runs on.
 */
constexpr unsigned
GetCPUMaxFrequency() noexcept
{
  return 0;
}

/** A known frequency of at most 1.4 GHz is slow. */
constexpr bool
IsSlowCPU(unsigned max_khz) noexcept
{
  return max_khz > 0 && max_khz <= 1400000;
}

inline bool
IsSlowCPU() noexcept
{
  return IsSlowCPU(GetCPUMaxFrequency());
}

constexpr bool
EnableAnimations(bool epaper, bool slow_cpu) noexcept
{
  return !epaper && !slow_cpu;
}

inline bool
EnableAnimations() noexcept
{
  return EnableAnimations(HasEPaper(), IsSlowCPU());
}
