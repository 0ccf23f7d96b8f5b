#pragma once

#include "FlightData/FLARM/FlarmId.hpp"

/**
 * The "Traffic" dialog: the received FLARM and online traffic, the
 * friend-coloured and the named contacts, with a competition ID filter.
 * UI thread.
 */
void
ShowTrafficListDialog();

/**
 * Lets the pilot pick one of @p ids (in that order); the chosen id, or
 * the undefined id on "Cancel" or with an empty list.
 */
FlarmId
PickFlarmTraffic(const char *caption, const FlarmId *ids, unsigned count);
