#pragma once

#include "NOAAStore.hpp"

#include <string>

/** The decoded report in the user's units, line by line. */
std::string
FormatDecodedMETAR(const METAR &metar, const ParsedMETAR &parsed);

/** The text of the details dialog: report, code line and TAF. */
std::string
FormatNOAADetails(const NOAAStore::Item &station);
