#pragma once

/** The cockpit switches the instruments report, read-only. */
void
dlgSwitchesShowModal();
