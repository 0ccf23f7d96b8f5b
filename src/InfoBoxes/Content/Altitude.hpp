#pragma once

#include "Base.hpp"

/* the altitude and terrain contents */

class InfoBoxContentAltitudeGPS : public InfoBoxContentAltitude {
public:
  void Update(InfoBoxData &data) noexcept override;
};

void UpdateInfoBoxAltitudeAGL(InfoBoxData &data) noexcept;
void UpdateInfoBoxTerrainHeight(InfoBoxData &data) noexcept;
void UpdateInfoBoxAltitudeBaro(InfoBoxData &data) noexcept;
void UpdateInfoBoxHeightAboveTakeoff(InfoBoxData &data) noexcept;
void UpdateInfoBoxAltitudeFlightLevel(InfoBoxData &data) noexcept;
void UpdateInfoBoxTerrainCollision(InfoBoxData &data) noexcept;
void UpdateInfoBoxAltitudeAuto(InfoBoxData &data) noexcept;
void UpdateInfoBoxAltitudeIGC(InfoBoxData &data) noexcept;
void UpdateInfoBoxQNH(InfoBoxData &data) noexcept;
