#pragma once

struct InfoBoxPanel;

/* the dialog page lists shared by several types of the table */
namespace InfoBoxPanels {

/** the altitude pages ("Simulator", "Info", "Setup") */
extern const InfoBoxPanel altitude[];

/** the speed simulator page ("Simulator") */
extern const InfoBoxPanel simulator[];

/** the ATC radial pages ("Reference", "Setup") */
extern const InfoBoxPanel atc_radial[];

/** the MacCready pages ("Edit", "Setup") */
extern const InfoBoxPanel maccready[];

/** the active and the standby radio frequency pages ("Edit") */
extern const InfoBoxPanel active_frequency[];
extern const InfoBoxPanel standby_frequency[];
/** the fixed-text page ("Setup") */
extern const InfoBoxPanel custom_text[];

} // namespace InfoBoxPanels
