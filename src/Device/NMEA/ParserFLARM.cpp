// The FLARM sentences of NmeaSentenceParser: each fills its part of the
// slot's FLARM record (see Device/FLARM/FlarmSentences.hpp) and counts as
// handled, also when a field check made it ignore the sentence.

#include "NmeaSentenceParser.hpp"
#include "FieldReader.hpp"
#include "Device/FLARM/FlarmDatabases.hpp"
#include "Device/FLARM/FlarmSentences.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <exception>

bool
NmeaSentenceParser::PFLAE(NmeaFieldReader &line, NMEAInfo &info) noexcept
{
  ParsePFLAE(line, info.flarm.error, info.clock);
  return true;
}

bool
NmeaSentenceParser::PFLAV(NmeaFieldReader &line, NMEAInfo &info) noexcept
{
  ParsePFLAV(line, info.flarm.version, info.clock);
  return true;
}

bool
NmeaSentenceParser::PFLAA(NmeaFieldReader &line, NMEAInfo &info) noexcept
{
  ParsePFLAA(line, info.flarm.traffic, info.clock);
  return true;
}

bool
NmeaSentenceParser::PFLAU(NmeaFieldReader &line, NMEAInfo &info) noexcept
{
  ParsePFLAU(line, info.flarm.status, info.clock);
  return true;
}

bool
NmeaSentenceParser::PFLAJ(NmeaFieldReader &line, NMEAInfo &info) noexcept
{
  ParsePFLAJ(line, info.flarm.state, info.clock);
  return true;
}

bool
NmeaSentenceParser::PFLAQ(NmeaFieldReader &line, NMEAInfo &info) noexcept
{
  ParsePFLAQ(line, info.flarm.progress, info.clock);
  return true;
}

bool
NmeaSentenceParser::PFLAM(NmeaFieldReader &line, NMEAInfo &) noexcept
{
  try {
    if (const auto message = ParsePFLAM(line))
      UpdateFlarmMessaging(*message);
  } catch (...) {
    /* out of memory: the message is lost, the line still counts */
    LogError(std::current_exception());
  }

  return true;
}
