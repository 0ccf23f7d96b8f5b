#pragma once

/** The log book: the flights of "logbook.csv", newest first.  UI thread. */
void
ShowLogbookDialog();

/** The "Logbook" event: the dialog, or with "rebuild" the rebuild. */
void
InstallLogbookDialogs() noexcept;
