#include "Convert.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"

#include <fmt/format.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace LX {

static constexpr const char *datums[] = {
  "ADINDAN        ",
  "AFGOOYE        ",
  "AIN EL ABD 1970",
  "COCOS ISLAND   ",
  "ARC 1950       ",
  "ARC 1960       ",
  "ASCENSION 1958 ",
  "ASTRO BEACON E ",
  "AUSTRALIAN 1966",
  "AUSTRALIAN 1984",
  "ASTRO DOS 7/14 ",
  "MARCUS ISLAND  ",
  "TERN ISLAND    ",
  "BELLEVUE (IGN) ",
  "BERMUDA 1957   ",
  "COLOMBIA       ",
  "CAMPO INCHAUSPE",
  "CANTON ASTRO   ",
  "CAPE CANAVERAL ",
  "CAPE (AFRICA)  ",
  "CARTHAGE       ",
  "CHATHAM 1971   ",
  "CHUA ASTRO     ",
  "CORREGO ALEGRE ",
  "DJAKARTA       ",
  "DOS 1968       ",
  "EASTER ISLAND  ",
  "EUROPEAN 1950  ",
  "EUROPEAN 1979  ",
  "FINLAND 1910   ",
  "GANDAJIKA BASE ",
  "NEW ZEALAND '49",
  "OSGB 1936      ",
  "GUAM 1963      ",
  "GUX 1 ASTRO    ",
  "HJOESEY 1955   ",
  "HONG KONG 1962 ",
  "INDIAN/NEPAL   ",
  "INDIAN/VIETNAM ",
  "IRELAND 1965   ",
  "DIEGO GARCIA   ",
  "JOHNSTON 1961  ",
  "KANDAWALA      ",
  "KERGUELEN ISL. ",
  "KERTAU 1948    ",
  "CAYMAN BRAC    ",
  "LIBERIA 1964   ",
  "LUZON/MINDANAO ",
  "LUZON PHILIPPI.",
  "MAHE 1971      ",
  "MARCO ASTRO    ",
  "MASSAWA        ",
  "MERCHICH       ",
  "MIDWAY ASTRO'61",
  "MINNA (NIGERIA)",
  "NAD-1927 ALASKA",
  "NAD-1927 BAHAM.",
  "NAD-1927 CENTR.",
  "NAD-1927 CANAL ",
  "NAD-1927 CANADA",
  "NAD-1927 CARIB.",
  "NAD-1927 CONUS ",
  "NAD-1927 CUBA  ",
  "NAD-1927 GREEN.",
  "NAD-1927 MEXICO",
  "NAD-1927 SALVA.",
  "NAD-1983       ",
  "NAPARIMA       ",
  "MASIRAH ISLAND ",
  "SAUDI ARABIA   ",
  "ARAB EMIRATES  ",
  "OBSERVATORIO'66",
  "OLD EGYIPTIAN  ",
  "OLD HAWAIIAN   ",
  "OMAN           ",
  "CANARY ISLAND  ",
  "PICAIRN 1967   ",
  "PUERTO RICO    ",
  "QATAR NATIONAL ",
  "QORNOQ         ",
  "REUNION        ",
  "ROME 1940      ",
  "RT-90 SWEDEN   ",
  "S.AMERICA  1956",
  "S.AMERICA  1956",
  "SOUTH ASIA     ",
  "CHILEAN 1963   ",
  "SANTO(DOS)     ",
  "SAO BRAZ       ",
  "SAPPER HILL    ",
  "SCHWARZECK     ",
  "SOUTHEAST BASE ",
  "FAIAL          ",
  "TIMBALI 1948   ",
  "TOKYO          ",
  "TRISTAN ASTRO  ",
  "RESERVED       ",
  "VITI LEVU 1916 ",
  "WAKE-ENIWETOK  ",
  "WGS-1972       ",
  "WGS-1984       ",
  "ZANDERIJ       ",
  "CH-1903        "
};

static constexpr const char *classes[] = {
  "STANDARD", "15-METER", "OPEN", "18-METER", "WORLD", "DOUBLE", "MOTOR_GL",
};

const char *
DatumName(unsigned index) noexcept
{
  return index < std::size(datums) ? datums[index] : "";
}

const char *
ClassName(unsigned index) noexcept
{
  return index < std::size(classes) ? classes[index] : "";
}

