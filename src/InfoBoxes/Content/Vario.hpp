#pragma once

#include "Base.hpp"

/* the vario and thermal contents */

class InfoBoxContentThermalRatio : public InfoBoxContent {
public:
  void Update(InfoBoxData &data) noexcept override;
  bool HandleClick() noexcept override;
};

/** The thermal assistant in a box (small, no texts). */
class InfoBoxContentThermalAssistant : public InfoBoxContent {
public:
  void Update(InfoBoxData &data) noexcept override;
  bool HandleClick() noexcept override;
  void OnCustomPaint(Canvas &canvas, const PixelRect &rc) noexcept override;
};

void UpdateInfoBoxVario(InfoBoxData &data) noexcept;
void UpdateInfoBoxVarioNetto(InfoBoxData &data) noexcept;
void UpdateInfoBoxThermal30s(InfoBoxData &data) noexcept;
void UpdateInfoBoxThermalLastAvg(InfoBoxData &data) noexcept;
void UpdateInfoBoxThermalLastGain(InfoBoxData &data) noexcept;
void UpdateInfoBoxThermalLastTime(InfoBoxData &data) noexcept;
void UpdateInfoBoxThermalAllAvg(InfoBoxData &data) noexcept;
void UpdateInfoBoxThermalAvg(InfoBoxData &data) noexcept;
void UpdateInfoBoxThermalGain(InfoBoxData &data) noexcept;
void UpdateInfoBoxThermalTime(InfoBoxData &data) noexcept;
void UpdateInfoBoxNonCirclingClimbRatio(InfoBoxData &data) noexcept;
void UpdateInfoBoxNextLegEqThermal(InfoBoxData &data) noexcept;
