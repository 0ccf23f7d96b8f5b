#pragma once

// A FLARM unit on the other end of a link, for a Peer callback: it
// answers configuration sentences from its own settings, switches into
// the binary protocol on "$PFLAX" and serves its flight logs there.

#include "DeviceDriver/FLARM/BinaryProtocol.hpp"
#include "Device/NMEA/Checksum.hpp"

#include <cstdio>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace DevicePeer {

class FlarmEmulator {
  static std::string Nmea(std::string_view body) {
    char checksum[8];
    std::snprintf(checksum, sizeof(checksum), "*%02X\r\n", NmeaChecksum(body));
    return "$" + std::string{body} + checksum;
  }

public:
  struct Flight {
    /** the record info text, e.g. "2024-05-01|10:00:00|01:30:00|x" */
    std::string description;
    std::string igc;
  };

  /** configuration answers: name → value */
  std::map<std::string, std::string> config{
    {"DEVTYPE", "PowerFLARM-Core"},
    {"RADIOID", "2,DD1234"},
    {"CAP", "TIS;XPDR"},
  };

  std::vector<Flight> flights;

  /** IGC bytes per chunk */
  std::size_t chunk_size = 1000;

  /** answers "$PFLAX" with the refusal */
  bool refuse_binary = false;

  /** a chunk of only sequence, per cent and one byte (fails the transfer) */
  bool short_chunk = false;

  /** what "$PFLAC,S" set, in order */
  std::vector<std::pair<std::string, std::string>> set_log;

  /** the names "$PFLAC,R" asked for, in order */
  std::vector<std::string> read_log;

  /** every binary request type received */
  std::vector<std::uint8_t> requests;

private:
  mutable std::mutex mutex;
  std::string input;
  bool binary = false;
  int selected = -1;
  std::size_t offset = 0;

public:
  /** The Peer callback: everything to send back for @p chunk. */
  std::string Feed(std::string_view chunk) {
    const std::lock_guard lock{mutex};
    input.append(chunk);

    std::string output;
    while (true) {
      const std::size_t before = input.size();
      if (binary)
        output += FeedBinary();
      else
        output += FeedText();
      if (input.size() == before)
        break;
    }
    return output;
  }

  bool IsBinary() const {
    const std::lock_guard lock{mutex};
    return binary;
  }

  std::vector<std::pair<std::string, std::string>> GetSetLog() const {
    const std::lock_guard lock{mutex};
    return set_log;
  }

  /** Changes the unit while a peer thread feeds it. */
  void SetRefuseBinary(bool refuse) {
    const std::lock_guard lock{mutex};
    refuse_binary = refuse;
  }

  void ClearFlights() {
    const std::lock_guard lock{mutex};
    flights.clear();
  }

  std::vector<std::string> GetReadLog() const {
    const std::lock_guard lock{mutex};
    return read_log;
  }

  std::vector<std::uint8_t> GetRequests() const {
    const std::lock_guard lock{mutex};
    return requests;
  }

  static std::string Frame(std::uint16_t sequence, std::uint8_t type,
                           const std::vector<std::uint8_t> &payload) {
    const auto f = FlarmBinary::EncodeFrame(sequence, type, payload);
    return {f.begin(), f.end()};
  }

  static std::vector<std::uint8_t> Ack(std::uint16_t sequence) {
    return {std::uint8_t(sequence), std::uint8_t(sequence >> 8)};
  }

private:
  std::string FeedText() {
    const auto dollar = input.find('$');
    if (dollar == input.npos) {
      input.clear();
      return {};
    }

    const auto end = input.find('\n', dollar);
    if (end == input.npos) {
      input.erase(0, dollar);
      return {};
    }

    std::string line = input.substr(dollar + 1, end - dollar - 1);
    input.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (const auto star = line.find('*'); star != line.npos)
      line.resize(star);

    return AnswerText(line);
  }

