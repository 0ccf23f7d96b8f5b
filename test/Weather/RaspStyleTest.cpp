#include "Weather/Rasp/RaspStyle.hpp"
#include "Weather/Rasp/RaspRenderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

TEST(RaspStyle, LookupByNameThenSuffixThenDefault)
{
  const struct {
    const char *name;
    const char *row;   /* null: the default row */
  } cases[] = {
    {"wstar", "wstar"}, {"hbl", "hbl"}, {"Wave_3000m", "Wave_3000m"},
    {"Windspeed_6500m", "Windspeed_6500m"}, {"SeaLevelPressure", "SeaLevelPressure"},
    {"mylayer_vve", "vve"}, {"xyzfct", "fct"},
    {"vv", nullptr}, {"unknown", nullptr}, {"", nullptr}, {nullptr, nullptr},
  };
  for (const auto &c : cases) {
    const RaspStyle &s = LookupRaspStyle(c.name);
    if (c.row == nullptr)
      EXPECT_EQ(&s, &GetDefaultRaspStyle()) << (c.name ? c.name : "null");
    else
      EXPECT_STREQ(s.name, c.row);
  }

  const RaspStyle &wstar = LookupRaspStyle("wstar");
  EXPECT_EQ(wstar.ramp.size(), 10u);
  EXPECT_EQ(wstar.scale, 100);
  EXPECT_EQ(wstar.offset, 200);
  EXPECT_EQ(wstar.height_shift, 2);
  EXPECT_EQ(wstar.unit_group, 5);
  EXPECT_EQ(GetDefaultRaspStyle().unit_group, 0);
  EXPECT_TRUE(LookupRaspStyle("Convergence").UsesOverlayRamp());
  EXPECT_TRUE(LookupRaspStyle("blcloudpct").water);
  EXPECT_FALSE(wstar.UsesOverlayRamp());
}

namespace {

constexpr RaspRampEntry test_ramp[] = {
  {-400, 1, 2, 3},      /* clamped to -32768 */
  {-400, 4, 5, 6},      /* not above: previous + 1 */
  {0.5f, 7, 8, 9},
  {0.2f, 10, 11, 12},   /* below the previous */
  {400, 13, 14, 15},    /* clamped to 32767 */
  {500, 16, 17, 18},    /* stays 32767 */
};

RaspStyle
TestStyle(int shift, bool water) noexcept
{
  RaspStyle s{};
  s.name = "test";
  s.ramp = test_ramp;
  s.scale = 100;
  s.offset = 10;
  s.height_shift = shift;
  s.water = water;
  return s;
}

} // namespace

TEST(RaspStyle, ScaledRampClampsAndRises)
{
  const RaspScaledRamp r = BuildScaledRamp(TestStyle(2, false));
  ASSERT_EQ(r.ramp.size(), 6u);
  const std::int16_t heights[] = {-32768, -32767, 60, 61, 32767, 32767};
  for (unsigned i = 0; i < 6; ++i)
    EXPECT_EQ(r.ramp[i].h, heights[i]) << i;
  EXPECT_EQ(r.ramp[2].r, 7);
  EXPECT_FALSE(r.use_overlay);

  /* the hash tells drawing states apart */
  const auto same = BuildScaledRamp(TestStyle(2, false)).hash;
  EXPECT_EQ(r.hash, same);
  EXPECT_NE(BuildScaledRamp(TestStyle(3, false)).hash, r.hash);
  EXPECT_NE(BuildScaledRamp(TestStyle(2, true)).hash, r.hash);

  /* the W* ramp in grid heights: round(v × 100 + 200) */
  const RaspScaledRamp w = BuildScaledRamp(LookupRaspStyle("wstar"));
  ASSERT_EQ(w.ramp.size(), 10u);
  EXPECT_EQ(w.ramp.front().h, 0);
  EXPECT_EQ(w.ramp[3].h, 250);
  EXPECT_EQ(w.ramp.back().h, 600);

  const RaspScaledRamp motion = BuildScaledRamp(LookupRaspStyle("Wave_2000m"));
  EXPECT_TRUE(motion.use_overlay);
  EXPECT_EQ(motion.overlay_ramp.size(), motion.ramp.size());
  EXPECT_EQ(motion.overlay_ramp.front().h, 250);
}

