#pragma once

#include <memory>

class Widget;

/**
 * The pc_met account: user name and password (kept through the
 * credential store, masked).  With @p forecast_temperature_row, the
 * "Max. temp. from forecast" switch as well (the configuration dialog's
 * "Flugwetter (pc_met)" page; the weather dialog's login passes false).
 */
std::unique_ptr<Widget>
CreatePCMetConfigPanel(bool forecast_temperature_row);

/** The configuration dialog's page. */
std::unique_ptr<Widget>
CreatePCMetConfigPage();
