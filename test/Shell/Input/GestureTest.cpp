#include "Shell/Input/Gesture.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string
Text(const char *g)
{
  return g != nullptr ? g : "(none)";
}

} // namespace

TEST(Gesture, ThresholdIsExclusive)
{
  GestureTracker t;
  t.Start({100, 100}, 20);
  EXPECT_FALSE(t.AddPoint({100, 80}));
  EXPECT_EQ(t.Finish(), nullptr);
  EXPECT_TRUE(t.AddPoint({100, 79}));
  EXPECT_EQ(Text(t.Finish()), "U");
}

TEST(Gesture, DiagonalStepsMoveWithoutALetter)
{
  GestureTracker t;
  t.Start({0, 0}, 10);
  EXPECT_TRUE(t.AddPoint({0, -50}));
  /* dx 30, dy -20: neither twice the other */
  EXPECT_TRUE(t.AddPoint({30, -70}));
  EXPECT_EQ(Text(t.GetGesture()), "U");
  EXPECT_TRUE(t.AddPoint({30, -120}));
  EXPECT_EQ(Text(t.Finish()), "U");
}

TEST(Gesture, AtMostTenLetters)
{
  GestureTracker t;
  t.Start({0, 0}, 10);
  const PixelPoint steps[] = {{0, -50}, {50, 0}, {0, 50}, {-50, 0}};
  PixelPoint p{0, 0};
  for (unsigned i = 0; i < 11; ++i) {
    p += steps[i % 4];
    t.AddPoint(p);
  }
  EXPECT_EQ(Text(t.Finish()), "URDLURDLUR");
}

TEST(Gesture, ManagerKeepsTheTrail)
{
  GestureManager m;
  m.Start({0, 0}, 20);
  EXPECT_EQ(m.GetTrail().size(), 2u);

  for (int i = 1; i <= 600; ++i)
    m.Update({0, -3 * i});
  EXPECT_EQ(m.GetTrail().size(), GestureManager::MAX_TRAIL);
  EXPECT_EQ(m.GetTrail().back(), (PixelPoint{0, -1800}));
  EXPECT_EQ(Text(m.GetGesture()), "U");

  EXPECT_EQ(Text(m.Finish()), "U");
  EXPECT_TRUE(m.GetTrail().empty());
}

TEST(Gesture, TrailSpacing)
{
  /* size 19: spacing 1, every 2-pixel step is kept */
  GestureManager small;
  small.Start({0, 0}, 19);
  small.Update({2, 0});
  EXPECT_EQ(small.GetTrail().size(), 3u);

  /* size 20: spacing 2, a 2-pixel step only moves the last entry */
  GestureManager big;
  big.Start({0, 0}, 20);
  big.Update({2, 0});
  EXPECT_EQ(big.GetTrail().size(), 2u);
  EXPECT_EQ(big.GetTrail().back(), (PixelPoint{2, 0}));
}
