#include "TaskGlide/AircraftState.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "TaskGlide/GlideResult.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

/* Hand-computed for the built-in polar at 390 kg: m = √1.3, a = 0.00157 / m, c = 1.48 · m. */
constexpr double A = 0.0013769810903120358;
constexpr double B = -0.0734;
constexpr double C = 1.6874596291467243;

double
Sink(double v)
{
  return (A * v + B) * v + C;
}

} // namespace

TEST(GlidePolar, DefaultPolarAt390kg)
{
  GlidePolar p(0);
  ASSERT_TRUE(p.IsValid());
  EXPECT_DOUBLE_EQ(p.GetTotalMass(), 390);
  EXPECT_NEAR(p.GetCoefficients().a, A, 1e-12);
  EXPECT_NEAR(p.GetCoefficients().b, B, 1e-12);
  EXPECT_NEAR(p.GetCoefficients().c, C, 1e-12);

  EXPECT_NEAR(p.GetVMin(), 26.653, 0.001);
  EXPECT_NEAR(p.GetSMin(), 0.7093, 0.0001);
  EXPECT_NEAR(p.GetVBestLD(), 35.007, 0.001);
  EXPECT_NEAR(p.GetVBestLD() * 3.6, 126.0, 0.1);
  EXPECT_NEAR(p.GetSBestLD(), 0.8054, 0.0001);
  EXPECT_NEAR(p.GetBestLD(), 43.46, 0.01);
  EXPECT_NEAR(p.GetSMax(), 3.928, 0.001);
  EXPECT_DOUBLE_EQ(p.GetInvMC(), 0);
  EXPECT_DOUBLE_EQ(p.GetAverageSpeed(), 0);
  EXPECT_DOUBLE_EQ(p.GetVTakeoff(), p.GetVMin() / 2);

  p.SetMC(1);
  EXPECT_DOUBLE_EQ(p.GetInvMC(), 1);
  EXPECT_NEAR(p.GetVBestLD(), 44.178, 0.001);
  EXPECT_NEAR(p.GetSBestLD(), 1.1322, 0.0001);
  EXPECT_NEAR(p.GetAverageSpeed(), 20.72, 0.01);

  p.SetMC(-1);
  EXPECT_DOUBLE_EQ(p.GetInvMC(), 0);
  EXPECT_DOUBLE_EQ(p.GetAverageSpeed(), 0);
}

TEST(GlidePolar, UnusablePolarsAreInvalid)
{
  EXPECT_FALSE(GlidePolar::Invalid().IsValid());

  GlidePolar b_not_negative(0);
  b_not_negative.SetIdealPolar({0.00157, 0, 1.48});
  b_not_negative.Update();
  EXPECT_FALSE(b_not_negative.IsValid());
  EXPECT_DOUBLE_EQ(b_not_negative.GetVMax(), 0);
  EXPECT_DOUBLE_EQ(b_not_negative.GetVMin(), 0);

  GlidePolar no_reference(0);
  no_reference.SetReferenceMass(0);
  no_reference.Update();
  EXPECT_FALSE(no_reference.IsValid());

  GlidePolar no_bugs(0);
  no_bugs.SetBugs(0);
  EXPECT_FALSE(no_bugs.IsValid());
  EXPECT_DOUBLE_EQ(no_bugs.GetVMin(), 0);
  no_bugs.SetBugs(1);
  no_bugs.SetVMax(75);
  EXPECT_TRUE(no_bugs.IsValid());

  /* a speed limit alone must not make an unusable polar look usable */
  GlidePolar p = GlidePolar::Invalid();
  p.SetVMax(75);
  EXPECT_FALSE(p.IsValid());

  /* ... but a plane's coefficients and speed limit do */
  p.SetIdealPolar({0.00157, -0.0734, 1.48});
  p.SetVMax(75);
  EXPECT_TRUE(p.IsValid());
  EXPECT_NEAR(p.GetVBestLD(), 35.007, 0.001);
}

TEST(GlidePolar, SpeedLimit)
{
  GlidePolar p(10);
  // the still-air MacCready speed at mc 10 is 92.13 m/s
  EXPECT_DOUBLE_EQ(p.GetVBestLD(), 75);
  EXPECT_DOUBLE_EQ(p.GetSBestLD(), p.GetSMax());
  EXPECT_NEAR(p.GetBestLD(), 75 / Sink(75), 1e-9);

  p.SetLimitToVmax(false);
  EXPECT_NEAR(p.GetVBestLD(), 92.1289, 0.0001);
  EXPECT_NEAR(p.GetSBestLD(), Sink(92.1289), 0.0001);

  p.SetLimitToVmax(true);
  EXPECT_DOUBLE_EQ(p.GetVBestLD(), 75);

  /* a lower limit moves the maximum sink and, below the minimum-sink speed, v_min */
  p.SetVMax(20);
  EXPECT_DOUBLE_EQ(p.GetVMin(), 20);
  EXPECT_DOUBLE_EQ(p.GetSMin(), p.GetSMax());
  EXPECT_FALSE(p.IsValid());
}

