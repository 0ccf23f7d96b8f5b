#pragma once

#include "Geodata/Types/Waypoint.hpp"

#include <cstddef>
#include <string_view>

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
 * stored last under a key come first.
 */
class WaypointNameTree {
  struct Value {
    WaypointPtr waypoint;
    Value *next;
  };

  struct Node {
    static constexpr std::size_t LABEL_SIZE = 7;

    /* NUL-terminated; fixed size to avoid an allocation per label */
    char label[LABEL_SIZE + 1] = {};

    Node *next_sibling = nullptr, *first_child = nullptr;

    Value *values = nullptr;

    std::size_t LabelLength() const noexcept;
  };

  Node root;

public:
  WaypointNameTree() noexcept = default;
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

  void AddKey(std::string_view key, const WaypointPtr &wp);
  void RemoveKey(std::string_view key, const Waypoint *wp) noexcept;

  static Node *MakeChain(std::string_view key, const WaypointPtr &wp);
  static void FreeChildren(Node &node) noexcept;
  static void FreeValues(Node &node) noexcept;
};
