#include "FlarmSentences.hpp"
#include "Device/NMEA/FieldReader.hpp"
#include "Device/NMEA/Hex.hpp"
#include "FlightData/FLARM/FlarmData.hpp"
#include "Foundation/Geo/Angle.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

template<typename T>
constexpr T
Clamp(long long value) noexcept
{
  return T(std::clamp<long long>(value, std::numeric_limits<T>::min(),
                                 std::numeric_limits<T>::max()));
}

/** Rounds half away from zero into the range of T. */
template<typename T>
T
RoundClamp(double value) noexcept
{
  const double r = std::round(value);
  if (r <= double(std::numeric_limits<T>::min()))
    return std::numeric_limits<T>::min();
  if (r >= double(std::numeric_limits<T>::max()))
    return std::numeric_limits<T>::max();
  return T(r);
}

/** An id field: at most 15 characters of hexadecimal text. */
FlarmId
ReadId(NmeaFieldReader &line) noexcept
{
  return FlarmId(ParseHexUnsigned(line.ReadView().substr(0, 15)));
}

/** A whole decimal number: an optional minus and digits, nothing else. */
std::optional<int>
ParseWholeNumber(std::string_view s) noexcept
{
  const std::string_view digits = s.starts_with('-') ? s.substr(1) : s;
  if (digits.empty() ||
      !std::all_of(digits.begin(), digits.end(),
                   [](char ch) { return ch >= '0' && ch <= '9'; }))
    return std::nullopt;

  int value;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc{} || ptr != s.data() + s.size())
    return std::nullopt;
  return value;
}

/** Copies a device's text into @p dest; text that is not valid UTF-8 is
    dropped. */
template<std::size_t N>
void
ReadText(NmeaFieldReader &line, StaticString<N> &dest) noexcept
{
  line.ReadString(dest.buffer(), N);
  if (!ValidateUTF8(dest.c_str()))
    dest.clear();
}

/** A version text: cut, then only its 7-bit characters. */
template<std::size_t N>
void
ReadVersion(NmeaFieldReader &line, StaticString<N> &dest) noexcept
{
  char buffer[N];
  line.ReadString(buffer, N);
  CopyASCIIString(dest.buffer(), buffer);
}

struct ErrorText {
  unsigned code;
  const char *text;
};

/* searched in this order; the first row with the code wins */
constexpr ErrorText error_texts[] = {
  {0x11, N_("Firmware expired")},
  {0x12, N_("Firmware update error")},
  {0x21, N_("Voltage Low")},
  {0x22, N_("UI error")},
  {0x23, N_("Audio error")},
  {0x24, N_("ADC error")},
  {0x25, N_("SDCARD error")},
  {0x27, N_("LED error")},
  {0x28, N_("EEPROM error")},
  {0x2B, N_("EEPROM error")},
  {0x2C, N_("GPIO error")},
  {0x29, N_("General hardware error")},
  {0x2A, N_("Transponder receiver Mode-C/S/ADS-B unserviceable")},
  {0x31, N_("GPS communication")},
  {0x32, N_("Configuration of GPS module")},
  {0x33, N_("GPS antenna")},
  {0x41, N_("RF communication")},
  {0x42, N_("Another FLARM device with the same radio ID is being received")},
  {0x43, N_("Wrong ICAO 24-bit address or radio ID")},
  {0x51, N_("Communication")},
  {0x61, N_("Flash memory")},
  {0x71, N_("Pressure sensor")},
  {0x81, N_("Obstacle database")},
  {0x82, N_("Obstacle database expired")},
  {0x91, N_("Flight recorder")},
  {0x93, N_("Engine-noise recording not possible")},
  {0xB1, N_("Invalid obstacle database license")},
  {0xB2, N_("Invalid IGC feature license")},
  {0xB3, N_("Invalid AUD feature license")},
  {0xB4, N_("Invalid ENL feature license")},
  {0xB5, N_("Invalid RFB feature license")},
  {0xB6, N_("Invalid TIS feature license")},
  {0x100, N_("Generic error")},
  {0x101, N_("Flash File System error")},
  {0x110, N_("Failure updating firmware of external display")},
  {0x120, N_("Device is operated outside the designated region. The device does not work.")},
  {0x94, N_("Range analyzer")},
  {0xF1, N_("Other")},
};

} // namespace

const char *
GetFlarmSeverityText(unsigned severity) noexcept
{
  switch (severity) {
  case 0:
    return N_("No error");
  case 1:
    return N_("Information");
  case 2:
    return N_("Reduced functionality");
  case 3:
    return N_("Fatal problem");
  }

  return N_("Unknown");
}

