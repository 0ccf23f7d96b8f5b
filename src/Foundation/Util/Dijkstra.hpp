#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <unordered_map>
#include <vector>

/** The best parent and value found for a node. */
template<typename Node, typename Value>
struct DijkstraEdge {
  Node parent;
  Value value;
};

/**
 * The core of a shortest-path search over nodes with unsigned values: a map of
 * the best value and parent found for each node, and a binary min-heap of the
 * nodes still to expand.  Improved nodes are pushed again; the superseded queue
 * entries are skipped when they reach the top.
 *
 * @param Map the node map: a hash map by default; searches over many dense
 * nodes may bring an array-backed one with the same members (its entries
 * must not move while they are in it)
 */
template<typename Node, typename Value = unsigned,
         typename Map = std::unordered_map<Node, DijkstraEdge<Node, Value>>>
class Dijkstra {
public:
  using Edge = DijkstraEdge<Node, Value>;

  /** At least this many buckets; the map never rehashes after that. */
  static constexpr std::size_t kMinBuckets = 4093;

private:
  struct QueueEntry {
    Value value;
    /* map nodes never move */
    typename Map::value_type *entry;
  };

  struct Greater {
    bool operator()(const QueueEntry &a, const QueueEntry &b) const noexcept {
      return a.value > b.value;
    }
  };

  Map edges;
  std::vector<QueueEntry> queue;
  Value current_value = 0;

public:
  Dijkstra() : edges(kMinBuckets) { edges.max_load_factor(1e10f); }

  Dijkstra(const Dijkstra &) = delete;
  Dijkstra &operator=(const Dijkstra &) = delete;

  bool IsEmpty() const noexcept { return queue.empty(); }
  std::size_t QueueSize() const noexcept { return queue.size(); }

  /** The value of the node last taken from the queue. */
  Value GetCurrentValue() const noexcept { return current_value; }

  void SetCurrentValue(Value value) noexcept { current_value = value; }

  /** Empties queue and map (their memory stays) and sets the current value to 0. */
  void Clear() noexcept {
    queue.clear();
    edges.clear();
    current_value = 0;
  }

  /** Makes room in the queue for at least @p n entries. */
  void Reserve(std::size_t n) {
    if (queue.capacity() < n)
      queue.reserve(n);
  }

  const Map &GetMap() const noexcept { return edges; }

  /**
   * Takes the node of least value from the queue and makes its value current;
   * superseded entries are dropped from the top afterwards.  The queue must not
   * be empty.
   */
  Node Pop() noexcept {
    const QueueEntry top = queue.front();
    PopHeap();
    current_value = top.entry->second.value;

    while (!queue.empty() && queue.front().value > queue.front().entry->second.value)
      PopHeap();

    return top.entry->first;
  }

  /**
   * Offers @p node with @p parent at @p value; taken when the node is new or
   * its value so far is greater.  Returns whether it was taken.
   */
  bool Link(Node node, Node parent, Value value) {
    auto [i, inserted] = edges.try_emplace(node, Edge{parent, value});
    if (!inserted) {
      if (i->second.value <= value)
        return false;
      i->second = Edge{parent, value};
    }

    queue.push_back(QueueEntry{value, &*i});
    std::push_heap(queue.begin(), queue.end(), Greater{});
    return true;
  }

  /** The parent of a node; a node not in the map is its own parent. */
  Node GetParent(Node node) const noexcept {
    auto i = edges.find(node);
    return i != edges.end() ? i->second.parent : node;
  }

private:
  void PopHeap() noexcept {
    std::pop_heap(queue.begin(), queue.end(), Greater{});
    queue.pop_back();
  }
};
