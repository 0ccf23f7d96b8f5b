#pragma once

#include <cstdint>
#include <vector>

class J2kBitReader;

/**
 * A tag tree over a grid of leaves (the code blocks of a precinct): a
 * pyramid of nodes, each level halving the grid (rounding up) until a
 * single node remains.  Leaves come first, in raster order.
 */
class J2kTagTree {
  struct Node {
    /** index of the parent; -1 at the root */
    int32_t parent;
    int32_t value;
    int32_t low;
  };

  std::vector<Node> nodes;
  unsigned num_leaves_h = 0, num_leaves_v = 0;

public:
  static constexpr int32_t INITIAL_VALUE = 0x7fffffff;

  /**
   * Builds the tree over @p across × @p down leaves (both at least 1).
   *
   * @return false on overflow or when memory runs out
   */
  bool Create(unsigned across, unsigned down) noexcept;

  bool IsEmpty() const noexcept {
    return nodes.empty();
  }

  unsigned GetNumLeaves() const noexcept {
    return num_leaves_h * num_leaves_v;
  }

  std::size_t GetNumNodes() const noexcept {
    return nodes.size();
  }

  /**
   * Decodes leaf @p leaf up to @p threshold.
   *
   * @return 1 when the leaf's value is below the threshold, 0 when it is
   * not, -1 on a read error
   */
  int Decode(unsigned leaf, int32_t threshold, J2kBitReader &reader) noexcept;

  /** The value of a leaf as decoded so far. */
  int32_t GetValue(unsigned leaf) const noexcept {
    return nodes[leaf].value;
  }
};
