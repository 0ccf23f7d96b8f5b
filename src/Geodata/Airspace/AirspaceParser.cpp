#include "AirspaceParser.hpp"
#include "AirspaceCircle.hpp"
#include "AirspacePolygon.hpp"
#include "Airspaces.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "Foundation/Geo/GeoVector.hpp"
#include "Foundation/IO/BufferedReader.hpp"
#include "Foundation/IO/Latin1Decoder.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/RadioFrequency.hpp"
#include "Foundation/Util/StringCompare.hpp"
#include "Foundation/Util/StringStrip.hpp"
#include "Foundation/Util/TransponderCode.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr double NAUTICAL_MILE = 1852;
constexpr double FOOT = 0.304799999536704;

constexpr bool
IsSpace(char ch) noexcept
{
  return ch != 0 && IsWhitespaceOrNull(ch);
}

constexpr bool
IsDigit(char ch) noexcept
{
  return ch >= '0' && ch <= '9';
}

constexpr bool
IsAlpha(char ch) noexcept
{
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

constexpr char
ToUpper(char ch) noexcept
{
  return ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : ch;
}

/** A read position in one line. */
class Cursor {
  std::string_view rest;

public:
  explicit constexpr Cursor(std::string_view s) noexcept :rest(s) {}

  std::string_view Rest() const noexcept { return rest; }
  bool IsEnd() const noexcept { return rest.empty(); }
  char Peek() const noexcept { return rest.empty() ? 0 : rest.front(); }

  char Next() noexcept {
    if (rest.empty())
      return 0;
    const char ch = rest.front();
    rest.remove_prefix(1);
    return ch;
  }

  void Skip(std::size_t n) noexcept {
    rest.remove_prefix(std::min(n, rest.size()));
  }

  void SkipWhitespace() noexcept {
    while (!rest.empty() && IsWhitespaceOrNull(rest.front()))
      rest.remove_prefix(1);
  }

  /** Skips @p prefix (ASCII letters in any case) if the text starts with it. */
  bool SkipPrefix(std::string_view prefix) noexcept {
    if (!StartsWithIgnoreCase(rest, prefix))
      return false;
    rest.remove_prefix(prefix.size());
    return true;
  }

  /** An optionally signed decimal number with an optional fraction. */
  std::optional<double> ReadDecimal() noexcept {
    uint64_t integer;
    return ReadDecimal(integer);
  }

  /**
   * The same; @p integer is set to the number when it has no fraction, no
   * sign and at most 15 digits, else to UINT64_MAX.
   */
  std::optional<double> ReadDecimal(uint64_t &integer) noexcept {
    integer = UINT64_MAX;
    std::size_t i = 0;
    bool negative = false;
    if (i < rest.size() && (rest[i] == '-' || rest[i] == '+')) {
      negative = rest[i] == '-';
      ++i;
    }

    /* the digits as one integer and the number of them after the point */
    uint64_t mantissa = 0;
    unsigned digits = 0, fraction_digits = 0;
    while (i < rest.size() && IsDigit(rest[i])) {
      mantissa = mantissa * 10 + unsigned(rest[i] - '0');
      ++i;
      ++digits;
    }

    if (i < rest.size() && rest[i] == '.') {
      ++i;
      while (i < rest.size() && IsDigit(rest[i])) {
        mantissa = mantissa * 10 + unsigned(rest[i] - '0');
        ++i;
        ++digits;
        ++fraction_digits;
      }
    }

    if (digits == 0)
      return std::nullopt;

    double value;
    if (digits <= 15) {
      /* both exact: the quotient is rounded correctly */
      static constexpr double powers[] = {
        1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
        1e12, 1e13, 1e14, 1e15,
      };
      if (fraction_digits == 0) {
        /* the same as dividing by 1 */
        value = double(mantissa);
        if (rest[0] != '+' && rest[0] != '-')
          integer = mantissa;
      } else
        value = double(mantissa) / powers[fraction_digits];
      if (negative)
        value = -value;
    } else {
      /* long numbers: the library's correctly rounded conversion of the
         digits checked above (it takes no '+') */
      const char *first = rest.data() + (rest[0] == '+');
      const auto [end, error] = std::from_chars(first, rest.data() + i, value,
                                                std::chars_format::fixed);
      if (error != std::errc{} || end != rest.data() + i)
        return std::nullopt;
    }

    rest.remove_prefix(i);
    return value;
  }

  std::optional<uint64_t> ReadUnsigned() noexcept {
    std::size_t i = 0;
    uint64_t value = 0;
    while (i < rest.size() && IsDigit(rest[i])) {
      if (value > 100000000000ULL)
        return std::nullopt;
      value = value * 10 + unsigned(rest[i] - '0');
      ++i;
    }

    if (i == 0)
      return std::nullopt;

    rest.remove_prefix(i);
    return value;
  }
};

[[noreturn]] void
Fail(const char *message)
{
  throw std::runtime_error(message);
}

/* values */

/** A radius in nautical miles, as metres. */
double
ReadRadius(Cursor &c)
{
  c.SkipWhitespace();
  const auto value = c.ReadDecimal();
  if (!value || !(*value > 0) || *value > 1000)
    Fail("Bad radius");
  return *value * NAUTICAL_MILE;
}

/** A DA angle in degrees 0..361, as a bearing. */
Angle
ReadArcAngle(Cursor &c)
{
  c.SkipWhitespace();
  const auto value = c.ReadDecimal();
  if (!value || *value < 0 || *value > 361)
    Fail("Bad angle");
  return Angle::Degrees(*value).AsBearing();
}

/** n / divisor for n = 0 ... 60, each the quotient that the division gives */
template<unsigned divisor>
constexpr auto
MakeQuotients() noexcept
{
  std::array<double, 61> q{};
  for (unsigned n = 0; n < q.size(); ++n)
    q[n] = double(n) / divisor;
  return q;
}

constexpr auto by_60 = MakeQuotients<60>();
constexpr auto by_3600 = MakeQuotients<3600>();

/** Degrees with optional ":minutes" and ":seconds", each with decimals. */
double
ReadOpenAirAngle(Cursor &c, double max_degrees)
{
  c.SkipWhitespace();
  const auto degrees = c.ReadDecimal();
  if (!degrees || *degrees < 0)
    Fail("Bad angle");

  /* whole minutes and seconds (nearly all of them) from a table instead
     of a division: the same values */
  double value = *degrees;
  if (c.Peek() == ':') {
    c.Skip(1);
    uint64_t integer;
    const auto minutes = c.ReadDecimal(integer);
    if (!minutes || *minutes < 0 || *minutes > 60)
      Fail("Bad angle");
    value += integer < by_60.size() ? by_60[integer] : *minutes / 60;

    if (c.Peek() == ':') {
      c.Skip(1);
      const auto seconds = c.ReadDecimal(integer);
      if (!seconds || *seconds < 0 || *seconds > 60)
        Fail("Bad angle");
      value += integer < by_3600.size() ? by_3600[integer] : *seconds / 3600;
    }
  }

  if (value > max_degrees)
    Fail("Bad angle");
  return value;
}

GeoPoint
ReadOpenAirCoordinate(Cursor &c)
{
  double latitude = ReadOpenAirAngle(c, 91);
  c.SkipWhitespace();
  switch (ToUpper(c.Next())) {
  case 'N':
    break;
  case 'S':
    latitude = -latitude;
    break;
  default:
    Fail("N or S expected");
  }

  double longitude = ReadOpenAirAngle(c, 181);
  c.SkipWhitespace();
  switch (ToUpper(c.Next())) {
  case 'E':
    break;
  case 'W':
    longitude = -longitude;
    break;
  default:
    Fail("W or E expected");
  }

  return GeoPoint::FromDegrees(longitude, latitude).Normalize();
}

/** DDMMSS (or DDDMMSS) as degrees. */
double
ReadTNPAngle(Cursor &c, unsigned max_degrees)
{
  const auto value = c.ReadUnsigned();
  if (!value)
    Fail("Bad angle");

  const uint64_t degrees = *value / 10000;
  const uint64_t minutes_seconds = *value % 10000;
  const uint64_t seconds = *value % 100;
  if (degrees > max_degrees || minutes_seconds >= 6000 || seconds >= 60)
    Fail("Bad angle");

  return double(degrees) + double(minutes_seconds / 100) / 60 +
    double(seconds) / 3600;
}

GeoPoint
ReadTNPCoordinate(Cursor &c)
{
  bool south;
  switch (ToUpper(c.Next())) {
  case 'N':
    south = false;
    break;
  case 'S':
    south = true;
    break;
  default:
    Fail("N or S expected");
  }

  double latitude = ReadTNPAngle(c, 91);
  if (south)
    latitude = -latitude;

  c.SkipWhitespace();

  bool west;
  switch (ToUpper(c.Next())) {
  case 'E':
    west = false;
    break;
  case 'W':
    west = true;
    break;
  default:
    Fail("W or E expected");
  }

  double longitude = ReadTNPAngle(c, 181);
  if (west)
    longitude = -longitude;

  return GeoPoint::FromDegrees(longitude, latitude).Normalize();
}

} // namespace

