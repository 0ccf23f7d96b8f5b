#include "Foundation/Geo/SearchPointVector.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

/**
 * Turn test of the hull: the cross product of (a - p) and (b - p) with
 * the normalised point differences, and its tolerance.
 */
struct Turn {
  double value, tolerance;
};

inline Turn
CrossTurn(const GeoPoint &a, const GeoPoint &b, const GeoPoint &p,
          double tolerance) noexcept
{
  const GeoPoint da = a - p, db = b - p;
  const double first = da.longitude.Radians() * db.latitude.Radians();
  const double second = da.latitude.Radians() * db.longitude.Radians();
  const double t = tolerance < 0
    ? 0.1 * std::max(std::fabs(first), std::fabs(second))
    : tolerance;
  return {first - second, t};
}

/**
 * Builds one side of the hull from @p side (R already appended): a
 * point of the chain stays if the turn to the next one has sign @p sign
 * beyond the tolerance.
 */
void
BuildChain(std::vector<SearchPoint> &chain, const SearchPoint &first,
           const std::vector<SearchPoint> &side, double sign,
           double tolerance, bool &changed)
{
  chain.clear();
  chain.push_back(first);
  for (const auto &q : side) {
    while (chain.size() >= 2) {
      const GeoPoint &a = chain[chain.size() - 2].GetLocation();
      const GeoPoint &b = chain.back().GetLocation();
      const Turn turn = CrossTurn(a, b, q.GetLocation(), tolerance);
      if (sign * turn.value > turn.tolerance)
        break;

      chain.pop_back();
      changed = true;
    }

    chain.push_back(q);
  }
}

inline bool
LessByLocation(const SearchPoint &a, const SearchPoint &b) noexcept
{
  const GeoPoint &pa = a.GetLocation(), &pb = b.GetLocation();
  if (pa.longitude != pb.longitude)
    return pa.longitude < pb.longitude;
  return pa.latitude < pb.latitude;
}

/** Winding number over the edges of the open polygon. */
template<typename T, typename GetXY>
bool
WindingInside(const std::vector<SearchPoint> &v, T px, T py, GetXY xy) noexcept
{
  if (v.size() < 3)
    return false;

  int winding = 0;
  for (std::size_t i = 0; i + 1 < v.size(); ++i) {
    const auto [x0, y0] = xy(v[i]);
    const auto [x1, y1] = xy(v[i + 1]);
    if (y0 <= py) {
      if (y1 > py && (px - x0) * (y1 - y0) < (x1 - x0) * (py - y0))
        ++winding;
    } else {
      if (y1 <= py && (x1 - x0) * (py - y0) < (px - x0) * (y1 - y0))
        --winding;
    }
  }

  return winding != 0;
}

} // namespace

void
SearchPointVector::Project(const FlatProjection &projection) noexcept
{
  for (auto &p : *this)
    p.UpdateFlat(projection);
}

bool
SearchPointVector::PruneInterior(double tolerance)
{
  if (size() < 3)
    return false;

  std::vector<SearchPoint> sorted(begin(), end());
  std::sort(sorted.begin(), sorted.end(),
            [](const SearchPoint &a, const SearchPoint &b) { return LessByLocation(a, b); });

  const SearchPoint &F = sorted.front();
  const SearchPoint &R = sorted.back();

  bool changed = false;
  std::vector<SearchPoint> side_a, side_b;
  side_a.reserve(sorted.size());
  side_b.reserve(sorted.size());

  for (std::size_t i = 1; i + 1 < sorted.size(); ++i) {
    const SearchPoint &p = sorted[i];
    if (p.GetLocation() == sorted[i - 1].GetLocation()) {
      changed = true;
      continue;
    }

    const Turn turn = CrossTurn(F.GetLocation(), p.GetLocation(),
                                R.GetLocation(), tolerance);
    /* points on the line F-R within the tolerance go to side A */
    if (turn.value >= -turn.tolerance)
      side_a.push_back(p);
    else
      side_b.push_back(p);
  }

  side_a.push_back(R);
  side_b.push_back(R);

  std::vector<SearchPoint> chain_a, chain_b;
  chain_a.reserve(side_a.size() + 1);
  chain_b.reserve(side_b.size() + 1);
  BuildChain(chain_a, F, side_a, 1, tolerance, changed);
  BuildChain(chain_b, F, side_b, -1, tolerance, changed);

  if (!changed)
    return false;

  /* F along side A to R, then back along side B */
  std::vector<SearchPoint> result;
  result.reserve(chain_a.size() + chain_b.size() - 2);
  result.insert(result.end(), chain_a.begin(), std::prev(chain_a.end()));
  result.insert(result.end(), chain_b.rbegin(), std::prev(chain_b.rend()));
  assign(result.begin(), result.end());
  return true;
}

bool
SearchPointVector::IsInside(const GeoPoint &pt) const noexcept
{
  /* raw longitudes: a polygon crossing ±180° is tested as it is stored */
  return WindingInside(*this, pt.longitude.Radians(), pt.latitude.Radians(),
                       [](const SearchPoint &p) {
                         return std::pair{p.GetLocation().longitude.Radians(),
                                          p.GetLocation().latitude.Radians()};
                       });
}

bool
SearchPointVector::IsInside(FlatGeoPoint pt) const noexcept
{
  /* 64 bits: the products of far apart flat points overflow 32 bits */
  return WindingInside(*this, int64_t(pt.x), int64_t(pt.y),
                       [](const SearchPoint &p) {
                         return std::pair{int64_t(p.GetFlatLocation().x),
                                          int64_t(p.GetFlatLocation().y)};
                       });
}

SearchPointVector::const_iterator
SearchPointVector::NearestIndex(FlatGeoPoint pt) const noexcept
{
  const_iterator best = end();
  uint64_t best_d = 0;
  for (auto i = begin(); i != end(); ++i) {
    const uint64_t d = i->GetFlatLocation().DistanceSquared(pt);
    if (best == end() || d < best_d) {
      best = i;
      best_d = d;
    }
  }
  return best;
}

FlatBoundingBox
SearchPointVector::CalculateFlatBounds() const noexcept
{
  if (empty())
    return FlatBoundingBox(0, 0, 0, 0);

  FlatBoundingBox box(front().GetFlatLocation());
  for (const auto &p : *this)
    box.Expand(p.GetFlatLocation());
  box.Grow(1);
  return box;
}

GeoBounds
SearchPointVector::CalculateGeoBounds() const noexcept
{
  GeoBounds bounds = GeoBounds::Invalid();
  for (const auto &p : *this)
    bounds.Extend(p.GetLocation());
  return bounds;
}