TEST(GlidePolar, TrueAirspeedRatio)
{
  GlidePolar p(0);
  const double v_min = p.GetVMin(), s_min = p.GetSMin(), v_opt = p.GetVBestLD();

  p.SetTrueAirspeedRatio(1.1);
  EXPECT_DOUBLE_EQ(p.GetTrueAirspeedRatio(), 1.1);
  // w(V) = r·s(V/r): every speed and sink scales with r, the glide ratio stays
  EXPECT_NEAR(p.GetVMin(), 1.1 * v_min, 1e-9);
  EXPECT_NEAR(p.GetSMin(), 1.1 * s_min, 1e-9);
  EXPECT_NEAR(p.GetVBestLD(), 1.1 * v_opt, 1e-9);
  EXPECT_NEAR(p.GetBestLD(), 43.464, 0.001);
  EXPECT_NEAR(p.SinkRateAtSpeed(44), 1.1 * Sink(40), 1e-9);

  for (double bad : {0., -1., std::nan(""), std::numeric_limits<double>::infinity()}) {
    p.SetTrueAirspeedRatio(1.1);
    p.SetTrueAirspeedRatio(bad);
    EXPECT_DOUBLE_EQ(p.GetTrueAirspeedRatio(), 1) << bad;
    EXPECT_NEAR(p.GetVMin(), v_min, 1e-9) << bad;
  }
}

TEST(GlidePolar, BallastAndMasses)
{
  GlidePolar p(0);
  EXPECT_DOUBLE_EQ(p.GetWingLoading(), 0);
  EXPECT_DOUBLE_EQ(p.GetWingLoadingRatio(), 1.3);

  p.SetBallastFraction(0.5);
  EXPECT_DOUBLE_EQ(p.GetBallastLitres(), 45);
  EXPECT_DOUBLE_EQ(p.GetTotalMass(), 435);
  EXPECT_DOUBLE_EQ(p.GetBallastFraction(), 0.5);
  // heavier: the polar moves to higher speeds, the best glide ratio stays
  EXPECT_NEAR(p.GetVBestLD(), 35.007 * std::sqrt(435. / 390.), 0.001);
  EXPECT_NEAR(p.GetBestLD(), 43.464, 0.001);

  p.SetBallastLitres(200);
  EXPECT_DOUBLE_EQ(p.GetBallastFraction(), 1);

  p.SetBallastFromLoadingRatio(1.5);
  EXPECT_DOUBLE_EQ(p.GetBallastLitres(), 60);
  p.SetBallastFromLoadingRatio(1.0);
  EXPECT_DOUBLE_EQ(p.GetBallastLitres(), 0);
  EXPECT_DOUBLE_EQ(p.GetTotalMass(), 390);

  p.SetWingArea(10);
  EXPECT_DOUBLE_EQ(p.GetWingLoading(), 39);

  p.SetBallastCapacity(0);
  EXPECT_DOUBLE_EQ(p.GetBallastFraction(), 0);

  /* bugs: every coefficient divided by the factor */
  p.SetBugs(0.8);
  EXPECT_NEAR(p.GetSMin(), 0.709313 / 0.8, 1e-5);
  EXPECT_NEAR(p.GetBestLD(), 43.464 * 0.8, 0.001);
}

TEST(GlidePolar, SinkRateUnderLoad)
{
  GlidePolar p(1);
  for (double v : {20., 30., 44., 60.})
    EXPECT_DOUBLE_EQ(p.SinkRateUnderLoad(v, 1), p.SinkRateAtSpeed(v)) << v;

  const double v_opt = p.GetVBestLD(), ld = p.GetBestLD();
  // above v_opt/2 the factor uses the speed itself
  EXPECT_NEAR(p.SinkRateUnderLoad(40, 2),
              Sink(40) + 3 * (v_opt / 40) * (v_opt / 40) * 40 / (2 * ld), 1e-9);
  // below v_opt/2 the factor is fixed at 4
  EXPECT_NEAR(p.SinkRateUnderLoad(20, 2), Sink(20) + 3 * 4 * 20 / (2 * ld), 1e-9);
  // negative load relief is cut at 0
  EXPECT_DOUBLE_EQ(p.SinkRateUnderLoad(30, 0), std::max(0., Sink(30) - (v_opt / 30) *
                                                        (v_opt / 30) * 30 / (2 * ld)));
}

