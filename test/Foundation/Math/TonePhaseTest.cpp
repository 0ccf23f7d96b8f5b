#include "Foundation/Math/TonePhase.hpp"

#include <gtest/gtest.h>

TEST(TonePhase, StepAt44100Hz)
{
  static constexpr struct {
    std::uint32_t frequency, step;
  } cases[] = {
    {500, 46},
    {1500, 139},
    {200, 18},
    /* below 44100 / 4096 = 10.77 Hz the tone stands still */
    {10, 0},
    {11, 1},
    {0, 0},
  };

  for (const auto &c : cases)
    EXPECT_EQ(TonePhaseStep(c.frequency, 44100), c.step) << c.frequency;
}

TEST(TonePhase, LargeFrequencyDoesNotOverflow)
{
  /* 4096 × 2 MHz is beyond 32 bits */
  EXPECT_EQ(TonePhaseStep(2'000'000, 44100), 185759u);
  EXPECT_EQ(TonePhaseStep(500, 0), 0u);
}
