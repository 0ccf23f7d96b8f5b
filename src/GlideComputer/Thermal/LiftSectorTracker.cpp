#include "LiftSectorTracker.hpp"
#include "FlightData/CirclingInfo.hpp"
#include "FlightData/ClimbInfo.hpp"
#include "FlightData/MoreData.hpp"

#include <algorithm>
#include <cmath>

void
LiftSectorTracker::Reset(LiftDatabase &database) noexcept
{
  database.Clear();
  last_circling = false;
  last_heading = Angle::Zero();
}

static unsigned
SectorIndex(Angle heading) noexcept
{
  const double d = (heading + Angle::Degrees(5)).AsBearing().Degrees();
  return std::min(unsigned(d * 36 / 360), 35u);
}

void
LiftSectorTracker::Update(LiftDatabase &database, const MoreData &basic,
                          const CirclingInfo &circling) noexcept
{
  if (last_circling && !circling.circling)
    database.Clear();

  double lift;
  if (basic.netto_vario_available)
    lift = basic.filtered_netto_vario_available ? basic.filtered_netto_vario
                                                : basic.netto_vario;
  else
    lift = basic.filtered_brutto_vario_available ? basic.filtered_brutto_vario
                                                 : basic.brutto_vario;

  const Angle heading = (basic.attitude.heading_available
                         ? basic.attitude.heading
                         : basic.track).AsBearing();

  if (circling.circling) {
    /* the sectors passed since the last step, in the turn's direction */
    const bool left = circling.turn_rate_smoothed < 0;
    const Angle step = Angle::Degrees(left ? -10 : 10);
    const double span = left
      ? (last_heading - heading).AsBearing().Degrees()
      : (heading - last_heading).AsBearing().Degrees();
    Angle h = last_heading;
    for (double walked = 0; walked <= span && walked < 360; walked += 10) {
      database.values[SectorIndex(h)] = lift;
      h = (h + step).AsBearing();
    }

    const double a = last_heading.Degrees(), b = heading.Degrees();
    if ((a < 90 && b > 270) || (a > 270 && b < 90)) {
      double sum = 0;
      for (const double v : database.values)
        sum += v;
      database.PushAverage(sum / LiftDatabase::SECTORS);
    }
  }

  last_circling = circling.circling;
  last_heading = heading;
}
