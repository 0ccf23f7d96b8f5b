#pragma once

#include "ContestDijkstra.hpp"
#include "TriangleContest.hpp"

#include <array>

/* The free-path rules */

class OLCClassic : public ContestDijkstra {
public:
  explicit OLCClassic(const Trace &trace) noexcept
    :ContestDijkstra(trace, true, 6, 1000) {}
};

/** The two-hour sprint over the sprint trace, finishing at its newest point. */
class OLCSprint : public ContestDijkstra {
public:
  explicit OLCSprint(const Trace &trace) noexcept
    :ContestDijkstra(trace, false, 4, 0) {
    /* its own start and finish */
    use_optimiser = false;
  }

  void UpdateTrace(bool force) override;

protected:
  void AddStartEdges() override;
  void AddEdges(ScanTaskPoint node, unsigned min_index = 0) override;
  using ContestDijkstra::CalculateResult;
  ContestResult CalculateResult(const ContestTraceVector &path) const override;
};

class OLCSISAT : public ContestDijkstra {
  LegLengths hull_edges;

public:
  explicit OLCSISAT(const Trace &trace) noexcept
    :ContestDijkstra(trace, true, 6, 1000) {}

protected:
  using ContestDijkstra::CalculateResult;
  ContestResult CalculateResult(const ContestTraceVector &path) const override;
};

/** XContest's free flight, or DHV-XC's with @p dhv_xc. */
class XContestFree : public ContestDijkstra {
  const bool dhv_xc;

public:
  XContestFree(const Trace &trace, bool _dhv_xc) noexcept
    :ContestDijkstra(trace, true, 4, 1000), dhv_xc(_dhv_xc) {}

protected:
  using ContestDijkstra::CalculateResult;
  ContestResult CalculateResult(const ContestTraceVector &path) const override;
};

/** A free-path rule whose score is a factor of distance / handicap. */
template<unsigned LEGS, unsigned FACTOR_PER_MILLE, bool MIN_50>
class ScaledDijkstra : public ContestDijkstra {
public:
  explicit ScaledDijkstra(const Trace &trace) noexcept
    :ContestDijkstra(trace, true, LEGS, 1000) {}

protected:
  using ContestDijkstra::CalculateResult;
  ContestResult CalculateResult(const ContestTraceVector &path) const override {
    ContestResult r = ContestDijkstra::CalculateResult(path);
    r.score = FACTOR_PER_MILLE * 0.001 * r.distance / GetHandicap();
    if (MIN_50 && r.score < 50)
      r.score = 0;
    return r;
  }
};

class DMStQuad : public ScaledDijkstra<4, 100, true> {
public:
  using ScaledDijkstra::ScaledDijkstra;
};

class DMStOR : public ScaledDijkstra<2, 130, true> {
public:
  using ScaledDijkstra::ScaledDijkstra;
};

class WeglideDistance : public ScaledDijkstra<6, 100, false> {
public:
  using ScaledDijkstra::ScaledDijkstra;
};

class WeglideOR : public ScaledDijkstra<2, 20, false> {
public:
  using ScaledDijkstra::ScaledDijkstra;
};

class NetCoupe : public ScaledDijkstra<4, 100, false> {
public:
  using ScaledDijkstra::ScaledDijkstra;
};

/** Five legs, or six with @p six_legs (then at least 200 km), of 20 km each. */
class Charron : public ContestDijkstra {
  const bool six_legs;

public:
  Charron(const Trace &trace, bool _six_legs) noexcept
    :ContestDijkstra(trace, true, _six_legs ? 6 : 5, 1000, 20000),
     six_legs(_six_legs) {}

  SolverResult Solve(bool exhaustive) override;

protected:
  using ContestDijkstra::CalculateResult;
  ContestResult CalculateResult(const ContestTraceVector &path) const override;
};

/* The triangle rules */

