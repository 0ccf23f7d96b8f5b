#pragma once

/** Start-up: the XC Therm pages' overlay follows page switching and
    reaches the main window's map. */
void
RegisterXCThermOverlay();

/** Once the online services exist: the first page, applied before
    them, fetches what it lacks. */
void
AttachXCThermOverlay() noexcept;

/** Shutdown: the overlay, its stash and the hooks go. */
void
DeinstallXCThermOverlay() noexcept;
