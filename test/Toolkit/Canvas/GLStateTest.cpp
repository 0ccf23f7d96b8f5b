#include "Toolkit/Canvas/GLState.hpp"

#include <gtest/gtest.h>

#include <cmath>

TEST(GLStateTest, ScissorByOrientation)
{
  struct Case {
    ScreenOrientation orientation;
    PixelRect expected;
  };

  /* the logical screen of a physical 800 × 480 window */
  const PixelRect rc{10, 20, 110, 70};
  static constexpr Case cases[] = {
    {ScreenOrientation::DEFAULT, {10, 410, 110, 460}},
    {ScreenOrientation::LANDSCAPE, {10, 410, 110, 460}},
    {ScreenOrientation::REVERSE_LANDSCAPE, {690, 20, 790, 70}},
    /* logical 480 × 800 */
    {ScreenOrientation::PORTRAIT, {20, 10, 70, 110}},
    {ScreenOrientation::REVERSE_PORTRAIT, {730, 370, 780, 470}},
  };

  for (const Case &c : cases) {
    const PixelSize screen =
      BuildProjection({800, 480}, c.orientation).screen_size;
    EXPECT_EQ(ToScissorRect(rc, {0, 0}, screen, c.orientation), c.expected)
      << int(c.orientation);
  }

  /* the translate moves the rectangle first */
  EXPECT_EQ(ToScissorRect(rc, {5, 7}, {800, 480}, ScreenOrientation::DEFAULT),
            PixelRect(15, 403, 115, 453));

  /* an unknown orientation leaves the translated rectangle alone */
  EXPECT_EQ(ToScissorRect(rc, {5, 7}, {800, 480}, ScreenOrientation(9)),
            PixelRect(15, 27, 115, 77));
}

TEST(GLStateTest, ProjectionByOrientation)
{
  EXPECT_EQ(BuildProjection({800, 480}, ScreenOrientation::PORTRAIT)
            .screen_size, PixelSize(480, 800));
  EXPECT_EQ(BuildProjection({800, 480}, ScreenOrientation::REVERSE_PORTRAIT)
            .screen_size, PixelSize(480, 800));
  EXPECT_EQ(BuildProjection({800, 480}, ScreenOrientation::REVERSE_LANDSCAPE)
            .screen_size, PixelSize(800, 480));

  /* The projection and the scissor mapping must agree: the centre of a
     canvas rectangle lands, in physical pixels, inside its scissor
     rectangle. */
  for (unsigned o = 0; o <= 4; ++o) {
    const auto orientation = ScreenOrientation(o);
    const PixelSize physical{800, 480};
    const ProjectionSetup p = BuildProjection(physical, orientation);

    for (const PixelRect rc : {PixelRect{10, 20, 110, 70},
                               PixelRect{300, 5, 340, 25}}) {
      const auto ndc = TransformVector(p.matrix,
                                       {(rc.left + rc.right) / 2.f,
                                        (rc.top + rc.bottom) / 2.f, 0, 1});
      const float px = (ndc[0] + 1) / 2 * physical.width;
      const float py = (ndc[1] + 1) / 2 * physical.height; /* GL: y up */

      const PixelRect s = ToScissorRect(rc, {0, 0}, p.screen_size,
                                        orientation);
      EXPECT_GT(px, s.left) << o;
      EXPECT_LT(px, s.right) << o;
      EXPECT_GT(py, s.top) << o;
      EXPECT_LT(py, s.bottom) << o;
    }
  }

  /* Default: the top-left corner of the canvas is NDC (-1, 1) */
  const auto d = BuildProjection({800, 480}, ScreenOrientation::DEFAULT);
  const auto corner = TransformVector(d.matrix, {0, 0, 0, 1});
  EXPECT_FLOAT_EQ(corner[0], -1);
  EXPECT_FLOAT_EQ(corner[1], 1);
  const auto far = TransformVector(d.matrix, {800, 480, 0, 1});
  EXPECT_FLOAT_EQ(far[0], 1);
  EXPECT_FLOAT_EQ(far[1], -1);
}

TEST(GLStateTest, MatrixHelpers)
{
  const GLMatrix identity = IdentityMatrix();
  const GLMatrix r = RotateMatrix(identity, 3.141592653589793 / 2, 0, 0, 2);
  /* x turns into y; the axis is normalised */
  const auto v = TransformVector(r, {1, 0, 0, 1});
  EXPECT_NEAR(v[0], 0, 1e-6);
  EXPECT_NEAR(v[1], 1, 1e-6);

  EXPECT_EQ(MultiplyMatrix(identity, r), r);
  EXPECT_EQ(MultiplyMatrix(r, identity), r);

  const auto back = TransformVector(MultiplyMatrix(r, RotateMatrix(identity,
                                                                   -3.141592653589793 / 2,
                                                                   0, 0, 1)),
                                    {3, 4, 0, 1});
  EXPECT_NEAR(back[0], 3, 1e-5);
  EXPECT_NEAR(back[1], 4, 1e-5);

  EXPECT_EQ(AddVectors(ScaleVector({1, 2, 3, 4}, 2), {1, 1, 1, 1}),
            (std::array<GLfloat, 4>{3, 5, 7, 9}));
}
