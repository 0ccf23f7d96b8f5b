#pragma once

/**
 * Makes the main window build the gauges (the floating FLARM radar and
 * thermal assistant, the pages "TA", "Horizon" and "Vario", the vario
 * gauge) and connects the gauges to the input events and pages.
 */
void
InstallGauges() noexcept;
