#pragma once

#include "Base.hpp"

struct GlideResult;

/* the glide ratio and final glide contents */

class InfoBoxContentCruiseEfficiency : public InfoBoxContent {
public:
  void Update(InfoBoxData &data) noexcept override;
  bool HandleClick() noexcept override;
};

void UpdateInfoBoxGRInstant(InfoBoxData &data) noexcept;
void UpdateInfoBoxGRCruise(InfoBoxData &data) noexcept;
void UpdateInfoBoxFinalAltitudeDiff(InfoBoxData &data) noexcept;
void UpdateInfoBoxFinalAltitudeRequire(InfoBoxData &data) noexcept;
void UpdateInfoBoxLDVario(InfoBoxData &data) noexcept;
void UpdateInfoBoxTaskAltitudeTrend(InfoBoxData &data) noexcept;
void UpdateInfoBoxFinalGR(InfoBoxData &data) noexcept;
void UpdateInfoBoxGRAvg(InfoBoxData &data) noexcept;
void UpdateInfoBoxFinalMC0AltitudeDiff(InfoBoxData &data) noexcept;

/** The arrival difference of @p solution, with the drift while climbing
    when @p predict_wind_drift. */
[[gnu::pure]] double
GetArrivalDifference(const GlideResult &solution,
                     bool predict_wind_drift) noexcept;