std::optional<AirspaceAltitude>
ParseAirspaceAltitude(std::string_view &text,
                      const AirspaceAltitudeOptions &options) noexcept
{
  enum class Reference { MSL, AGL, SURFACE, FLIGHT_LEVEL, STD, UNLIMITED };

  Reference reference = Reference::MSL;
  bool feet = true;
  double value = 0;

  Cursor c(text);
  while (true) {
    c.SkipWhitespace();
    if (c.IsEnd())
      break;

    if (IsDigit(c.Peek())) {
      if (const auto v = c.ReadDecimal())
        value = *v;
      else if (options.strict) {
        text = c.Rest();
        return std::nullopt;
      } else
        c.Skip(1);
    } else if (c.SkipPrefix("GND") || c.SkipPrefix("AGL"))
      reference = Reference::AGL;
    else if (c.SkipPrefix("SFC"))
      reference = Reference::SURFACE;
    else if (c.SkipPrefix("FL"))
      reference = Reference::FLIGHT_LEVEL;
    else if (c.SkipPrefix("FT"))
      feet = true;
    else if (c.SkipPrefix("MSL") ||
             (options.accept_amsl && c.SkipPrefix("AMSL")))
      reference = Reference::MSL;
    else if (ToUpper(c.Peek()) == 'M' && !IsAlpha(c.Rest().size() > 1 ? c.Rest()[1] : 0)) {
      /* only a lone "M": "(Mon-Fri)" is no unit */
      c.Skip(1);
      feet = false;
    } else if (c.SkipPrefix("STD"))
      reference = Reference::STD;
    else if (c.SkipPrefix("UNL"))
      reference = Reference::UNLIMITED;
    else if (options.strict) {
      text = c.Rest();
      return std::nullopt;
    } else
      c.Skip(1);
  }

  text = c.Rest();

  switch (reference) {
  case Reference::FLIGHT_LEVEL:
    return AirspaceAltitude::FlightLevel(value);

  case Reference::UNLIMITED:
    return AirspaceAltitude::MSL(options.unlimited_altitude);

  case Reference::SURFACE:
    /* just below the ground, so that it is below every aircraft */
    return AirspaceAltitude{0, 0, -1, AltitudeDatum::AGL};

  case Reference::MSL:
  case Reference::AGL:
  case Reference::STD:
    break;
  }

  if (feet)
    value *= FOOT;

  switch (reference) {
  case Reference::AGL:
    return AirspaceAltitude::AGL(value);

  case Reference::STD:
    return AirspaceAltitude{value, value * 0.032808399, 0, AltitudeDatum::STD};

  default:
    return AirspaceAltitude::MSL(value);
  }
}

