#pragma once

namespace UI {

/**
 * How many events the UI thread's loops dispatched so far: a change shows
 * that a loop (the main one or a dialog's) ran in the meantime.
 */
unsigned long
GetEventLoopTurns() noexcept;

} // namespace UI
