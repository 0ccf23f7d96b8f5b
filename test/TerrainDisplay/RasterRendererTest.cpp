#include "RasterTestUtil.hpp"
#include "Topography/TopographyTestUtil.hpp"
#include "TerrainDisplay/RasterRenderer.hpp"
#include "TerrainDisplay/TerrainRamps.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace RasterTest;

namespace {

struct RGBA {
  int r, g, b, a;
  bool operator==(const RGBA &) const = default;
};

std::ostream &
operator<<(std::ostream &os, RGBA c)
{
  return os << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

RGBA
Entry(const RasterRenderer &r, int s, unsigned column)
{
  const uint8_t *p = r.GetTableEntry(s, column);
  return {p[0], p[1], p[2], p[3]};
}

RGBA
Pixel(const RasterRenderer &r, unsigned x, unsigned y)
{
  const uint8_t *p = r.GetImagePixel(x, y);
  return {p[0], p[1], p[2], p[3]};
}

unsigned
ColumnOf(int h)
{
  return h <= -30000 ? 255u : h < 1 ? 0u : std::min(unsigned(h) / 16, 254u);
}

/* heights in bands of 100 raster columns: high, sea level, below sea
   level, water, 1000 m */
int
Bands(unsigned x, unsigned)
{
  switch (x / 100) {
  case 0: return 4100;
  case 1: return 0;
  case 2: return -50;
  case 3: return -31000;
  default: return 1000;
  }
}

} // namespace

/* Rows and columns of the colour table, against the rules written out. */
TEST(RasterRendererColorTable, RowsAndSpecialColumn)
{
  RasterRenderer r;
  const auto ramp = GetTerrainRamp(0);
  r.ColorTable(ramp);
  EXPECT_FALSE(r.IsAlphaTable());

  for (unsigned c : {0u, 1u, 20u, 63u, 128u, 200u, 254u}) {
    const RGB8Color base = ColorRampLookup(int(c * 16), ramp, 2);
    const int R = base.red, G = base.green, B = base.blue;
    SCOPED_TRACE(c);

    EXPECT_EQ(Entry(r, 0, c), (RGBA{R, G, B, 255}));
    EXPECT_EQ(Entry(r, -64, c), (RGBA{R / 2 + 50, G / 2 + 35, B / 2 + 13, 255}));
    for (int s : {-63, -32, -1}) {
      EXPECT_EQ(Entry(r, s, c),
                (RGBA{R * (s + 128) / 128, G * (s + 128) / 128,
                      (B * (s + 128) - 32 * s) / 128, 255})) << s;
    }
    for (int s : {1, 2, 31, 63}) {
      const int g = s / 2;
      EXPECT_EQ(Entry(r, s, c),
                (RGBA{(R * (128 - g) + 255 * g) / 128,
                      (G * (128 - g) + 255 * g) / 128,
                      (B * (128 - g) + 196 * g) / 128, 255})) << s;
    }
  }

  /* column 255: water in every row, white without water */
  for (int s : {-64, -10, 0, 63})
    EXPECT_EQ(Entry(r, s, 255), (RGBA{85, 160, 255, 255}));
  r.ColorTable(ramp, false);
  for (int s : {-64, 0, 63})
    EXPECT_EQ(Entry(r, s, 255), (RGBA{255, 255, 255, 255}));

  /* the alpha table: transparent special column, opacity interpolated */
  static constexpr ColorRampAlpha weather[] = {
    {0, 0, 0, 255, 0}, {1000, 255, 0, 0, 200},
  };
  r.ColorTable(weather, 4, 0);
  EXPECT_TRUE(r.IsAlphaTable());
  EXPECT_EQ(Entry(r, 0, 255).a, 0);
  EXPECT_EQ(Entry(r, 0, 0), (RGBA{0, 0, 255, 0}));
  EXPECT_EQ(Entry(r, 0, 100), (RGBA{255, 0, 0, 200}));
}

/* Every ramp has its points where a column falls on them exactly. */
TEST(RasterRendererColorTable, EighteenRamps)
{
  ASSERT_EQ(terrain_ramps.size(), 18u);
  EXPECT_STREQ(terrain_ramp_names[0], "Low lands");
  EXPECT_STREQ(terrain_ramp_names[17], "Very low lands");
  EXPECT_EQ(terrain_ramp_order[7], 9u);
  EXPECT_EQ(GetTerrainRamp(99).data(), GetTerrainRamp(0).data());

  RasterRenderer r;
  unsigned checked = 0;
  for (unsigned i = 0; i < NUM_TERRAIN_RAMPS; ++i) {
    const auto ramp = GetTerrainRamp(i);
    r.ColorTable(ramp);
    int previous = -1;
    for (const ColorRamp &e : ramp) {
      EXPECT_GT(e.h, previous) << "ramp " << i;
      previous = e.h;
      if (e.h % 16 != 0 || e.h / 16 > 254)
        continue;
      EXPECT_EQ(Entry(r, 0, unsigned(e.h / 16)), (RGBA{e.r, e.g, e.b, 255}))
        << "ramp " << i << " at " << e.h;
      ++checked;
    }
  }
  EXPECT_GE(checked, 18u);

  /* a few by hand: Mountainous at 2000 m, Vibrant half-way to 1000 m */
  r.ColorTable(GetTerrainRamp(1));
  EXPECT_EQ(Entry(r, 0, 125), (RGBA{202, 142, 114, 255}));
  r.ColorTable(GetTerrainRamp(9));
  /* 496 m: 0.496 of the way from (0,128,0) to (255,255,0) in quarters */
  EXPECT_EQ(Entry(r, 0, 31), (RGBA{63, 159, 0, 255}));
}

/* The light from brightness and azimuth. */
TEST(RasterRendererLight, ElevationAndAzimuth)
{
  constexpr double kPi = 3.141592653589793;
  /* brightness 0: 10° (114 steps of the table) */
  const TerrainLight dim = RasterRenderer::CalcLight(0, Angle::Zero());
  EXPECT_EQ(dim.z, int(255 * std::sin(114 * 2 * kPi / 4096)));
  EXPECT_EQ(dim.x, 0);
  EXPECT_EQ(dim.y, int(-255 * std::cos(114 * 2 * kPi / 4096)));
  EXPECT_EQ(dim.y, -251);

  /* brightness 255: straight down, the azimuth does not matter */
  for (double az : {0., 45., -90., 180.}) {
    const TerrainLight top = RasterRenderer::CalcLight(255, Angle::Degrees(az));
    EXPECT_EQ(top, (TerrainLight{0, 0, 255})) << az;
  }

  /* from the east: x negative, no north component */
  const TerrainLight east = RasterRenderer::CalcLight(0, Angle::Degrees(90));
  EXPECT_EQ(east.x, -251);
  EXPECT_EQ(east.y, 0);
}

/* The slope distance and the height slope factor at their boundaries. */
TEST(RasterRendererSlope, DistanceAndFactor)
{
  struct Case {
    double diagonal, cell;
    unsigned scale, expected;
  };
  static constexpr Case cases[] = {
    {90, 30, 1, 3},
    {1000, 1, 1, 25},
    {1000, 1, 2, 50},
    {10, 30, 1, 1},
    /* below 3000 m the limit is 25, from 3000 m on it is 40 */
    {200000, 2999, 1, 25},
    {200000, 3000, 1, 40},
    {9000, 3000, 1, 3},
    /* (16000 / 4250 + 1) × 38000 / 19000 */
    {38000, 19000, 1, 9},
    /* cells of 20 km and more: no shading */
    {200000, 20000, 1, 0},
    {200000, 1e7, 1, 0},
    /* nothing to divide by */
    {90, 0, 1, 1},
  };
  for (const Case &c : cases)
    EXPECT_EQ(RasterRenderer::CalcSlopeDistance(c.diagonal, c.cell, c.scale),
              c.expected) << c.diagonal << " / " << c.cell;

  struct FactorCase {
    unsigned distance;
    double cell;
    unsigned expected;
  };
  static constexpr FactorCase factors[] = {
    {0, 30, 1},      /* no slope distance: no division, factor unused */
    {0, 0.5, 1},
    {1, 30, 30},
    {10, 30, 30},
    {20, 30, 20},
    {1, 0.5, 1},
    {100, 30, 1},
    {1, 1e12, 8192},
  };
  for (const FactorCase &c : factors)
    EXPECT_EQ(RasterRenderer::CalcHeightSlopeFactor(c.distance, c.cell),
              c.expected) << c.distance << " / " << c.cell;
}

TEST(RasterRendererQuantisation, Choice)
{
  /* e-paper, fast CPU, idle 1500, idle 750, layout scale → q */
  EXPECT_EQ(RasterRenderer::ChooseQuantisation(true, true, false, false, 3), 1u);
  EXPECT_EQ(RasterRenderer::ChooseQuantisation(false, false, false, false, 3), 1u);
  EXPECT_EQ(RasterRenderer::ChooseQuantisation(false, true, true, true, 3), 1u);
  EXPECT_EQ(RasterRenderer::ChooseQuantisation(false, true, false, true, 3), 2u);
  EXPECT_EQ(RasterRenderer::ChooseQuantisation(false, true, false, false, 3), 6u);

  RasterRenderer r;
  r.SetMinQuantisation(3);
  r.SetQuantisation(1);
  EXPECT_EQ(r.GetQuantisation(), 3u);
  r.FixQuantisation(4);
  r.SetQuantisation(8);
  EXPECT_EQ(r.GetQuantisation(), 4u);
}

/* Without shading and contours every cell shows the plain colour of its
   height: 4100 m in column 254, 0 m and below in column 0, water in 255. */
TEST(RasterRendererImage, ColumnsOfHeights)
{
  Terrain t(Bands);
  RasterRenderer r;
  r.SetGPUAllowed(false);
  r.FixQuantisation(1);
  r.ColorTable(GetTerrainRamp(0));
  /* 3.7 km per pixel: 1.5 × 200 cells span the raster's width */
  const auto view = MakeView(kCenter, 1 / 3700.);
  ASSERT_TRUE(r.ScanMap(t.Map(), view));
  r.GenerateImage(false, 4, 65, 192, Angle::Degrees(-45));
  ASSERT_FALSE(r.IsGPUActive());

  const HeightMatrix &m = r.GetMatrix();
  ASSERT_EQ(m.GetWidth(), 300u);
  ASSERT_EQ(m.GetHeight(), 180u);
  std::array<unsigned, 256> seen{};
  for (unsigned y = 0; y < m.GetHeight(); ++y)
    for (unsigned x = 0; x < m.GetWidth(); ++x) {
      const unsigned c = ColumnOf(m.Get(x, y));
      ++seen[c];
      ASSERT_EQ(Pixel(r, x, y), Entry(r, 0, c)) << x << "," << y
                                                << " h=" << m.Get(x, y);
    }
  EXPECT_GT(seen[254], 100u);
  EXPECT_GT(seen[0], 100u);
  EXPECT_GT(seen[255], 100u);
  EXPECT_GT(seen[1000 / 16], 100u);
  EXPECT_EQ(Entry(r, 0, 254), Entry(r, 0, ColumnOf(4100)));
}

/* A matrix of one column and cells of 20 km: the slope distance is 0,
   shading is off and the image shows the plain colours (no division by
   zero). */
TEST(RasterRendererSlope, NoShadingPossible)
{
  Terrain t([](unsigned x, unsigned y) { return int(x * 7 + y * 3); });

  struct Case {
    const char *name;
    WindowProjection view;
  };
  const Case cases[] = {
    {"1 x n", MakeView(kCenter, 1 / 700., 1, 120)},
    {"n x 1", MakeView(kCenter, 1 / 700., 120, 1)},
    {"20 km cells", MakeView(kCenter, 1 / 20000., 30, 20)},
    {"50 km cells", MakeView(kCenter, 1 / 50000., 30, 20)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    RasterRenderer r;
    r.SetGPUAllowed(false);
    r.FixQuantisation(1);
    r.ColorTable(GetTerrainRamp(1));
    ASSERT_TRUE(r.ScanMap(t.Map(), c.view));
    EXPECT_EQ(r.GetSlopeDistance(), 0u);
    r.GenerateImage(true, 4, 65, 192, Angle::Degrees(-45));
    EXPECT_FALSE(r.IsShading());
    EXPECT_EQ(r.GetHeightSlopeFactor(), 1u);
    const HeightMatrix &m = r.GetMatrix();
    for (unsigned y = 0; y < m.GetHeight(); ++y)
      for (unsigned x = 0; x < m.GetWidth(); ++x)
        ASSERT_EQ(Pixel(r, x, y), Entry(r, 0, ColumnOf(m.Get(x, y))));
  }

  /* with room for a slope the same terrain is shaded */
  RasterRenderer r;
  r.SetGPUAllowed(false);
  r.FixQuantisation(1);
  r.ColorTable(GetTerrainRamp(1));
  ASSERT_TRUE(r.ScanMap(t.Map(), MakeView(kCenter, 1 / 700.)));
  EXPECT_GT(r.GetSlopeDistance(), 0u);
  r.GenerateImage(true, 4, 65, 192, Angle::Degrees(-45));
  EXPECT_TRUE(r.IsShading());
}

/* Slopes facing the light are lighter, those facing away darker, flat
   ground keeps its plain colour. */
TEST(RasterRendererImage, Shading)
{
  struct Case {
    const char *name;
    int (*height)(unsigned, unsigned);
    double azimuth;
    int sign;
  };
  static constexpr Case cases[] = {
    {"flat", [](unsigned, unsigned) { return 800; }, -45, 0},
    {"rising east, light from the west",
     [](unsigned x, unsigned) { return int(x * 60); }, -90, 1},
    {"rising east, light from the east",
     [](unsigned x, unsigned) { return int(x * 60); }, 90, -1},
    {"rising north, light from the north",
     [](unsigned, unsigned y) { return int((kHeight - y) * 80); }, 0, -1},
    {"rising north, light from the south",
     [](unsigned, unsigned y) { return int((kHeight - y) * 80); }, 180, 1},
  };

  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Terrain t(c.height);
    RasterRenderer r;
    r.SetGPUAllowed(false);
    r.FixQuantisation(1);
    r.ColorTable(GetTerrainRamp(8 - 8)); // Low lands
    ASSERT_TRUE(r.ScanMap(t.Map(), MakeView(kCenter, 1 / 1000.)));
    r.GenerateImage(true, 4, 200, 64, Angle::Degrees(c.azimuth));

    const HeightMatrix &m = r.GetMatrix();
    const unsigned x = m.GetWidth() / 2, y = m.GetHeight() / 2;
    const RGBA plain = Entry(r, 0, ColumnOf(m.Get(x, y)));
    const RGBA got = Pixel(r, x, y);
    const int diff = (got.r + got.g) - (plain.r + plain.g);
    if (c.sign == 0)
      EXPECT_EQ(got, plain);
    else
      EXPECT_GT(diff * c.sign, 10) << got << " vs " << plain;
  }
}

/* Contour lines: "Fixed 64m" crosses at every multiple of 64 m, none
   when off, widened by the thickness. */
TEST(RasterRendererImage, Contours)
{
  /* rising 3 m per raster pixel eastwards */
  Terrain t([](unsigned x, unsigned) { return int(x * 3 + 10); });
  const auto view = MakeView(kCenter, 1 / 1000.);

  auto render = [&](unsigned interval, double pen_scale) {
    auto r = std::make_unique<RasterRenderer>();
    r->SetGPUAllowed(false);
    r->FixQuantisation(1);
    r->ColorTable(GetTerrainRamp(0));
    r->SetContourInterval(interval, pen_scale);
    EXPECT_TRUE(r->ScanMap(t.Map(), view));
    r->GenerateImage(false, 4, 65, 192, Angle::Zero());
    return r;
  };

  auto is_contour = [](const RasterRenderer &r, unsigned x, unsigned y) {
    const int h = r.GetMatrix().Get(x, y);
    return Pixel(r, x, y) == Entry(r, -64, ColumnOf(h));
  };

  const auto off = render(0, 1);
  EXPECT_EQ(off->GetContourShift(), RasterRenderer::NO_CONTOURS);
  const HeightMatrix &m = off->GetMatrix();
  for (unsigned y = 0; y < m.GetHeight(); ++y)
    for (unsigned x = 0; x < m.GetWidth(); ++x)
      ASSERT_FALSE(is_contour(*off, x, y));

  const auto fixed = render(64, 1);
  EXPECT_EQ(fixed->GetContourInterval(), 64u);
  EXPECT_EQ(fixed->GetContourThickness(), 1u);
  const unsigned row = m.GetHeight() / 2;
  std::vector<unsigned> lines;
  for (unsigned x = 1; x < m.GetWidth(); ++x) {
    const bool crossing = m.Get(x, row) / 64 != m.Get(x - 1, row) / 64;
    EXPECT_EQ(is_contour(*fixed, x, row), crossing) << x;
    if (crossing)
      lines.push_back(x);
  }
  /* about 3 × 300 × 1000 / 780 m of rise: several lines */
  EXPECT_GE(lines.size(), 5u);

  /* an interval of 100 is rounded to 128 */
  EXPECT_EQ(render(100, 1)->GetContourInterval(), 128u);
  EXPECT_EQ(render(40000, 1)->GetContourInterval(), 0u);

  /* thickness t: t / 2 cells before the crossing, (t − 1) / 2 after */
  struct Thick {
    double pen_scale;
    unsigned thickness;
    int before, after;
  };
  static constexpr Thick thick[] = {
    {2.7, 2, 1, 0},
    {4, 3, 1, 1},
    {5.4, 4, 2, 1},
  };
  for (const Thick &c : thick) {
    const auto r = render(64, c.pen_scale);
    ASSERT_EQ(r->GetContourThickness(), c.thickness);
    const unsigned x = lines[2];
    /* the widened line has the colour of the crossing cell */
    const RGBA line = Entry(*r, -64, ColumnOf(m.Get(x, row)));
    for (int dx = -c.before - 1; dx <= c.after + 1; ++dx) {
      const bool inside = dx >= -c.before && dx <= c.after;
      EXPECT_EQ(Pixel(*r, unsigned(int(x) + dx), row) == line, inside)
        << "thickness " << c.thickness << " offset " << dx;
    }
  }
}

/* A small pan shifts the matrix by whole cells and samples only the
   cells that came in; the result equals a full scan. */
TEST(RasterRendererScan, ScrollEqualsFullScan)
{
  /* smooth, so that boxes a fraction of a cell apart sample alike */
  Terrain t([](unsigned x, unsigned y) { return int(x * 3 + y * 2); });
  const auto view = MakeView(kCenter, 1 / 1000.);

  RasterRenderer r;
  r.FixQuantisation(1);
  ASSERT_TRUE(r.ScanMap(t.Map(), view));
  const unsigned W = r.GetMatrix().GetWidth(), H = r.GetMatrix().GetHeight();
  EXPECT_EQ(r.GetScannedCells(), W * H);
  const GeoBounds b0 = r.GetBounds();

  /* the same view again: nothing sampled */
  ASSERT_TRUE(r.ScanMap(t.Map(), view));
  EXPECT_EQ(r.GetScannedCells(), 0u);

  struct Case {
    int dx, dy;
  };
  static constexpr Case cases[] = {{3, 2}, {-5, 0}, {0, -4}, {-2, 7}};
  GeoBounds previous = b0;
  GeoPoint center = kCenter;
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dx << "," << c.dy);
    const double cell_w = previous.GetWidth().Degrees() / W;
    const double cell_h = previous.GetHeight().Degrees() / H;
    center = GeoPoint::FromDegrees(center.longitude.Degrees() + c.dx * cell_w,
                                   center.latitude.Degrees() - c.dy * cell_h);
    const auto moved = MakeView(center, 1 / 1000.);

