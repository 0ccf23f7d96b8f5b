#pragma once

/** Opens the flight dialogs from the input events and InfoBox panels. */
void
InstallFlightDialogs() noexcept;
