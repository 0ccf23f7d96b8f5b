#include "Foundation/Geo/SearchPointVector.hpp"

#include <gtest/gtest.h>

#include <random>

namespace {

GeoPoint P(double lon_deg, double lat_deg) {
  return GeoPoint::FromDegrees(lon_deg, lat_deg);
}

SearchPointVector Make(std::initializer_list<std::pair<double, double>> pts) {
  const FlatProjection projection(P(5, 5));
  SearchPointVector v;
  for (const auto &[lon, lat] : pts)
    v.emplace_back(P(lon, lat), projection);
  return v;
}

std::vector<std::pair<double, double>> Degrees(const SearchPointVector &v) {
  std::vector<std::pair<double, double>> out;
  for (const auto &p : v)
    out.emplace_back(std::round(p.GetLocation().longitude.Degrees() * 1e6) / 1e6,
                     std::round(p.GetLocation().latitude.Degrees() * 1e6) / 1e6);
  return out;
}

using Pts = std::vector<std::pair<double, double>>;

} // namespace

TEST(SearchPointVector, PruneSquare)
{
  // the hull itself: nothing changes, not even the order
  SearchPointVector square = Make({{0, 10}, {0, 0}, {10, 0}, {10, 10}});
  EXPECT_FALSE(square.PruneToHull());
  EXPECT_EQ(Degrees(square), (Pts{{0, 10}, {0, 0}, {10, 0}, {10, 10}}));

  // the centre is removed wherever it stands
  for (std::size_t at = 0; at <= 4; ++at) {
    SCOPED_TRACE(at);
    SearchPointVector v = Make({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    v.insert(v.begin() + at, SearchPoint(P(5, 5), FlatProjection(P(5, 5))));
    EXPECT_TRUE(v.PruneToHull());
    EXPECT_EQ(Degrees(v), (Pts{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  }
}

TEST(SearchPointVector, PruneEdgePointsAndDuplicates)
{
  SearchPointVector edge = Make({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}});
  EXPECT_TRUE(edge.PruneToHull());
  EXPECT_EQ(Degrees(edge), (Pts{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));

  SearchPointVector dup = Make({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}});
  EXPECT_TRUE(dup.PruneToHull());
  EXPECT_EQ(Degrees(dup), (Pts{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));

  // an absolute tolerance keeps a point that bulges out by more than it
  SearchPointVector bulge = Make({{0, 0}, {5, -0.01}, {10, 0}, {10, 10}, {0, 10}});
  EXPECT_FALSE(bulge.PruneInterior(0));
  EXPECT_TRUE(bulge.PruneInterior(0.01));
  EXPECT_EQ(bulge.size(), 4u);

  SearchPointVector two = Make({{0, 0}, {1, 1}});
  EXPECT_FALSE(two.PruneToHull());
  EXPECT_EQ(two.size(), 2u);
}

TEST(SearchPointVector, PruneRandomCloudGivesConvexHull)
{
  std::mt19937 gen(42);
  std::uniform_real_distribution<double> dist(-1, 1);
  SearchPointVector v;
  const FlatProjection projection(P(0, 0));
  for (int i = 0; i < 500; ++i)
    v.emplace_back(P(dist(gen), dist(gen)), projection);
  const SearchPointVector original = v;

  EXPECT_TRUE(v.PruneToHull());
  ASSERT_GE(v.size(), 3u);
  EXPECT_LT(v.size(), 60u);

  // counter-clockwise and convex: every turn is to the left
  for (std::size_t i = 0; i < v.size(); ++i) {
    const GeoPoint a = v[i].GetLocation();
    const GeoPoint b = v[(i + 1) % v.size()].GetLocation();
    const GeoPoint c = v[(i + 2) % v.size()].GetLocation();
    const GeoPoint ab = b - a, bc = c - b;
    EXPECT_GT(ab.longitude.Radians() * bc.latitude.Radians() -
              ab.latitude.Radians() * bc.longitude.Radians(), 0);
  }

  // every original point is inside the closed hull or on it
  SearchPointVector closed = v;
  closed.push_back(v.front());
  for (const auto &p : original) {
    bool on_hull = false;
    for (const auto &h : v)
      on_hull |= h.GetLocation() == p.GetLocation();
    EXPECT_TRUE(on_hull || closed.IsInside(p.GetLocation()));
  }

  // pruning the hull again changes nothing
  EXPECT_FALSE(v.PruneToHull());
}

TEST(SearchPointVector, IsInsideOpenPolygon)
{
  const SearchPointVector square = Make({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  struct Case { double lon, lat; bool inside; };
  const Case cases[] = {
    {5, 5, true},
    {15, 5, false},
    // the closing edge is not part of the open polygon
    {-5, 5, true},
    {5, 15, false},
  };
  const FlatProjection projection(P(5, 5));
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.lon << "," << c.lat);
    EXPECT_EQ(square.IsInside(P(c.lon, c.lat)), c.inside);
    EXPECT_EQ(square.IsInside(projection.ProjectInteger(P(c.lon, c.lat))), c.inside);
  }

  SearchPointVector closed = square;
  closed.push_back(closed.front());
  EXPECT_FALSE(closed.IsInside(P(-5, 5)));
  EXPECT_FALSE(closed.IsInside(projection.ProjectInteger(P(-5, 5))));
  EXPECT_TRUE(closed.IsInside(P(5, 5)));

  EXPECT_FALSE(Make({{0, 0}, {10, 10}}).IsInside(P(5, 5)));

  // far away flat points: the products exceed 32 bits
  SearchPointVector big;
  for (auto [x, y] : {std::pair{-100000, -100000}, {100000, -100000},
                      {100000, 100000}, {-100000, 100000}, {-100000, -100000}})
    big.emplace_back(P(0, 0), FlatGeoPoint(x, y));
  EXPECT_TRUE(big.IsInside(FlatGeoPoint(0, 0)));
  EXPECT_FALSE(big.IsInside(FlatGeoPoint(150000, 0)));
}

TEST(SearchPointVector, QueriesAndBounds)
{
  const FlatProjection projection(P(0, 0));
  SearchPointVector v;
  EXPECT_EQ(v.NearestIndex(FlatGeoPoint(0, 0)), v.end());
  EXPECT_EQ(v.CalculateFlatBounds(), FlatBoundingBox(0, 0, 0, 0));
  EXPECT_FALSE(v.CalculateGeoBounds().IsValid());

  v = Make({{0, 0}, {2, 0}, {1, 1}});
  v.Project(projection);
  // (1, 0) is equally near the first two: the first wins
  EXPECT_EQ(v.NearestIndex(projection.ProjectInteger(P(1, 0))), v.begin());
  EXPECT_EQ(v.NearestIndex(projection.ProjectInteger(P(1, 0.9))), v.begin() + 2);

  EXPECT_EQ(v.NextCircular(v.begin() + 2), v.begin());
  EXPECT_EQ(v.NextCircular(v.begin()), v.begin() + 1);
  EXPECT_EQ(v.PreviousCircular(v.begin()), v.begin() + 2);

  EXPECT_EQ(v.CalculateFlatBounds(), FlatBoundingBox(-1, -1, 2001, 1001));

  const GeoBounds gb = v.CalculateGeoBounds();
  EXPECT_NEAR(gb.GetWest().Degrees(), 0, 1e-9);
  EXPECT_NEAR(gb.GetEast().Degrees(), 2, 1e-9);
  EXPECT_NEAR(gb.GetNorth().Degrees(), 1, 1e-9);
}