const char *
GetFlarmErrorText(unsigned code) noexcept
{
  for (const auto &e : error_texts)
    if (e.code == code)
      return e.text;

  return "Unknown";
}

void
ParsePFLAU(NmeaFieldReader &line, FlarmStatus &status, double clock) noexcept
{
  /* received counts even when the fields are empty */
  status.available.Update(clock);

  status.rx = Clamp<std::uint16_t>(line.ReadInt(0));
  status.tx = line.ReadInt(0) != 0;
  status.gps_status = Clamp<std::uint8_t>(line.ReadInt(0));
  line.Skip(); // power
  status.alarm_level = Clamp<std::uint8_t>(line.ReadInt(0));

  int bearing;
  status.relative_bearing_available = line.ReadInt(bearing);
  status.relative_bearing = status.relative_bearing_available
    ? Clamp<std::int16_t>(bearing)
    : 0;

  status.alarm_type = Clamp<std::uint8_t>(line.ReadHex(0u));

  int vertical;
  status.relative_vertical_available = line.ReadInt(vertical);
  status.relative_vertical = status.relative_vertical_available ? vertical : 0;

  int distance;
  status.relative_distance = line.ReadInt(distance) && distance > 0
    ? std::uint32_t(distance)
    : 0;

  status.target_available = status.relative_bearing_available ||
    status.relative_vertical_available;

  const FlarmId id = ReadId(line);
  status.target_id = status.target_available ? id : FlarmId::Undefined();
}

void
ParsePFLAA(NmeaFieldReader &line, TrafficList &list, double clock,
           const FlarmTrafficFilter *filter) noexcept
{
  /* the list counts as renewed even if this aircraft is dropped */
  list.modified.Update(clock);

  FlarmTraffic t;

  t.alarm_level = Clamp<std::uint8_t>(line.ReadInt(0));

  if (!line.ReadDouble(t.relative_north))
    return;

  /* an empty field is "no bearing", unlike a real east of 0 */
  t.bearing_unknown = !line.ReadDouble(t.relative_east);
  if (t.bearing_unknown)
    t.relative_east = 0;

  double vertical;
  if (!line.ReadDouble(vertical))
    return;
  t.relative_altitude = RoundClamp<std::int16_t>(vertical);

  if (filter != nullptr && filter->horizontal > 0 && filter->vertical > 0 &&
      (std::hypot(t.relative_north, t.relative_east) > filter->horizontal ||
       std::abs(std::round(vertical)) > filter->vertical))
    return;

  int id_type;
  t.id_type = line.ReadInt(id_type) && id_type >= 0 && id_type <= 2
    ? std::uint8_t(id_type + 1)
    : 0;

  const FlarmId id = ReadId(line);

  Angle track;
  t.track_received = line.ReadBearing(track);
  t.track = t.track_received
    ? RoundClamp<std::int16_t>(track.Radians() * 4096)
    : 0;

  t.turn_rate_received = line.ReadDouble(t.turn_rate);
  if (!t.turn_rate_received)
    t.turn_rate = 0;

  double speed;
  t.speed_received = line.ReadDouble(speed);
  t.speed = t.speed_received && speed > 0
    ? RoundClamp<std::uint16_t>(std::min(speed, 1023.) * 64)
    : 0;

  t.climb_rate_received = line.ReadDouble(t.climb_rate);
  if (!t.climb_rate_received)
    t.climb_rate = 0;

  t.stealth = !t.track_received || !t.speed_received ||
    !t.climb_rate_received;

  const unsigned type = line.ReadHex(0u);
  t.type = type == 14 || type > 15 ? 0 : std::uint8_t(type);

  int no_track;
  t.no_track = false;
  t.source = 0;
  t.source_available = false;
  t.rssi = 0;
  t.rssi_available = false;
  if (line.ReadInt(no_track)) {
    t.no_track = no_track != 0;

    int source;
    if (line.ReadInt(source) && source >= 0 && source <= 6 &&
        source != 2 && source != 5) {
      t.source = std::uint8_t(source);
      t.source_available = true;
    }

    double rssi;
    if (line.ReadDouble(rssi)) {
      t.rssi = std::int8_t(std::clamp(std::trunc(rssi), -128., 127.));
      t.rssi_available = true;
    }
  }

  const unsigned count = std::min<unsigned>(list.count, TrafficList::MAX_COUNT);
  list.count = count;

  FlarmTraffic *entry = list.FindTraffic(id);
  if (entry == nullptr) {
    entry = list.AllocateTraffic();
    if (entry == nullptr)
      /* full */
      return;

    entry->Clear(id);
    list.new_traffic.Update(clock);
  }

  entry->valid.Update(clock);

  /* what this sentence reports; name, location and the computed values
     stay */
  entry->turn_rate = t.turn_rate;
  entry->climb_rate = t.climb_rate;
  entry->relative_north = t.relative_north;
  entry->relative_east = t.relative_east;
  entry->bearing_unknown = t.bearing_unknown;
  entry->track = t.track;
  entry->speed = t.speed;
  entry->relative_altitude = t.relative_altitude;
  entry->alarm_level = t.alarm_level;
  entry->type = t.type;
  entry->source = t.source;
  entry->id_type = t.id_type;
  entry->rssi = t.rssi;
  entry->stealth = t.stealth;
  entry->no_track = t.no_track;
  entry->location_available = false;
  entry->track_received = t.track_received;
  entry->speed_received = t.speed_received;
  entry->altitude_available = false;
  entry->turn_rate_received = t.turn_rate_received;
  entry->climb_rate_received = t.climb_rate_received;
  entry->rssi_available = t.rssi_available;
  entry->source_available = t.source_available;
}