namespace {

/**
 * An OpenAir or TNP altitude: numbers and keywords in any order; the last
 * number and the last reference keyword count.  Never fails: unknown
 * characters are skipped and an empty text is 0 ft above mean sea level.
 */
AirspaceAltitude
ReadAltitude(std::string_view text) noexcept
{
  return *ParseAirspaceAltitude(text, {});
}

/* class tables */

struct ClassName {
  const char *name;
  AirspaceClass value;
};

constexpr ClassName openair_classes[] = {
  {"R", AirspaceClass::RESTRICTED},
  {"Q", AirspaceClass::DANGER},
  {"P", AirspaceClass::PROHIBITED},
  {"CTR", AirspaceClass::CTR},
  {"A", AirspaceClass::CLASSA},
  {"B", AirspaceClass::CLASSB},
  {"C", AirspaceClass::CLASSC},
  {"D", AirspaceClass::CLASSD},
  {"GP", AirspaceClass::NOGLIDER},
  {"W", AirspaceClass::WAVE},
  {"E", AirspaceClass::CLASSE},
  {"F", AirspaceClass::CLASSF},
  {"TMZ", AirspaceClass::TMZ},
  {"G", AirspaceClass::CLASSG},
  {"RMZ", AirspaceClass::RMZ},
  {"MATZ", AirspaceClass::MATZ},
  {"GSEC", AirspaceClass::GLIDING_SECTOR},
  {"UNC", AirspaceClass::UNCLASSIFIED},
  {"RESTRICTED", AirspaceClass::RESTRICTED},
  {"TMA", AirspaceClass::TMA},
  {"TRA", AirspaceClass::TTRA},
  {"TSA", AirspaceClass::TSA},
  {"FIR", AirspaceClass::FIR},
  {"UIR", AirspaceClass::UIR},
  {"ADIZ", AirspaceClass::ADIZ},
  {"ATZ", AirspaceClass::ATZ},
  {"AWY", AirspaceClass::AWY},
  {"MTR", AirspaceClass::MTR},
  {"ALERT", AirspaceClass::ALERT},
  {"WARNING", AirspaceClass::WARNING},
  {"PROTECTED", AirspaceClass::PROTECTED},
  {"HTZ", AirspaceClass::HTZ},
  {"TRP", AirspaceClass::TRP},
  {"TIZ", AirspaceClass::TIZ},
  {"TIA", AirspaceClass::TIA},
  {"MTA", AirspaceClass::MTA},
  {"CTA", AirspaceClass::CTA},
  {"ACCSEC", AirspaceClass::ACC_SECTOR},
  {"AERIAL_SPORTING_RECREATIONAL", AirspaceClass::AERIAL_SPORTING_RECREATIONAL},
  {"ASRA", AirspaceClass::AERIAL_SPORTING_RECREATIONAL},
  {"OFR", AirspaceClass::OVERFLIGHT_RESTRICTION},
  {"MRT", AirspaceClass::MRT},
  {"TFR", AirspaceClass::TFR},
  {"VFRSEC", AirspaceClass::VFR_SECTOR},
  {"FIS", AirspaceClass::FIS_SECTOR},
  {"LTA", AirspaceClass::LTA},
  {"UTA", AirspaceClass::UTA},
  {"DANGER", AirspaceClass::DANGER},
  {"PROHIBITED", AirspaceClass::PROHIBITED},
};

constexpr ClassName tnp_types[] = {
  {"C", AirspaceClass::CTR},
  {"CTA", AirspaceClass::CTR},
  {"CTR", AirspaceClass::CTR},
  {"CTA/CTR", AirspaceClass::CTR},
  {"CTR/CTA", AirspaceClass::CTR},
  {"R", AirspaceClass::RESTRICTED},
  {"RESTRICTED", AirspaceClass::RESTRICTED},
  {"P", AirspaceClass::PROHIBITED},
  {"PROHIBITED", AirspaceClass::PROHIBITED},
  {"D", AirspaceClass::DANGER},
  {"DANGER", AirspaceClass::DANGER},
  {"G", AirspaceClass::WAVE},
  {"GSEC", AirspaceClass::WAVE},
  {"T", AirspaceClass::TMZ},
  {"TMZ", AirspaceClass::TMZ},
  {"CYR", AirspaceClass::RESTRICTED},
  {"CYD", AirspaceClass::DANGER},
  {"CYA", AirspaceClass::CLASSF},
  {"MATZ", AirspaceClass::MATZ},
  {"RMZ", AirspaceClass::RMZ},
};

template<std::size_t N>
AirspaceClass
LookupClass(const ClassName (&table)[N], std::string_view name) noexcept
{
  for (const auto &row : table)
    if (StringIsEqualIgnoreCase(name, row.name))
      return row.value;
  return AirspaceClass::OTHER;
}

/** The class letters of TNP (upper case only). */
std::optional<AirspaceClass>
ClassLetter(char ch) noexcept
{
  switch (ch) {
  case 'A': return AirspaceClass::CLASSA;
  case 'B': return AirspaceClass::CLASSB;
  case 'C': return AirspaceClass::CLASSC;
  case 'D': return AirspaceClass::CLASSD;
  case 'E': return AirspaceClass::CLASSE;
  case 'F': return AirspaceClass::CLASSF;
  case 'G': return AirspaceClass::CLASSG;
  default: return std::nullopt;
  }
}

/** The step of arc points for a radius in metres. */
Angle
ArcStep(double radius) noexcept
{
  if (radius > 50000)
    return Angle::Degrees(1);
  if (radius > 25000)
    return Angle::Degrees(2);
  if (radius > 10000)
    return Angle::Degrees(3);
  return Angle::Degrees(5);
}

/**
 * The receiver of a parse's results, in file order: the database itself,
 * or the record of one piece of the file read on its own thread.
 */
class ParseSink {
protected:
  ~ParseSink() = default;

public:
  virtual void Add(AirspacePtr airspace) = 0;

