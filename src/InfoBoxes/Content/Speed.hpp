#pragma once

#include "Base.hpp"

class Angle;
struct WindArrowLook;

/* speeds, attitude, wind and weather */

/** V GND and Track: the speed simulator page while simulating. */
class InfoBoxContentSpeedGround : public InfoBoxContent {
public:
  void Update(InfoBoxData &data) noexcept override;
  const InfoBoxPanel *GetDialogContent() noexcept override;
};

class InfoBoxContentTrack : public InfoBoxContent {
public:
  void Update(InfoBoxData &data) noexcept override;
  const InfoBoxPanel *GetDialogContent() noexcept override;
};

/** The attitude indicator; paints nothing until the painter exists. */
class InfoBoxContentHorizon : public InfoBoxContent {
public:
  void Update(InfoBoxData &data) noexcept override;
  void OnCustomPaint(Canvas &canvas, const PixelRect &rc) noexcept override;
};

class InfoBoxContentWindSpeed : public InfoBoxContentWind {
public:
  void Update(InfoBoxData &data) noexcept override;
};

class InfoBoxContentWindBearing : public InfoBoxContentWind {
public:
  void Update(InfoBoxData &data) noexcept override;
};

class InfoBoxContentHeadWind : public InfoBoxContentWind {
public:
  void Update(InfoBoxData &data) noexcept override;
};

class InfoBoxContentHeadWindSimplified : public InfoBoxContentWind {
public:
  void Update(InfoBoxData &data) noexcept override;
};

class InfoBoxContentWindArrow : public InfoBoxContentWind {
public:
  void Update(InfoBoxData &data) noexcept override;
  void OnCustomPaint(Canvas &canvas, const PixelRect &rc) noexcept override;
};

class InfoBoxContentTemperature : public InfoBoxContent {
public:
  void Update(InfoBoxData &data) noexcept override;
  bool HandleClick() noexcept override;
};

class InfoBoxContentHumidity : public InfoBoxContent {
public:
  void Update(InfoBoxData &data) noexcept override;
  bool HandleClick() noexcept override;
};

class InfoBoxContentTemperatureForecast : public InfoBoxContent {
public:
  void Update(InfoBoxData &data) noexcept override;
  bool HandleClick() noexcept override;
};

void UpdateInfoBoxSpeedIndicated(InfoBoxData &data) noexcept;
void UpdateInfoBoxSpeed(InfoBoxData &data) noexcept;
void UpdateInfoBoxGLoad(InfoBoxData &data) noexcept;
void UpdateInfoBoxSpeedDolphin(InfoBoxData &data) noexcept;
void UpdateInfoBoxCircleDiameter(InfoBoxData &data) noexcept;
void UpdateInfoBoxHeading(InfoBoxData &data) noexcept;
void UpdateInfoBoxWindSpeedLive(InfoBoxData &data) noexcept;
void UpdateInfoBoxWindBearingLive(InfoBoxData &data) noexcept;
void UpdateInfoBoxWindInternal(InfoBoxData &data) noexcept;
void UpdateInfoBoxWindZigZag(InfoBoxData &data) noexcept;

/**
 * The wind arrow of an InfoBox in @p rc: @p wind_speed in m/s, @p angle
 * the wind bearing relative to the heading.
 */
void
DrawInfoBoxWindArrow(Canvas &canvas, const WindArrowLook &look,
                     const PixelRect &rc, double wind_speed, Angle angle,
                     unsigned style) noexcept;
