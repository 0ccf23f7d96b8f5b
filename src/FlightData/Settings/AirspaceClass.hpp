#pragma once

#include <cstdint>

/**
 * The airspace class number, in the order of the class table that the
 * airspace files and dialogs use.  The per-class profile keys and the
 * per-class display and warning records are indexed by it.
 */
enum class AirspaceClass : std::uint8_t {
  OTHER = 0,
  RESTRICTED = 1,
  PROHIBITED = 2,
  DANGER = 3,
  CLASSA = 4,
  CLASSB = 5,
  CLASSC = 6,
  CLASSD = 7,
  NOGLIDER = 8,
  CTR = 9,
  WAVE = 10,
  AATASK = 11,
  CLASSE = 12,
  CLASSF = 13,
  TMZ = 14,
  CLASSG = 15,
  MATZ = 16,
  RMZ = 17,
  UNCLASSIFIED = 18,
  TMA = 19,
  TTRA = 20,
  TSA = 21,
  FIR = 22,
  UIR = 23,
  ADIZ = 24,
  ATZ = 25,
  AWY = 26,
  MTR = 27,
  ALERT = 28,
  WARNING = 29,
  PROTECTED = 30,
  HTZ = 31,
  GLIDING_SECTOR = 32,
  TRP = 33,
  TIZ = 34,
  TIA = 35,
  MTA = 36,
  CTA = 37,
  ACC_SECTOR = 38,
  AERIAL_SPORTING_RECREATIONAL = 39,
  OVERFLIGHT_RESTRICTION = 40,
  MRT = 41,
  TFR = 42,
  VFR_SECTOR = 43,
  FIS_SECTOR = 44,
  LTA = 45,
  UTA = 46,
  ASRA = 47,
  NOTAM = 48,
  NOTYPE = 49,
  TRA_TSA = 50,
  TRZ = 51,
  VFR_ROUTE = 52,
};

/** The number of airspace classes. */
constexpr unsigned AIRSPACECLASSCOUNT = 53;

/** The short name of a class ("?", "R", ...); null beyond the table. */
[[gnu::const]] const char *
GetAirspaceClassShortName(unsigned airspace_class) noexcept;
