/* The map's bilinear height sampling of rasters (terrain and RASP grids). */

#include "Terrain/RasterBuffer.hpp"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

RasterBuffer
MakeBuffer(unsigned width, unsigned height, std::initializer_list<int16_t> v)
{
  RasterBuffer b;
  b.Resize(width, height);
  std::copy(v.begin(), v.end(), b.GetData());
  return b;
}

constexpr unsigned
Fine(unsigned pixel, unsigned fraction = 0) noexcept
{
  return (pixel << 8) | fraction;
}

} // namespace

TEST(RasterSampling, BufferInterpolation)
{
  /* 3 × 2:
       100  200  300
       500  600 -30000 */
  const RasterBuffer b = MakeBuffer(3, 2, {100, 200, 300, 500, 600, -30000});

  struct Case {
    const char *name;
    unsigned x, y;
    int expected;
  };
  const Case cases[] = {
    {"corner cell", Fine(0), Fine(0), 100},
    {"half right", Fine(0, 128), Fine(0), 150},
    {"half down", Fine(0), Fine(0, 128), 300},
    {"centre of four", Fine(0, 128), Fine(0, 128), 350},
    {"quarter", Fine(0, 64), Fine(0, 192), (((200 * 64 + 100 * 192) * 64 +
                                              192 * (600 * 64 + 500 * 192)) >> 16)},
    /* a special cell among the four returns the top-left cell as it is */
    {"special neighbour", Fine(1, 128), Fine(0, 128), 200},
    {"special top-left", Fine(2), Fine(1), -30000},
    /* the last row blends with itself: only its column neighbour counts */
    {"last row", Fine(0, 128), Fine(1, 200), 550},
    /* the last column blends with itself: only the row below counts */
    {"last column", Fine(2, 200), Fine(0), 300},
    {"outside right", Fine(3), Fine(0), -32768},
    {"outside below", Fine(0), Fine(2), -32768},
    /* west or north of the raster: negative fine coordinates are huge
       unsigned values */
    {"west", unsigned(-5), Fine(0), -32768},
    {"north", Fine(0), unsigned(-256), -32768},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(b.GetInterpolated(c.x, c.y).GetValue(), c.expected);
  }
}

TEST(RasterSampling, NegativeHeightsRoundDown)
{
  struct Case {
    int16_t left, right;
    int expected;
  };
  const Case cases[] = {
    {-10, 0, -5},
    {-1, 0, -1},   // −0.5 rounds towards minus infinity
    {0, -1, -1},
    {1, 0, 0},     // 0.5 rounds down as well
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << "/" << c.right);
    const RasterBuffer b = MakeBuffer(2, 1, {c.left, c.right});
    EXPECT_EQ(b.GetInterpolated(Fine(0, 128), Fine(0)).GetValue(), c.expected);
  }
}
