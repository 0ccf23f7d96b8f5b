#pragma once

// A Volkslogger for a peer thread: the R/L handshake, commands with their
// CRC, framed answers (directory, flight, signature, database) and the
// database written back.  Header-only, for the program tests too.

#include "DeviceDriver/CRC16.hpp"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace DevicePeer {

class VolksloggerEmulator {
  using Bytes = std::vector<std::uint8_t>;

  mutable std::mutex mutex;
  enum class State { IDLE, COMMAND, WRITE } state = State::IDLE;
  Bytes command;
  Bytes received_bulk;
  std::string pending_frame;
  bool frame_pending = false;
  std::vector<std::uint8_t> commands;

public:
  Bytes directory, signature{1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<Bytes> flights;
  Bytes database = Bytes(16384, 0xff);

  /** refuse this command (0 = none) */
  std::uint8_t refuse = 0;
  /** fall silent after the command is accepted */
  bool silent_frames = false;
  /** a wrong CRC in every frame */
  bool bad_crc = false;

  std::vector<std::uint8_t> Commands() const {
    const std::lock_guard lock{mutex};
    return commands;
  }

  Bytes Database() const {
    const std::lock_guard lock{mutex};
    return database;
  }

  static std::string Frame(const Bytes &data, bool bad_crc = false) {
    std::string r{"\x10\x02", 2};
    auto put = [&r](std::uint8_t b) {
      if (b == 0x10)
        r.push_back(0x10);
      r.push_back(char(b));
    };
    for (auto b : data)
      put(b);
    std::uint16_t crc = CRC16::XModem(data);
    if (bad_crc)
      crc ^= 1;
    put(std::uint8_t(crc >> 8));
    put(std::uint8_t(crc));
    r.append("\x10\x03", 2);
    return r;
  }

  std::string Feed(std::string_view chunk) {
    const std::lock_guard lock{mutex};
    std::string out;
    for (const char ch : chunk) {
      const auto b = static_cast<std::uint8_t>(ch);
      switch (state) {
      case State::WRITE:
        received_bulk.push_back(b);
        if (received_bulk.size() == 16384 + 2) {
          if (CRC16::XModem(received_bulk) == 0)
            database.assign(received_bulk.begin(), received_bulk.end() - 2);
          out.push_back(0x06);
          state = State::IDLE;
        }
        continue;

      case State::COMMAND:
        command.push_back(b);
        if (command.size() == 10) {
          state = State::IDLE;
          out += Command();
        }
        continue;

      case State::IDLE:
        break;
      }

      if (b == 'R')
        out += "LLLL";
      else if (b == 0x18)
        frame_pending = false;
      else if (b == 0x05) {
        state = State::COMMAND;
        command.clear();
      } else if (b == 0x06 && frame_pending) {
        frame_pending = false;
        out += pending_frame;
      }
    }
    return out;
  }

  static void Append(Bytes &b, std::initializer_list<int> values) {
    for (int v : values)
      b.push_back(std::uint8_t(v));
  }

  static void Field(Bytes &b, std::uint8_t id, std::string_view text) {
    Append(b, {0x20, int(3 + text.size() + 1), id});
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(0);
  }

  static void Waypoint(Bytes &b, std::uint8_t id, std::string_view name,
                       unsigned lat, unsigned lon) {
    Append(b, {0x20, 3 + 13, id});
    for (unsigned i = 0; i < 6; ++i)
      b.push_back(i < name.size() ? std::uint8_t(name[i]) : ' ');
    Append(b, {0, int(lat >> 16), int(lat >> 8 & 0xff), int(lat & 0xff),
               int(lon >> 16), int(lon >> 8 & 0xff), int(lon & 0xff)});
  }

  /**
   * A flight of the second format on 1 July 2026 from 12:00:00 UTC: one
   * full fix and @p compressed fixes a second apart, then the end of the
   * signed part.
   */
  static Bytes MakeFlight(unsigned compressed, std::uint8_t hardware = 0x34,
                          unsigned gps_altitude = 150) {
    Bytes b;
    Append(b, {0x41});
    Append(b, {0x20, 3 + 7, 0x50, 0x12, 0x34, 100, hardware, 0x25, 0, 2});
    Append(b, {0xa0, 0, 0, 0xa8, 0xc0, 0x26, 0x07, 0x01});
    Field(b, 1, "JOHN DOE");
    Field(b, 5, "LS8");
    Field(b, 6, "D-1234");
    Field(b, 7, "XY");
    Append(b, {0x20, 4, 16, 1});
    Append(b, {0x20, 5, 18, 0, 7});
    Waypoint(b, 32, "HOME", 2820000, 480000);
    Waypoint(b, 33, "START", 2821000, 481000);
    Waypoint(b, 49, "TURN", 2830000, 490000);
    Waypoint(b, 34, "FINISH", 2821000, 481000);
    Waypoint(b, 35, "HOME", 2820000, 480000);
    Append(b, {0x00, 4, 0, 0x61});
    /* full fix: valid, count 0x3e8, 47°N 8°E */
    const unsigned lat = 2820000, lon = 480000;
    Append(b, {0x80 | 0x10 | 0x3, 0xe8, 0, int(lat >> 16), int(lat >> 8 & 0xff),
               int(lat & 0xff), int(lon >> 16), int(lon >> 8 & 0xff),
               int(lon & 0xff), int(((gps_altitude >> 8) << 4) | 3),
               int(gps_altitude & 0xff), 50});
    for (unsigned i = 0; i < compressed; ++i)
      Append(b, {0xe0 | 0x10 | 0x3, 0xe8, 1, 0, 5, 3,
                 int(((gps_altitude >> 8) << 4) | 3), int(gps_altitude & 0xff),
                 130});
    Append(b, {0xe0 | 0x10 | 0x3, 0xe8, 0x81, 0, 0, 0, 0x03, 0, 0});
    Append(b, {0x60});
    for (unsigned i = 0; i < 40; ++i)
      b.push_back(std::uint8_t(i));
    return b;
  }

  /** Directory entries; those without @p takeoff are not flights. */
  static Bytes MakeDirectory(const std::vector<bool> &takeoff) {
    Bytes b;
    for (const bool t : takeoff) {
      Append(b, {0x41, 0xa0, 0, 0, 0xa8, 0xc0, 0x26, 0x07, 0x01});
      Append(b, {0x20, 5, 0x50, 0x12, 0x34});
      if (t)
        Append(b, {0x20, 3, 0x61});
      /* an hour of recording */
      Append(b, {0x60, 0, 0, 0, 0, 0x0e, 0x10});
    }
    Append(b, {0xe0, 0, 0x80, 0, 0, 0, 0, 0, 0});
    return b;
  }

private:
  std::string Command() {
    if (CRC16::XModem(command) != 0)
      return {};
    const std::uint8_t c = command[0], p1 = command[1];
    commands.push_back(c);
    if (c == refuse)
      return std::string{"\x01", 1};

    const Bytes *data = nullptr;
    switch (c) {
    case 1: data = &directory; break;
    case 3:
      if (p1 < flights.size())
        data = &flights[p1];
      break;
    case 4: data = &database; break;
    case 8: data = &signature; break;
    case 7:
      state = State::WRITE;
      received_bulk.clear();
      return std::string{"\x00\x06", 2};
    }
    if (data != nullptr && !silent_frames) {
      pending_frame = Frame(*data, bad_crc);
      frame_pending = true;
    }
    return std::string{"\x00", 1};
  }
};

} // namespace DevicePeer
