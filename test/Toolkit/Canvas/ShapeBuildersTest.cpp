/* Geometry of shadows, symbols, round lines and unit symbols, without GL. */

#include "Toolkit/Canvas/ButtonSymbols.hpp"
#include "Toolkit/Canvas/RoundLines.hpp"
#include "Toolkit/Canvas/Shadow.hpp"
#include "Toolkit/Canvas/UnitSymbol.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string_view>

TEST(ButtonSymbols, SymbolOfCaption)
{
  const struct {
    std::string_view caption;
    ButtonSymbol symbol;
  } cases[] = {
    {"||", ButtonSymbol::PAUSE},
    {"<<", ButtonSymbol::REWIND},
    {">>", ButtonSymbol::FAST_FORWARD},
    {"|<", ButtonSymbol::SKIP_BACK},
    {">|", ButtonSymbol::SKIP_FORWARD},
    {"T/O", ButtonSymbol::TAKE_OFF},
    {"<", ButtonSymbol::ARROW_LEFT},
    {">", ButtonSymbol::ARROW_RIGHT},
    {"^", ButtonSymbol::ARROW_UP},
    {"v", ButtonSymbol::ARROW_DOWN},
    /* the first character decides */
    {"v2", ButtonSymbol::ARROW_DOWN},
    {"+", ButtonSymbol::PLUS},
    {"-", ButtonSymbol::MINUS},
    {"h", ButtonSymbol::THREE_BARS},
    {"q", ButtonSymbol::LIGHTNING},
    {"Ok", ButtonSymbol::NONE},
    {"", ButtonSymbol::NONE},
    {"|", ButtonSymbol::NONE},
    {"T", ButtonSymbol::NONE},
  };

  for (const auto &c : cases)
    EXPECT_EQ(GetButtonSymbol(c.caption), c.symbol) << c.caption;
}

TEST(ButtonSymbols, SymbolSize)
{
  const struct {
    PixelRect rc;
    unsigned requested, size;
  } cases[] = {
    {{0, 0, 9, 40}, 0, 1},
    {{0, 0, 50, 60}, 0, 10},
    {{10, 10, 60, 70}, 0, 10},
    /* a requested size is taken only when smaller */
    {{0, 0, 50, 60}, 4, 4},
    {{0, 0, 50, 60}, 10, 10},
    {{0, 0, 50, 60}, 20, 10},
    {{0, 0, 0, 0}, 0, 1},
    {{10, 10, 0, 0}, 0, 1},
  };

  for (const auto &c : cases)
    EXPECT_EQ(GetSymbolSize(c.rc, c.requested), c.size)
      << c.rc.GetWidth() << "x" << c.rc.GetHeight() << " " << c.requested;
}

TEST(Shadow, Scaling)
{
  /* 96 dpi: font_scale 1365 */
  EXPECT_EQ(ScaleShadowOffset(-3, 1365), -3);
  EXPECT_EQ(ScaleShadowOffset(-4, 1365), -5);
  EXPECT_EQ(ScaleShadowOffset(4, 1365), 5);
  EXPECT_EQ(ScaleShadowSpread(30, 1365), 39u);
  EXPECT_EQ(ScaleShadowSpread(14, 1024), 14u);

  const ShadowLayers label = MakeLabelShadow(53);
  EXPECT_EQ(label[0].offset, -3);
  EXPECT_EQ(label[0].spread, 30u);
  EXPECT_EQ(label[1].offset, -4);
  EXPECT_EQ(label[1].spread, 14u);
  EXPECT_EQ(label[1].alpha, 53);
}

