#pragma once

#include "AbstractReplay.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/Math/LowPassFilter.hpp"

#include <memory>

class DeviceBlackboard;
class ProtectedTaskManager;

/** Where the demo glider is and how it moves through the air. */
struct AircraftSim {
  double altitude = 0;
  double ground_speed = 16;
  double airspeed = 0;
  double vertical_speed = 0;
  double elapsed = 0;
  GeoPoint location = GeoPoint::Invalid();
  Angle track = Angle::Zero();
  /* where the wind comes from, m/s */
  Angle wind_bearing = Angle::Zero();
  double wind_speed = 0;

  /** One step of @p dt seconds along @p heading, then downwind. */
  void Integrate(Angle heading, double dt) noexcept;
};

/** The parameters of the auto-pilot. */
struct AutopilotParameters {
  double heading_noise = 20;  /**< degrees; 0 = none */
  double target_noise = 0.1;
  double turn_speed = 12;     /**< degrees per second */
  double sink_factor = 1;
  double climb_factor = 1;
  double start_altitude = 1500;
  bool best_cruise_track = false;
  bool solution_bearing = false;
};

/**
 * The demo flight: a simulated glider climbing in thermals and cruising
 * around the active task, one fix per simulated second from 00:00:00.
 */
class DemoReplayGlue final : public AbstractReplay {
public:
  enum class Mode { CLIMB, CRUISE, FINAL_GLIDE };

private:
  DeviceBlackboard &blackboard;
  ProtectedTaskManager *task_manager;

  AutopilotParameters parameters;
  AircraftSim aircraft;

  Angle heading = Angle::Zero();
  Mode mode = Mode::CRUISE;
  unsigned active_index = 0;
  bool ordered = false;
  bool finished = false;

  GeoPoint target = GeoPoint::Invalid();

  /* the heading noise: seed and its filter */
  std::uint32_t seed = 1;
  LowPassFilter heading_filter;

public:
  /**
   * @param task_manager may be null: the glider then circles where the
   * aircraft is
   */
  DemoReplayGlue(DeviceBlackboard &blackboard,
                 ProtectedTaskManager *task_manager,
                 const AutopilotParameters &parameters = {});

  bool Update(NMEAInfo &data) override;

  const AircraftSim &GetAircraft() const noexcept {
    return aircraft;
  }

  Mode GetMode() const noexcept {
    return mode;
  }

  void SetMode(Mode m) noexcept {
    mode = m;
  }

  const GeoPoint &GetTarget() const noexcept {
    return target;
  }

  void SetWind(Angle from, double speed) noexcept {
    aircraft.wind_bearing = from;
    aircraft.wind_speed = speed;
  }

private:
  double Noise(double amplitude) noexcept;
  void Step(double floor_altitude);
};

std::unique_ptr<AbstractReplay>
CreateDemoReplay(DeviceBlackboard &blackboard, ProtectedTaskManager *task_manager);
