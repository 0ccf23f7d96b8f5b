#pragma once

#include "Foundation/Geo/FlatGeoPoint.hpp"
#include "Foundation/Geo/FlatProjection.hpp"
#include "Foundation/Geo/GeoPoint.hpp"

#include <boost/intrusive/list.hpp>
#include <boost/intrusive/set.hpp>

#include <cstdint>
#include <limits>
#include <vector>

/** One sample of the flight trace. */
struct TracePoint {
  static constexpr std::uint32_t NO_TIME = std::numeric_limits<std::uint32_t>::max();

  GeoPoint location;
  /** in the trace's projection; set by the trace */
  FlatGeoPoint flat_location;
  /** whole seconds; NO_TIME means none */
  std::uint32_t time;
  /** metres */
  std::int16_t altitude;
  /** vertical speed × 256 */
  std::int16_t vario;
  std::int16_t engine_noise_level;
  /** share of the wind drift in 1/256 */
  std::uint16_t drift_factor;

  /** A point with no time and no location (the "none" predicted point). */
  static TracePoint None() noexcept {
    TracePoint p{};
    p.location = GeoPoint::Invalid();
    p.flat_location = {0, 0};
    p.time = NO_TIME;
    return p;
  }

  bool HasTime() const noexcept {
    return time != NO_TIME;
  }

  /** Flat distance, truncated. */
  unsigned FlatDistanceTo(const TracePoint &o) const noexcept {
    return unsigned(flat_location.Distance(o.flat_location));
  }
};

/** The drift factor of an altitude (metres): 0 on or below the ground. */
std::uint16_t
CalculateDriftFactor(double altitude) noexcept;

/**
 * The time-ordered flight trace in bounded memory: when full, it drops the
 * points whose removal changes the path least.
 */
class Trace {
  using ListHook = boost::intrusive::list_member_hook<
    boost::intrusive::link_mode<boost::intrusive::normal_link>>;
  using SetHook = boost::intrusive::set_member_hook<
    boost::intrusive::link_mode<boost::intrusive::normal_link>>;

  struct Node {
    TracePoint point;
    ListHook list_hook;
    SetHook set_hook;
    /** the larger gap to a neighbour; -1 for an endpoint */
    std::int32_t delta_time;
    /** 0xFFFFFFFF for an endpoint */
    std::uint32_t elim_distance;
    std::uint32_t distance_to_previous;
    /** the block's free list */
    Node *next_free;

    bool IsEndpoint() const noexcept { return delta_time == -1; }
  };

  struct CostCompare {
    bool operator()(const Node &a, const Node &b) const noexcept {
      if (a.elim_distance != b.elim_distance)
        return a.elim_distance < b.elim_distance;
      if (a.delta_time != b.delta_time)
        return a.delta_time < b.delta_time;
      return a.point.time < b.point.time;
    }
  };

  using TimeList = boost::intrusive::list<
    Node, boost::intrusive::member_hook<Node, ListHook, &Node::list_hook>,
    boost::intrusive::constant_time_size<true>>;
  using CostSet = boost::intrusive::multiset<
    Node, boost::intrusive::member_hook<Node, SetHook, &Node::set_hook>,
    boost::intrusive::compare<CostCompare>>;

  static constexpr unsigned BLOCK_SIZE = 128;

  struct Block {
    Block *next;
    Node *free_head;
    Node nodes[BLOCK_SIZE];
  };

  const std::uint32_t no_thin_time;
  const std::int32_t max_time;
  const unsigned max_size;
  const unsigned optimum_size;

  unsigned average_delta_time = 0;
  unsigned average_delta_distance = 0;

  unsigned append_serial = 0;
  unsigned modify_serial = 0;

  FlatProjection projection;

  TimeList list;
  CostSet costs;
  Block *blocks = nullptr;

public:
  static constexpr std::int32_t NO_MAX_TIME = -1;

  Trace(unsigned no_thin_time = 0, std::int32_t max_time = NO_MAX_TIME,
        unsigned max_size = 128) noexcept;
  ~Trace() noexcept;

  Trace(const Trace &) = delete;
  Trace &operator=(const Trace &) = delete;

  void Append(const TracePoint &p);

  /** Empties the trace; both serials advance, the projection stays. */
  void Clear() noexcept;

  /** Removes the points earlier than @p time (0: nothing). */
  void EraseEarlierThan(std::uint32_t time) noexcept;

  /** Removes the points later than @p time; serials are the caller's. */
  void EraseLaterThan(std::int64_t time) noexcept;

  /** Newest time minus @p span, or 0. */
  std::uint32_t GetMinTime(std::uint32_t span) const noexcept;

  unsigned size() const noexcept { return unsigned(list.size()); }
  bool empty() const noexcept { return list.empty(); }
  unsigned GetMaxSize() const noexcept { return max_size; }

  const TracePoint &front() const noexcept { return list.front().point; }
  const TracePoint &back() const noexcept { return list.back().point; }

  unsigned GetAppendSerial() const noexcept { return append_serial; }
  unsigned GetModifySerial() const noexcept { return modify_serial; }
  const FlatProjection &GetProjection() const noexcept { return projection; }
  unsigned GetAverageDeltaTime() const noexcept { return average_delta_time; }
  unsigned GetAverageDeltaDistance() const noexcept { return average_delta_distance; }

  class const_iterator {
    friend class Trace;
    TimeList::const_iterator i;
    explicit const_iterator(TimeList::const_iterator _i) noexcept : i(_i) {}

  public:
    using value_type = TracePoint;
    using difference_type = std::ptrdiff_t;
    using reference = const TracePoint &;
    using pointer = const TracePoint *;
    using iterator_category = std::bidirectional_iterator_tag;

    const_iterator() noexcept = default;
    const TracePoint &operator*() const noexcept { return i->point; }
    const TracePoint *operator->() const noexcept { return &i->point; }
    const_iterator &operator++() noexcept { ++i; return *this; }
    const_iterator operator++(int) noexcept { auto o = *this; ++i; return o; }
    const_iterator &operator--() noexcept { --i; return *this; }
    bool operator==(const const_iterator &o) const noexcept { return i == o.i; }
  };

  const_iterator begin() const noexcept { return const_iterator(list.begin()); }
  const_iterator end() const noexcept { return const_iterator(list.end()); }

  /**
   * Appends to @p v the pointers of the points from position v.size() on.
   * Returns false when @p v already has every point.  Valid only while
   * the trace was only appended to since @p v was filled.
   */
  bool SyncPoints(std::vector<const TracePoint *> &v) const;

  /** Every point's pointer, in time order. */
  void GetPoints(std::vector<const TracePoint *> &v) const;

private:
  Node &AllocateNode();
  void FreeNode(Node &node) noexcept;

  /** Unlinks and frees @p node, then updates its former neighbours. */
  void EraseNode(Node &node) noexcept;

  void SetEndpoint(Node &node) noexcept;
  void UpdateCosts(Node &node) noexcept;
  void UpdateNeighbour(TimeList::iterator i) noexcept;

  void Thin();
  void ThinTo(unsigned target, std::uint32_t span) noexcept;
  void UpdateAverages() noexcept;
};
