#pragma once

#include "Base.hpp"

/* task figures, contest, MacCready, ballast and the start gate */

class InfoBoxContentMacCready : public InfoBoxContent {
public:
  void Update(InfoBoxData &data) noexcept override;
  const InfoBoxPanel *GetDialogContent() noexcept override;
};

/** Contest distance; a click opens the contest analysis page. */
class InfoBoxContentContest : public InfoBoxContent {
public:
  void Update(InfoBoxData &data) noexcept override;
  bool HandleClick() noexcept override;
};

class InfoBoxContentContestSpeed : public InfoBoxContentContest {
public:
  void Update(InfoBoxData &data) noexcept override;
};

/** A click opens the flight setup. */
class InfoBoxContentBallast : public InfoBoxContent {
public:
  void Update(InfoBoxData &data) noexcept override;
  bool HandleClick() noexcept override;
};

/** The countdown to the start gate; a click shows the rules. */
class InfoBoxContentStartOpen : public InfoBoxContent {
public:
  void Update(InfoBoxData &data) noexcept override;
  bool HandleClick() noexcept override;
};

/** The time to reach the start and the gate then. */
class InfoBoxContentStartOpenArrival : public InfoBoxContentStartOpen {
public:
  void Update(InfoBoxData &data) noexcept override;
};

void UpdateInfoBoxTaskSpeed(InfoBoxData &data) noexcept;
void UpdateInfoBoxFinalDistance(InfoBoxData &data) noexcept;
void UpdateInfoBoxTaskAATime(InfoBoxData &data) noexcept;
void UpdateInfoBoxTaskAADistanceMax(InfoBoxData &data) noexcept;
void UpdateInfoBoxTaskAADistanceMin(InfoBoxData &data) noexcept;
void UpdateInfoBoxTaskAASpeedMax(InfoBoxData &data) noexcept;
void UpdateInfoBoxTaskAASpeedMin(InfoBoxData &data) noexcept;
void UpdateInfoBoxSpeedMacCready(InfoBoxData &data) noexcept;
void UpdateInfoBoxFinalETE(InfoBoxData &data) noexcept;
void UpdateInfoBoxFinalETA(InfoBoxData &data) noexcept;
void UpdateInfoBoxTaskAADistance(InfoBoxData &data) noexcept;
void UpdateInfoBoxTaskAASpeed(InfoBoxData &data) noexcept;
void UpdateInfoBoxTaskSpeedInstant(InfoBoxData &data) noexcept;
void UpdateInfoBoxTaskSpeedAchieved(InfoBoxData &data) noexcept;
void UpdateInfoBoxTaskAATimeDelta(InfoBoxData &data) noexcept;
void UpdateInfoBoxFinalETEVMG(InfoBoxData &data) noexcept;
void UpdateInfoBoxTaskSpeedHour(InfoBoxData &data) noexcept;
void UpdateInfoBoxTaskAATDeltaOrETA(InfoBoxData &data) noexcept;
void UpdateInfoBoxTaskSpeedEst(InfoBoxData &data) noexcept;
void UpdateInfoBoxTaskSpeedLeg(InfoBoxData &data) noexcept;
void UpdateInfoBoxWaterBallast(InfoBoxData &data) noexcept;
void UpdateInfoBoxStartHeight(InfoBoxData &data) noexcept;
