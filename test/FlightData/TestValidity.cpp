#include "FlightData/Validity.hpp"
#include "FlightData/ProgramClock.hpp"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(Validity, StampAtClockZeroIsInvalid)
{
  EXPECT_FALSE(Validity{0.}.IsValid());
  EXPECT_FALSE(Validity{1. / 128}.IsValid());
  EXPECT_TRUE(Validity{1. / 64}.IsValid());
  EXPECT_FALSE(Validity::Invalid().IsValid());
}