    ASSERT_TRUE(r.ScanMap(t.Map(), moved));
    EXPECT_EQ(r.GetScannedCells(),
              W * H - (W - unsigned(std::abs(c.dx))) * (H - unsigned(std::abs(c.dy))));
    EXPECT_NEAR(r.GetBounds().GetWest().Degrees(),
                previous.GetWest().Degrees() + c.dx * cell_w, 1e-9);
    previous = r.GetBounds();

    RasterRenderer full;
    full.FixQuantisation(1);
    ASSERT_TRUE(full.ScanMap(t.Map(), moved, true));
    ASSERT_EQ(full.GetMatrix().GetWidth(), W);
    /* the boxes of both may differ by a fraction of a cell (a cell
       rises by at most 5 m here) */
    int worst = 0;
    for (unsigned y = 0; y < H; ++y)
      for (unsigned x = 0; x < W; ++x)
        worst = std::max(worst, std::abs(full.GetMatrix().Get(x, y) -
                                         r.GetMatrix().Get(x, y)));
    EXPECT_LE(worst, 5);
  }

  /* a pan of more than half the matrix fills everything again */
  const auto far = MakeView(GeoPoint::FromDegrees(center.longitude.Degrees() - 2.5,
                                                  center.latitude.Degrees()),
                            1 / 1000.);
  ASSERT_TRUE(r.ScanMap(t.Map(), far));
  EXPECT_EQ(r.GetScannedCells(), W * H);

  /* forced: everything */
  ASSERT_TRUE(r.ScanMap(t.Map(), far, true));
  EXPECT_EQ(r.GetScannedCells(), W * H);
}

