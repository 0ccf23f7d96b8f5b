#pragma once

/** The data management dialog for "DataManagement" and what it opens
    of the dialogs above the storage library. */
void
InstallStorageDialogs() noexcept;