  /** an airspace that could not be made; @p line is where it started */
  virtual void CommitError(unsigned line, const char *message) = 0;

  /** a bad line; called while its exception is being handled */
  virtual void LineError(unsigned line, std::string &&quoted_line) = 0;

  /** a line too long for the reader, not read */
  virtual void Skipped(unsigned line) = 0;
};

/** The builder of the airspace being read. */
class TempAirspace {
public:
  /** an airspace that cannot be made */
  class CommitError : public std::runtime_error {
  public:
    explicit CommitError(const char *message) :std::runtime_error(message) {}
  };

  std::string name;
  std::string station;
  RadioFrequency radio_frequency;
  uint16_t transponder_code;
  AirspaceClass airspace_class;
  AirspaceClass type;
  std::optional<AirspaceAltitude> base, top;
  uint8_t days;
  std::vector<GeoPoint> points;
  GeoPoint center;
  double radius;
  int arc_direction;
  /** the line at which the builder was last reset */
  unsigned line;

  TempAirspace() {
    points.reserve(256);
    Reset(0);
  }

  void Reset(unsigned _line) noexcept {
    name.clear();
    station.clear();
    radio_frequency = RadioFrequency::Null();
    transponder_code = NO_TRANSPONDER_CODE_VALUE;
    airspace_class = AirspaceClass::OTHER;
    type = AirspaceClass::OTHER;
    base.reset();
    top.reset();
    days = AbstractAirspace::ALL_DAYS;
    ResetTNP(_line);
  }

  /** TNP: everything but the name and the outline goes on to the next
      airspace. */
  void ResetTNP(unsigned _line) noexcept {
    name.clear();
    points.clear();
    center = GeoPoint::Invalid();
    radius = -1;
    arc_direction = 1;
    line = _line;
  }

  /** Adds the pending polygon; false when there is none. */
  bool Commit(ParseSink &airspaces) {
    if (points.empty())
      return false;

    AddPolygon(airspaces);
    return true;
  }

  void AddPolygon(ParseSink &airspaces) {
    CheckName();
    if (points.size() <= 2)
      throw CommitError("Not enough polygon points");
    CheckAltitudes();

    Finish(std::make_shared<AirspacePolygon>(points), airspaces);
  }

  void AddCircle(ParseSink &airspaces) {
    CheckName();
    if (!points.empty())
      throw CommitError("Airspace is a mix of polygon and circle");
    CheckAltitudes();
    if (radius < 0)
      throw CommitError("No radius");
    if (!center.IsValid())
      throw CommitError("No center");

    Finish(std::make_shared<AirspaceCircle>(center, radius), airspaces);
  }

  /** The arc around the centre at the radius, between two bearings. */
  void AppendArc(Angle start, Angle end) {
    if (!center.IsValid())
      throw CommitError("No center");

    const double step = ArcStep(radius).Radians();
    const double s = start.Radians();
    const double e = Unwind(s, end.Radians());

    const GeodesicFrom from(center);
    points.push_back(from.Destination(start, radius));
    for (double a = s; std::fabs(e - a) > 1.5 * step;) {
      a += arc_direction * step;
      points.push_back(from.Destination(Angle::Radians(a), radius));
    }
    points.push_back(from.Destination(Angle::Radians(e), radius));
  }

  /** The arc around the centre from one point to another. */
  void AppendArcPoints(const GeoPoint &start, const GeoPoint &end) {
    if (!center.IsValid())
      throw CommitError("No center");

    const GeoVector to_start = center.EllipsoidDistanceBearing(start);
    const double r = to_start.distance;
    const double step = ArcStep(r).Radians();
    const double s = to_start.bearing.Radians();
    const double e = Unwind(s, center.EllipsoidBearing(end).Radians());

    const GeodesicFrom from(center);
    points.push_back(start);
    for (double a = s; std::fabs(e - a) > 1.5 * step;) {
      a += arc_direction * step;
      points.push_back(from.Destination(Angle::Radians(a), r));
    }
    points.push_back(end);
  }

private:
  /** Moves the end bearing so that it lies in the arc's direction. */
  double Unwind(double start, double end) const noexcept {
    if (arc_direction > 0) {
      while (end < start)
        end += Angle::kFullTurn;
    } else {
      while (end > start)
        end -= Angle::kFullTurn;
    }
    return end;
  }

  void CheckName() const {
    if (airspace_class == AirspaceClass::OTHER && name.empty())
      throw CommitError("Airspace has no name");
  }

  void CheckAltitudes() const {
    if (!base)
      throw CommitError("No base altitude");
    if (!top)
      throw CommitError("No top altitude");
  }

  void Finish(AirspacePtr airspace, ParseSink &airspaces) const {
    airspace->SetProperties(std::string(name), std::string(station),
                            airspace_class, type, *base, *top);
    airspace->SetRadio(radio_frequency, transponder_code);
    airspace->SetDays(days);
    airspaces.Add(std::move(airspace));
  }
};

/** The part of a line for an error message: valid UTF-8, not too long. */
std::string
QuoteLine(std::string_view line)
{
  constexpr std::size_t MAX = 200;
  std::string s(line.substr(0, MAX));
  if (!ValidateUTF8View(s))
    for (char &ch : s)
      if ((unsigned char)ch >= 0x80)
        ch = '?';
  return s;
}


constexpr std::string_view BOM = "\xef\xbb\xbf";

enum class Format { UNKNOWN, OPENAIR, TNP };

/** The format that a line (stripped, without byte-order mark) tells. */
Format
DetectFormat(std::string_view line) noexcept
{
  if (StartsWithIgnoreCase(line, "INCLUDE=") ||
      StartsWithIgnoreCase(line, "TYPE=") ||
      StartsWithIgnoreCase(line, "TITLE="))
    return Format::TNP;

  if (StartsWithIgnoreCase(line, "AC") &&
      (line.size() == 2 || IsSpace(line[2])))
    return Format::OPENAIR;

  return Format::UNKNOWN;
}

/**
 * The lines of a text in memory as BufferedReader::ReadLine() hands them
 * out: each up to its first NUL, and one of @p max_length bytes or more
 * skipped as the reader skips it.
 */
class MemoryLines {
  const char *p;
  const char *const end;
  const std::size_t max_length;

public:
  enum class Result { LINE, SKIPPED, END };

