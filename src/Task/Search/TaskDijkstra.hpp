#pragma once

#include "Foundation/Geo/SearchPointVector.hpp"
#include "Task/Search/NavDijkstra.hpp"

#include <array>

/**
 * The shortest (or longest) path through the task points' candidate lists, one
 * candidate per point, visited in order.  The lists are referenced, not copied.
 */
class TaskDijkstra : public NavDijkstra<unsigned> {
  std::array<const SearchPointVector *, kMaxStages> stages{};
  const bool is_min;

protected:
  explicit TaskDijkstra(bool _is_min) noexcept : is_min(_is_min) {}

public:
  /** The candidate list of a stage; it must outlive the searches. */
  void SetStage(unsigned stage, const SearchPointVector &points) noexcept {
    if (stage < kMaxStages)
      stages[stage] = &points;
  }

  /** A search without an aircraft location. */
  bool DistanceMax();

  /** A search from the aircraft; without a valid location as DistanceMax(). */
  bool DistanceMin(const SearchPoint &location);

  /** The chosen candidate of a stage after a successful search. */
  const SearchPoint &GetSolution(unsigned stage) const noexcept {
    return (*stages[stage])[solution[stage]];
  }

private:
  bool Search(const SearchPoint *location);
  void AddEdges(ScanTaskPoint node) override;
  unsigned EdgeValue(const GeoPoint &a, const GeoPoint &b) const noexcept;
};

class TaskDijkstraMin final : public TaskDijkstra {
public:
  TaskDijkstraMin() noexcept : TaskDijkstra(true) {}
};

class TaskDijkstraMax final : public TaskDijkstra {
public:
  TaskDijkstraMax() noexcept : TaskDijkstra(false) {}
};
