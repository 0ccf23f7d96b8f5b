#pragma once

/** The translated markdown page that explains the map gestures. */
const char *
GetGestureHelpText() noexcept;

void
dlgGestureHelpShowModal();