void
ParsePFLAE(NmeaFieldReader &line, FlarmError &error, double clock) noexcept
{
  if (line.ReadChar() != 'A')
    return;

  unsigned severity;
  error.severity = line.ReadUnsigned(severity)
    ? Clamp<std::uint8_t>(severity)
    : 0;
  error.error_code = Clamp<std::uint16_t>(line.ReadHex(0u));
  ReadText(line, error.message);

  if (error.severity != 0) {
    const char *text = error.message.empty()
      ? TranslateText(GetFlarmErrorText(error.error_code))
      : error.message.c_str();

    try {
      const std::string data =
        fmt::format("{} - {}",
                    TranslateText(GetFlarmSeverityText(error.severity)),
                    text);
      AddStatusMessage(TranslateText("FLARM: "), data.c_str());
    } catch (...) {
      /* out of memory: the error is still stored */
    }
  }

  error.available.Update(clock);
}

void
ParsePFLAV(NmeaFieldReader &line, FlarmVersion &version, double clock) noexcept
{
  if (line.ReadChar() != 'A')
    return;

  ReadVersion(line, version.hardware);
  ReadVersion(line, version.software);
  ReadVersion(line, version.obstacle_database);
  version.available.Update(clock);
}

void
ParsePFLAJ(NmeaFieldReader &line, FlarmState &state, double clock) noexcept
{
  if (line.ReadChar() != 'A')
    return;

  unsigned flight_state, recorder_state;
  if (!line.ReadUnsigned(flight_state) || flight_state > 1 ||
      !line.ReadUnsigned(recorder_state) || recorder_state > 2)
    return;

  state.flight_state = std::uint8_t(flight_state);
  state.recorder_state = std::uint8_t(recorder_state);
  state.available.Update(clock);
}

void
ParsePFLAQ(NmeaFieldReader &line, FlarmProgress &progress, double clock) noexcept
{
  const std::string_view operation = line.ReadView();
  if (operation.empty())
    return;

  const std::string_view info = line.ReadView();

  int value;
  std::string_view info_text{""};
  if (line.ReadInt(value)) {
    if (value < 0 || value > 100)
      return;
    info_text = info;
  } else {
    const auto n = ParseWholeNumber(info);
    if (!n || *n < 0 || *n > 100)
      return;
    value = *n;
  }

  progress.operation = operation;
  progress.info = info_text;
  if (!ValidateUTF8(progress.operation.c_str()))
    progress.operation.clear();
  if (!ValidateUTF8(progress.info.c_str()))
    progress.info.clear();
  progress.progress = value;
  progress.available.Update(clock);
}

std::optional<FlarmMessagingRecord>
ParsePFLAM(NmeaFieldReader &line)
{
  if (line.ReadChar() != 'U')
    return std::nullopt;

  FlarmMessagingRecord message{ReadId(line)};
  message.generation = 0;

  const std::string_view key = line.ReadView();
  const std::string_view value = line.ReadView();

  std::string *text = nullptr;
  if (key == "AREG")
    text = &message.registration;
  else if (key == "PNAME")
    text = &message.pilot;
  else if (key == "ATYPE")
    text = &message.plane_type;
  else if (key == "ACALL")
    text = &message.callsign;

  if (text != nullptr) {
    /* 17 bytes, hex-encoded */
    if (value.size() > 34)
      return std::nullopt;

    std::string decoded;
    try {
      decoded = ParseHexString(value);
    } catch (const std::invalid_argument &) {
      return std::nullopt;
    }

    auto clean = SanitiseFlarmText(decoded);
    if (!clean)
      return std::nullopt;

    *text = std::move(*clean);
  } else if (key == "VHF") {
    if (value.size() > 8)
      return std::nullopt;

    message.frequency = RadioFrequency::Parse(value);
  }

  return message;
}