  MemoryLines(std::string_view text, std::size_t _max_length) noexcept
    :p(text.data()), end(text.data() + text.size()), max_length(_max_length) {}

  const char *GetPosition() const noexcept {
    return p;
  }

  /** @param line the line, trailing whitespace (and CR) included */
  Result Next(std::string_view &line) noexcept {
    if (p == end)
      return Result::END;

    const char *const start = p;
    const char *const lf = static_cast<const char *>(std::memchr(p, '\n', end - p));
    const std::size_t length = (lf != nullptr ? lf : end) - start;
    p = lf != nullptr ? lf + 1 : end;

    if (length >= max_length)
      return Result::SKIPPED;

    line = {start, strnlen(start, length)};
    return Result::LINE;
  }
};

/** Passes everything to the database and the error handler at once. */
class DirectSink final : public ParseSink {
  Airspaces &airspaces;
  BufferedReader &reader;
  const AirspaceParser::ErrorHandler &on_error;

public:
  /** added to every line number but 0 (no line) */
  unsigned line_offset = 0;

  unsigned error_count = 0;

  DirectSink(Airspaces &_airspaces, BufferedReader &_reader,
             const AirspaceParser::ErrorHandler &_on_error) noexcept
    :airspaces(_airspaces), reader(_reader), on_error(_on_error) {}

  void Add(AirspacePtr airspace) override {
    airspaces.Add(std::move(airspace));
  }

  void CommitError(unsigned line, const char *message) override {
    Report(std::make_exception_ptr(std::runtime_error(
      fmt::format("Error in airspace at line {}: {}", Absolute(line), message))));
  }

  void LineError(unsigned line, std::string &&quoted_line) override {
    try {
      std::throw_with_nested(std::runtime_error(
        fmt::format("Error in line {} ('{}')", Absolute(line), quoted_line)));
    } catch (...) {
      Report(std::current_exception());
    }
  }

  void Skipped(unsigned line) override {
    reader.ReportSkipped(Absolute(line));
  }

private:
  unsigned Absolute(unsigned line) const noexcept {
    return line == 0 ? 0 : line_offset + line;
  }

  void Report(std::exception_ptr error) {
    ++error_count;
    if (on_error)
      on_error(error);
    else
      LogError(error);
  }
};

/** Keeps the results of a piece of the file until they can be passed on
    in file order. */
class RecordingSink final : public ParseSink {
  struct Event {
    enum class Kind : uint8_t { AIRSPACE, COMMIT_ERROR, LINE_ERROR, SKIPPED };

    Kind kind;
    unsigned line;
    AirspacePtr airspace;
    std::string text;
    std::exception_ptr cause;
  };

  std::vector<Event> events;

public:
  /** what stopped the piece before its end */
  std::exception_ptr fatal;

  void Add(AirspacePtr airspace) override {
    events.push_back({Event::Kind::AIRSPACE, 0, std::move(airspace), {}, {}});
  }

  void CommitError(unsigned line, const char *message) override {
    events.push_back({Event::Kind::COMMIT_ERROR, line, nullptr, message, {}});
  }

  void LineError(unsigned line, std::string &&quoted_line) override {
    events.push_back({Event::Kind::LINE_ERROR, line, nullptr,
                      std::move(quoted_line), std::current_exception()});
  }

  void Skipped(unsigned line) override {
    events.push_back({Event::Kind::SKIPPED, line, nullptr, {}, {}});
  }

  void Clear() noexcept {
    events.clear();
    fatal = nullptr;
  }

  /** Passes everything on, then throws what stopped the piece. */
  void Replay(ParseSink &sink) {
    for (Event &e : events) {
      switch (e.kind) {
      case Event::Kind::AIRSPACE:
        sink.Add(std::move(e.airspace));
        break;

      case Event::Kind::COMMIT_ERROR:
        sink.CommitError(e.line, e.text.c_str());
        break;

      case Event::Kind::LINE_ERROR:
        /* the line's error is nested around the same cause */
        try {
          std::rethrow_exception(e.cause);
        } catch (...) {
          sink.LineError(e.line, std::move(e.text));
        }
        break;

      case Event::Kind::SKIPPED:
        sink.Skipped(e.line);
        break;
      }
    }

    events.clear();
    if (fatal)
      std::rethrow_exception(fatal);
  }
};

class Parser {
  ParseSink &sink;

  Format format;

  /** TNP "INCLUDE=NO" is in force */
  bool ignore = false;

  /** the rest of a bad record is being skipped */
  bool skipping = false;

  Latin1Decoder decoder;
  TempAirspace temp;

  /** the current line as far as it is kept, for error messages */
  std::string_view line;

  /** counted from the start of the text given to Run() */
  unsigned line_number = 0;

public:
  Parser(ParseSink &_sink, Format _format, Latin1Decoder::Mode mode) noexcept
    :sink(_sink), format(_format), decoder(mode) {}

  unsigned GetLineCount() const noexcept {
    return line_number;
  }

  Latin1Decoder::Mode GetDecoderMode() const noexcept {
    return decoder.GetMode();
  }

