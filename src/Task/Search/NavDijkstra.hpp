#pragma once

#include "Foundation/Util/Dijkstra.hpp"
#include "Task/Search/ScanTaskPoint.hpp"

#include <array>
#include <cstdint>

/**
 * A staged graph over the search core: each stage is a list of candidates, a
 * subclass links the nodes of one stage to the next, and a path runs from stage 0
 * to the last stage.  Nothing here knows what the candidates are.
 */
template<typename Value = unsigned>
class NavDijkstra {
public:
  using DijkstraType = Dijkstra<ScanTaskPoint, Value>;

  /** Most stages a search may have. */
  static constexpr unsigned kMaxStages = 32;

protected:
  unsigned num_stages = 0;

  /** The point index chosen in each stage by the last successful search. */
  std::array<uint16_t, kMaxStages> solution{};

  DijkstraType dijkstra;

  virtual ~NavDijkstra() = default;

  /** Links the candidates of the next stage from @p node. */
  virtual void AddEdges(ScanTaskPoint node) = 0;

public:
  NavDijkstra() = default;
  NavDijkstra(const NavDijkstra &) = delete;
  NavDijkstra &operator=(const NavDijkstra &) = delete;

  unsigned GetStageCount() const noexcept { return num_stages; }

  /**
   * Refused (false) beyond kMaxStages: the graph is then left without stages,
   * so that no search runs on a part of it.
   */
  bool SetStageCount(unsigned n) noexcept {
    if (n > kMaxStages) {
      num_stages = 0;
      return false;
    }
    num_stages = n;
    return true;
  }

  bool IsFinal(ScanTaskPoint p) const noexcept {
    return p.GetStageNumber() + 1 == num_stages;
  }

protected:
  /** Links @p node with its parent at the current value plus @p edge_value. */
  bool Link(ScanTaskPoint node, ScanTaskPoint parent, Value edge_value) {
    return dijkstra.Link(node, parent, dijkstra.GetCurrentValue() + edge_value);
  }

  /**
   * Expands nodes until one of the last stage is taken; its path is then read
   * back into the solution.  False when the queue empties first.
   */
  bool Run() {
    while (!dijkstra.IsEmpty()) {
      const ScanTaskPoint node = dijkstra.Pop();
      if (IsFinal(node)) {
        ReadSolution(node);
        return true;
      }

      AddEdges(node);
    }

    return false;
  }

  /** Follows the parents from @p node back to the first stage. */
  void ReadSolution(ScanTaskPoint node) noexcept {
    /* one step per stage; a broken map cannot make this loop */
    for (unsigned i = 0; i < kMaxStages; ++i) {
      if (node.GetStageNumber() < kMaxStages)
        solution[node.GetStageNumber()] = uint16_t(node.GetPointIndex());

      const ScanTaskPoint parent = dijkstra.GetParent(node);
      if (parent.GetStageNumber() == node.GetStageNumber())
        break;
      node = parent;
    }
  }
};
