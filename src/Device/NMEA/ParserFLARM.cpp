// The FLARM sentences of NmeaSentenceParser.  Until their handlers fill
// the FLARM record, these sentences are not handled here, so that the
// device slot passes them on like any unknown sentence.

#include "Parser.hpp"

bool
NmeaSentenceParser::PFLAE(NmeaFieldReader &, NMEAInfo &) noexcept
{
  return false;
}

bool
NmeaSentenceParser::PFLAV(NmeaFieldReader &, NMEAInfo &) noexcept
{
  return false;
}

bool
NmeaSentenceParser::PFLAA(NmeaFieldReader &, NMEAInfo &) noexcept
{
  return false;
}

bool
NmeaSentenceParser::PFLAU(NmeaFieldReader &, NMEAInfo &) noexcept
{
  return false;
}

bool
NmeaSentenceParser::PFLAJ(NmeaFieldReader &, NMEAInfo &) noexcept
{
  return false;
}

bool
NmeaSentenceParser::PFLAQ(NmeaFieldReader &, NMEAInfo &) noexcept
{
  return false;
}

bool
NmeaSentenceParser::PFLAM(NmeaFieldReader &, NMEAInfo &) noexcept
{
  return false;
}