/* Views beside the raster give nothing; matrices beyond the texture
   limit are clamped and logged. */
TEST(RasterRendererScan, OutsideAndClamp)
{
  Terrain t([](unsigned, unsigned) { return 500; });
  RasterRenderer r;
  r.FixQuantisation(1);
  EXPECT_FALSE(r.ScanMap(t.Map(), MakeView(GeoPoint::FromDegrees(20, 46), 1 / 1000.)));
  EXPECT_FALSE(r.GetBounds().IsValid());
  EXPECT_TRUE(r.GetMatrix().empty());

  const TopographyTest::LogCapture log;
  r.SetMaxTextureSize(100);
  ASSERT_TRUE(r.ScanMap(t.Map(), MakeView(kCenter, 1 / 1000., 400, 200)));
  EXPECT_EQ(r.GetMatrix().GetWidth(), 100u);
  EXPECT_EQ(r.GetMatrix().GetHeight(), 50u);
  EXPECT_TRUE(log.Contains("Terrain: clamp matrix 600x300 -> 100x50 (max texture 100)"))
    << log.Get();

  /* quantisation 2 halves the matrix */
  RasterRenderer q2;
  q2.FixQuantisation(2);
  ASSERT_TRUE(q2.ScanMap(t.Map(), MakeView(kCenter, 1 / 1000., 400, 200)));
  EXPECT_EQ(q2.GetMatrix().GetWidth(), 300u);
  EXPECT_EQ(q2.GetMatrix().GetHeight(), 150u);
  EXPECT_DOUBLE_EQ(q2.GetPixelSize(), 2000);
}

