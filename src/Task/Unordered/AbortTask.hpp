#pragma once

#include "GeodataTypes/Waypoint.hpp"
#include "TaskGlide/GlideResult.hpp"
#include "Task/Points/UnorderedTaskPoint.hpp"
#include "Task/Unordered/UnorderedTask.hpp"

#include <vector>

class Waypoints;
class AbortIntersectionTest;

/**
 * The reachable landing places around the aircraft: at most ten, airfields
 * reachable in final glide first, then other landables in final glide, then
 * the rest that can be reached at all.  Rebuilt on every fix; only the
 * active landable's id carries over.
 */
class AbortTask : public UnorderedTask {
public:
  /** Most points listed. */
  static constexpr unsigned kMaxPoints = 10;

  /** Search radius limits, metres. */
  static constexpr double kMinRange = 50000;
  static constexpr double kMaxRange = 100000;

  struct AlternateTaskPoint {
    UnorderedTaskPoint point;
    GlideResult solution;

    AlternateTaskPoint(const UnorderedTaskPoint &_point, const GlideResult &_solution) noexcept
      : point(_point), solution(_solution) {}
  };

  using AlternateTaskVector = std::vector<AlternateTaskPoint>;

private:
  /** A landable in range and its solution, solved on first need. */
  struct Candidate {
    WaypointPtr waypoint;
    GlideResult solution;
    bool solved;
  };

  /** One accepted candidate of a fill pass. */
  struct Accepted {
    Candidate *candidate;
    double sort_key;
  };

protected:
  AlternateTaskVector task_points;

  const Waypoints &waypoints;

private:
  AbortIntersectionTest *intersection_test = nullptr;

  bool is_active = false;

  /** Id of the active landable; 0 for none. */
  unsigned active_waypoint = 0;

  bool reachable_landable = false;

  /* kept between fixes so that a fix allocates nothing once warmed up */
  std::vector<Candidate> candidates;
  std::vector<Accepted> accepted;

public:
  AbortTask(const TaskBehaviour &behaviour, const Waypoints &waypoints);
  ~AbortTask() override;

  AbortTask(const AbortTask &) = delete;
  AbortTask &operator=(const AbortTask &) = delete;

  /** The test that screens reachable landables; null for none. */
  void SetIntersectionTest(AbortIntersectionTest *test) noexcept { intersection_test = test; }
  AbortIntersectionTest *GetIntersectionTest() const noexcept { return intersection_test; }

  void SetTaskActive(bool active) noexcept { is_active = active; }
  bool IsTaskActive() const noexcept { return is_active; }

  /** Is some landable reachable in final glide? */
  bool HasReachableLandable() const noexcept { return reachable_landable; }

  unsigned GetActiveWaypointId() const noexcept { return active_waypoint; }

  const AlternateTaskVector &GetPoints() const noexcept { return task_points; }

  /** Search radius: altitude times the polar's best glide ratio, within 50..100 km. */
  [[gnu::pure]] static double GetAbortRange(const AircraftState &state,
                                            const GlidePolar &polar) noexcept;

  /** Points and the reachable flag emptied. */
  virtual void Clear();

  void SetTaskBehaviour(const TaskBehaviour &behaviour) noexcept override;

  /* TaskInterface */
  unsigned TaskSize() const noexcept override { return unsigned(task_points.size()); }
  void SetActiveTaskPoint(unsigned index) noexcept override;
  TaskWaypoint *GetActiveTaskPoint() const noexcept override;
  bool IsValidTaskPoint(int offset = 0) const noexcept override;
  void Reset() override;
  bool UpdateSample(const AircraftState &state, const GlidePolar &glide_polar,
                    bool full_update) override;
  void AcceptTaskPointVisitor(TaskPointConstVisitor &visitor) const override;

protected:
  /**
   * After each fill pass.
   * @param final_glide true after the passes of landables in final glide
   */
  virtual void ClientUpdate(const AircraftState &state, bool final_glide);

private:
  void CollectCandidates(const AircraftState &state, const GlidePolar &polar);

  /** @return true when a landable reachable in final glide was accepted */
  bool FillPass(const AircraftState &state, const GlidePolar &polar, bool airfields_only,
                bool final_glide, unsigned previous_active);

  void Solve(Candidate &candidate, const AircraftState &state, const GlidePolar &polar) const;
};
