#include "Task/Search/TaskDijkstra.hpp"
#include "Task/TaskTestUtil.hpp"

#include <gtest/gtest.h>

#include <map>

using TaskTest::Offset;

namespace {

const GeoPoint kA = GeoPoint::FromDegrees(7.0, 51.0);
const GeoPoint kB = GeoPoint::FromDegrees(7.5, 50.6);

SearchPointVector
Points(std::initializer_list<GeoPoint> locations)
{
  const FlatProjection projection(kA);
  SearchPointVector v;
  for (const GeoPoint &p : locations)
    v.emplace_back(p, projection);
  return v;
}

SearchPointVector
Circle(const GeoPoint &center, double radius)
{
  const FlatProjection projection(kA);
  SearchPointVector v;
  for (unsigned i = 0; i < 20; ++i)
    v.emplace_back(Offset(center, i * 18., radius), projection);
  return v;
}

} // namespace

TEST(TaskDijkstra, TwoSingleStages)
{
  const SearchPointVector first = Points({kA}), second = Points({kB});

  for (bool minimum : {true, false}) {
    std::unique_ptr<TaskDijkstra> search;
    if (minimum)
      search = std::make_unique<TaskDijkstraMin>();
    else
      search = std::make_unique<TaskDijkstraMax>();

    ASSERT_TRUE(search->SetStageCount(2));
    search->SetStage(0, first);
    search->SetStage(1, second);
    ASSERT_TRUE(search->DistanceMax());
    EXPECT_EQ(search->GetSolution(0).GetLocation(), kA);
    EXPECT_EQ(search->GetSolution(1).GetLocation(), kB);
  }
}

TEST(TaskDijkstra, EmptyStageKeepsTheOldSolution)
{
  const SearchPointVector first = Points({kA, Offset(kA, 0, 1000)});
  const SearchPointVector second = Points({kB});
  const SearchPointVector empty;

  TaskDijkstraMin search;
  search.SetStageCount(2);
  search.SetStage(0, first);
  search.SetStage(1, second);
  /* from the south the southern candidate is nearer */
  ASSERT_TRUE(search.DistanceMin(SearchPoint(Offset(kA, 180, 5000))));
  EXPECT_EQ(search.GetSolution(0).GetLocation(), kA);

  search.SetStage(1, empty);
  EXPECT_FALSE(search.DistanceMin(SearchPoint(Offset(kA, 0, 9000))));
  search.SetStage(1, second);
  EXPECT_EQ(search.GetSolution(0).GetLocation(), kA);
  EXPECT_EQ(search.GetSolution(1).GetLocation(), kB);
}

TEST(TaskDijkstra, SeedingWithoutLocation)
{
  /* the same place twice: equal paths resolve to the lower index */
  const SearchPointVector first = Points({kA, kA, kA});
  const SearchPointVector second = Points({kB});
  TaskDijkstraMin search;
  search.SetStageCount(2);
  search.SetStage(0, first);
  search.SetStage(1, second);
  ASSERT_TRUE(search.DistanceMin(SearchPoint(GeoPoint::Invalid())));
  EXPECT_EQ(&search.GetSolution(0), &first[0]);

  /* a valid location decides by distance instead */
  const SearchPointVector spread = Points({Offset(kA, 0, 2000), Offset(kA, 180, 2000)});
  search.SetStage(0, spread);
  ASSERT_TRUE(search.DistanceMin(SearchPoint(Offset(kA, 180, 10000))));
  EXPECT_EQ(&search.GetSolution(0), &spread[1]);
}