TEST(Shadow, Mesh)
{
  auto mesh = std::make_unique<ShadowMesh>();

  /* offset 0, spread 20, radius 5 around a 100 × 40 rectangle */
  BuildShadowMesh(*mesh, {0, 0, 100, 40}, 0, 20, 200, 5);
  /* v = 10, outer = 10, inner = 0: rings = (10 + 10 - 0) / 2 = 10 */
  EXPECT_EQ(mesh->n_rings, 11u);
  EXPECT_EQ(mesh->n_vertices, 11u * 36);
  EXPECT_EQ(mesh->n_indices, 3u * 34 + 6u * 36 * 10);

  /* full at the inside, nothing at spread / 2 outside, monotonous */
  EXPECT_EQ(mesh->GetRingAlpha(0), 200);
  EXPECT_EQ(mesh->GetRingAlpha(mesh->n_rings - 1), 0);
  for (unsigned i = 1; i < mesh->n_rings; ++i)
    EXPECT_LE(mesh->GetRingAlpha(i), mesh->GetRingAlpha(i - 1));

  /* the ring at R = outer lies on the rectangle: its leftmost point */
  const FloatPoint2D p = mesh->GetRingPoint(5, 0);
  EXPECT_FLOAT_EQ(p.x, 0);
  EXPECT_FLOAT_EQ(p.y, 10);
  /* and the outermost ring reaches spread / 2 beyond it */
  EXPECT_FLOAT_EQ(mesh->GetRingPoint(10, 0).x, -10);

  /* every index refers to a vertex */
  for (unsigned i = 0; i < mesh->n_indices; ++i)
    ASSERT_LT(mesh->indices[i], mesh->n_vertices);

  /* a large spread is limited to 33 rings */
  BuildShadowMesh(*mesh, {0, 0, 1000, 1000}, 0, 400, 255, 0);
  EXPECT_EQ(mesh->n_rings, 33u);
  EXPECT_LE(mesh->n_indices, ShadowMesh::MAX_INDICES);

  /* a rectangle narrower than twice the negative offset collapses to
     its middle line */
  BuildShadowMesh(*mesh, {10, 10, 16, 100}, -4, 10, 255, 3);
  for (unsigned i = 0; i < ShadowMesh::RING_POINTS; ++i) {
    const FloatPoint2D q = mesh->GetRingPoint(0, i);
    EXPECT_FALSE(std::isnan(q.x) || std::isnan(q.y));
    EXPECT_FLOAT_EQ(q.x, 13);
  }

  /* no spread: a solid shape */
  BuildShadowMesh(*mesh, {0, 0, 10, 10}, 0, 0, 99, 0);
  EXPECT_EQ(mesh->GetRingAlpha(0), 99);
}

TEST(RoundLines, Prepare)
{
  /* fewer than two points, or all within 2 pixels of the first */
  const PixelPoint one[] = {{5, 5}};
  EXPECT_TRUE(PrepareRoundLine(one, 4).empty());
  const PixelPoint near[] = {{5, 5}, {7, 5}, {6, 6}, {4, 4}};
  EXPECT_TRUE(PrepareRoundLine(near, 4).empty());

  /* a 1-pixel line is still resampled every 6 pixels */
  const PixelPoint straight[] = {{0, 0}, {60, 0}};
  const auto points = PrepareRoundLine(straight, 1);
  ASSERT_EQ(points.size(), 11u);
  for (unsigned i = 0; i < points.size(); ++i)
    EXPECT_EQ(points[i], PixelPoint(int(6 * i), 0)) << i;

  /* a wide line: spacing = width */
  EXPECT_EQ(ResamplePolyline(straight, 20).size(), 4u);
  /* the last point is kept when it is not on the grid */
  const PixelPoint odd[] = {{0, 0}, {0, 13}};
  const auto r = ResamplePolyline(odd, 6);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[2], PixelPoint(0, 12));
  EXPECT_EQ(r[3], PixelPoint(0, 13));

  /* smoothing leaves the ends and averages the inner points */
  const PixelPoint corner[] = {{0, 0}, {8, 0}, {8, 8}};
  const auto smooth = SmoothPolyline(corner);
  EXPECT_EQ(smooth[0], PixelPoint(0, 0));
  EXPECT_EQ(smooth[1], PixelPoint(6, 2));
  EXPECT_EQ(smooth[2], PixelPoint(8, 8));
}

