#include "Shell/Input/GestureSwipeRecognizer.hpp"

#include <gtest/gtest.h>

#include <string>

TEST(GestureSwipeRecognizer, StrokesBecomeSwipes)
{
  const struct {
    PixelPoint to;
    const char *expected;
  } cases[] = {
    {{40, 100}, "L"},
    {{160, 100}, "R"},
    /* shorter than the threshold: nothing */
    {{90, 100}, ""},
  };

  for (const auto &c : cases) {
    GestureSwipeRecognizer r;
    r.Start({100, 100}, 20);
    for (int i = 1; i <= 4; ++i)
      r.Add({100 + (c.to.x - 100) * i / 4, 100});
    EXPECT_EQ(std::string(r.Finish()), c.expected) << c.to.x;
  }
}
