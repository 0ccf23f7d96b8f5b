#pragma once

#include "Device/NMEA/Checksum.hpp"
#include "Device/NMEA/NmeaSentenceParser.hpp"
#include "FlightData/NMEAInfo.hpp"

#include <cstdio>
#include <string>
#include <string_view>

namespace ParserTest {

/* "$" + body + "*XX" */
inline std::string
Sentence(std::string_view body)
{
  char checksum[8];
  std::snprintf(checksum, sizeof(checksum), "*%02X", NmeaChecksum(body));
  return "$" + std::string{body} + checksum;
}

/** A parser and the record it fills, with a known clock. */
struct ParserFixture {
  NmeaSentenceParser parser;
  NMEAInfo info;

  ParserFixture() {
    info.Reset();
    info.clock = 1000;
  }

  bool Parse(std::string_view body) {
    return parser.ParseLine(Sentence(body).c_str(), info);
  }

  const FlarmData &Flarm() const {
    return info.flarm;
  }
};

} // namespace ParserTest