/* A large matrix scanned and coloured in bands on several threads is
   the same, cell for cell and pixel for pixel, as on one thread: with
   shading, wide contours and water, after a full scan and a scroll. */
TEST(RasterRendererImage, BandsEqualOneThread)
{
  Terrain t([](unsigned x, unsigned y) {
    const int h = int(900 + 700 * std::sin(x * 0.05) * std::cos(y * 0.07));
    return h < 350 ? -31000 : h;
  });
  const auto view = MakeView(kCenter, 1 / 300., 400, 300);
  const auto panned = MakeView(GeoPoint::FromDegrees(7.503, 45.998), 1 / 300.,
                               400, 300);

  auto make = [](unsigned bands) {
    auto r = std::make_unique<RasterRenderer>();
    r->SetGPUAllowed(false);
    r->SetMaxBands(bands);
    r->FixQuantisation(1);
    r->ColorTable(GetTerrainRamp(0));
    r->SetContourInterval(64, 4);
    return r;
  };
  const auto one = make(1), several = make(4);

  for (const WindowProjection *v : {&view, &panned}) {
    ASSERT_TRUE(one->ScanMap(t.Map(), *v));
    ASSERT_TRUE(several->ScanMap(t.Map(), *v));
    EXPECT_EQ(one->GetScannedCells(), several->GetScannedCells());
    one->GenerateImage(true, 4, 65, 192, Angle::Degrees(-45));
    several->GenerateImage(true, 4, 65, 192, Angle::Degrees(-45));

    const HeightMatrix &a = one->GetMatrix(), &b = several->GetMatrix();
    ASSERT_EQ(a.GetWidth(), b.GetWidth());
    ASSERT_EQ(a.GetHeight(), b.GetHeight());
    ASSERT_GE(std::size_t(a.GetWidth()) * a.GetHeight(), 100000u);
    unsigned cells = 0, pixels = 0, water = 0, contour = 0;
    for (unsigned y = 0; y < a.GetHeight(); ++y)
      for (unsigned x = 0; x < a.GetWidth(); ++x) {
        cells += a.Get(x, y) != b.Get(x, y);
        pixels += !(Pixel(*one, x, y) == Pixel(*several, x, y));
        water += a.Get(x, y) <= -30000;
        contour += Pixel(*one, x, y) == Entry(*one, -64, ColumnOf(a.Get(x, y)));
      }
    EXPECT_EQ(cells, 0u);
    EXPECT_EQ(pixels, 0u);
    EXPECT_GT(water, 1000u);
    EXPECT_GT(contour, 1000u);
  }
}

