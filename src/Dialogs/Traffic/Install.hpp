#pragma once

/** The traffic list and team code dialogs behind their input events
    and the team InfoBoxes. */
void
InstallTrafficDialogs() noexcept;