TEST(RoundLines, Segments)
{
  RoundLines mesh{2};
  mesh.AddSegment({10, 10}, {20, 10}, 3);
  const auto &v = mesh.GetVertices();
  ASSERT_EQ(v.size(), 6u);

  /* e = 2 / 2 + 1 + 3 = 5 beyond each end and to each side */
  float min_x = 1e9f, max_x = -1e9f, min_y = 1e9f, max_y = -1e9f;
  for (const auto &vertex : v) {
    min_x = std::min(min_x, vertex.x);
    max_x = std::max(max_x, vertex.x);
    min_y = std::min(min_y, vertex.y);
    max_y = std::max(max_y, vertex.y);
    EXPECT_EQ(vertex.sx, 10);
    EXPECT_EQ(vertex.ey, 10);
    EXPECT_EQ(vertex.radius, 3);
  }
  EXPECT_FLOAT_EQ(min_x, 5);
  EXPECT_FLOAT_EQ(max_x, 25);
  EXPECT_FLOAT_EQ(min_y, 5);
  EXPECT_FLOAT_EQ(max_y, 15);

  /* a point segment takes the +x direction; a negative radius does not
     shrink the capsule below the softness */
  RoundLines dot{2};
  dot.AddSegment({0, 0}, {0, 0}, -7);
  for (const auto &vertex : dot.GetVertices()) {
    EXPECT_FLOAT_EQ(std::abs(vertex.x), 2);
    EXPECT_FLOAT_EQ(std::abs(vertex.y), 2);
  }

  const BulkPixelPoint line[] = {{0, 0}, {10, 0}, {10, 10}};
  RoundLines polyline;
  polyline.AddPolyline(line, 1);
  EXPECT_EQ(polyline.GetVertices().size(), 12u);
}

TEST(UnitSymbol, Table)
{
  const struct {
    Unit unit;
    const char *upper, *lower;
    bool rule;
  } cases[] = {
    {Unit::UNDEFINED, nullptr, nullptr, false},
    {Unit::KILOMETER_PER_HOUR, "km", "h", true},
    {Unit::METER_PER_SECOND, "m", "s", true},
    {Unit::FEET_PER_MINUTE, "ft", "min", true},
    {Unit::STATUTE_MILES_PER_HOUR, "mp", "h", false},
    {Unit::DEGREES_CELCIUS, "\xC2\xB0", "C", false},
    {Unit::KG_PER_M2, "kg", "m\xC2\xB2", true},
    {Unit::PERCENT, "%", " ", false},
    {Unit::GRADIENT, nullptr, ":1", false},
    {Unit::LITER, nullptr, "l", false},
  };

  for (const auto &c : cases) {
    const auto s = GetUnitSymbolStrings(c.unit);
    EXPECT_EQ(s.upper == nullptr, c.upper == nullptr) << unsigned(c.unit);
    if (s.upper != nullptr && c.upper != nullptr) {
      EXPECT_STREQ(s.upper, c.upper);
    }
    EXPECT_EQ(s.lower == nullptr, c.lower == nullptr) << unsigned(c.unit);
    if (s.lower != nullptr && c.lower != nullptr) {
      EXPECT_STREQ(s.lower, c.lower);
    }
    EXPECT_EQ(s.rule, c.rule) << unsigned(c.unit);
  }

  /* every unit but the undefined one has a lower part */
  for (unsigned i = 1; i < unsigned(Unit::COUNT); ++i)
    EXPECT_NE(GetUnitSymbolStrings(Unit(i)).lower, nullptr) << i;
  EXPECT_EQ(GetUnitSymbolStrings(Unit::COUNT).lower, nullptr);
}

TEST(UnitSymbol, Layout)
{
  /* a wide upper part over a narrow lower one ("km" over "h") */
  auto l = LayoutUnitSymbol({100, 50}, {20, 12}, 8);
  EXPECT_EQ(l.upper, PixelPoint(100, 50));
  EXPECT_EQ(l.lower, PixelPoint(106, 62));
  EXPECT_EQ(l.rule_from, PixelPoint(100, 62));
  EXPECT_EQ(l.rule_to, PixelPoint(120, 62));

  /* a narrow upper part over a wide lower one ("ft" over "min") */
  l = LayoutUnitSymbol({0, 0}, {10, 12}, 21);
  EXPECT_EQ(l.upper, PixelPoint(5, 0));
  EXPECT_EQ(l.lower, PixelPoint(0, 12));
  EXPECT_EQ(l.rule_to, PixelPoint(21, 12));
}