TEST(TaskDijkstra, ShortestAndLongestThroughCylinders)
{
  /* three stages: a point, a cylinder, a point on a straight line east */
  const GeoPoint mid = Offset(kA, 90, 30000), end = Offset(kA, 90, 60000);
  const SearchPointVector s0 = Points({kA}), s1 = Circle(mid, 5000), s2 = Points({end});

  TaskDijkstraMin min;
  min.SetStageCount(3);
  min.SetStage(0, s0);
  min.SetStage(1, s1);
  min.SetStage(2, s2);
  ASSERT_TRUE(min.DistanceMax());
  /* the straight line crosses the cylinder: a boundary point on it is chosen */
  const double d_min = kA.EllipsoidDistance(min.GetSolution(1).GetLocation()) +
    min.GetSolution(1).GetLocation().EllipsoidDistance(end);
  EXPECT_NEAR(d_min, 60000, 5);

  /* moved 8 km north, the cylinder is touched at its southern edge */
  const SearchPointVector north = Circle(Offset(mid, 0, 8000), 5000);
  min.SetStage(1, north);
  ASSERT_TRUE(min.DistanceMax());
  EXPECT_NEAR(Offset(mid, 0, 8000).EllipsoidBearing(min.GetSolution(1).GetLocation()).Degrees(),
              180, 0.1);

  /* the longest path between two sampled cylinders takes their far edges */
  const SearchPointVector c0 = Circle(kA, 3000), c1 = Circle(end, 3000);
  TaskDijkstraMax max;
  max.SetStageCount(2);
  max.SetStage(0, c0);
  max.SetStage(1, c1);
  ASSERT_TRUE(max.DistanceMax());
  EXPECT_NEAR(max.GetSolution(0).GetLocation().EllipsoidDistance(
                max.GetSolution(1).GetLocation()),
              66000, 2);
  EXPECT_NEAR(kA.EllipsoidBearing(max.GetSolution(0).GetLocation()).Degrees(), 270, 0.01);
}

TEST(TaskDijkstra, MoreStagesThanTheSolutionHolds)
{
  const SearchPointVector stage = Points({kA});
  TaskDijkstraMin search;
  for (unsigned i = 0; i < 32; ++i)
    search.SetStage(i, stage);

  EXPECT_TRUE(search.SetStageCount(32));
  EXPECT_TRUE(search.DistanceMax());

  /* 33 stages are refused and no search runs on a part of them */
  EXPECT_FALSE(search.SetStageCount(33));
  EXPECT_FALSE(search.DistanceMax());
}

namespace {

/**
 * A staged graph of plain numbers, as another user of the search would build
 * one: stage s holds values, an edge costs the absolute difference.
 */
class NumberPath final : public NavDijkstra<unsigned> {
  std::vector<std::vector<unsigned>> stages;

public:
  explicit NumberPath(std::vector<std::vector<unsigned>> _stages) : stages(std::move(_stages)) {
    SetStageCount(stages.size());
  }

  bool Solve() {
    dijkstra.Clear();
    for (unsigned i = 0; i < stages[0].size(); ++i)
      dijkstra.Link(ScanTaskPoint(0, i), ScanTaskPoint(0, i), 0);
    return Run();
  }

  unsigned GetChoice(unsigned stage) const { return stages[stage][solution[stage]]; }

protected:
  void AddEdges(ScanTaskPoint node) override {
    const unsigned s = node.GetStageNumber();
    const unsigned from = stages[s][node.GetPointIndex()];
    for (unsigned i = 0; i < stages[s + 1].size(); ++i) {
      const unsigned to = stages[s + 1][i];
      Link(ScanTaskPoint(s + 1, i), node, to > from ? to - from : from - to);
    }
  }
};

} // namespace

TEST(NavDijkstra, GenericStagedGraph)
{
  NumberPath path({{0, 50, 100}, {40, 70}, {10, 60, 95}, {55}});
  ASSERT_TRUE(path.Solve());
  /* 50 → 40 → 60 → 55 costs 10 + 20 + 5 = 35; 50 → 70 → 60 → 55 costs 35 too,
     any cheaper path would need to stay nearer 55 */
  const unsigned cost = [&] {
    unsigned c = 0;
    for (unsigned s = 0; s + 1 < 4; ++s) {
      const unsigned a = path.GetChoice(s), b = path.GetChoice(s + 1);
      c += a > b ? a - b : b - a;
    }
    return c;
  }();
  EXPECT_EQ(cost, 35u);
  EXPECT_EQ(path.GetChoice(0), 50u);
  EXPECT_EQ(path.GetChoice(2), 60u);

  ScanTaskPoint p(3, 0xffff);
  EXPECT_EQ(p.GetStageNumber(), 3u);
  EXPECT_EQ(p.GetPointIndex(), 0xffffu);
  EXPECT_EQ(ScanTaskPoint::FromKey(p.GetKey()), p);
}