namespace {

struct Extension {
  const char *code;
  unsigned width;
};

constexpr Extension extensions[16] = {
  {"FXA", 3}, {"VXA", 3}, {"RPM", 5}, {"GSP", 5}, {"IAS", 5}, {"TAS", 5},
  {"HDM", 3}, {"HDT", 3}, {"TRM", 3}, {"TRT", 3}, {"TEN", 5}, {"WDI", 3},
  {"WVE", 5}, {"ENL", 3}, {"VAR", 3}, {"XX3", 3},
};

struct ExtensionState {
  unsigned count = 0;
  std::array<unsigned, 16> widths{};
};

std::uint32_t
U32(const std::uint8_t *p) noexcept
{
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 |
    std::uint32_t(p[2]) << 8 | p[3];
}

unsigned
U16(const std::uint8_t *p) noexcept
{
  return unsigned(p[0] << 8 | p[1]);
}

/** A byte that must not reach an IGC line: it would end or cut it. */
constexpr bool
IsLineBreaker(std::uint8_t b) noexcept
{
  return b == '\r' || b == '\n' || b == 0;
}

std::string
LineText(std::span<const std::uint8_t> bytes)
{
  std::string r;
  for (const auto b : bytes)
    if (!IsLineBreaker(b))
      r.push_back(char(b));
  return r;
}

/** A text field of @p n bytes: nothing without its NUL. */
std::optional<std::string>
TextField(const std::uint8_t *p, std::size_t n)
{
  const void *nul = std::memchr(p, 0, n);
  if (nul == nullptr)
    return std::nullopt;
  return LineText({p, std::size_t(static_cast<const std::uint8_t *>(nul) - p)});
}

void
WriteTime(BufferedOutputStream &out, std::uint32_t t)
{
  t %= 86400;
  out.Format("{:02}{:02}{:02}", t / 3600, t / 60 % 60, t % 60);
}

void
WritePosition(BufferedOutputStream &out, std::int32_t lat, std::int32_t lon)
{
  const auto alat = std::uint32_t(std::llabs(lat));
  const auto alon = std::uint32_t(std::llabs(lon));
  out.Format("{:02}{:05}{}{:03}{:05}{}", alat / 60000, alat % 60000,
             lat < 0 ? 'S' : 'N', alon / 60000, alon % 60000,
             lon < 0 ? 'W' : 'E');
}

void
WriteHex(BufferedOutputStream &out, const std::uint8_t *p, std::size_t n)
{
  for (std::size_t i = 0; i < n; ++i)
    out.Format("{:02X}", p[i]);
}

void
WriteExtensionRecord(BufferedOutputStream &out, const std::uint8_t *record,
                     ExtensionState &state, char letter, unsigned column)
{
  const unsigned mask = U16(record + 3);
  state.count = 0;
  std::string line;
  for (unsigned bit = 0; bit < 16; ++bit) {
    if ((mask & (1u << bit)) == 0)
      continue;
    const auto &e = extensions[bit];
    line += fmt::format("{:02}{:02}{}", column, column + e.width - 1, e.code);
    column += e.width;
    state.widths[state.count++] = e.width;
  }
  if (state.count > 0)
    out.Format("{}{:02}{}\r\n", letter, state.count, line);
}

class Converter {
  BufferedOutputStream &out;

  unsigned flight_of_day = 0;
  std::string date;
  std::string recorder_type;
  std::uint32_t origin_time = 0, last_fix_time = 0;
  std::int32_t origin_lat = 0, origin_lon = 0;
  bool event_pending = false;
  std::string event;
  ExtensionState b_extensions, k_extensions;
  bool flight_info_saved = false;
  std::array<std::uint8_t, 138> flight_info{};

public:
  explicit Converter(BufferedOutputStream &_out) noexcept :out(_out) {}