TEST(GlidePolar, SpeedToFly)
{
  GlidePolar p(0);
  // still air: the best-glide speed, and at mc 1 the MacCready speed
  EXPECT_NEAR(p.SpeedToFly(0, 0), 35.0068, 0.002);
  EXPECT_NEAR(p.SpeedToFly(1, 0), 44.1781, 0.002);

  // head wind h: the tangent from (h, 0), V = h + √(h² + (b·h + c)/a)
  EXPECT_NEAR(p.SpeedToFly(0, 10), 38.1501, 0.002);
  EXPECT_LT(p.SpeedToFly(0, -10), 35.0);

  p.SetMC(1);
  EXPECT_NEAR(p.SpeedToFly(0, 0), 44.1781, 0.002);
  // sinking air like a higher MacCready value
  EXPECT_NEAR(p.SpeedToFly(1, 0), 51.7487, 0.002);

  // never beyond the speed range
  EXPECT_NEAR(p.SpeedToFly(20, 0), 75, 0.001);
  EXPECT_DOUBLE_EQ(p.SpeedToFly(0, 80), 75);
}

TEST(GlidePolar, SpeedToFlyForState)
{
  AircraftState state;
  state.Reset();

  GlideResult solution;
  solution.Reset();
  solution.head_wind = 10;

  GlidePolar p(0);

  EXPECT_NEAR(p.SpeedToFlyForState(state, solution, false), 35.0068, 0.002);

  // a solved leg's head wind counts at mc 0 only
  solution.validity = GlideResult::Validity::Valid;
  EXPECT_NEAR(p.SpeedToFlyForState(state, solution, false), 38.1501, 0.002);
  p.SetMC(1);
  EXPECT_NEAR(p.SpeedToFlyForState(state, solution, false), 44.1781, 0.002);

  // sinking air and load, unless blocked
  state.netto_vario = -1;
  state.g_load = 1.21;
  EXPECT_NEAR(p.SpeedToFlyForState(state, solution, false), 51.7487 * 1.1, 0.003);
  EXPECT_NEAR(p.SpeedToFlyForState(state, solution, true), 44.1781, 0.002);

  // lift stronger than s_min + mc: minimum sink, scaled by √n but never below v_min
  state.netto_vario = 2;
  EXPECT_NEAR(p.SpeedToFlyForState(state, solution, false), p.GetVMin() * 1.1, 1e-9);
  state.g_load = 0.25;
  EXPECT_DOUBLE_EQ(p.SpeedToFlyForState(state, solution, false), p.GetVMin());
}

TEST(GlidePolar, LDOverGround)
{
  GlidePolar p(1);
  const double ld = p.GetBestLD(), s = p.GetSBestLD(), v = p.GetVBestLD();

  EXPECT_DOUBLE_EQ(p.GetLDOverGround(Angle::Zero(), SpeedVector::Zero()), ld);

  // flying north, wind from the north: (v − w) / s
  const SpeedVector from_north(Angle::Zero(), 10);
  EXPECT_NEAR(p.GetLDOverGround(Angle::Zero(), from_north), (v - 10) / s, 1e-9);
  EXPECT_NEAR(p.GetLDOverGround(Angle::Degrees(180), from_north), (v + 10) / s, 1e-9);
  // across the wind: the airspeed's component along the track
  EXPECT_NEAR(p.GetLDOverGround(Angle::Degrees(90), SpeedVector(Angle::Zero(), 5)),
              38.7674, 0.0001);

  // a head wind beyond the airspeed
  EXPECT_DOUBLE_EQ(p.GetLDOverGround(Angle::Zero(), SpeedVector(Angle::Zero(), 50)), 0);
}

TEST(PolarCoefficients, FromAndToThreePoints)
{
  const PolarCoefficients k{0.0013769810903120358, -0.0734, 1.6874596291467243};
  PolarShape shape{{{25, 0}, {36.11111111111111, 0}, {50, 0}}};
  PolarPointsFromCoefficients(shape, k);
  EXPECT_NEAR(shape[0].w, -Sink(25), 1e-12);
  EXPECT_NEAR(shape[2].w, -Sink(50), 1e-12);

  const PolarCoefficients back = PolarFromThreePoints(shape);
  EXPECT_TRUE(back.IsValid());
  EXPECT_NEAR(back.a, k.a, 1e-12);
  EXPECT_NEAR(back.b, k.b, 1e-10);
  EXPECT_NEAR(back.c, k.c, 1e-9);

  /* three equal speeds: no polar */
  const PolarCoefficients flat = PolarFromThreePoints({30, -1}, {30, -1}, {30, -1});
  EXPECT_DOUBLE_EQ(flat.a, 0);
  EXPECT_DOUBLE_EQ(flat.b, 0);
  EXPECT_FALSE(flat.IsValid());

  /* a sink polar that curves the wrong way */
  EXPECT_FALSE(PolarFromThreePoints({20, -0.5}, {30, -1.5}, {40, -2.0}).IsValid());
}
