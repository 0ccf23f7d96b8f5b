#pragma once

struct ComputerSettings;

/*
 * The flight settings the pilot changes in flight: each takes its value
 * in system units, recomputes the polar once, pushes the settings and,
 * with @p send, hands the value to every instrument.  Called by the
 * flight setup, the status and the altitude panels and the shell.
 */
namespace FlightSettingActions {

/** Switches auto MacCready off (stored as "AutoMc" = "0") first. */
void
SetMacCready(ComputerSettings &settings, double mc, bool send);

void
SetCrewMass(ComputerSettings &settings, double kg, bool send);

void
SetBallastLitres(ComputerSettings &settings, double litres, bool send);

/** Stores the QNH, stamped valid now, and passes the settings on. */
void
SetQNH(ComputerSettings &settings, double hpa, bool send);

/** Hands the settings to the map and the device blackboard. */
void
SendComputerSettings();

} // namespace FlightSettingActions
