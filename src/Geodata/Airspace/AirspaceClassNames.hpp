#pragma once

/**
 * The long name of an airspace class ("Danger Area", "Class D", ...) for
 * lists, details and filters; null beyond the table.  The short names are
 * GetAirspaceClassShortName() of the settings records.
 */
[[gnu::const]] const char *
GetAirspaceClassLongName(unsigned airspace_class) noexcept;