TEST(RaspStyle, OpacityTableFollowsTheShadingFormulas)
{
  /* one colour below 0, a second from 1000 on: column 0 has the first */
  static constexpr ColorRampAlpha ramp[] = {
    {0, 100, 60, 20, 150}, {1000, 200, 180, 160, 250},
  };
  for (bool water : {false, true}) {
    const auto table = MakeOpacityColorTable(ramp, 4, water);
    ASSERT_EQ(table.size(), 256u * 128 * 4);
    auto at = [&](int level, unsigned column) {
      const std::uint8_t *p =
        &table[(std::size_t(level + 64) * 256 + column) * 4];
      return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    const int R = 100, G = 60, B = 20, A = 150;
    EXPECT_EQ(at(-64, 0), (std::array<int, 4>{R / 2 + 50, G / 2 + 35,
                                              B / 2 + 13, A}));
    EXPECT_EQ(at(-1, 0), (std::array<int, 4>{R * 127 / 128, G * 127 / 128,
                                             (B * 127 + 32) / 128, A}));
    EXPECT_EQ(at(0, 0), (std::array<int, 4>{R, G, B, A}));
    const int m = 63 / 2;
    EXPECT_EQ(at(63, 0), (std::array<int, 4>{(255 * m + R * (128 - m)) / 128,
                                             (255 * m + G * (128 - m)) / 128,
                                             (196 * m + B * (128 - m)) / 128,
                                             A}));
    /* column 100 is height 1600: the last colour */
    EXPECT_EQ(at(0, 100), (std::array<int, 4>{200, 180, 160, 250}));
    for (int level : {-64, 0, 63})
      EXPECT_EQ(at(level, 255), water
                ? (std::array<int, 4>{85, 160, 255, 255})
                : (std::array<int, 4>{255, 255, 255, 0}));
  }
}

TEST(RaspStyle, ContourIntervals)
{
  const struct {
    int shift, contours;
    unsigned interval;
  } cases[] = {
    {2, 0, 0}, {2, 1, 128}, {2, 2, 64}, {2, 3, 32}, {2, 4, 16},
    {6, 1, 2048}, {0, 4, 4}, {2, 5, 0}, {2, -1, 0},
  };
  for (const auto &c : cases)
    EXPECT_EQ(RaspContourInterval(c.shift, c.contours), c.interval)
      << c.shift << " " << c.contours;
}

TEST(RaspStyle, ColourbarSpansTheRampWithTheMapsContours)
{
  constexpr unsigned W = 64, H = 8;
  const RaspStyle clamped = TestStyle(2, false);
  const struct {
    const char *what;
    const RaspStyle &style;
    bool translucent;
  } cases[] = {
    {"wstar", LookupRaspStyle("wstar"), false},
    {"overlay ramp", LookupRaspStyle("Convergence"), true},
    {"beyond 0..32767", clamped, false},
  };
  for (const auto &c : cases) {
    const RaspScaledRamp ramp = BuildScaledRamp(c.style);
    const int first = c.translucent ? ramp.overlay_ramp.front().h : ramp.ramp.front().h;
    const int last = c.translucent ? ramp.overlay_ramp.back().h : ramp.ramp.back().h;

    RasterRenderer plain;
    EXPECT_EQ(GenerateRaspColorbar(plain, c.style, 0, W, H), c.translucent) << c.what;
    const HeightMatrix &m = plain.GetMatrix();
    ASSERT_EQ(m.GetWidth(), W) << c.what;
    ASSERT_EQ(m.GetHeight(), H) << c.what;
    EXPECT_EQ(m.Get(0, 0), std::clamp(first, 0, 32767)) << c.what;
    EXPECT_EQ(m.Get(W - 1, 0), std::clamp(last, 0, 32767)) << c.what;
    for (unsigned x = 1; x < W; ++x)
      EXPECT_LE(m.Get(x - 1, 0), m.Get(x, 0)) << c.what << " " << x;
    EXPECT_EQ(plain.IsAlphaTable(), c.translucent) << c.what;
    ASSERT_EQ(plain.GetImage().size(), std::size_t(W) * H * 4) << c.what;

    /* without contours every row is the same colour run */
    for (unsigned x = 0; x < W; ++x)
      EXPECT_EQ(std::memcmp(plain.GetImagePixel(x, 0),
                            plain.GetImagePixel(x, H - 1), 4), 0)
        << c.what << " " << x;

    /* the finest contour setting draws lines the plain bar lacks */
    RasterRenderer lined;
    GenerateRaspColorbar(lined, c.style, 4, W, H);
    EXPECT_NE(lined.GetContourInterval(), 0u) << c.what;
    EXPECT_NE(std::memcmp(lined.GetImage().data(), plain.GetImage().data(),
                          plain.GetImage().size()), 0) << c.what;
  }
}
