#pragma once

#include <cstdint>
#include <functional>
#include <queue>
#include <unordered_map>
#include <vector>

/** Cost so far (g) and estimate to the goal (h) of an A* node. */
struct AStarNodeValue {
  uint32_t g, h;

  constexpr uint32_t Rank() const noexcept { return g + h; }
};

/**
 * A* bookkeeping: the best value and the predecessor of every node and
 * the open queue, smallest g + h first.  Entries superseded by a better
 * value stay in the queue and are skipped when popped.
 */
template<typename Node, typename Hash>
class AStar {
  struct Entry {
    uint32_t rank;
    uint32_t g;
    Node node;

    bool operator>(const Entry &o) const noexcept { return rank > o.rank; }
  };

  struct Record {
    AStarNodeValue value;
    Node parent;
  };

  std::unordered_map<Node, Record, Hash> nodes;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;

public:
  AStar() {
    std::vector<Entry> storage;
    storage.reserve(1024);
    queue = decltype(queue)(std::greater<Entry>(), std::move(storage));
  }

  void Clear() noexcept {
    nodes.clear();
    queue = {};
  }

  bool IsEmpty() const noexcept { return queue.empty(); }

  std::size_t GetNodeCount() const noexcept { return nodes.size(); }

  /** Records the root (its own predecessor). */
  void Push(const Node &root, AStarNodeValue value) {
    Push(root, root, value);
  }

  /** Nothing when @p node is known with g <= value.g. */
  bool Push(const Node &node, const Node &parent, AStarNodeValue value) {
    auto [i, inserted] = nodes.try_emplace(node, Record{value, parent});
    if (!inserted) {
      if (i->second.value.g <= value.g)
        return false;
      i->second = Record{value, parent};
    }
    queue.push(Entry{value.Rank(), value.g, node});
    return true;
  }

  /**
   * Takes the best open node.  Entries of nodes recorded since with a
   * smaller g are skipped.
   *
   * @return false when nothing is left
   */
  bool Pop(Node &node) {
    while (!queue.empty()) {
      const Entry e = queue.top();
      queue.pop();
      const auto i = nodes.find(e.node);
      if (i != nodes.end() && i->second.value.g == e.g) {
        node = e.node;
        return true;
      }
    }
    return false;
  }

  const AStarNodeValue *GetValue(const Node &node) const noexcept {
    const auto i = nodes.find(node);
    return i == nodes.end() ? nullptr : &i->second.value;
  }

  /** The predecessor, or null for an unknown node. */
  const Node *GetPredecessor(const Node &node) const noexcept {
    const auto i = nodes.find(node);
    return i == nodes.end() ? nullptr : &i->second.parent;
  }
};
