#pragma once

// An LXNAV vario with a Nano logger behind it, for a Peer callback: it
// confirms declaration lines, answers setting requests and serves its log
// book and one flight row by row.

#include "Device/NMEA/Checksum.hpp"

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace DevicePeer {

class LXNAVEmulator {
  static std::string Nmea(std::string_view body) {
    char checksum[8];
    std::snprintf(checksum, sizeof(checksum), "*%02X\r\n", NmeaChecksum(body));
    return "$" + std::string{body} + checksum;
  }

  static std::vector<std::string> Split(std::string_view s) {
    std::vector<std::string> fields;
    std::size_t p;
    while ((p = s.find(',')) != s.npos) {
      fields.emplace_back(s.substr(0, p));
      s.remove_prefix(p + 1);
    }
    fields.emplace_back(s);
    return fields;
  }

  mutable std::mutex mutex;
  std::string pending;
  std::vector<std::string> requests;
  std::vector<std::string> declaration;
  unsigned rows_served = 0;

public:
  /** the log book size the logger reports */
  unsigned logbook_size = 3;

  std::string flight_name = "FLIGHT01.IGC";
  std::vector<std::string> rows;

  /** rows from this number on are answered with a bad row number (0 =
      never): the line broke */
  unsigned break_at_row = 0;

  /** the product named in the INFO answer; empty: no answer */
  std::string info_product = "V7";

  /** vario settings answered to "PLXV0,{},R" */
  std::map<std::string, std::string> settings{
    {"POLAR", "1.5,-2.5,1.2,33,300,525,250,90,LS8,70"},
    {"MC", "1.0"},
    {"BRGPS", "5"}, {"BRPDA", "4"}, {"VOL", "70"}, {"ALTOFF", "1.4,-2.6,300"},
  };

  /** logger settings answered to "PLXVC,SET,R,{}" */
  std::map<std::string, std::string> logger_settings{
    {"BAUDRATE", "38400"}, {"NMEARATE", "1"}, {"AUTOOFF", "1"},
    {"OFFFIN", "0"}, {"NEARDIS", "500"}, {"ALWRUN", "0"}, {"NMEA", "1"},
    {"ACCELL", "0"}, {"RECINT", "4"},
  };

  /** An IGC file of @p n rows: header, an I record for 38-byte B rows,
      then B rows. */
  static std::vector<std::string> MakeIGC(unsigned n) {
    std::vector<std::string> r{"ALXVAAA", "HFDTE010726",
                               "I013638FXA"};
    for (unsigned i = r.size(); i < n; ++i) {
      char b[64];
      std::snprintf(b, sizeof(b), "B%02u%02u%02u4800000N00800000EA00500%05u%03u",
                    10 + i / 3600 % 10, i / 60 % 60, i % 60, 500 + i % 1000,
                    i % 1000);
      r.emplace_back(b);
    }
    return r;
  }

  std::vector<std::string> GetRequests() const {
    const std::lock_guard lock{mutex};
    return requests;
  }

  std::vector<std::string> GetDeclaration() const {
    const std::lock_guard lock{mutex};
    return declaration;
  }

  unsigned GetRowsServed() const {
    const std::lock_guard lock{mutex};
    return rows_served;
  }

  /** Takes what the driver wrote; returns the answer. */
  std::string Feed(std::string_view chunk) {
    const std::lock_guard lock{mutex};
    pending.append(chunk);
    std::string answer;
    std::size_t end;
    while ((end = pending.find('\n')) != pending.npos) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      const auto dollar = line.find('$');
      const auto star = line.rfind('*');
      if (dollar == line.npos || star == line.npos || star < dollar)
        continue;
      const std::string body = line.substr(dollar + 1, star - dollar - 1);
      requests.push_back(body);
      answer += Answer(body);
    }
    return answer;
  }

private:
  std::string Answer(const std::string &body) {
    const auto f = Split(body);
    if (f.size() >= 3 && f[0] == "PLXV0" && f[2] == "R") {
      if (auto i = settings.find(f[1]); i != settings.end())
        return Nmea("PLXV0," + f[1] + ",W," + i->second);
      return {};
    }
    if (f.size() >= 4 && f[0] == "PLXV0" && f[2] == "W") {
      settings[f[1]] = body.substr(f[0].size() + f[1].size() + 5);
      return {};
    }
    if (f.size() < 3 || f[0] != "PLXVC")
      return {};

    if (f[1] == "SET" && f[2] == "R" && f.size() >= 4) {
      if (auto i = logger_settings.find(f[3]); i != logger_settings.end())
        return Nmea("PLXVC,SET,A," + f[3] + "," + i->second);
      return {};
    }
    if (f[1] == "SET" && f[2] == "W" && f.size() >= 5) {
      logger_settings[f[3]] = f[4];
      return {};
    }
    if (f[1] == "DECL" && f[2] == "W" && f.size() >= 6) {
      declaration.push_back(body.substr(body.find(',', 14 + f[3].size()) + 1));
      return Nmea("PLXVC,DECL,C," + f[3]);
    }
    if (f[1] == "LOGBOOKSIZE")
      return Nmea("PLXVC,LOGBOOKSIZE,A," + std::to_string(logbook_size));
    if (f[1] == "LOGBOOK" && f[2] == "R" && f.size() >= 5) {
      std::string a;
      for (unsigned i = std::stoul(f[3]); i < std::stoul(f[4]); ++i) {
        char entry[128];
        std::snprintf(entry, sizeof(entry),
                      "PLXVC,LOGBOOK,A,%u,%u,F%05u.IGC,%u.7.2026,10:00:00,"
                      "12:30:00,%u", i, i, i, 1 + i % 28, 1000 + i);
        a += Nmea(entry);
      }
      return a;
    }
    if (f[1] == "FLIGHT" && f[2] == "R" && f.size() >= 6) {
      if (f[3] != flight_name)
        return {};
      std::string a;
      const unsigned total = rows.size();
      for (unsigned i = std::stoul(f[4]); i < std::stoul(f[5]) && i <= total;
           ++i) {
        if (break_at_row != 0 && i >= break_at_row) {
          a += Nmea("PLXVC,FLIGHT,A," + flight_name + ",0," +
                    std::to_string(total) + ",x");
          break;
        }
        a += Nmea("PLXVC,FLIGHT,A," + flight_name + "," + std::to_string(i) +
                  "," + std::to_string(total) + "," + rows[i - 1]);
        ++rows_served;
      }
      return a;
    }
    if (f[1] == "INFO" && f[2] == "R" && !info_product.empty())
      return Nmea("PLXVC,INFO,A," + info_product + ",9.1,x,4711");
    if (f[1] == "GPSINFO" && f[2] == "R")
      return Nmea("PLXVC,GPSINFO,A,LXWP1,NANO4,42,1.1,2");
    return {};
  }
};

} // namespace DevicePeer
