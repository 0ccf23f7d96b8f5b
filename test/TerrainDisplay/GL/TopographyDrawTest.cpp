#include "Toolkit/Canvas/GL/GLFixture.hpp"
#include "Toolkit/Text/FontTestUtil.hpp"
#include "TerrainDisplay/Topography/TopographyTestUtil.hpp"
#include "TerrainDisplay/Topography/TopographyRenderer.hpp"
#include "TerrainDisplay/Topography/TopographyStore.hpp"
#include "TerrainDisplay/Topography/XShape.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace TopographyTest;

namespace {

struct Layers {
  TempDirectory dir;
  TopographyStore store;

  explicit Layers(std::vector<std::string> lines) {
    dir.CopyLayer("roads", {".shp", ".shx", ".dbf", ".qix"});
    dir.CopyLayer("areas");
    StringLineReader reader{std::move(lines)};
    store.LoadIndex(reader, dir.Get().c_str(), nullptr);
  }

  void Load(const WindowProjection &view) {
    store.ScanVisibility(view);
  }
};

/* records the rectangles it is asked about */
struct Block final : TopographyLabelBlock {
  std::vector<PixelRect> accepted, rejected;

  bool Check(const PixelRect &rc) noexcept override {
    for (const PixelRect &a : accepted)
      if (rc.left < a.right && a.left < rc.right && rc.top < a.bottom &&
          a.top < rc.bottom) {
        rejected.push_back(rc);
        return false;
      }
    accepted.push_back(rc);
    return true;
  }
};

/* the map's cache decision, scripted */
struct Cache final : TopographyCacheCheck {
  std::vector<Result> script;
  std::size_t next = 0;

  Result Check(const WindowProjection &, unsigned count) noexcept override {
    EXPECT_GT(count, 0u);
    return next < script.size() ? script[next++] : Result::REUSE;
  }
};

WindowProjection
Rotated(GeoPoint center, double map_scale, double degrees)
{
  WindowProjection p = MakeProjection(center, map_scale);
  p.SetScreenAngle(Angle::Degrees(degrees));
  p.UpdateScreenBounds();
  return p;
}

bool
NearAround(const Surface &s, PixelPoint p, RGB colour, int tolerance)
{
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (s(p.x + dx, p.y + dy).Near(colour, tolerance))
        return true;
  return false;
}

} // namespace

/* Areas: alpha 128 blends with the background, 255 covers it; beyond
   the range nothing is drawn. */
TEST_F(GLFixture, TopographyRendererAlpha)
{
  const auto view = MakeProjection(GeoPoint::FromDegrees(10.15, 50.15), 2000);
  struct Case {
    const char *line;
    RGB inside;
  };
  static constexpr Case cases[] = {
    {"areas,100,,0,0,0,255,1,,,128", {127, 127, 255}},
    {"areas,100,,0,0,0,255,1,,,255", {0, 0, 255}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    Layers l({c.line});
    l.Load(view);
    const TopographyLook look;
    TopographyRenderer renderer(l.store, look);

    Surface s({400, 400});
    renderer.Draw(s.GetCanvas(), view);
    EXPECT_NO_GL_ERROR();
    EXPECT_TRUE(s(200, 200).Near(c.inside, 3)) << s(200, 200);
    EXPECT_TRUE(s(5, 5).Near(kWhite, 0)) << s(5, 5);

    /* zoomed out beyond the 100 km range */
    const auto far = MakeProjection(GeoPoint::FromDegrees(10.15, 50.15), 100001);
    Surface t({400, 400});
    renderer.Draw(t.GetCanvas(), far);
    EXPECT_TRUE(t(200, 200).Near(kWhite, 0)) << t(200, 200);
  }
}

/* Lines follow the projection, also when the map is rotated. */
TEST_F(GLFixture, TopographyRendererLines)
{
  Layers l({"roads,50,,1,200,0,0,3,20,5"});
  for (double angle : {0., 30., 200.}) {
    SCOPED_TRACE(angle);
    const auto view = Rotated(GeoPoint::FromDegrees(10.11, 50.11), 1000, angle);
    l.Load(view);
    const TopographyLook look;
    TopographyRenderer renderer(l.store, look);

    Surface s({400, 400});
    renderer.Draw(s.GetCanvas(), view);
    EXPECT_NO_GL_ERROR();

    /* along the road from (10.10, 50.10) to (10.12, 50.12) */
    for (double f : {0.2, 0.5, 0.8}) {
      const GeoPoint g = GeoPoint::FromDegrees(10.10 + 0.02 * f, 50.10 + 0.02 * f);
      const PixelPoint p = view.GeoToScreen(g);
      EXPECT_TRUE(NearAround(s, p, {200, 0, 0}, 3)) << f << " at " << p.x << "," << p.y;
    }

    /* beside it */
    const PixelPoint off = view.GeoToScreen(GeoPoint::FromDegrees(10.115, 50.105));
    EXPECT_TRUE(s(off.x, off.y).Near(kWhite, 0));
  }
}

/* Labels: a later label overlapping an earlier one is dropped, text
   appears only inside accepted boxes, important labels are black. */
TEST_F(GLFixture, TopographyRendererLabels)
{
  Font normal, important;
  LoadTestFont(normal, 14);
  LoadTestFont(important, 14, true);
  TopographyLook look;
  look.label_font = &normal;
  look.important_label_font = &important;

  Layers l({"roads,50,,1,128,128,128,2,20,5"});
  const GeoPoint center = GeoPoint::FromDegrees(10.53, 50.02);

  struct Case {
    double map_scale;
    bool drawn, important;
  };
  static constexpr Case cases[] = {
    /* the two parts of "Two Parts" lie 10 pixels apart */
    {20000, true, false},
    {4000, true, true},
    /* beyond the label range */
    {20001, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.map_scale);
    const auto view = MakeProjection(center, c.map_scale);
    l.Load(view);
    TopographyRenderer renderer(l.store, look);

    Block block;
    Surface s({400, 400});
    renderer.DrawLabels(s.GetCanvas(), view, block);
    EXPECT_NO_GL_ERROR();

    if (!c.drawn) {
      EXPECT_TRUE(block.accepted.empty());
      EXPECT_TRUE(block.rejected.empty());
      continue;
    }

    ASSERT_FALSE(block.accepted.empty());
    if (c.map_scale == 20000) {
      EXPECT_FALSE(block.rejected.empty());
    }

    /* every label box starts 2 pixels right of and below its anchor,
       text only inside accepted boxes */
    int darkest = 255;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 400; ++x) {
        const RGB p = s(x, y);
        if (p.Near(kWhite, 0))
          continue;
        bool inside = false;
        for (const PixelRect &a : block.accepted)
          inside = inside || (x >= a.left && x < a.right && y >= a.top && y < a.bottom);
        ASSERT_TRUE(inside) << x << "," << y;
        darkest = std::min(darkest, p.r);
      }

    if (c.important)
      EXPECT_LE(darkest, 8);
    else {
      /* dark grey (32, 32, 32) */
      EXPECT_GE(darkest, 28);
      EXPECT_LE(darkest, 40);
    }
  }
}

