#pragma once

class Airspaces;
class AtmosphericPressure;
class OperationEnvironment;
class Path;

/**
 * Fills the database from the files of the profile's "AirspaceFileList"
 * and from "airspace.txt" in the map file, then optimises it and applies
 * @p qnh.  When nothing could be read the database is cleared.  Errors
 * are logged and handed to the environment; loading goes on with the
 * next file.
 */
void
ReadAirspace(Airspaces &airspaces, AtmosphericPressure qnh,
             OperationEnvironment &env) noexcept;

/**
 * Reads one airspace file (not optimised).  Records with errors are
 * skipped and reported; the file still counts as read.
 *
 * @return true when the file was read to its end
 */
bool
ReadAirspaceFileWithProgress(Airspaces &airspaces, Path path,
                             OperationEnvironment &env) noexcept;
