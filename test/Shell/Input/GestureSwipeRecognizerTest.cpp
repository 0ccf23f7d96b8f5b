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

TEST(GestureSwipeRecognizer, TrailAndGestureWhileDrawn)
{
  GestureSwipeRecognizer r;
  EXPECT_TRUE(r.GetTrail().empty());

  r.Start({100, 100}, 20);
  r.Add({70, 100});
  /* the stroke so far is to the left; the trail ends at the pointer */
  EXPECT_EQ(std::string(r.GetGesture()), "L");
  auto trail = r.GetTrail();
  ASSERT_GE(trail.size(), 2u);
  EXPECT_EQ(trail.front(), (PixelPoint{100, 100}));
  EXPECT_EQ(trail.back(), (PixelPoint{70, 100}));

  r.Add({70, 140});
  EXPECT_EQ(std::string(r.GetGesture()), "LD");

  /* finishing empties the trail */
  r.Finish();
  EXPECT_TRUE(r.GetTrail().empty());
}