/* After a pan that only scrolls the matrix, the image scrolls with it
   and only the cells near the new strips and the edges are coloured
   again: pixel for pixel what colouring the whole image gives, with
   shading, wide contours and water; anything else changed colours all. */
TEST(RasterRendererImage, ScrolledImageEqualsWholeImage)
{
  Terrain t([](unsigned x, unsigned y) {
    const int h = int(900 + 700 * std::sin(x * 0.05) * std::cos(y * 0.07));
    return h < 350 ? -31000 : h;
  });

  auto make = [](bool partial, double pen_scale) {
    auto r = std::make_unique<RasterRenderer>();
    r->SetGPUAllowed(false);
    r->SetPartialImages(partial);
    r->FixQuantisation(1);
    r->ColorTable(GetTerrainRamp(0));
    r->SetContourInterval(64, pen_scale);
    return r;
  };

  /* a slope distance of 5 cells; contours 1, 3, 6 and 15 cells wide (the
     last paints further than the slope reaches) */
  for (double metres_per_pixel : {300.})
  for (double pen_scale : {1., 4., 9., 20.}) {
    SCOPED_TRACE(::testing::Message() << metres_per_pixel << " m " << pen_scale);
    const auto whole = make(false, pen_scale), partial = make(true, pen_scale);
    GeoPoint center = kCenter;
    WindowProjection view = MakeView(center, 1 / metres_per_pixel, 300, 200);
    Angle azimuth = Angle::Degrees(-45);

    struct Step {
      int dx, dy;
      bool light_change;
    };
    static constexpr Step steps[] = {
      {0, 0, false}, {4, 0, false}, {-7, 3, false}, {0, -11, false},
      {25, 17, false}, {1, 1, true}, {-3, 0, false}, {60, -40, false},
    };
    for (const Step &step : steps) {
      SCOPED_TRACE(::testing::Message() << step.dx << "," << step.dy);
      const GeoBounds b = partial->GetBounds();
      if (b.IsValid()) {
        const unsigned W = partial->GetMatrix().GetWidth();
        const unsigned H = partial->GetMatrix().GetHeight();
        center = GeoPoint::FromDegrees(
          center.longitude.Degrees() + step.dx * b.GetWidth().Degrees() / W,
          center.latitude.Degrees() - step.dy * b.GetHeight().Degrees() / H);
        view = MakeView(center, 1 / metres_per_pixel, 300, 200);
      }
      if (step.light_change)
        azimuth = azimuth + Angle::Degrees(15);
      for (RasterRenderer *r : {whole.get(), partial.get()}) {
        ASSERT_TRUE(r->ScanMap(t.Map(), view));
        r->GenerateImage(true, 4, 65, 192, azimuth);
      }

      const HeightMatrix &m = whole->GetMatrix();
      ASSERT_EQ(m.GetWidth(), partial->GetMatrix().GetWidth());
      const std::size_t cells = std::size_t(m.GetWidth()) * m.GetHeight();
      unsigned different = 0, heights = 0;
      for (unsigned y = 0; y < m.GetHeight(); ++y)
        for (unsigned x = 0; x < m.GetWidth(); ++x) {
          heights += m.Get(x, y) != partial->GetMatrix().Get(x, y);
          different += !(Pixel(*whole, x, y) == Pixel(*partial, x, y));
        }
      EXPECT_EQ(heights, 0u);
      EXPECT_EQ(different, 0u);
      EXPECT_EQ(whole->GetColouredCells(), cells);
      /* a small scroll colours a part; a new light colours everything */
      if (&step != &steps[0] && !step.light_change &&
          std::abs(step.dx) < 10 && std::abs(step.dy) < 10) {
        EXPECT_LT(partial->GetColouredCells(), cells / 2);
      }
      if (step.light_change) {
        EXPECT_EQ(partial->GetColouredCells(), cells);
      }
    }
  }
}