  bool Run(std::span<const std::uint8_t> image);

private:
  /** The length of the record at @p p, 0 when unknown. */
  std::size_t Length(const std::uint8_t *p) const noexcept;
  bool Record(const std::uint8_t *p);
  bool WriteHeader(std::string_view class_text);
};

std::size_t
Converter::Length(const std::uint8_t *p) const noexcept
{
  const std::uint8_t type = *p;
  if (type >= 0x01 && type <= 0x3f)
    return 1 + type;
  switch (type) {
  case 0x40: return 1;
  case 0x7f: return 3;
  case 0x80: return 10;
  case 0xa0: return 13;
  case 0xbf:
  case 0xc3: return 11;
  case 0xef: return 132;
  case 0xf0: return 67;
  case 0xf1:
  case 0xf4:
  case 0xf6: return 10;
  case 0xf5: return 23;
  case 0xf7: return 230;
  case 0xf9: return 1 + 2 * b_extensions.count;
  case 0xfa: return 2 + 2 * k_extensions.count;
  case 0xfb:
  case 0xfe:
  case 0xff: return 5;
  case 0xfc: return 138;
  }
  return 0;
}

bool
Converter::WriteHeader(std::string_view class_text)
{
  const std::uint8_t *f = flight_info.data();
  const auto pilot = TextField(f + 3, 19), copilot = TextField(f + 22, 19),
    glider_type = TextField(f + 41, 12), glider_id = TextField(f + 53, 8),
    competition_id = TextField(f + 61, 4), gps = TextField(f + 78, 60);
  if (!pilot || !copilot || !glider_type || !glider_id || !competition_id ||
      !gps)
    return false;

  out.Format("HFFXA{:03}\r\nHFPLTPILOT:{}\r\nHFCM2CREW2:{}\r\n"
             "HFGTYGLIDERTYPE:{}\r\nHFGIDGLIDERID:{}\r\n"
             "HFDTM{:03}GPSDATUM:{}\r\nHFCIDCOMPETITIONID:{}\r\n"
             "HFCCLCOMPETITIONCLASS:{}\r\nHFGPSGPS:{}\r\n",
             f[77], *pilot, *copilot, *glider_type, *glider_id, f[76],
             DatumName(f[76]), *competition_id, class_text, *gps);
  return true;
}

bool
Converter::Record(const std::uint8_t *p)
{
  const std::uint8_t type = *p;
  if (type <= 0x3f) {
    const std::string_view raw{reinterpret_cast<const char *>(p + 1), type};
    if (raw.size() > 14 && raw.starts_with("HFFTYFRTYPE:"))
      recorder_type = LineText({p + 13, 3});
    out.Format("{}\r\n", LineText({p + 1, type}));
    return true;
  }

  switch (type) {
  case 0x7f:
    out.Format("HFRFWFIRMWAREVERSION:{:3.1f}\r\nHFRHWHARDWAREVERSION:{:3.1f}\r\n",
               p[2] / 10., p[1] / 10.);
    return true;

  case 0x80:
    if (std::memcmp(p + 1, "STReRAZ", 7) != 0)
      return false;
    flight_of_day = p[9];
    return true;

  case 0xa0:
    origin_time = U32(p + 1);
    origin_lat = std::int32_t(U32(p + 5));
    origin_lon = std::int32_t(U32(p + 9));
    out.Format("L{}ORIGIN", recorder_type);
    WriteTime(out, origin_time);
    WritePosition(out, origin_lat, origin_lon);
    out.Write("\r\n");
    return true;

  case 0xbf:
  case 0xc3: {
    const std::uint32_t time = origin_time + U16(p + 1);
    last_fix_time = time;
    const auto lat = std::int32_t(origin_lat + std::int16_t(U16(p + 3)));
    const auto lon = std::int32_t(origin_lon + std::int16_t(U16(p + 5)));
    if (event_pending) {
      out.WriteChar('E');
      WriteTime(out, time);
      out.Format("{}\r\n", event);
      event_pending = false;
    }
    out.WriteChar('B');
    WriteTime(out, time);
    WritePosition(out, lat, lon);
    out.Format("{}{:05}{:05}", type == 0xbf ? 'A' : 'V', U16(p + 7),
               U16(p + 9));
    if (b_extensions.count == 0)
      out.Write("\r\n");
    return true;
  }

  case 0xef:
    if (p[1] == 0x12) {
      out.Write("G3");
      WriteHex(out, p + 2, 20);
      out.Write("\r\n");
    } else if (p[1] == 0x40) {
      out.Write("G3");
      WriteHex(out, p + 2, 31);
      out.Write("\r\nG");
      WriteHex(out, p + 33, 32);
      out.Write("\r\nG");
      WriteHex(out, p + 65, 3);
      out.Write("\r\n");
    } else
      out.Write("GSECURITY_NOT_CONVERTED\r\n");
    return true;

  case 0xf0: {
    if (p[1] > 64 || p[2] < 0x0d || p[2] > 0x0f)
      return false;
    out.Format("G{}", p[2] - 0x0d);
    WriteHex(out, p + 3, p[1]);
    out.Write("\r\n");
    return true;
  }

  case 0xf1: {
    const auto text = TextField(p + 1, 9);
    if (!text)
      return false;
    if (flight_info_saved && flight_info[65] == 7)
      return WriteHeader(*text);
    return true;
  }

  case 0xf4: {
    const auto text = TextField(p + 1, 9);
    if (!text)
      return false;
    event = *text;
    event_pending = true;
    return true;
  }

  case 0xf5:
    /* 22 bytes by count: a NUL among them is no end */
    out.Format("G{}\r\n", LineText({p + 1, 22}));
    return true;

  case 0xf6: {
    const auto text = TextField(p + 1, 9);
    if (!text)
      return false;
    out.Format("A{}FLIGHT:{}\r\nHFDTE{}\r\n", *text, flight_of_day, date);
    return true;
  }

  case 0xf7: {
    const std::uint32_t time = U32(p + 1);
    last_fix_time = time;
    std::array<std::string, 12> names;
    for (unsigned i = 0; i < 12; ++i) {
      const auto name = TextField(p + 122 + 9 * i, 9);
      if (!name)
        return false;
      names[i] = *name;
    }
    out.Format("C{:02}{:02}{:02}", p[5], p[6], p[7]);
    WriteTime(out, time);
    out.Format("{:02}{:02}{:02}{:04}{:02}\r\n", p[8], p[9], p[10],
               U16(p + 11), int(std::int8_t(p[13])));
    for (unsigned i = 0; i < 12; ++i) {
      if (p[14 + i] == 0)
        continue;
      out.WriteChar('C');
      WritePosition(out, std::int32_t(U32(p + 74 + 4 * i)),
                    std::int32_t(U32(p + 26 + 4 * i)));
      out.Format("{}\r\n", names[i]);
    }
    return true;
  }

  case 0xf9:
    for (unsigned i = 0; i < b_extensions.count; ++i)
      out.Format("{:0{}}", U16(p + 1 + 2 * i), b_extensions.widths[i]);
    out.Write("\r\n");
    return true;

  case 0xfa:
    out.WriteChar('K');
    WriteTime(out, last_fix_time + p[1]);
    for (unsigned i = 0; i < k_extensions.count; ++i)
      out.Format("{:0{}}", U16(p + 2 + 2 * i), k_extensions.widths[i]);
    out.Write("\r\n");
    return true;

  case 0xfb:
    if (p[1] > 31 || p[2] > 12)
      return false;
    date = fmt::format("{:02}{:02}{:02}", p[1], p[2], U16(p + 3) % 100);
    return true;

  case 0xfc:
    if (p[65] > 7)
      return false;
    std::memcpy(flight_info.data(), p, flight_info.size());
    flight_info_saved = true;
    if (p[65] != 7)
      return WriteHeader(ClassName(p[65]));
    /* the header waits for the class text */
    return TextField(p + 3, 19) && TextField(p + 22, 19) &&
      TextField(p + 41, 12) && TextField(p + 53, 8) && TextField(p + 61, 4) &&
      TextField(p + 78, 60);

  case 0xfe:
    WriteExtensionRecord(out, p, k_extensions, 'J', 8);
    return true;

  case 0xff:
    WriteExtensionRecord(out, p, b_extensions, 'I', 36);
    return true;
  }

  return false;
}

bool
Converter::Run(std::span<const std::uint8_t> image)
{
  std::size_t position = 0;
  while (position < image.size()) {
    const std::uint8_t *p = image.data() + position;
    if (*p == 0) {
      std::size_t n = 0;
      while (position + n < image.size() && image[position + n] == 0)
        ++n;
      out.Format("LFILEMPTY{}\r\n", n);
      position += n;
      continue;
    }
    if (*p == 0x40)
      return true;

    const std::size_t length = Length(p);
    if (length == 0 || length > image.size() - position)
      return false;
    if (!Record(p))
      return false;
    position += length;
  }
  return false;
}

} // namespace

bool
ConvertFlightToIGC(std::span<const std::uint8_t> image,
                   BufferedOutputStream &out)
{
  return Converter{out}.Run(image);
}

} // namespace LX
