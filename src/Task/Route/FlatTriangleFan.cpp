#include "Task/Route/FlatTriangleFan.hpp"

static constexpr int64_t
Cross(FlatGeoPoint o, FlatGeoPoint a, FlatGeoPoint b) noexcept
{
  return (int64_t(a.x) - o.x) * (int64_t(b.y) - o.y) -
    (int64_t(a.y) - o.y) * (int64_t(b.x) - o.x);
}

void
FlatTriangleFan::AddPoint(FlatGeoPoint p)
{
  if (!vertices.empty() && vertices.back() == p)
    return;

  const std::size_t n = vertices.size();
  if (n >= 2 && Cross(vertices[n - 2], vertices[n - 1], p) == 0)
    return;

  vertices.push_back(p);
}

bool
FlatTriangleFan::CommitPoints(bool is_root)
{
  const std::size_t skip = is_root ? 1 : 0;
  while (true) {
    if (vertices.size() < skip || vertices.size() - skip <= 3)
      return false;

    const FlatGeoPoint *p = vertices.data() + skip;
    const std::size_t n = vertices.size() - skip;
    const bool straight_last = Cross(p[n - 2], p[n - 1], p[0]) == 0;
    const bool straight_first = Cross(p[n - 1], p[0], p[1]) == 0;
    if (!straight_last && !straight_first)
      return true;

    vertices.pop_back();
  }
}

void
FlatTriangleFan::CalcBoundingBox() noexcept
{
  if (vertices.empty()) {
    bounds = FlatBoundingBox(0, 0, 0, 0);
    return;
  }

  bounds = FlatBoundingBox(vertices.front());
  for (const auto &v : vertices)
    bounds.Expand(v);
}

bool
FlatTriangleFan::IsInside(FlatGeoPoint p, bool is_root) const noexcept
{
  if (!bounds.IsInside(p))
    return false;

  const std::size_t skip = is_root ? 1 : 0;
  if (vertices.size() < skip + 3)
    return false;

  const FlatGeoPoint *v = vertices.data() + skip;
  const std::size_t n = vertices.size() - skip;
  bool inside = false;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    if ((v[i].y > p.y) != (v[j].y > p.y)) {
      /* x of the edge at p.y, compared without division */
      const int64_t lhs = (int64_t(p.x) - v[i].x) * (int64_t(v[j].y) - v[i].y);
      const int64_t rhs = (int64_t(v[j].x) - v[i].x) * (int64_t(p.y) - v[i].y);
      if ((v[j].y > v[i].y) ? lhs < rhs : lhs > rhs)
        inside = !inside;
    }
  }
  return inside;
}

void
FlatTriangleFanTree::CalcBoundingBoxes() noexcept
{
  CalcBoundingBox();
  bounds_children = bounds;
  for (auto &child : children) {
    child.CalcBoundingBoxes();
    bounds_children.Expand(child.bounds_children.lower_left);
    bounds_children.Expand(child.bounds_children.upper_right);
  }
}

void
FlatTriangleFanTree::AcceptInOrder(FlatTriangleFanVisitor &visitor) const
{
  if (!vertices.empty())
    visitor.VisitFan(vertices);
  for (const auto &child : children)
    child.AcceptInOrder(visitor);
}

unsigned
FlatTriangleFanTree::CountFans() const noexcept
{
  unsigned n = 1;
  for (const auto &child : children)
    n += child.CountFans();
  return n;
}
