#include "Foundation/OS/DisplayCapabilities.hpp"

#include <gtest/gtest.h>

TEST(DisplayCapabilities, EPaperSlowCPUAndAnimations)
{
  const auto previous = GetDisplayMode();

  // the processor frequency is never determined here
  EXPECT_EQ(GetCPUMaxFrequency(), 0u);
  EXPECT_FALSE(IsSlowCPU());

  SetDisplayMode(0);
  EXPECT_FALSE(HasEPaper());
  EXPECT_TRUE(EnableAnimations());

  for (std::uint8_t mode : {1, 2}) {
    SetDisplayMode(mode);
    EXPECT_TRUE(HasEPaper());
    EXPECT_FALSE(EnableAnimations());
  }

  // any other value is a normal display
  SetDisplayMode(3);
  EXPECT_FALSE(HasEPaper());
  SetDisplayMode(previous);

  EXPECT_FALSE(IsSlowCPU(0));
  EXPECT_TRUE(IsSlowCPU(1));
  EXPECT_TRUE(IsSlowCPU(1400000));
  EXPECT_FALSE(IsSlowCPU(1400001));

  // e-paper turns animations off whatever the processor
  EXPECT_FALSE(EnableAnimations(true, false));
  EXPECT_FALSE(EnableAnimations(true, true));
  EXPECT_FALSE(EnableAnimations(false, true));
  EXPECT_TRUE(EnableAnimations(false, false));
}
