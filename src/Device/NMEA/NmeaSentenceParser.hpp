#pragma once

struct NMEAInfo;
class NmeaFieldReader;

/**
 * The generic parser of one device slot: recognises the standard NMEA
 * sentences (GGA, RMC, GSA, GLL, HDM, MWV of any talker), LK8EX1, PTAS1,
 * PGRMZ and the FLARM sentences, and stores what they carry into the
 * slot's NMEAInfo, each value stamped with the record's clock.  Sentences
 * without a valid checksum are ignored.
 *
 * The caller holds the device blackboard lock.
 */
class NmeaSentenceParser {
public:
  /** The time of day (seconds since midnight UTC) of the last time field. */
  double last_time = 0;

  /** Copied into GPSState::real with each fix; false for simulators. */
  bool real = true;

  /** Correct altitudes with the built-in geoid model. */
  bool use_geoid = true;

  /**
   * @return true if the sentence was recognised and handled
   */
  bool ParseLine(const char *line, NMEAInfo &info) noexcept;

  /**
   * Whether the time of day @p t is not older than the last one; a wrap
   * past midnight counts as advancing.  An accepted time is stored into
   * @p info.  A single step back is rejected once: the next time at or
   * after @p t is accepted again.
   */
  bool TimeHasAdvanced(double t, NMEAInfo &info) noexcept;

private:
  bool GGA(NmeaFieldReader &line, NMEAInfo &info) noexcept;
  bool RMC(NmeaFieldReader &line, NMEAInfo &info) noexcept;
  bool GLL(NmeaFieldReader &line, NMEAInfo &info) noexcept;
  bool GSA(NmeaFieldReader &line, NMEAInfo &info) noexcept;
  bool HDM(NmeaFieldReader &line, NMEAInfo &info) noexcept;
  bool MWV(NmeaFieldReader &line, NMEAInfo &info) noexcept;
  bool PGRMZ(NmeaFieldReader &line, NMEAInfo &info) noexcept;
  bool PTAS1(NmeaFieldReader &line, NMEAInfo &info) noexcept;
  bool LK8EX1(NmeaFieldReader &line, NMEAInfo &info) noexcept;

  /* the FLARM sentences (ParserFLARM.cpp) */
  bool PFLAE(NmeaFieldReader &line, NMEAInfo &info) noexcept;
  bool PFLAV(NmeaFieldReader &line, NMEAInfo &info) noexcept;
  bool PFLAA(NmeaFieldReader &line, NMEAInfo &info) noexcept;
  bool PFLAU(NmeaFieldReader &line, NMEAInfo &info) noexcept;
  bool PFLAJ(NmeaFieldReader &line, NMEAInfo &info) noexcept;
  bool PFLAQ(NmeaFieldReader &line, NMEAInfo &info) noexcept;
  bool PFLAM(NmeaFieldReader &line, NMEAInfo &info) noexcept;
};