  std::string AnswerText(const std::string &line) {
    if (line == "PFLAX") {
      if (refuse_binary)
        return Nmea("PFLAX,A,ERROR,NOTSUPPORTED");
      binary = true;
      return Nmea("PFLAX,A");
    }

    if (line.starts_with("PFLAC,R,")) {
      const std::string name = line.substr(8);
      read_log.push_back(name);
      const auto i = config.find(name);
      if (i == config.end())
        return Nmea("PFLAC,A,ERROR");
      return Nmea("PFLAC,A," + name + "," + i->second);
    }

    if (line.starts_with("PFLAC,S,")) {
      const std::string rest = line.substr(8);
      const auto comma = rest.find(',');
      const std::string name = rest.substr(0, comma);
      const std::string value = comma == rest.npos ? "" : rest.substr(comma + 1);
      set_log.emplace_back(name, value);
      if (name != "ADDWP" && name != "NEWTASK")
        config[name] = value;
      return Nmea("PFLAC,A," + rest);
    }

    return {};
  }

  /** one unescaped frame from the front of #input, or nothing yet */
  bool TakeFrame(FlarmBinary::FrameHeader &header,
                 std::vector<std::uint8_t> &payload) {
    const auto start = input.find(char(FlarmBinary::START_FRAME));
    if (start == input.npos) {
      input.clear();
      return false;
    }
    input.erase(0, start);

    std::vector<std::uint8_t> bytes;
    std::size_t i = 1;
    std::size_t wanted = FlarmBinary::HEADER_SIZE;
    while (bytes.size() < wanted) {
      if (i >= input.size())
        return false;
      std::uint8_t b = std::uint8_t(input[i++]);
      if (b == FlarmBinary::ESCAPE) {
        if (i >= input.size())
          return false;
        b = std::uint8_t(input[i++]) == FlarmBinary::ESCAPE_START
          ? FlarmBinary::START_FRAME : FlarmBinary::ESCAPE;
      }
      bytes.push_back(b);
      if (bytes.size() == FlarmBinary::HEADER_SIZE)
        wanted = bytes[0] | (bytes[1] << 8);
    }

    input.erase(0, i);
    header.length = std::uint16_t(bytes[0] | (bytes[1] << 8));
    header.version = bytes[2];
    header.sequence = std::uint16_t(bytes[3] | (bytes[4] << 8));
    header.type = bytes[5];
    header.crc = std::uint16_t(bytes[6] | (bytes[7] << 8));
    payload.assign(bytes.begin() + FlarmBinary::HEADER_SIZE, bytes.end());
    return true;
  }

  std::string FeedBinary() {
    FlarmBinary::FrameHeader header;
    std::vector<std::uint8_t> payload;
    if (!TakeFrame(header, payload))
      return {};

    requests.push_back(header.type);
    const auto seq = header.sequence;
    auto ack = Ack(seq);

    switch (header.type) {
    case FlarmBinary::PING:
      return Frame(0, FlarmBinary::ACK, ack);

    case FlarmBinary::EXIT:
      binary = false;
      return {};

    case FlarmBinary::SELECTRECORD:
      if (payload.empty() || payload[0] >= flights.size())
        return Frame(0, FlarmBinary::NACK, ack);
      selected = payload[0];
      offset = 0;
      ack.push_back(payload[0]);
      return Frame(0, FlarmBinary::ACK, ack);

    case FlarmBinary::GETRECORDINFO: {
      if (selected < 0)
        return Frame(0, FlarmBinary::NACK, ack);
      const auto &d = flights[selected].description;
      ack.insert(ack.end(), d.begin(), d.end());
      ack.push_back(0);
      return Frame(0, FlarmBinary::ACK, ack);
    }

    case FlarmBinary::GETIGCDATA: {
      if (selected < 0)
        return Frame(0, FlarmBinary::NACK, ack);
      const auto &igc = flights[selected].igc;
      if (short_chunk) {
        ack.push_back(0);
        return Frame(0, FlarmBinary::ACK, ack);
      }
      const std::size_t n = std::min(chunk_size, igc.size() - offset);
      ack.push_back(std::uint8_t(igc.empty() ? 100
                                 : (offset + n) * 100 / igc.size()));
      ack.insert(ack.end(), igc.begin() + offset, igc.begin() + offset + n);
      offset += n;
      if (offset >= igc.size())
        ack.push_back(0x1A);
      return Frame(0, FlarmBinary::ACK, ack);
    }
    }

    return {};
  }
};

} // namespace DevicePeer
