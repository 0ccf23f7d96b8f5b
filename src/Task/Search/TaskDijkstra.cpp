#include "Task/Search/TaskDijkstra.hpp"

/** Longest becomes shortest: a large constant minus the distance. */
static constexpr unsigned kMaxSearchValue = 0x7FFFFFF;

/** Point indexes take the lower 16 bits of a node key. */
static constexpr std::size_t kMaxCandidates = 0xffff;

unsigned
TaskDijkstra::EdgeValue(const GeoPoint &a, const GeoPoint &b) const noexcept
{
  const double d = a.EllipsoidDistance(b);
  /* no distance on the earth comes near the constant; clamp all the same */
  const unsigned distance = d >= 0 && d < kMaxSearchValue ? unsigned(d) : kMaxSearchValue;
  return is_min ? distance : kMaxSearchValue - distance;
}

void
TaskDijkstra::AddEdges(ScanTaskPoint node)
{
  const unsigned next_stage = node.GetStageNumber() + 1;
  const GeoPoint &from = (*stages[node.GetStageNumber()])[node.GetPointIndex()].GetLocation();
  const SearchPointVector &next = *stages[next_stage];
  const std::size_t n = std::min(next.size(), kMaxCandidates);
  for (std::size_t i = 0; i < n; ++i)
    Link(ScanTaskPoint(next_stage, unsigned(i)), node, EdgeValue(from, next[i].GetLocation()));
}

bool
TaskDijkstra::Search(const SearchPoint *location)
{
  dijkstra.Clear();
  dijkstra.Reserve(256);

  bool found = false;
  if (num_stages >= 2) {
    bool complete = true;
    for (unsigned i = 0; i < num_stages; ++i)
      if (stages[i] == nullptr)
        complete = false;

    if (complete) {
      const SearchPointVector &first = *stages[0];
      const std::size_t n = std::min(first.size(), kMaxCandidates);
      for (std::size_t i = 0; i < n; ++i) {
        const ScanTaskPoint node(0, unsigned(i));
        /* without a location, equal paths resolve toward the lower index */
        const unsigned value = location != nullptr
          ? EdgeValue(location->GetLocation(), first[i].GetLocation())
          : unsigned(i);
        dijkstra.Link(node, node, value);
      }

      found = Run();
    }
  }

  dijkstra.Clear();
  return found;
}

bool
TaskDijkstra::DistanceMax()
{
  return Search(nullptr);
}

bool
TaskDijkstra::DistanceMin(const SearchPoint &location)
{
  return Search(location.IsValid() ? &location : nullptr);
}
