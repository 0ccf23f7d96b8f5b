#pragma once

#include <exception>

/** The program: command line, then the restart loop; the exit code. */
int
ZeplorMain(int argc, char **argv);

/**
 * The restart loop over the parsed command line: passes of set-up,
 * Startup(), the main loop and Shutdown() until no restart is asked.
 */
int
RunRestartLoop();

/**
 * Installs every hook that the program implements, once, before the
 * restart loop starts any thread (ZeplorMain() and the end-to-end
 * tests).
 */
void
InstallProgramHooks() noexcept;

/** Writes the exception and its nested ones to standard error. */
void
PrintException(std::exception_ptr ep) noexcept;
