#pragma once

#include "Geodata/Airspace/AirspaceParser.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Foundation/IO/BufferedReader.hpp"
#include "Foundation/IO/MemoryReader.hpp"
#include "Foundation/Util/Exception.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace AirspaceTest {

/** What one parse gave: the database (optimised) and the errors' texts. */
struct Parsed {
  Airspaces airspaces;
  std::vector<std::string> errors;
  unsigned skipped = 0;

  /** the indexed airspaces sorted by name (the index order is its own) */
  std::vector<ConstAirspacePtr> All() const {
    std::vector<ConstAirspacePtr> v;
    for (const Airspace &a : airspaces.QueryAll())
      v.push_back(a.GetAirspacePtr());
    std::sort(v.begin(), v.end(), [](const auto &a, const auto &b) {
      return a->GetName() < b->GetName();
    });
    return v;
  }

  /** the airspace of that name; null when there is none or several */
  ConstAirspacePtr Find(std::string_view name) const {
    ConstAirspacePtr found;
    for (const Airspace &a : airspaces.QueryAll()) {
      if (a.GetAirspace().GetName() == name) {
        if (found != nullptr)
          return nullptr;
        found = a.GetAirspacePtr();
      }
    }
    return found;
  }
};

/** Parses a text; a whole-file error is thrown. */
inline void
ParseText(Parsed &result, std::string_view text)
{
  MemoryReader reader(text.data(), text.size());
  BufferedReader buffered(reader);
  result.skipped = AirspaceParser::Parse(result.airspaces, buffered,
                                         [&result](std::exception_ptr e) {
                                           result.errors.push_back(GetFullMessage(e));
                                         });
  result.airspaces.Optimise();
}

/** A point from latitude and longitude in degrees, as the files give them. */
inline GeoPoint
FromDegrees(double lat, double lon)
{
  return GeoPoint::FromDegrees(lon, lat);
}

} // namespace AirspaceTest
