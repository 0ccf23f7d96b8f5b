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

/** the fixed-text page ("Setup") */
extern const InfoBoxPanel custom_text[];

} // namespace InfoBoxPanels
