#include "TagTree.hpp"
#include "BitReader.hpp"

#include <new>

bool
J2kTagTree::Create(unsigned across, unsigned down) noexcept
{
  nodes.clear();
  num_leaves_h = num_leaves_v = 0;
  if (across == 0 || down == 0)
    return false;

  /* the sizes of the levels, leaves first */
  unsigned widths[64], heights[64];
  unsigned num_levels = 0;
  std::size_t total = 0;
  unsigned w = across, h = down;
  while (true) {
    std::size_t n;
    if (__builtin_mul_overflow(std::size_t(w), std::size_t(h), &n) ||
        __builtin_add_overflow(total, n, &total) ||
        total > std::size_t(INT32_MAX))
      return false;
    widths[num_levels] = w;
    heights[num_levels] = h;
    ++num_levels;
    if (w == 1 && h == 1)
      break;
    w = w / 2 + (w & 1);
    h = h / 2 + (h & 1);
  }

  try {
    nodes.resize(total);
  } catch (const std::bad_alloc &) {
    return false;
  }

  std::size_t level_start = 0;
  for (unsigned level = 0; level < num_levels; ++level) {
    const unsigned lw = widths[level], lh = heights[level];
    const std::size_t next_start = level_start + std::size_t(lw) * lh;
    const unsigned pw = level + 1 < num_levels ? widths[level + 1] : 0;
    for (unsigned y = 0; y < lh; ++y) {
      for (unsigned x = 0; x < lw; ++x) {
        Node &node = nodes[level_start + std::size_t(y) * lw + x];
        node.parent = level + 1 < num_levels
          ? int32_t(next_start + std::size_t(y / 2) * pw + x / 2)
          : -1;
        node.value = INITIAL_VALUE;
        node.low = 0;
      }
    }
    level_start = next_start;
  }

  num_leaves_h = across;
  num_leaves_v = down;
  return true;
}

int
J2kTagTree::Decode(unsigned leaf, int32_t threshold,
                   J2kBitReader &reader) noexcept
{
  /* the path from the leaf up; a tree of at most 2^31 nodes is at most
     32 levels high */
  int32_t path[64];
  unsigned depth = 0;
  for (int32_t i = int32_t(leaf); i >= 0 && depth < 64; i = nodes[i].parent)
    path[depth++] = i;

  int32_t low = 0;
  while (depth > 0) {
    Node &node = nodes[path[--depth]];
    if (low > node.low)
      node.low = low;
    else
      low = node.low;

    while (low < threshold && low < node.value) {
      const int bit = reader.ReadBit();
      if (bit < 0)
        return -1;
      if (bit)
        node.value = low;
      else
        ++low;
    }

    node.low = low;
  }

  return nodes[leaf].value < threshold ? 1 : 0;
}
