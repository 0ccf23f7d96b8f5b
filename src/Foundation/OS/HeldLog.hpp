#pragma once

/*
 * A start that cannot open its window must leave no data folder behind,
 * not even for its log: between these calls the process log keeps its
 * lines in memory (at most 1000; later ones go to standard error).
 */

void
HoldProcessLog() noexcept;

/** Ends HoldProcessLog(): the kept lines go to the log file
    (@p to_file) or to standard error. */
void
ReleaseProcessLog(bool to_file) noexcept;
