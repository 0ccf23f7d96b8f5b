#pragma once

#include "WaypointNameTree.hpp"
#include "GeodataTypes/Waypoint.hpp"
#include "Foundation/Geo/FlatProjection.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

/**
 * The database of all waypoints the program knows: a quadtree over the
 * flat locations for the location queries and a name trie for the name
 * look-ups.
 *
 * After a batch of Append() calls, Optimise() must run before location
 * queries, Erase() and Replace().  The database has no lock of its own:
 * writers suspend the threads that read it.
 */
class Waypoints {
  /** an entry of a quadtree node; the flat location is kept beside the
      pointer so that searches need not follow it */
  struct Item {
    FlatGeoPoint flat;
    WaypointPtr waypoint;
  };

  /** an inclusive box of the flat plane; empty when x0 = x1 or y0 = y1 */
  struct Box {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    constexpr bool IsEmpty() const noexcept {
      return x0 == x1 || y0 == y1;
    }

    /** can it be split (wider than one unit both ways)? */
    constexpr bool IsSplittable() const noexcept {
      return int64_t(x0) + 1 < x1 && int64_t(y0) + 1 < y1;
    }

    constexpr bool IsInside(FlatGeoPoint p) const noexcept {
      return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
    }

    /** squared distance from @p p to the nearest edge; 0 inside */
    constexpr uint64_t DistanceSquared(FlatGeoPoint p) const noexcept {
      const int64_t dx = p.x < x0 ? int64_t(x0) - p.x
        : (p.x > x1 ? int64_t(p.x) - x1 : 0);
      const int64_t dy = p.y < y0 ? int64_t(y0) - p.y
        : (p.y > y1 ? int64_t(p.y) - y1 : 0);
      return uint64_t(dx * dx) + uint64_t(dy * dy);
    }

    constexpr FlatGeoPoint GetCenter() const noexcept {
      return {int32_t((int64_t(x0) + x1) / 2), int32_t((int64_t(y0) + y1) / 2)};
    }

    /** 2·(y ≥ centre y) + (x ≥ centre x) */
    constexpr unsigned GetQuadrant(FlatGeoPoint p) const noexcept {
      const FlatGeoPoint c = GetCenter();
      return 2 * (p.y >= c.y) + (p.x >= c.x);
    }

    constexpr Box GetQuarter(unsigned i) const noexcept {
      const FlatGeoPoint c = GetCenter();
      return {
        (i & 1) ? c.x : x0,
        (i & 2) ? c.y : y0,
        (i & 1) ? x1 : c.x,
        (i & 2) ? y1 : c.y,
      };
    }
  };

  struct Node {
    Box box;

    /** null or four children */
    std::unique_ptr<Node[]> children;

    /**
     * The node's items; the last element is the front of the list (new
     * items go to the front).
     */
    std::vector<Item> items;
  };

  /** more items than this make a leaf split on insertion */
  static constexpr std::size_t LEAF_SIZE = 16;

  Node root;

  BoundsProjection projection;

  WaypointNameTree name_tree;

  WaypointPtr home;

  std::size_t count = 0;

  uint32_t next_id = 1;

  uint32_t serial = 0;

public:
  Waypoints() noexcept;
  ~Waypoints() noexcept;

  Waypoints(const Waypoints &) = delete;
  Waypoints &operator=(const Waypoints &) = delete;

  /**
   * Moves the value into a new shared waypoint and inserts it; it gets
   * the next id, and its watched flag is set exactly when it comes from
   * a watched file.
   */
  WaypointPtr Append(Waypoint &&wp);

  /**
   * The same for a waypoint already made shared (a reader makes them on
   * its own threads); nothing else may hold it.
   */
  WaypointPtr Append(std::shared_ptr<Waypoint> &&wp);

  /**
   * Brings pending appends into the fast form; call it after a batch of
   * appends and before queries.
   */
  void Optimise() noexcept;

  /**
   * Stores @p edited in the place of @p old, keeping the old id.  A
   * pointer that is not in the database changes nothing.
   *
   * @return the new pointer, or null when @p old was not found
   */
  WaypointPtr Replace(const WaypointPtr &old, Waypoint &&edited);

  /**
   * Removes the waypoint.  A pointer that is not in the database (one
   * kept from before a reload) changes nothing.
   *
   * @return false when it was not found
   */
  bool Erase(const WaypointPtr &wp) noexcept;

  void Clear() noexcept;

  /**
   * The stored waypoint of the same name within 100 m of @p wp, or else
   * @p wp appended.
   */
  WaypointPtr CheckExistsOrAppend(Waypoint &&wp);

