#pragma once

#include "Foundation/Geo/Angle.hpp"
#include "TaskGlide/PolarCoefficients.hpp"

struct AircraftState;
struct GlideResult;
struct GlideState;
struct SpeedVector;

/**
 * The glider's performance model: the quadratic polar at the current mass and bugs, with the
 * MacCready setting and the speed limit.  A plain value that is copied freely; all speeds it
 * reports are true airspeeds.
 *
 * The polar is valid exactly when v_max > v_min; an unusable polar has both at 0.
 */
class GlidePolar {
  /** MacCready setting, m/s. */
  double mc;
  /** 1/mc, 0 when mc <= 0: turns glided height into the time it costs to regain it. */
  double inv_mc;
  /** 1 = clean; smaller values mean more sink. */
  double bugs;
  /** Water ballast, litres (= kg). */
  double ballast;
  /** Multiplies the cruise airspeed in the MacCready solutions. */
  double cruise_efficiency;
  /** Glide ratio at v_opt. */
  double ld_opt;
  /** Still-air MacCready speed for the current mc. */
  double v_opt;
  double s_opt;
  double v_max;
  /** When set, v_opt never exceeds v_max. */
  bool limit_to_vmax;
  double s_max;
  /** Speed of minimum sink (at most v_max). */
  double v_min;
  double s_min;
  /** Coefficients at the reference mass, clean. */
  PolarCoefficients ideal_polar;
  /** Working coefficients for the current mass and bugs. */
  PolarCoefficients polar;
  /** Litres. */
  double ballast_capacity;
  /** Ballast capacity divided by the reference mass. */
  double ballast_ratio;
  /** Mass at which ideal_polar was measured, kg. */
  double reference_mass;
  /** Empty aircraft without crew and ballast, kg. */
  double dry_mass;
  double crew_mass;
  /** m², 0 when unknown. */
  double wing_area;
  /** Ratio of true to indicated airspeed. */
  double true_airspeed_ratio;

public:
  GlidePolar(double mc, double bugs = 1, double ballast = 0) noexcept;

  /** The settings' polar before a plane or a device supplies one: coefficients cleared, invalid. */
  static GlidePolar Invalid() noexcept;

  bool IsValid() const noexcept { return v_max > v_min; }

  /** Recomputes everything that depends on the ideal polar, the masses, bugs and r. */
  void Update() noexcept;

  double GetMC() const noexcept { return mc; }
  double GetInvMC() const noexcept { return inv_mc; }
  void SetMC(double mc) noexcept;

  double GetBugs() const noexcept { return bugs; }
  void SetBugs(double bugs) noexcept;

  double GetBallastLitres() const noexcept { return ballast; }
  void SetBallastLitres(double litres) noexcept;
  /** min(1, ballast / capacity); 0 without capacity. */
  double GetBallastFraction() const noexcept;
  void SetBallastFraction(double fraction) noexcept;
  /** Ballast that brings the total mass to ratio × reference mass (never negative). */
  void SetBallastFromLoadingRatio(double ratio) noexcept;

  bool GetLimitToVmax() const noexcept { return limit_to_vmax; }
  void SetLimitToVmax(bool limit) noexcept;

  double GetTrueAirspeedRatio() const noexcept { return true_airspeed_ratio; }
  /** A ratio that is not positive or not finite is taken as 1. */
  void SetTrueAirspeedRatio(double ratio) noexcept;

  double GetVMax() const noexcept { return v_max; }
  double GetSMax() const noexcept { return s_max; }
  void SetVMax(double v) noexcept;

  double GetVMin() const noexcept { return v_min; }
  double GetSMin() const noexcept { return s_min; }

  /** MacCready speed for the current mc (best-glide speed at mc 0). */
  double GetVBestLD() const noexcept { return v_opt; }
  double GetSBestLD() const noexcept { return s_opt; }
  double GetBestLD() const noexcept { return ld_opt; }

  /** Take-off speed assumed by the glide computer. */
  double GetVTakeoff() const noexcept { return v_min / 2; }

  double GetCruiseEfficiency() const noexcept { return cruise_efficiency; }
  void SetCruiseEfficiency(double value) noexcept { cruise_efficiency = value; }

  /* Direct setters; the caller runs Update() afterwards. */

  const PolarCoefficients &GetIdealPolar() const noexcept { return ideal_polar; }
  void SetIdealPolar(const PolarCoefficients &value) noexcept { ideal_polar = value; }
  const PolarCoefficients &GetCoefficients() const noexcept { return polar; }

  double GetReferenceMass() const noexcept { return reference_mass; }
  void SetReferenceMass(double value) noexcept { reference_mass = value; }
  double GetDryMass() const noexcept { return dry_mass; }
  void SetDryMass(double value) noexcept { dry_mass = value; }
  double GetCrewMass() const noexcept { return crew_mass; }
  void SetCrewMass(double value) noexcept { crew_mass = value; }
  double GetBallastCapacity() const noexcept { return ballast_capacity; }
  void SetBallastCapacity(double value) noexcept { ballast_capacity = value; }
  double GetBallastRatio() const noexcept { return ballast_ratio; }
  void SetBallastRatio(double value) noexcept { ballast_ratio = value; }
  double GetWingArea() const noexcept { return wing_area; }
  void SetWingArea(double value) noexcept { wing_area = value; }

  double GetTotalMass() const noexcept { return dry_mass + crew_mass + ballast; }
  /** kg/m²; 0 without a wing area. */
  double GetWingLoading() const noexcept;
  /** Total mass over reference mass; 1 without a reference mass. */
  double GetWingLoadingRatio() const noexcept;

  /** Sink rate (positive down) at true airspeed v. */
  double SinkRateAtSpeed(double v) const noexcept;
  /** Sink rate at true airspeed v under load factor n; never negative. */
  double SinkRateUnderLoad(double v, double n) const noexcept;

  /** MacCready cross-country speed; 0 when mc <= 0. */
  double GetAverageSpeed() const noexcept;

  /**
   * Speed to fly through air sinking at net_sink (positive down) into head_wind (positive
   * against the glider).
   */
  double SpeedToFly(double net_sink, double head_wind) const noexcept;

  /**
   * Speed to fly for the aircraft's state.  With block_stf the air mass and load are ignored;
   * the head wind of the solution counts only at mc <= 0.
   */
  double SpeedToFlyForState(const AircraftState &state, const GlideResult &solution,
                            bool block_stf) const noexcept;

  /** Glide ratio over the ground at v_opt on the given bearing with the wind; 0 when none. */
  double GetLDOverGround(Angle bearing, const SpeedVector &wind) const noexcept;

  /** True when a pure glide at MacCready 0 reaches the arrival altitude of the state. */
  bool IsReachable(const GlideState &state) const noexcept;

private:
  void UpdateSMax() noexcept;
  void UpdateSMin() noexcept;
  void UpdateSOpt() noexcept;
};