/* Drawing through the off-screen texture after a small pan shows what
   direct drawing shows. */
TEST_F(GLFixture, TopographyRendererCachedEqualsDirect)
{
  Layers l({"areas,100,,0,0,0,255,1,,,255", "roads,50,,1,200,0,0,3,20,5"});
  const auto first = MakeProjection(GeoPoint::FromDegrees(10.15, 50.15), 3000);
  const auto panned = MakeProjection(GeoPoint::FromDegrees(10.153, 50.148), 3000);
  l.Load(first);
  l.Load(panned);
  const TopographyLook look;
  TopographyRenderer renderer(l.store, look);

  Surface direct({400, 400});
  renderer.Draw(direct.GetCanvas(), panned);
  std::vector<RGB> expected;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x)
      expected.push_back(direct(x, y));

  Cache cache;
  cache.script = {TopographyCacheCheck::Result::RENDER,
                  TopographyCacheCheck::Result::REUSE};
  {
    Surface scratch({400, 400});
    renderer.DrawCached(scratch.GetCanvas(), first, cache);
  }
  EXPECT_TRUE(renderer.IsCacheValid());
  EXPECT_FALSE(renderer.IsCacheEmpty());

  Surface cached({400, 400});
  renderer.DrawCached(cached.GetCanvas(), panned, cache);
  EXPECT_NO_GL_ERROR();

  unsigned different = 0, blue = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x) {
      const RGB e = expected[std::size_t(y) * 400 + x];
      different += !cached(x, y).Near(e, 8);
      blue += e.Near({0, 0, 255}, 3);
    }
  EXPECT_GT(blue, 10000u);
  EXPECT_LE(different, 400u * 400u / 100) << different;

  /* "direct" draws the layers without the texture */
  Cache direct_only;
  direct_only.script = {TopographyCacheCheck::Result::DIRECT};
  Surface again({400, 400});
  renderer.DrawCached(again.GetCanvas(), panned, direct_only);
  EXPECT_TRUE(again(200, 200).Near(expected[200 * 400 + 200], 0));

  /* far from every shape the texture holds nothing: it is not drawn
     (a blended quad over the map for nothing) */
  const auto away = MakeProjection(GeoPoint::FromDegrees(12.0, 52.0), 3000);
  Cache empty;
  empty.script = {TopographyCacheCheck::Result::RENDER};
  Surface nothing({400, 400});
  renderer.DrawCached(nothing.GetCanvas(), away, empty);
  EXPECT_TRUE(renderer.IsCacheValid());
  EXPECT_TRUE(renderer.IsCacheEmpty());
  EXPECT_TRUE(nothing(200, 200).Near(kWhite, 0));
}