  /**
   * Reads every line.
   *
   * @param at_end does the file end here (else only the lines are read:
   * the reader failed after them)
   */
  void Run(MemoryLines &lines, bool at_end) {
    std::string_view raw;
    while (true) {
      const auto result = lines.Next(raw);
      if (result == MemoryLines::Result::END)
        break;

      ++line_number;
      if (result == MemoryLines::Result::SKIPPED) {
        sink.Skipped(line_number);
        continue;
      }

      line = StripRightView(raw);

      /* a byte-order mark fixes the file's encoding and is no text */
      if (line.starts_with(BOM)) {
        DecodeTextLine(decoder, line.substr(0, 3));
        line.remove_prefix(3);
      }

      if (line.empty())
        continue;

      if (format == Format::UNKNOWN &&
          (format = DetectFormat(line)) == Format::UNKNOWN)
        continue;

      try {
        if (format == Format::OPENAIR)
          ParseOpenAirLine();
        else
          ParseTNPLine();
      } catch (const TempAirspace::CommitError &e) {
        ReportCommitError(e);
        skipping = true;
      } catch (const std::runtime_error &) {
        sink.LineError(line_number, QuoteLine(line));
        skipping = true;
      }
    }

    if (!at_end)
      return;

    if (format == Format::UNKNOWN)
      throw std::runtime_error(TranslateText("Unknown airspace filetype"));

    if (!skipping)
      CommitPending();
  }

private:
  void ReportCommitError(const TempAirspace::CommitError &e) {
    sink.CommitError(temp.line, e.what());
  }

  /** Adds the pending polygon, reporting an airspace that cannot be made. */
  bool CommitPending() {
    try {
      return temp.Commit(sink);
    } catch (const TempAirspace::CommitError &e) {
      ReportCommitError(e);
      return true;
    }
  }

  std::string Decode(std::string_view text) {
    return std::string(DecodeTextLine(decoder, text));
  }

  /* OpenAir */

  void ParseOpenAirLine() {
    if (const auto comment = line.find('*'); comment != line.npos) {
      /* the blanks before a comment are no part of the value */
      line = StripRightView(line.substr(0, comment));
      if (line.empty())
        return;
    }

    switch (ToUpper(line[0])) {
    case 'A':
      ParseOpenAirA();
      break;

    case 'D':
      if (!skipping)
        ParseOpenAirD();
      break;

    case 'V':
      if (!skipping)
        ParseOpenAirV(Cursor(line.substr(1)));
      break;
    }
  }

  void ParseOpenAirA() {
    if (line.size() < 2 || (line.size() > 2 && !IsSpace(line[2])))
      return;

    const char letter = ToUpper(line[1]);
    const std::string_view argument = line.size() > 2
      ? line.substr(3)
      : std::string_view{};

    if (letter == 'C') {
      /* every record starts clean: nothing of a record without an
         outline passes on to the next one */
      if (!skipping)
        CommitPending();
      temp.Reset(line_number);
      skipping = false;
      temp.airspace_class = LookupClass(openair_classes, argument);
      return;
    }

    if (skipping)
      return;

    switch (letter) {
    case 'N':
      temp.name = Decode(argument);
      break;

    case 'G':
      temp.station = Decode(argument);
      break;

    case 'F':
    case 'R':
      temp.radio_frequency = ParseFrequency(argument);
      break;

    case 'L':
      temp.base = ReadAltitude(argument);
      break;

    case 'H':
      temp.top = ReadAltitude(argument);
      break;

    case 'X':
      temp.transponder_code = uint16_t(ParseTransponderCode(Decode(argument)));
      break;

    case 'Y':
      /* only a class of the ICAO letters can take a type */
      switch (temp.airspace_class) {
      case AirspaceClass::CLASSA:
      case AirspaceClass::CLASSB:
      case AirspaceClass::CLASSC:
      case AirspaceClass::CLASSD:
      case AirspaceClass::CLASSE:
      case AirspaceClass::CLASSF:
      case AirspaceClass::CLASSG:
      case AirspaceClass::UNCLASSIFIED:
        temp.type = LookupClass(openair_classes, argument);
        break;

      default:
        break;
      }
      break;
    }
  }

  static RadioFrequency ParseFrequency(std::string_view argument) noexcept {
    const auto space = argument.find(' ');
    return RadioFrequency::Parse(argument.substr(0, space));
  }

  void ParseOpenAirD() {
    if (line.size() < 2)
      return;

    Cursor c(line.substr(2));
    switch (ToUpper(line[1])) {
    case 'P':
      if (!IsSpace(c.Peek()))
        return;
      temp.points.push_back(ReadOpenAirCoordinate(c));
      break;

    case 'A': {
      temp.radius = ReadRadius(c);
      ExpectComma(c);
      const Angle start = ReadArcAngle(c);
      ExpectComma(c);
      const Angle end = ReadArcAngle(c);
      temp.AppendArc(start, end);
      break;
    }

    case 'B': {
      const GeoPoint start = ReadOpenAirCoordinate(c);
      ExpectComma(c);
      const GeoPoint end = ReadOpenAirCoordinate(c);
      temp.AppendArcPoints(start, end);
      break;
    }

    case 'C':
      temp.radius = ReadRadius(c);
      temp.AddCircle(sink);
      temp.Reset(line_number);
      break;
    }
  }

  static void ExpectComma(Cursor &c) {
    c.SkipWhitespace();
    if (c.Next() != ',')
      Fail("',' expected");
  }

  void ParseOpenAirV(Cursor c) {
    c.SkipWhitespace();
    if (c.SkipPrefix("X=")) {
      temp.center = ReadOpenAirCoordinate(c);
    } else if (c.SkipPrefix("D=")) {
      switch (c.Peek()) {
      case '-':
        temp.arc_direction = -1;
        break;

      case '+':
        temp.arc_direction = 1;
        break;
      }
    }
  }

  /* TNP */