  /** The waypoint stored last under the name's key, or null. */
  [[gnu::pure]]
  WaypointPtr LookupName(std::string_view name) const noexcept;

  /** The first waypoint with this id in tree order, or null. */
  [[gnu::pure]]
  WaypointPtr LookupId(unsigned id) const noexcept;

  /** The nearest waypoint within @p range metres (flat distance). */
  [[gnu::pure]]
  WaypointPtr GetNearest(const GeoPoint &location, double range) const noexcept;

  [[gnu::pure]]
  WaypointPtr GetNearestLandable(const GeoPoint &location,
                                 double range) const noexcept;

  /**
   * The nearest waypoint within @p range metres that the predicate
   * accepts; among equally near ones the same as GetNearest() would pick.
   */
  template<typename P>
  WaypointPtr GetNearestIf(const GeoPoint &location, double range,
                           P &&predicate) const {
    if (count == 0)
      return nullptr;

    const FlatGeoPoint p = projection.ProjectInteger(location);
    const int64_t r = std::max<int64_t>(0, projection.ProjectRangeInteger(location, range));
    uint64_t bound = uint64_t(r * r);

    /* A tighter start: the distance of some matching item near the
       point.  The search's result depends only on the items, as long as
       the bound is not below the nearest one's distance, so this only
       saves work. */
    bound = std::min(bound, NearbyBound(p, predicate));

    const Item *result = SearchNearest(root, p, bound, predicate);
    return result != nullptr ? result->waypoint : nullptr;
  }

  /**
   * GetNearest(), accepted only when the waypoint lies exactly at
   * @p location or, with a positive range, within @p range metres
   * (ellipsoid distance).
   */
  [[gnu::pure]]
  WaypointPtr LookupLocation(const GeoPoint &location,
                             double range) const noexcept;

  /**
   * Calls @p visitor (const WaypointPtr &) for every waypoint within
   * @p range metres (flat distance), in tree order.
   */
  template<typename V>
  void VisitWithinRange(const GeoPoint &location, double range,
                        V &&visitor) const {
    if (count == 0)
      return;

    const FlatGeoPoint p = projection.ProjectInteger(location);
    const int64_t r = std::max<int64_t>(0, projection.ProjectRangeInteger(location, range));
    VisitWithin(root, p, uint64_t(r * r), visitor, true);
  }

  /** Calls @p visitor (const WaypointPtr &) for every waypoint in tree
      order. */
  template<typename V>
  void VisitAll(V &&visitor) const {
    VisitNode(root, visitor);
  }

  /**
   * Calls @p visitor for every waypoint whose normalised name or short
   * name contains the normalised pattern, in tree order; an empty pattern
   * matches all.  A pattern of 4096 bytes or more matches nothing.
   */
  void VisitNamePattern(std::string_view pattern,
                        const std::function<void(const WaypointPtr &)> &visitor) const;

  /**
   * The characters that may follow the pattern in the normalised names
   * and short names (every character of them for an empty pattern), in
   * ascending order, cut to @p size - 1 bytes, in @p buffer.
   *
   * @return the buffer, or null when no key holds the pattern, @p size
   * is 0 or the pattern has 4096 bytes or more
   */
  const char *SuggestNamePattern(std::string_view pattern, char *buffer,
                                 std::size_t size) const noexcept;

  /** Makes the waypoint of this id home (its flag set); home is cleared
      when there is none. */
  bool SetHomeById(unsigned id) noexcept;

  /** The first waypoint in tree order with the home flag becomes home;
      null (home unchanged) when there is none. */
  WaypointPtr FindHome() noexcept;

  const WaypointPtr &GetHome() const noexcept {
    return home;
  }

  /**
   * Puts a temporary point ("(takeoff)", "(goto)") at @p location,
   * replacing an older one of that name.  "(takeoff)" is not placed
   * within 5000 m of a landable.  A null name does nothing.
   */
  void PlaceTemporaryPoint(const GeoPoint &location,
                           std::optional<double> elevation,
                           const char *name);

  /** Removes the temporary "(goto)" point. */
  void RemoveGotoPoint() noexcept;

  /**
   * Removes every marker of the user origin; markers loaded from a file
   * stay.  The readers on other threads must be suspended.
   *
   * @return the number removed
   */
  std::size_t RemoveMarkers() noexcept;

  bool IsEmpty() const noexcept {
    return count == 0;
  }

  std::size_t size() const noexcept {
    return count;
  }

  /** incremented by every change */
  uint32_t GetSerial() const noexcept {
    return serial;
  }

  const FlatProjection &GetProjection() const noexcept {
    return projection;
  }