namespace {

/* every pixel of the bound 400 × 400 buffer */
std::vector<uint32_t>
ReadAll()
{
  std::vector<uint32_t> pixels(400 * 400);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, 400, 400, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

void
SetBatching(TopographyRenderer &renderer, std::size_t files, bool on)
{
  for (std::size_t i = 0; i < files; ++i)
    renderer.GetFileRenderer(i).SetBatching(on);
}

} // namespace

/* The batched drawing (few calls per layer) gives exactly the pixels of
   one call per shape and part, at every thinning level, for opaque and
   translucent lines (crossings blended twice) and areas. */
TEST_F(GLFixture, TopographyBatchedEqualsPerShape)
{
  struct Case {
    const char *line;
    double lon, lat, map_scale;
    unsigned level;
  };
  static constexpr Case cases[] = {
    {"grid,400,,1,200,0,0,3", 10, 50, 50000, 0},
    {"grid,400,,1,200,0,0,3", 10, 50, 110000, 1},
    {"grid,400,,1,200,0,0,3", 10, 50, 140000, 2},
    {"grid,400,,1,200,0,0,3", 10, 50, 250000, 3},
    {"grid,400,,1,0,90,200,1,,,128", 10, 50, 50000, 0},
    {"grid,400,,1,0,90,200,4,,,128", 10, 50, 250000, 3},
    {"roads,50,,1,200,0,0,3,20,5", 10.3, 50.25, 5000, 0},
    {"areas,100,,0,0,0,255,1,,,128", 10.15, 50.15, 2000, 0},
    {"areas,100,,0,0,0,255,1,,,255", 10.3, 50.3, 20000, 0},
    {"areas,100,,0,0,0,255,1,,,128", 10.3, 50.3, 60000, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    SCOPED_TRACE(c.map_scale);
    TempDirectory dir;
    dir.CopyLayer("grid");
    dir.CopyLayer("roads");
    dir.CopyLayer("areas");
    StringLineReader reader{{c.line}};
    TopographyStore store;
    store.LoadIndex(reader, dir.Get().c_str(), nullptr);
    const auto view = MakeProjection(GeoPoint::FromDegrees(c.lon, c.lat),
                                     c.map_scale);
    store.ScanVisibility(view);
    ASSERT_EQ(TopographyThinningLevel(store[0].GetScaleThreshold(),
                                      view.GetMapScale()), c.level);

    const TopographyLook look;
    TopographyRenderer reference(store, look), batched(store, look);
    SetBatching(reference, store.size(), false);

    std::vector<uint32_t> expected, got;
    {
      Surface s({400, 400});
      reference.Draw(s.GetCanvas(), view);
      expected = ReadAll();
    }
    {
      Surface s({400, 400});
      /* twice: the second frame draws from the kept batch */
      batched.Draw(s.GetCanvas(), view);
      s.GetCanvas().Clear(COLOR_WHITE);
      batched.Draw(s.GetCanvas(), view);
      EXPECT_NO_GL_ERROR();
      got = ReadAll();
    }

    const auto drawn = std::count_if(expected.begin(), expected.end(),
                                     [](uint32_t p) { return (p & 0xffffff) != 0xffffff; });
    EXPECT_GT(drawn, 20);
    std::size_t different = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
      different += expected[i] != got[i];
    EXPECT_EQ(different, 0u) << "of " << drawn << " drawn";

    /* one call for the whole layer */
    EXPECT_EQ(batched.GetFileRenderer(0).GetBatchCallCount(c.level), 1u);
  }
}

/* Zooming across every thinning level keeps at most one batch per level,
   each within 6 indices per point of the loaded shapes. */
TEST_F(GLFixture, TopographyBatchCacheBounded)
{
  TempDirectory dir;
  dir.CopyLayer("grid");
  StringLineReader reader{{"grid,400,,1,200,0,0,3"}};
  TopographyStore store;
  store.LoadIndex(reader, dir.Get().c_str(), nullptr);
  const TopographyLook look;
  TopographyRenderer renderer(store, look);
  TopographyFileRenderer &f = renderer.GetFileRenderer(0);

  std::vector<unsigned> levels_seen(4);
  Surface s({400, 400});
  for (int pass = 0; pass < 2; ++pass)
    for (double scale = 1000; scale <= 400000; scale *= 1.3) {
      const auto view = MakeProjection(GeoPoint::FromDegrees(10, 50), scale);
      store.ScanVisibility(view);
      renderer.Draw(s.GetCanvas(), view);
      ++levels_seen[TopographyThinningLevel(400000, scale)];

      std::size_t points = 0;
      {
        const auto lock = store[0].Lock();
        for (const XShape &shape : store[0])
          points += shape.GetPoints().size();
      }
      ASSERT_LE(f.GetBatchLevels(), 4u);
      ASSERT_LE(f.GetBatchIndexCount(), 4 * 6 * points) << scale;
    }
  EXPECT_NO_GL_ERROR();
  for (unsigned n : levels_seen)
    EXPECT_GT(n, 0u);
}
