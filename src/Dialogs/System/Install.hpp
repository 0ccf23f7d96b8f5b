#pragma once

/** The exit dialog for the close request and "Exit", the lock box for
    "LockScreen". */
void
InstallSystemDialogs() noexcept;
