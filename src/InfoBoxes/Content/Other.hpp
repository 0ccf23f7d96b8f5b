#pragma once

#include "Base.hpp"

/* time, team, radio, system and the other contents */

/** A click shows the times in the status dialog. */
class InfoBoxContentTimeFlight : public InfoBoxContent {
public:
  void Update(InfoBoxData &data) noexcept override;
  bool HandleClick() noexcept override;
};

class InfoBoxContentTimeLocal : public InfoBoxContentTimeFlight {
public:
  void Update(InfoBoxData &data) noexcept override;
};

class InfoBoxContentTimeUTC : public InfoBoxContentTimeFlight {
public:
  void Update(InfoBoxData &data) noexcept override;
};

/** A click opens the team code dialog. */
class InfoBoxContentTeamCode : public InfoBoxContent {
public:
  void Update(InfoBoxData &data) noexcept override;
  bool HandleClick() noexcept override;
};

class InfoBoxContentTeamBearing : public InfoBoxContentTeamCode {
public:
  void Update(InfoBoxData &data) noexcept override;
};

class InfoBoxContentTeamBearingDiff : public InfoBoxContentTeamCode {
public:
  void Update(InfoBoxData &data) noexcept override;
};

class InfoBoxContentTeamDistance : public InfoBoxContentTeamCode {
public:
  void Update(InfoBoxData &data) noexcept override;
};

/** Its dialog steps the channel ("Edit"). */
class InfoBoxContentActiveRadioFrequency : public InfoBoxContent {
public:
  void Update(InfoBoxData &data) noexcept override;
  const InfoBoxPanel *GetDialogContent() noexcept override;
};

class InfoBoxContentStandbyRadioFrequency : public InfoBoxContent {
public:
  void Update(InfoBoxData &data) noexcept override;
  const InfoBoxPanel *GetDialogContent() noexcept override;
};

class InfoBoxContentTransponderCode : public InfoBoxContent {
public:
  void Update(InfoBoxData &data) noexcept override;
};

/** A click shows the system page of the status dialog. */
class InfoBoxContentNbrSat : public InfoBoxContent {
public:
  void Update(InfoBoxData &data) noexcept override;
  bool HandleClick() noexcept override;
};

/** The title, value and comment the pilot wrote for this box. */
class InfoBoxContentCustomText : public InfoBoxContent {
public:
  void Update(InfoBoxData &data) noexcept override;
  const InfoBoxPanel *GetDialogContent() noexcept override;
};

void UpdateInfoBoxBattery(InfoBoxData &data) noexcept;
void UpdateInfoBoxCPULoad(InfoBoxData &data) noexcept;
void UpdateInfoBoxFreeRAM(InfoBoxData &data) noexcept;
void UpdateInfoBoxExperimental(InfoBoxData &data) noexcept;
void UpdateInfoBoxHeartRate(InfoBoxData &data) noexcept;
void UpdateInfoBoxCHT(InfoBoxData &data) noexcept;
void UpdateInfoBoxEGT(InfoBoxData &data) noexcept;
void UpdateInfoBoxRPM(InfoBoxData &data) noexcept;
void UpdateInfoBoxSpO2(InfoBoxData &data) noexcept;
void UpdateInfoBoxPage(InfoBoxData &data) noexcept;
void UpdateInfoBoxSpeedToFlySwitch(InfoBoxData &data) noexcept;
void UpdateInfoBoxBugs(InfoBoxData &data) noexcept;
