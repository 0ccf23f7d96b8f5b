#include "MovingMap/AircraftRenderer.hpp"

#include <gtest/gtest.h>

TEST(AircraftShape, MirrorHalfClosesTheOutlineSymmetrically)
{
  const auto half = AircraftShapes::DetailedBodyHalf();
  const auto full = MirrorHalf(half);
  ASSERT_EQ(full.size(), half.size() * 2);
  for (std::size_t i = 0; i < half.size(); ++i) {
    EXPECT_EQ(full[i], half[i]);
    /* the mirror runs backwards, so the outline does not cross itself */
    const PixelPoint m = full[full.size() - 1 - i];
    EXPECT_EQ(m, PixelPoint(-half[i].x, half[i].y)) << i;
  }
}

TEST(AircraftShape, TransformTurnsClockwiseScalesAndMoves)
{
  const PixelPoint nose[] = {{0, -10}};
  const PixelPoint at{100, 50};
  struct Case {
    double degrees;
    unsigned scale_1024;
    PixelPoint expected;
  } const cases[] = {
    {0, 1024, {100, 40}},
    /* heading east: the nose points right */
    {90, 1024, {110, 50}},
    {180, 1024, {100, 60}},
    {270, 2048, {80, 50}},
    /* "Detailed" draws at half the layout scale */
    {0, 512, {100, 45}},
  };
  for (const auto &c : cases) {
    const auto out = TransformShape(nose, Angle::Degrees(c.degrees),
                                    c.scale_1024, at);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], c.expected) << c.degrees << " " << c.scale_1024;
  }
}
