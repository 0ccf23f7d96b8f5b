#pragma once

#include "Foundation/Util/Hook.hpp"
#include "Foundation/Util/RadioFrequency.hpp"

#include <cstdint>

struct ComputerSettings;
class DeviceSettingsPort;

/*
 * Settings changed often in flight.  Each action updates the UI copy of
 * the computer settings, recomputes the glide polar, pushes the settings
 * to the calculation thread and, when @p send is set, sends the value to
 * every instrument.  A value that came from an instrument is applied with
 * send false so that it does not bounce between instruments.
 */
namespace SettingsActions {

/** The device manager; nullptr (the default) sends nothing. */
extern Hook<DeviceSettingsPort *()> GetDeviceSettingsPort;

/** Hands the settings to the task manager and the calculation thread;
    the default does nothing. */
extern Hook<void(const ComputerSettings &)> PushComputerSettings;

/** Notes that the computer settings changed (for saving and listeners);
    the default does nothing. */
extern Hook<void()> MarkComputerSettingsChanged;

/**
 * Stores the active radio frequency and its name (nullptr for none) in
 * the settings, marks the settings changed and, when @p send is set,
 * hands both to every instrument.  The default does exactly that; the
 * shell may install its own.
 */
// The shell installs its own, which also refreshes the InfoBoxes.
extern Hook<void(ComputerSettings &settings, RadioFrequency frequency,
                 const char *name, bool send)> SetActiveFrequency;

/** The same for the standby frequency. */
// The shell installs its own, which also refreshes the InfoBoxes.
extern Hook<void(ComputerSettings &settings, RadioFrequency frequency,
                 const char *name, bool send)> SetStandbyFrequency;

void
SetMacCready(ComputerSettings &settings, double mc, bool send);

/** @param fraction of the maximum ballast */
void
SetBallast(ComputerSettings &settings, double fraction, bool send);

void
SetBugs(ComputerSettings &settings, double bugs, bool send);

void
SetEmptyMass(ComputerSettings &settings, double mass, bool send);

void
SetMaxTakeoffMass(ComputerSettings &settings, double mass, bool send);

void
SetTransponderCode(ComputerSettings &settings, unsigned code, bool send);

void
SetTransponderMode(ComputerSettings &settings, std::uint8_t mode);

/**
 * Asks every radio to exchange its active and standby frequency; without
 * @p send nothing happens.
 */
void
ExchangeRadioFrequencies(bool send);

/** Dumping turns on only with ballast on board and a dump time. */
void
SetBallastDumping(ComputerSettings &settings, bool on);

} // namespace SettingsActions
