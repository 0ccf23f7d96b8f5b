#pragma once

#include "Foundation/Util/Hook.hpp"

class NOTAMGlue;

/* What the dialogs above the shell attach to the NOTAM glue for the
   life of the program. */

/** Start-up, right after the NOTAM glue was created: attach the load
    messages to @p glue.  Default: nothing, loads are not announced. */
// Installed by the dialogs: a NOTAMMessageListener in a process-wide slot.
inline Hook<void(NOTAMGlue &glue)> attach_notam_messages{[](NOTAMGlue &) {}};

/** Shutdown, before the online services stop: remove what
    attach_notam_messages attached.  Default: nothing. */
// Installed by the dialogs: deletes the NOTAMMessageListener.
inline Hook<void()> detach_notam_messages{[] {}};
