#pragma once

#include "Task/Unordered/AbortTask.hpp"

/** A landing place of the alternates list and how it is reached. */
struct AlternatePoint {
  WaypointPtr waypoint;
  GlideResult solution;

  AlternatePoint(WaypointPtr _waypoint, const GlideResult &_solution) noexcept
    : waypoint(std::move(_waypoint)), solution(_solution) {}
};

using AlternateList = std::vector<AlternatePoint>;

/**
 * The abort task that also keeps the alternates: its landables ordered pass
 * by pass and, within a pass, by how little they divert from the way to the
 * destination.
 */
class AlternateTask final : public AbortTask {
public:
  /** Most alternates taken from one pass. */
  static constexpr unsigned kMaxAlternatesPerPass = 10;

  struct Divert {
    WaypointPtr waypoint;
    GlideResult solution;
    /** Direct distance to the destination minus the distance via the landable, metres. */
    double delta;
    /** Position in the abort list. */
    unsigned order;
  };

private:
  AlternateList alternates;
  GeoPoint destination = GeoPoint::Invalid();

  /* kept between fixes */
  std::vector<Divert> diverts;

public:
  AlternateTask(const TaskBehaviour &behaviour, const Waypoints &waypoints);

  /** Where the detours are measured to; set before every update. */
  void SetDestination(const GeoPoint &location) noexcept { destination = location; }
  const GeoPoint &GetDestination() const noexcept { return destination; }

  const AlternateList &GetAlternates() const noexcept { return alternates; }

  void Clear() override;
  void Reset() override;

protected:
  void ClientUpdate(const AircraftState &state, bool final_glide) override;
};