  void ParseTNPLine() {
    if (line[0] == '#')
      return;

    Cursor c(line);
    if (c.SkipPrefix("INCLUDE=")) {
      if (StartsWithIgnoreCase(c.Rest(), "YES"))
        ignore = false;
      else if (StartsWithIgnoreCase(c.Rest(), "NO"))
        ignore = true;
      return;
    }

    if (ignore)
      return;

    if (skipping) {
      if (!StartsWithIgnoreCase(line, "TITLE=") &&
          !StartsWithIgnoreCase(line, "TYPE="))
        return;

      /* the bad record's outline is dropped, its attributes carry over
         as TNP wants */
      temp.ResetTNP(line_number);
      skipping = false;
    }

    if (c.SkipPrefix("POINT=")) {
      temp.points.push_back(ReadTNPCoordinate(c));
    } else if (c.SkipPrefix("CIRCLE ")) {
      c.SkipWhitespace();
      if (!c.SkipPrefix("RADIUS="))
        Fail("RADIUS=... expected");
      temp.radius = ReadRadius(c);
      c.SkipWhitespace();
      if (!c.SkipPrefix("CENTRE="))
        Fail("CENTRE=... expected");
      temp.center = ReadTNPCoordinate(c);
      temp.AddCircle(sink);
      temp.ResetTNP(line_number);
    } else if (c.SkipPrefix("CLOCKWISE ")) {
      temp.arc_direction = 1;
      ParseTNPArc(c);
    } else if (c.SkipPrefix("ANTI-CLOCKWISE ")) {
      temp.arc_direction = -1;
      ParseTNPArc(c);
    } else if (c.SkipPrefix("TITLE=")) {
      StartTNPRecord();
      temp.name = Decode(c.Rest());
    } else if (c.SkipPrefix("TYPE=")) {
      StartTNPRecord();
      ParseTNPType(c.Rest());
    } else if (c.SkipPrefix("CLASS=")) {
      temp.airspace_class = ClassLetter(c.Peek()).value_or(AirspaceClass::OTHER);
    } else if (c.SkipPrefix("TOPS=")) {
      temp.top = ReadAltitude(c.Rest());
    } else if (c.SkipPrefix("BASE=")) {
      temp.base = ReadAltitude(c.Rest());
    } else if (c.SkipPrefix("RADIO=")) {
      temp.radio_frequency = ParseFrequency(c.Rest());
    } else if (c.SkipPrefix("ACTIVE=")) {
      const std::string_view days = c.Rest();
      if (StringIsEqualIgnoreCase(days, "WEEKEND"))
        temp.days = 0x41;
      else if (StringIsEqualIgnoreCase(days, "WEEKDAY"))
        temp.days = 0x3e;
      else if (StringIsEqualIgnoreCase(days, "EVERYDAY"))
        temp.days = AbstractAirspace::ALL_DAYS;
    }
  }

  void StartTNPRecord() {
    /* a failed polygon is dropped too, or its points would join the
       next airspace */
    if (CommitPending())
      temp.ResetTNP(line_number);
    else
      temp.line = line_number;
  }

  void ParseTNPType(std::string_view argument) {
    if (StartsWithIgnoreCase(argument, "CLASS ")) {
      argument.remove_prefix(6);
      if (!argument.empty()) {
        if (const auto c = ClassLetter(argument.front())) {
          temp.airspace_class = *c;
          return;
        }
      }
    }

    temp.airspace_class = LookupClass(tnp_types, argument);
  }