template<unsigned FACTOR_PER_MILLE, bool MIN_50>
class ScaledTriangle : public TriangleContest {
public:
  ScaledTriangle(const Trace &trace, bool open_triangle) noexcept
    :TriangleContest(trace, open_triangle, 1000) {}

  ContestResult CalculateResult() const override {
    ContestResult r = TriangleContest::CalculateResult();
    r.score = FACTOR_PER_MILLE * 0.001 * r.distance / GetHandicap();
    if (MIN_50 && r.score < 50)
      r.score = 0;
    return r;
  }
};

class OLCFAI : public ScaledTriangle<30, false> {
public:
  using ScaledTriangle::ScaledTriangle;
};

class DMStTriangle : public ScaledTriangle<140, true> {
public:
  using ScaledTriangle::ScaledTriangle;
};

class WeglideFAI : public ScaledTriangle<30, false> {
public:
  using ScaledTriangle::ScaledTriangle;
};

/**
 * XContest's (or DHV-XC's) triangle: the closing gap from the first to the
 * last trace point is taken off, and above a fifth of the triangle it
 * scores nothing.
 */
class XContestTriangle : public TriangleContest {
  const bool dhv_xc;

public:
  XContestTriangle(const Trace &trace, bool open_triangle, bool _dhv_xc) noexcept
    :TriangleContest(trace, open_triangle, 1000), dhv_xc(_dhv_xc) {}

  SolverResult Solve(bool exhaustive) override;
  ContestResult CalculateResult() const override;
};

/* The rules that combine other rules' results */

/** OLC League: the sprint trace's ends with the classic path's turn points between. */
class OLCLeague : public AbstractContest {
  const Trace &trace;
  ContestTraceVector classic;
  ContestTraceVector solution;
  LegLengths leg_lengths;

public:
  explicit OLCLeague(const Trace &_trace) noexcept;

  void SetClassic(const ContestTraceVector &path) noexcept { classic = path; }

  ContestResult CalculateResult() const override;
  const ContestTraceVector &GetCurrentPath() const override { return solution; }
  void Reset() override;
  SolverResult Solve(bool exhaustive) override;
};

/** OLC Plus: the classic distance plus 0.3 of the FAI triangle. */
class OLCPlus : public AbstractContest {
  ContestResult classic_result, fai_result;
  ContestTraceVector classic_path, fai_path;

public:
  OLCPlus() noexcept;

  void SetClassic(const ContestResult &r, const ContestTraceVector &p) noexcept {
    classic_result = r;
    classic_path = p;
  }

  void SetFAI(const ContestResult &r, const ContestTraceVector &p) noexcept {
    fai_result = r;
    fai_path = p;
  }

  ContestResult CalculateResult() const override;
  const ContestTraceVector &GetCurrentPath() const override { return classic_path; }
  void Reset() override;
  SolverResult Solve(bool exhaustive) override;
};

/**
 * The best of three copied results: the free or quadrilateral rule (0),
 * the triangle (1), the out-and-return (2).
 */
class ThreeResultContest : public AbstractContest {
protected:
  std::array<ContestResult, 3> results;
  std::array<ContestTraceVector, 3> paths;

public:
  ThreeResultContest() noexcept;

  void SetResult(unsigned i, const ContestResult &r,
                 const ContestTraceVector &p) noexcept {
    results[i] = r;
    paths[i] = p;
  }

  void Reset() override;
  SolverResult Solve(bool exhaustive) override;
};

class DMStFree : public ThreeResultContest {
public:
  /** The best kind: 0 quadrilateral, 1 triangle, 2 out-and-return. */
  unsigned GetBestIndex() const noexcept;

  ContestResult CalculateResult() const override;
  const ContestTraceVector &GetCurrentPath() const override {
    return paths[GetBestIndex()];
  }
};

class WeglideFree : public ThreeResultContest {
public:
  ContestResult CalculateResult() const override;
  const ContestTraceVector &GetCurrentPath() const override { return paths[0]; }
};
