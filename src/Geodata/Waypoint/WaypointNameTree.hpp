#pragma once

#include "GeodataTypes/Waypoint.hpp"

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

/** Keys of this many bytes or more are never looked up. */
constexpr std::size_t MAX_WAYPOINT_NAME_KEY = 4096;

/**
 * The search key of a name: 'A'-'Z' and '0'-'9' as they are, 'a'-'z' in
 * upper case, every other byte (blanks, punctuation, all bytes of
 * non-ASCII characters) dropped.  Writes at most @p size bytes.
 *
 * @return the length of the key
 */
std::size_t
NormaliseWaypointName(std::string_view src, char *dest, std::size_t size) noexcept;

std::string
NormaliseWaypointName(std::string_view src);

/**
 * A compressed trie (radix tree) of waypoints keyed by normalised names.
 * Each node has a label of at most 7 characters; siblings are ordered by
 * the first character of their labels (as signed characters); values
 * stored last under a key come first.  Keys hold only the characters that
 * NormaliseWaypointName() makes.
 */
class WaypointNameTree {
  struct Value {
    WaypointPtr waypoint;
    Value *next = nullptr;
  };

  struct Node;

  /** the children of a node with many, by their first key character */
  struct ChildTable {
    std::array<Node *, 36> children{};
  };

  struct Node {
    static constexpr std::size_t LABEL_SIZE = 7;

    /* NUL-terminated; fixed size to avoid an allocation per label */
    char label[LABEL_SIZE + 1] = {};

    Node *next_sibling = nullptr, *first_child = nullptr;

    Value *values = nullptr;

    /* made once a search walks past a few siblings: a long list of
       siblings costs a cache miss per step */
    ChildTable *table = nullptr;

    std::size_t LabelLength() const noexcept {
      std::size_t n = 0;
      while (n < LABEL_SIZE && label[n] != 0)
        ++n;
      return n;
    }
  };

  /**
   * Objects of one kind taken from blocks: no allocation per node or
   * value, and a whole tree freed block by block.  Objects given back are
   * kept for reuse.
   */
  template<typename T>
  class Pool {
    static constexpr std::size_t BLOCK_SIZE = 256;

    std::vector<std::unique_ptr<T[]>> blocks;

    /** objects handed out of the last block */
    std::size_t used = BLOCK_SIZE;

    std::vector<T *> free_objects;

  public:
    T *New() {
      if (!free_objects.empty()) {
        T *t = free_objects.back();
        free_objects.pop_back();
        return t;
      }

      if (used == BLOCK_SIZE) {
        /* room first, so that the block cannot leak; doubling, not one
           more each time */
        if (blocks.size() == blocks.capacity())
          blocks.reserve(2 * blocks.size() + 1);
        blocks.emplace_back(new T[BLOCK_SIZE]);
        used = 0;
      }

      return &blocks.back()[used++];
    }

    /** Takes back an object reset to its default state. */
    void Delete(T *t) noexcept {
      *t = T{};
      try {
        free_objects.push_back(t);
      } catch (...) {
        /* not reused then; freed with its block */
      }
    }

    /** Calls @p f with every object handed out (given back ones too). */
    template<typename F>
    void ForEach(F &&f) noexcept {
      for (std::size_t i = 0; i < blocks.size(); ++i) {
        const std::size_t n = i + 1 < blocks.size() ? BLOCK_SIZE : used;
        for (std::size_t j = 0; j < n; ++j)
          f(blocks[i][j]);
      }
    }

    void Clear() noexcept {
      blocks.clear();
      free_objects.clear();
      used = BLOCK_SIZE;
    }
  };

  /* the root has the longest list of siblings, and every insertion
     starts there: its table is there from the start */
  ChildTable root_table;
  Node root;

  Pool<Node> nodes;
  Pool<Value> values;
  Pool<ChildTable> tables;

public:
  WaypointNameTree() noexcept {
    root.table = &root_table;
  }
  ~WaypointNameTree() noexcept;

  WaypointNameTree(const WaypointNameTree &) = delete;
  WaypointNameTree &operator=(const WaypointNameTree &) = delete;

  void Clear() noexcept;

  /** Stores the waypoint under its name and, when not empty, its short
      name. */
  void Add(const WaypointPtr &wp);

  /** Removes the entries that Add() made for @p wp (by identity). */
  void Remove(const WaypointPtr &wp) noexcept;

  /** The waypoint stored last under the (normalised) name, or null. */
  [[gnu::pure]]
  const WaypointPtr *Lookup(std::string_view name) const noexcept;

  /**
   * Calls @p f for every waypoint stored under exactly this name's key,
   * the newest first, until it returns true.
   *
   * @return the waypoint for which @p f returned true, or null
   */
  template<typename F>
  const WaypointPtr *Find(std::string_view name, F &&f) const noexcept {
    const Node *node = FindNode(name);
    if (node == nullptr)
      return nullptr;
    for (const Value *v = node->values; v != nullptr; v = v->next)
      if (f(*v->waypoint))
        return &v->waypoint;
    return nullptr;
  }

private:
  [[gnu::pure]]
  const Node *FindNode(std::string_view name) const noexcept;

  [[gnu::pure]]
  const Node *FindKey(std::string_view key) const noexcept;

  /** The child of @p node that @p ch begins, and the last one before
      it; may give the node a table of its children. */
  std::pair<Node *, Node *> FindChild(Node &node, char ch) noexcept;

  [[gnu::pure]]
  static const Node *FindChild(const Node &node, char ch) noexcept;

  void AddKey(std::string_view key, const WaypointPtr &wp);
  void RemoveKey(std::string_view key, const Waypoint *wp) noexcept;

  Node *MakeChain(std::string_view key, const WaypointPtr &wp);
  void FreeChain(Node *first) noexcept;
};
