#pragma once

#include "Foundation/Geo/FlatBoundingBox.hpp"
#include "Foundation/Geo/FlatGeoPoint.hpp"

#include <cstdint>
#include <list>
#include <span>
#include <vector>

/** Receives the fans of a reach, one vertex list at a time. */
class FlatTriangleFanVisitor {
public:
  virtual ~FlatTriangleFanVisitor() noexcept = default;

  /** @param points the fan's own origin first, then its boundary */
  virtual void VisitFan(std::span<const FlatGeoPoint> points) = 0;
};

/** One fan of a reach: its origin, then its boundary points in direction order. */
class FlatTriangleFan {
protected:
  std::vector<FlatGeoPoint> vertices;
  FlatBoundingBox bounds{0, 0, 0, 0};
  /** the altitude at the fan's origin */
  int32_t height = 0;

public:
  void Clear() noexcept { vertices.clear(); }

  bool IsEmpty() const noexcept { return vertices.empty(); }

  const std::vector<FlatGeoPoint> &GetVertices() const noexcept { return vertices; }

  const FlatBoundingBox &GetBounds() const noexcept { return bounds; }

  int32_t GetHeight() const noexcept { return height; }

  FlatGeoPoint GetOrigin() const noexcept { return vertices.front(); }

  /**
   * Appends a boundary point, unless it repeats the last vertex or lies
   * on the line through the last two.
   */
  void AddPoint(FlatGeoPoint p);

  /**
   * Closes the fan: removes last points while the turns at the seam are
   * straight.  @p is_root: the origin does not belong to the outline.
   *
   * @return false when too few points remain (the fan is rejected)
   */
  bool CommitPoints(bool is_root);

  void CalcBoundingBox() noexcept;

  /** Even-odd test against the outline (without the origin for the root). */
  [[gnu::pure]] bool IsInside(FlatGeoPoint p, bool is_root) const noexcept;
};

/** A fan and its sub-fans around terrain. */
class FlatTriangleFanTree : public FlatTriangleFan {
public:
  static constexpr unsigned REACH_MAX_FANS = 300;
  static constexpr unsigned REACH_MAX_VERTICES = 2000;
  static constexpr unsigned REACH_MAX_DEPTH = 4;
  /** sub-fans cover this many consecutive directions */
  static constexpr int REACH_SUBFAN_DIRECTIONS = 9;

  FlatBoundingBox bounds_children{0, 0, 0, 0};
  std::list<FlatTriangleFanTree> children;
  uint8_t depth = 0;
  bool gaps_filled = false;

  explicit FlatTriangleFanTree(uint8_t _depth = 0) noexcept :depth(_depth) {}

  void Clear() noexcept {
    FlatTriangleFan::Clear();
    children.clear();
    gaps_filled = false;
  }

  void SetOrigin(FlatGeoPoint origin, int32_t _height) {
    vertices.clear();
    vertices.push_back(origin);
    height = _height;
  }

  void CalcBoundingBoxes() noexcept;

  void AcceptInOrder(FlatTriangleFanVisitor &visitor) const;

  /** Number of fans in this subtree, this one included. */
  [[gnu::pure]] unsigned CountFans() const noexcept;
};
