#include "Convert.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace IMI {

namespace {

constexpr std::int64_t EPOCH_2000 = 946684800;

unsigned
U16(const std::uint8_t *p) noexcept
{
  return unsigned(p[0] | p[1] << 8);
}

std::uint32_t
U32(const std::uint8_t *p) noexcept
{
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
    std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

BrokenDateTime
FromIMITime(std::uint32_t t) noexcept
{
  return BrokenDateTime::FromUnixTime(EPOCH_2000 + t);
}

/** A text field up to its size or its NUL, without line breaks. */
std::string
Text(const std::uint8_t *p, std::size_t n)
{
  std::string r;
  for (std::size_t i = 0; i < n && p[i] != 0; ++i)
    if (p[i] != '\r' && p[i] != '\n')
      r.push_back(char(p[i]));
  return r;
}

/** Bits [first, first + count) of the record read as one little-endian
    number. */
std::uint32_t
Bits(const std::uint8_t *r, unsigned first, unsigned count) noexcept
{
  unsigned __int128 v = 0;
  for (unsigned i = 16; i-- > 0;)
    v = v << 8 | r[i];
  return std::uint32_t(v >> first) & ((1u << count) - 1);
}

int
Signed(std::uint32_t v, unsigned bits) noexcept
{
  return (v & (1u << (bits - 1))) != 0 ? int(v) - (1 << bits) : int(v);
}

struct Fix {
  unsigned time, validity, enl, accuracy;
  long lat, lon;  // signed thousandths of minutes
  int gps, pressure;  // metres
};

Fix
DecodeFull(const std::uint8_t *r) noexcept
{
  Fix f;
  f.time = Bits(r, 3, 17);
  f.validity = Bits(r, 20, 2);
  f.enl = Bits(r, 22, 10);
  f.lat = long(Bits(r, 48, 8)) * 60000 + long(Bits(r, 32, 16));
  if (Bits(r, 56, 1))
    f.lat = -f.lat;
  f.lon = long(Bits(r, 73, 8)) * 60000 + long(Bits(r, 57, 16));
  if (Bits(r, 81, 1))
    f.lon = -f.lon;
  f.gps = int(Bits(r, 82, 14)) - 1000;
  f.pressure = int(Bits(r, 96, 14)) - 1000;
  f.accuracy = Bits(r, 110, 10);
  return f;
}

void
WriteTime(BufferedOutputStream &out, unsigned t)
{
  t %= 86400;
  out.Format("{:02}{:02}{:02}", t / 3600, t / 60 % 60, t % 60);
}

void
WriteFix(BufferedOutputStream &out, const Fix &f, FixState &state)
{
  state.last_time = f.time;
  static constexpr char validity[] = {'V', 'A', '?', '?'};
  const unsigned long alat = std::labs(f.lat), alon = std::labs(f.lon);
  out.WriteChar('B');
  WriteTime(out, f.time);
  /* five characters even below zero: the B record has fixed columns */
  out.Format("{:02}{:05}{}{:03}{:05}{}{}{:05}{:05}{:03}{:02}",
             alat / 60000, alat % 60000, f.lat < 0 ? 'S' : 'N',
             alon / 60000, alon % 60000, f.lon < 0 ? 'W' : 'E',
             validity[f.validity & 3], f.pressure, f.gps,
             std::min(f.accuracy, 999u), std::min(state.satellites, 99u));
  if (!state.no_enl)
    out.Format("{:03}", std::min(f.enl, 999u));
  out.Write("\r\n");
}

void
WritePoint(BufferedOutputStream &out, const std::uint8_t *p)
{
  out.Format("C{:02}{:05}{}{:03}{:05}{}{}\r\n", p[6], U16(p + 4),
             (p[7] & 1) ? 'S' : 'N', p[2], U16(p), (p[3] & 1) ? 'W' : 'E',
             Text(p + 8, 12));
}

bool
IsEmptyPoint(const std::uint8_t *p) noexcept
{
  return p[8] == 0 && p[0] == 0 && p[1] == 0 && p[2] == 0 &&
    p[4] == 0 && p[5] == 0 && p[6] == 0 && (p[3] & 1) == 0 && (p[7] & 1) == 0;
}

} // namespace

std::uint8_t
CheckByte(std::span<const std::uint8_t> r) noexcept
{
  std::uint8_t x = 0;
  for (std::size_t i = 0; i < 15; ++i)
    x ^= r[i];
  return x == 0xff ? 0xaa : x;
}

std::uint32_t
FixCount(std::span<const std::uint8_t, HEADER_SIZE> header,
         std::uint32_t address) noexcept
{
  const std::uint32_t claimed = U32(header.data() + 776);
  const std::uint32_t start = address + HEADER_SIZE;
  const std::uint32_t room = start < FLASH_SIZE ? (FLASH_SIZE - start) / FIX_SIZE : 0;
  return std::min(claimed, room);
}

FixState
MakeFixState(std::span<const std::uint8_t, HEADER_SIZE> header) noexcept
{
  FixState s;
  s.no_enl = (header[11] & 0x80) != 0;
  return s;
}

void
WriteHeader(BufferedOutputStream &out,
            std::span<const std::uint8_t, HEADER_SIZE> header)
{
  const std::uint8_t *h = header.data();
  static constexpr char alphabet[] = "0123456789ABCDEFHJKLMNPRSTUVWXYZ";
  const unsigned serial = U16(h + 2);
  const bool high = (serial & 0x8000) != 0;
  out.Format("AIMI{}{}{}\r\n", high ? '0' : alphabet[(serial >> 10) & 31],
             high ? '0' : alphabet[(serial >> 5) & 31], alphabet[serial & 31]);

  const auto date = FromIMITime(U32(h + 216));
  out.Format("HFDTE{:02}{:02}{:02}\r\nHFFXA010\r\n", date.day, date.month,
             date.year % 100);

  auto birth = [&](const char *label, const std::uint8_t *p) {
    const unsigned year = U16(p + 2);
    if (year != 0)
      out.Format("{}{:02}{:02}{:02}\r\n", label, p[0] + 1u, p[1] + 1u,
                 year % 100);
  };
  out.Format("HFPLTPILOT:{}\r\n", Text(h + 16, 30));
  birth("HFDB1PILOTBIRTHDATE:", h + 46);
  out.Format("HFGTYGLIDERTYPE:{}\r\nHFGIDGLIDERID:{}\r\n", Text(h + 84, 20),
             Text(h + 104, 12));
  out.Write("HFDTM100DATUM:WGS-1984\r\n");
  out.Format("HFRFWFIRMWAREVERSION:{}.{}\r\nHFRHWHARDWAREVERSION:{}.{}\r\n",
             h[9] >> 4, h[9] & 15, h[8] >> 4, h[8] & 15);

  const char *model = h[1] == 0 ? "Erixx" : h[1] == 1 ? "SaiLog" : "Unknown";
  static constexpr const char *gps_modules[] = {
    "u-blox,LEA-4A,16,max15000m", "u-blox,LEA-4H,16,max15000m",
    "u-blox,LEA-5H,50,max15000m",
  };
  static constexpr const char *sensors[] = {
    "Intersema,MS5534A,max10000m", "Intersema,MS5534B,max15000m",
    "No pressure sensor",
  };
  const unsigned sensor = h[11] & 0x7f;
  out.Format("HFFTYFRTYPE:IMI Gliding, {}\r\nHFGPSGPS:{}\r\n"
             "HFPRSPRESSALTSENSOR:{}\r\n", model,
             h[10] < 3 ? gps_modules[h[10]] : "Unknown",
             sensor < 3 ? sensors[sensor] : "Unknown");
  if (h[1021] != 0)
    out.Write("HFFRSSECURITYSUSPECTUSEVALIPROGRAM:Tamper detected, FR needs to be reset\r\n");

  if (const auto id = Text(h + 116, 4); !id.empty())
    out.Format("HFCIDCOMPETITIONID:{}\r\nHFCCLCOMPETITIONCLASS:{}\r\n", id,
               Text(h + 120, 20));
  if (const auto crew = Text(h + 50, 30); !crew.empty()) {
    out.Format("HFCM2SECONDCREW:{}\r\n", crew);
    birth("HFDB1SECONDCREWBIRTHDATE:", h + 80);
  }
  if (const auto club = Text(h + 140, 20); !club.empty())
    out.Format("HFCLBCLUB:{}\r\n", club);
  if (const auto site = Text(h + 160, 20); !site.empty())
    out.Format("HFCLBSITE:{}\r\n", site);

  out.Write((h[11] & 0x80) != 0 ? "I033638FXA3940SIU\r\n"
            : "I033638FXA3940SIU4143ENL\r\n");
  out.Write("J020810HDT1113GSP\r\n");

  /* the declaration: points 1..3 must be there */
  const std::uint8_t *points = h + 256;
  if (!IsEmptyPoint(points + 32) && !IsEmptyPoint(points + 64) &&
      !IsEmptyPoint(points + 96)) {
    unsigned k = 15;
    for (unsigned i = 4; i < 15; ++i)
      if (IsEmptyPoint(points + 32 * i)) {
        k = i;
        break;
      }
    const auto t = FromIMITime(U32(h + 12));
    out.Format("C{:02}{:02}{:02}{:02}{:02}{:02}", t.day, t.month, t.year % 100,
               t.hour, t.minute, t.second);
    if (U16(h + 214) != 0)
      out.Format("{:02}{:02}{:02}", h[212] + 1u, h[213] + 1u, U16(h + 214) % 100);
    else
      out.Write("000000");
    out.Format("{:04}{:02}{}\r\n", U16(h + 210), int(k) - 4, Text(h + 180, 30));
    for (unsigned i = 0; i < k; ++i)
      WritePoint(out, points + 32 * i);
  }

  out.Format("LIMIFLIGHTOFDAY:{:03}\r\n", U16(h + 220));
}

void
ConvertFixes(BufferedOutputStream &out, FixState &state,
             std::span<const std::uint8_t> records)
{
  for (std::size_t o = 0; o + FIX_SIZE <= records.size(); o += FIX_SIZE) {
    const std::uint8_t *r = records.data() + o;
    if (CheckByte({r, FIX_SIZE}) != r[15]) {
      state.have_base = false;
      continue;
    }

    const unsigned kind = r[0] & 7;
    const unsigned time = Bits(r, 3, 17);
    switch (kind) {
    case 2:
      std::copy(r, r + FIX_SIZE, state.base);
      state.have_base = true;
      WriteFix(out, DecodeFull(r), state);
      break;

    case 3: {
      if (!state.have_base)
        break;
      const Fix base = DecodeFull(state.base);
      Fix a = base;
      a.time = base.time + Bits(r, 3, 5) + 1;
      a.enl = Bits(r, 12, 10);
      a.lat = base.lat + Signed(Bits(r, 32, 11), 11);
      a.lon = base.lon + Signed(Bits(r, 43, 11), 11);
      a.pressure = base.pressure + Signed(Bits(r, 74, 8), 8);
      a.gps = base.gps + Signed(Bits(r, 96, 8), 8);
      a.accuracy = unsigned(std::max(0, int(base.accuracy) + Signed(Bits(r, 104, 8), 8)));
      Fix b = a;
      b.time = a.time + Bits(r, 8, 4) + 1;
      b.enl = Bits(r, 22, 10);
      b.lat = a.lat + Signed(Bits(r, 54, 10), 10);
      b.lon = a.lon + Signed(Bits(r, 64, 10), 10);
      b.pressure = a.pressure + Signed(Bits(r, 82, 7), 7);
      b.gps = a.gps + Signed(Bits(r, 89, 7), 7);
      b.accuracy = unsigned(std::max(0, int(a.accuracy) + Signed(Bits(r, 112, 8), 8)));
      WriteFix(out, a, state);
      WriteFix(out, b, state);
      break;
    }

    case 4: {
      const unsigned sub = r[2];
      const unsigned time = state.last_time;
      if (sub <= 15) {
        out.WriteChar('F');
        WriteTime(out, time);
        state.satellites = 0;
        for (unsigned i = 3; i <= 14; ++i)
          if (r[i] != 0) {
            out.Format("{:02}", r[i] % 100);
            ++state.satellites;
          }
        out.Write("\r\n");
      } else if ((sub & 0xf0) == 0x10) {
        out.Write("LIMI");
        WriteTime(out, time);
        out.Format("{}\r\n", Text(r + 3, 12));
      } else if ((sub & 0xf0) == 0x20) {
        out.WriteChar('E');
        WriteTime(out, time);
        out.Format("{}\r\n", Text(r + 3, 12));
      } else if ((sub & 0xf0) == 0x30) {
        out.WriteChar('E');
        WriteTime(out, time);
        const char *code = r[3] == 1 ? "STA" : r[3] == 2 ? "ONT"
          : r[3] == 3 ? "FIN" : "TPC";
        out.Format("{}{:02}{}\r\n", code, r[4] % 100, Text(r + 5, 10));
      }
      break;
    }

    case 5:
      out.WriteChar('K');
      WriteTime(out, time);
      out.Format("{:03}{:03}\r\n", (r[6] & 0x03) << 8 | r[5],
                 (r[9] & 0x01) << 8 | r[8]);
      break;
    }
  }
}

void
WriteSignature(BufferedOutputStream &out,
               std::span<const std::uint8_t, HEADER_SIZE> header)
{
  const std::uint8_t *h = header.data();
  const unsigned key_bits = U16(h + 866);
  if (U16(h + 2) == 0)
    out.Write("GINVALID:Invalid serial number\r\n");
  else if (key_bits != 512 && key_bits != 768 && key_bits != 1024)
    out.Write("GINVALID:Invalid RSA key size\r\n");
  else if (h[1021] != 0)
    out.Write("GINVALID:Tamper detected\r\n");
  else {
    const unsigned n = key_bits / 8;
    for (unsigned i = 0; i < n; i += 32) {
      out.WriteChar('G');
      for (unsigned j = i; j < i + 32 && j < n; ++j)
        out.Format("{:02X}", h[868 + j]);
      out.Write("\r\n");
    }
  }
}

bool
Decompress(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) noexcept
{
  std::size_t o = 0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const std::uint8_t b = in[i];
    std::size_t n = 1;
    if (b == 0x00 || b == 0xff) {
      if (++i >= in.size())
        return false;
      n = std::size_t(in[i]) + 1;
    }
    if (n > out.size() - o)
      return false;
    std::fill_n(out.begin() + o, n, b);
    o += n;
  }
  return o == out.size();
}

} // namespace IMI
