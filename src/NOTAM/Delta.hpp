#pragma once

#include "NOTAMClient.hpp"

#include <boost/json/value.hpp>

#include <string>
#include <vector>

/**
 * Bringing the stored NOTAM payload and list up to date from a delta
 * answer.  Pure functions on the caller's values; none throws for
 * malformed input.
 */
namespace NOTAMDelta {

/** Is @p payload an object with an "items" array? */
[[gnu::pure]]
bool
IsApiResponseValid(const boost::json::value &payload) noexcept;

/** The id at properties.coreNOTAMData.notam.id, when it is a non-empty
    text. */
bool
GetNotamIdFromItem(const boost::json::value &item, std::string &id);

/**
 * Drops the items whose id was removed or comes again in @p delta's
 * "items", then appends those items; "totalCount", when present, is
 * rewritten.  Items without a readable id are never dropped.
 *
 * @return false (nothing changed) when @p payload has no "items" array
 * or either value is no object
 */
bool
ApplyDeltaToApi(boost::json::value &payload, const boost::json::value &delta,
                const std::vector<std::string> &removed_ids);

/** The same for the parsed list: every record of a removed or changed
    id goes, the delta's records are appended. */
void
ApplyDeltaToNOTAMs(std::vector<NOTAM> &notams,
                   const NOTAMClient::NOTAMResponse &delta,
                   const std::vector<std::string> &removed_ids);

} // namespace NOTAMDelta

/** The id → "lastUpdated" map for a delta request; the first record of
    an id wins, records without either are left out. */
KnownNOTAMMap
BuildKnownNotamIds(const std::vector<NOTAM> &notams);