  /** Is the location index in its fast form (see Optimise())? */
  bool IsOptimised() const noexcept {
    return !root.box.IsEmpty();
  }

private:
  template<typename P>
  static const Item *SearchNearest(const Node &node, FlatGeoPoint p,
                                   uint64_t &bound, P &predicate) {
    if (node.children) {
      const Item *best = nullptr;
      for (unsigned i = 0; i < 4; ++i) {
        const Node &child = node.children[i];
        if (child.box.DistanceSquared(p) > bound)
          continue;

        uint64_t child_bound = bound;
        const Item *found = SearchNearest(child, p, child_bound, predicate);
        if (found != nullptr && (best == nullptr || child_bound < bound)) {
          best = found;
          bound = child_bound;
        }
      }
      return best;
    }

    const Item *best = nullptr;
    for (auto i = node.items.rbegin(); i != node.items.rend(); ++i) {
      const uint64_t d = i->flat.DistanceSquared(p);
      if (d <= bound && predicate(*i->waypoint)) {
        best = &*i;
        bound = d;
      }
    }
    return best;
  }

  /** the least squared distance of a matching item in the subtree */
  template<typename P>
  static uint64_t MinDistance(const Node &node, FlatGeoPoint p, P &predicate) {
    uint64_t best = UINT64_MAX;
    for (const Item &item : node.items)
      if (const uint64_t d = item.flat.DistanceSquared(p);
          d < best && predicate(*item.waypoint))
        best = d;

    if (node.children)
      for (unsigned i = 0; i < 4; ++i)
        best = std::min(best, MinDistance(node.children[i], p, predicate));
    return best;
  }

  /**
   * An upper bound of the nearest matching item's squared distance: the
   * nearest in the leaf of the point, or else in its parent's subtree;
   * UINT64_MAX when neither has one.
   */
  template<typename P>
  uint64_t NearbyBound(FlatGeoPoint p, P &predicate) const {
    const Node *parent = nullptr, *node = &root;
    while (node->children) {
      parent = node;
      node = &node->children[node->box.GetQuadrant(p)];
    }

    if (parent == nullptr)
      /* a single list: the search itself is one pass */
      return UINT64_MAX;

    const uint64_t d = MinDistance(*node, p, predicate);
    return d != UINT64_MAX ? d : MinDistance(*parent, p, predicate);
  }

  template<typename V>
  static void VisitWithin(const Node &node, FlatGeoPoint p, uint64_t bound,
                          V &visitor, bool is_root) {
    if (!is_root && node.box.DistanceSquared(p) > bound)
      return;

    for (auto i = node.items.rbegin(); i != node.items.rend(); ++i)
      if (i->flat.DistanceSquared(p) <= bound)
        visitor(i->waypoint);

    if (node.children)
      for (unsigned i = 0; i < 4; ++i)
        VisitWithin(node.children[i], p, bound, visitor, false);
  }

  template<typename V>
  static void VisitNode(const Node &node, V &visitor) {
    for (auto i = node.items.rbegin(); i != node.items.rend(); ++i)
      visitor(i->waypoint);

    if (node.children)
      for (unsigned i = 0; i < 4; ++i)
        VisitNode(node.children[i], visitor);
  }

  /** the first item in tree order that the predicate accepts */
  template<typename P>
  static const Item *FindInTree(const Node &node, P &predicate) {
    for (auto i = node.items.rbegin(); i != node.items.rend(); ++i)
      if (predicate(*i->waypoint))
        return &*i;

    if (node.children)
      for (unsigned i = 0; i < 4; ++i)
        if (const Item *found = FindInTree(node.children[i], predicate))
          return found;

    return nullptr;
  }

  /** Finds the node and the position holding this very waypoint. */
  std::pair<Node *, std::size_t> Locate(const Waypoint *wp) noexcept;

  static void SetFlatLocation(const WaypointPtr &wp, FlatGeoPoint flat) noexcept {
    const_cast<Waypoint &>(*wp).flat_location = flat;
  }

  /** Puts the item into the leaf of its location (optimised tree). */
  void Insert(Item &&item);

  /** Moves every item into the root list and frees the children. */
  static void Collapse(Node &node);

  /** Makes four children and deals the node's items to them. */
  static void Split(Node &node);

  static void SplitRecursive(Node &node);

  /** Everything into the root list; the box becomes empty. */
  void CollapseAll();

  /** Moves each waypoint into the slot of its id (the first one of each
      id only). */
  static void CollectById(Node &node, std::vector<WaypointPtr> &by_id) noexcept;

  /** Frees the location tree and the waypoints that only it holds. */
  void ClearTree() noexcept;
};
