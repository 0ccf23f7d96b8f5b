#pragma once

class FileMultiSelectWidget;

/**
 * "Export" of the flight list: the selected files into
 * "zeplor_flights" on the last storage location (picked when there is
 * none yet) under a progress dialog, then the result.
 */
void
ExportFlights(FileMultiSelectWidget &list);