  void ParseTNPArc(Cursor &c) {
    if (temp.points.empty())
      Fail("Arc on empty airspace");

    const GeoPoint start = temp.points.back();

    /* the radius follows from the points; its field is not read */
    while (!c.IsEnd() && !IsSpace(c.Peek()))
      c.Skip(1);
    if (c.IsEnd())
      Fail("Arc syntax error");

    c.SkipWhitespace();
    if (!c.SkipPrefix("CENTRE="))
      Fail("CENTRE=... expected");
    temp.center = ReadTNPCoordinate(c);

    c.SkipWhitespace();
    if (!c.SkipPrefix("TO="))
      Fail("TO=... expected");
    const GeoPoint end = ReadTNPCoordinate(c);

    temp.AppendArcPoints(start, end);
  }
};


/**
 * The start of the first line at or after @p from (and not before
 * @p first) that is an OpenAir "AC" line for certain: a record starts
 * there with a clean parser, so the text can be cut before it.  Null when
 * there is none.
 */
const char *
FindRecordStart(const char *from, const char *first, const char *end,
                std::size_t max_line_length) noexcept
{
  /* from the line end before the position on */
  const char *p = std::max(from, first) - 1;
  while (p < end) {
    const char *const lf = static_cast<const char *>(std::memchr(p, '\n', end - p));
    if (lf == nullptr)
      return nullptr;

    const char *const q = lf + 1;
    if (end - q > 2 && q[0] == 'A' && q[1] == 'C' && IsSpace(q[2])) {
      /* a line too long for the reader is skipped, not read */
      const char *const next = static_cast<const char *>(std::memchr(q, '\n', end - q));
      if (std::size_t((next != nullptr ? next : end) - q) < max_line_length)
        return q;
    }

    p = q;
  }

  return nullptr;
}

/** Where the parser may cut an OpenAir file: after the line that told the
    format; null when the file is not OpenAir. */
const char *
FindOpenAirBody(std::string_view text, std::size_t max_line_length) noexcept
{
  MemoryLines lines(text, max_line_length);
  std::string_view raw;
  while (true) {
    const auto result = lines.Next(raw);
    if (result == MemoryLines::Result::END)
      return nullptr;
    if (result == MemoryLines::Result::SKIPPED)
      continue;

    std::string_view line = StripRightView(raw);
    if (line.starts_with(BOM))
      line.remove_prefix(3);
    if (line.empty())
      continue;

    switch (DetectFormat(line)) {
    case Format::UNKNOWN:
      continue;
    case Format::OPENAIR:
      return lines.GetPosition();
    case Format::TNP:
      return nullptr;
    }
  }
}

/** A piece of an OpenAir file, read on its own. */
struct Piece {
  std::string_view text;
  RecordingSink sink;
  unsigned line_count = 0;
  Latin1Decoder::Mode end_mode = Latin1Decoder::Mode::UNDECIDED;
};

void
ReadPiece(Piece &piece, bool first, bool at_end, Latin1Decoder::Mode mode,
          std::size_t max_line_length) noexcept
{
  piece.sink.Clear();
  try {
    Parser parser(piece.sink, first ? Format::UNKNOWN : Format::OPENAIR, mode);
    MemoryLines lines(piece.text, max_line_length);
    try {
      parser.Run(lines, at_end);
    } catch (...) {
      piece.sink.fatal = std::current_exception();
    }
    piece.line_count = parser.GetLineCount();
    piece.end_mode = parser.GetDecoderMode();
  } catch (...) {
    piece.sink.fatal = std::current_exception();
  }
}

/** Reads the pieces from @p first on, on up to @p max_threads threads. */
void
ReadPieces(std::vector<Piece> &pieces, std::size_t first, bool at_end,
           Latin1Decoder::Mode mode, std::size_t max_line_length,
           unsigned max_threads)
{
  std::atomic<std::size_t> next{first};
  const auto work = [&]() noexcept {
    for (std::size_t i; (i = next.fetch_add(1)) < pieces.size();)
      /* every piece but the last ends before an "AC" line, which would
         commit the pending airspace */
      ReadPiece(pieces[i], i == 0, at_end || i + 1 < pieces.size(), mode,
                max_line_length);
  };

  std::vector<std::thread> threads;
  const std::size_t n = std::min<std::size_t>(max_threads, pieces.size() - first);
  try {
    for (std::size_t i = 1; i < n; ++i)
      threads.emplace_back(work);
  } catch (const std::system_error &) {
    /* no more threads: fewer do the work */
  }

  work();
  for (auto &t : threads)
    t.join();
}

/**
 * Reads the pieces in parallel and passes their results on in file order.
 * Each piece starts with a decoder that has seen nothing; a piece whose
 * decoder should have started otherwise (the file was found to be Latin-1,
 * or marked UTF-8, before it) and would have decoded differently is read
 * again, like the rest after it, with the decoder in that final mode.
 */
void
ReadInParallel(std::vector<Piece> &pieces, bool at_end, unsigned base_line,
               std::size_t max_line_length, unsigned max_threads,
               DirectSink &sink)
{
  using Mode = Latin1Decoder::Mode;

  ReadPieces(pieces, 0, at_end, Mode::UNDECIDED, max_line_length, max_threads);

  Mode mode = Mode::UNDECIDED;
  bool read_again = false;
  unsigned line = base_line;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    Piece &piece = pieces[i];
    if (!read_again) {
      if (mode == Mode::UNDECIDED) {
        /* it started as the decoder really was */
        mode = piece.end_mode;
      } else if (mode == Mode::LATIN1 || piece.end_mode == Mode::LATIN1) {
        /* the mode can change no more */
        ReadPieces(pieces, i, at_end, mode, max_line_length, max_threads);
        read_again = true;
      }
      /* else: marked UTF-8 before, and this piece met only valid UTF-8,
         which an undecided decoder passes the same */
    }

    sink.line_offset = line;
    piece.sink.Replay(sink);
    line += piece.line_count;
  }
}

/** Cuts an OpenAir text into pieces of about @p size bytes. */
std::vector<Piece>
SplitOpenAir(std::string_view text, const char *body, std::size_t size,
             std::size_t max_line_length)
{
  const char *const end = text.data() + text.size();
  std::vector<Piece> pieces;
  const char *start = text.data();
  while (true) {
    const char *cut = end - start > std::ptrdiff_t(size)
      ? FindRecordStart(start + size, body, end, max_line_length)
      : nullptr;
    if (cut == nullptr) {
      pieces.emplace_back().text = {start, std::size_t(end - start)};
      return pieces;
    }

    pieces.emplace_back().text = {start, std::size_t(cut - start)};
    start = cut;
  }
}

} // namespace

unsigned
AirspaceParser::Parse(Airspaces &airspaces, BufferedReader &reader,
                      const ErrorHandler &on_error)
{
  return Parse(airspaces, reader, on_error, ParseOptions{});
}

unsigned
AirspaceParser::Parse(Airspaces &airspaces, BufferedReader &reader,
                      const ErrorHandler &on_error, const ParseOptions &options)
{
  const unsigned base_line = reader.GetLineNumber();
  const std::size_t max_line_length = reader.GetMaxLineLength();

  /* the whole file first (the caller limits its size); after a read
     error, the lines before it are read as they would have been */
  std::string text;
  const std::exception_ptr read_error = ReadRestWhole(reader, text);

  const bool at_end = read_error == nullptr;
  DirectSink sink(airspaces, reader, on_error);
  sink.line_offset = base_line;

  unsigned threads = options.threads;
  if (threads == 0)
    threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);

  const char *body = threads > 1
    ? FindOpenAirBody(text, max_line_length)
    : nullptr;
  std::vector<Piece> pieces;
  if (body != nullptr)
    pieces = SplitOpenAir(text, body,
                          std::max(options.min_piece, text.size() / (4 * threads)),
                          max_line_length);

  if (pieces.size() > 1) {
    ReadInParallel(pieces, at_end, base_line, max_line_length, threads, sink);
    unsigned lines = 0;
    for (const Piece &piece : pieces)
      lines += piece.line_count;
    reader.AddLines(lines);
  } else {
    Parser parser(sink, Format::UNKNOWN, Latin1Decoder::Mode::UNDECIDED);
    MemoryLines lines(text, max_line_length);
    parser.Run(lines, at_end);
    reader.AddLines(parser.GetLineCount());
  }

  if (read_error)
    std::rethrow_exception(read_error);

  return sink.error_count;
}
