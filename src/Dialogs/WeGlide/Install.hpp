#pragma once

/**
 * Installs the WeGlide functions in their seams: the input events
 * "UploadIGCFile" and "ExportFlights", the question after recorder
 * downloads and the task manager's "WeGlide" tab.
 */
void
InstallWeGlideDialogs() noexcept;
