#pragma once

// A CAI 302 for a peer thread: Ctrl-C and the cmd>/up>/dn> prompts, the
// short and long binary answers of the upload mode, and the lines of the
// download mode recorded as they came.  Header-only, for the program
// tests too.

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

namespace DevicePeer {

class CAI302Emulator {
public:
  using Bytes = std::vector<std::uint8_t>;

  enum class Mode { NMEA, COMMAND, UPLOAD, DOWNLOAD };

private:
  mutable std::mutex mutex;
  Mode mode = Mode::NMEA;
  std::string line;
  std::vector<std::string> lines;
  std::string raw;

  std::size_t flight_offset = 0;

public:
  /* the pilot (50 bytes) and polar (38 bytes) records of "O 0" and "G 0" */
  Bytes pilot = Bytes(50, 0), polar = Bytes(38, 0);

  /* the flight list: block i answers "B 196+i"; missing blocks are empty */
  std::vector<Bytes> list_blocks;

  /* the flight of "B 64+f" and its data blocks */
  Bytes flight;
  unsigned block_size = 256;
  /* the count the last data block claims beyond what it carries */
  unsigned extra_count = 0;
  std::string signature = "GSIGNATURE\r\n";

  /* the next long commands rejected ("\nup>") */
  unsigned reject_long = 0;

  /* the count of navpoints of "C" */
  unsigned navpoints = 0;

  /* whether "cmd>" is answered at all */
  bool silent = false;

  /* falls silent after a BAUD command */
  bool silent_after_baud = false;

  std::vector<std::string> Lines() const {
    const std::lock_guard lock{mutex};
    return lines;
  }

  std::string Raw() const {
    const std::lock_guard lock{mutex};
    return raw;
  }

  Mode GetMode() const {
    const std::lock_guard lock{mutex};
    return mode;
  }

  void ClearLines() {
    const std::lock_guard lock{mutex};
    lines.clear();
    raw.clear();
  }

  /** A flight-list record: date, start and end. */
  static Bytes ListRecord(unsigned year, unsigned month, unsigned day,
                          unsigned h0, unsigned m0, unsigned s0,
                          unsigned h1, unsigned m1, unsigned s1) {
    Bytes r(36, 0);
    r[1] = std::uint8_t(year - 2000);
    r[2] = std::uint8_t(month);
    r[3] = std::uint8_t(day);
    r[4] = std::uint8_t(h0); r[5] = std::uint8_t(m0); r[6] = std::uint8_t(s0);
    r[10] = std::uint8_t(h1); r[11] = std::uint8_t(m1); r[12] = std::uint8_t(s1);
    return r;
  }

  /** A list block of up to eight records (the rest empty). */
  static Bytes ListBlock(const std::vector<Bytes> &records) {
    Bytes b(289, 0);
    for (std::size_t k = 0; k < records.size() && k < 8; ++k)
      std::copy(records[k].begin(), records[k].end(), b.begin() + 36 * k);
    return b;
  }

  static std::string ShortAnswer(const Bytes &payload) {
    std::string r;
    r.push_back(char(payload.size() + 3));
    r.append("\0\0", 2);
    r.append(payload.begin(), payload.end());
    return r;
  }

  static std::string LongAnswer(const Bytes &payload) {
    const std::size_t n = payload.size() + 5;
    std::string r;
    r.push_back(char(n >> 8));
    r.push_back(char(n));
    r.append("\0\0\0", 3);
    r.append(payload.begin(), payload.end());
    return r;
  }

  std::string Feed(std::string_view chunk) {
    const std::lock_guard lock{mutex};
    raw.append(chunk);
    std::string out;
    for (const char ch : chunk) {
      if (ch == '\x03') {
        line.clear();
        if (mode == Mode::NMEA)
          lines.emplace_back("^C");
        mode = Mode::COMMAND;
        if (!silent)
          out += "\r\ncmd>";
        continue;
      }
      if (ch != '\r') {
        line.push_back(ch);
        continue;
      }
      out += Line(std::exchange(line, {}));
    }
    return out;
  }

private:
  static bool Starts(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
  }

  std::string Line(const std::string &l) {
    lines.push_back(l);
    switch (mode) {
    case Mode::NMEA:
      return {};

    case Mode::COMMAND:
      if (l == "LOG 0") {
        mode = Mode::NMEA;
        return {};
      }
      if (l == "UPLOAD 1") {
        mode = Mode::UPLOAD;
        return "up>";
      }
      if (l == "DOWNLOAD 1") {
        mode = Mode::DOWNLOAD;
        return "dn>";
      }
      if (Starts(l, "BAUD")) {
        if (silent_after_baud)
          silent = true;
        return {};
      }
      if (l == "SIF 0 0" || l == "DIE")
        return {};
      return "\r\ncmd>";

    case Mode::DOWNLOAD:
      return "dn>";

    case Mode::UPLOAD:
      return Upload(l);
    }
    return {};
  }

  std::string Upload(const std::string &l) {
    if (l == "O")
      return ShortAnswer({1, 50}) + "up>";
    if (l == "O 0")
      return ShortAnswer(pilot) + "up>";
    if (l == "G")
      return ShortAnswer({1}) + "up>";
    if (l == "G 0")
      return ShortAnswer(polar) + "up>";
    if (l == "C")
      return ShortAnswer({std::uint8_t(navpoints >> 8), std::uint8_t(navpoints), 0}) + "up>";
    if (l == "W")
      return ShortAnswer(Bytes(32, 7)) + "up>";

    if (!Starts(l, "B "))
      return ShortAnswer({}) + "up>";

    if (reject_long > 0) {
      --reject_long;
      return std::string{"\x09\x20x\r\n\nup>", 9};
    }

    const std::string arg = l.substr(2);
    if (arg == "N") {
      const std::size_t n = std::min<std::size_t>(block_size,
                                                  flight.size() - flight_offset);
      const bool last = n < block_size;
      const unsigned count = unsigned(n) + (last ? extra_count : 0);
      Bytes payload{std::uint8_t(count >> 8), std::uint8_t(count)};
      payload.insert(payload.end(), flight.begin() + flight_offset,
                     flight.begin() + flight_offset + n);
      flight_offset += n;
      return LongAnswer(payload) + "up>";
    }
    if (arg == "S") {
      Bytes payload(203, 0);
      payload[0] = std::uint8_t(signature.size() >> 8);
      payload[1] = std::uint8_t(signature.size());
      std::copy_n(signature.begin(), std::min<std::size_t>(signature.size(), 201),
                  payload.begin() + 2);
      return LongAnswer(payload) + "up>";
    }

    const unsigned number = unsigned(std::stoul(arg));
    if (number >= 196 && number < 204) {
      const unsigned i = number - 196;
      return LongAnswer(i < list_blocks.size() ? list_blocks[i] : Bytes(289, 0)) + "up>";
    }
    if (number >= 64 && number < 196) {
      flight_offset = 0;
      const unsigned blocks = unsigned(flight.size() / block_size + 1);
      return LongAnswer({0, std::uint8_t(block_size >> 8), std::uint8_t(block_size),
                         std::uint8_t(blocks >> 8), std::uint8_t(blocks)}) + "up>";
    }
    return LongAnswer({}) + "up>";
  }
};

} // namespace DevicePeer
