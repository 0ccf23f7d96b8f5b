#include "NanoLogger.hpp"
#include "Device/Job/RecordedFlight.hpp"
#include "Device/NMEA/FieldReader.hpp"
#include "Device/NMEA/Writer.hpp"
#include "Device/Port/DeviceTimeout.hpp"
#include "Device/Port/NmeaReader.hpp"
#include "Device/Port/OperationCancelled.hpp"
#include "Device/Port/Port.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/OS/Event/ClockStamp.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <unistd.h>

using namespace std::chrono_literals;

namespace Nano {

bool
IsSafeLoggerFileName(std::string_view name) noexcept
{
  if (name.empty() || name.front() == '.')
    return false;
  for (char ch : name)
    if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
          (ch >= '0' && ch <= '9') || ch == '.' || ch == '_' || ch == '-'))
      return false;
  return true;
}

std::string_view
GetFileName(const RecordedFlightInfo &flight) noexcept
{
  return flight.GetDriverText(0).substr(0, FILE_NAME_SIZE - 1);
}

std::uint32_t
GetFileSize(const RecordedFlightInfo &flight) noexcept
{
  std::uint32_t size;
  std::memcpy(&size, flight.driver_data.data() + FILE_NAME_SIZE, sizeof(size));
  return size;
}

static void
SetFileInfo(RecordedFlightInfo &flight, std::string_view name,
            std::uint32_t size) noexcept
{
  flight.driver_data.fill(0);
  name = name.substr(0, FILE_NAME_SIZE - 1);
  std::copy(name.begin(), name.end(), flight.driver_data.begin());
  std::memcpy(flight.driver_data.data() + FILE_NAME_SIZE, &size, sizeof(size));
}

static bool
ReadSeparated(std::string_view field, char separator, unsigned (&out)[3])
{
  for (unsigned i = 0; i < 3; ++i) {
    const auto p = field.find(separator);
    const auto part = field.substr(0, p);
    if (part.empty() || part.size() > 4)
      return false;
    unsigned v = 0;
    for (char ch : part) {
      if (ch < '0' || ch > '9')
        return false;
      v = v * 10 + (ch - '0');
    }
    out[i] = v;
    if (i < 2) {
      if (p == field.npos)
        return false;
      field = field.substr(p + 1);
    } else if (p != field.npos)
      return false;
  }
  return true;
}

bool
ParseLogbookEntry(const char *fields, RecordedFlightInfo &flight)
{
  NmeaFieldReader r{fields};
  r.Skip(); // index
  unsigned number;
  if (!r.ReadUnsigned(number))
    return false;

  const auto name = r.ReadView().substr(0, FILE_NAME_SIZE - 1);
  unsigned date[3], start[3], end[3];
  if (!ReadSeparated(r.ReadView(), '.', date) ||
      !ReadSeparated(r.ReadView(), ':', start) ||
      !ReadSeparated(r.ReadView(), ':', end))
    return false;

  if (date[0] < 1 || date[0] > 31 || date[1] < 1 || date[1] > 12)
    return false;

  unsigned size = 0;
  r.ReadUnsigned(size);

  flight.date = BrokenDate(date[2], date[1], date[0]);
  flight.start_time = BrokenTime(start[0], start[1], start[2]);
  flight.end_time = end[0] == 0 && end[1] == 0 && end[2] == 0
    ? BrokenTime(24, 60, 60)
    : BrokenTime(end[0], end[1], end[2]);
  SetFileInfo(flight, name, size);
  return true;
}

/** A decimal count followed only by commas. */
static std::optional<int>
ParseCount(std::string_view s)
{
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && s[i] == '-') {
    negative = true;
    ++i;
  }
  const std::size_t digits_start = i;
  long value = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    value = value * 10 + (s[i] - '0');
    if (value > 1000000)
      return std::nullopt;
    ++i;
  }
  if (i == digits_start)
    return std::nullopt;
  for (; i < s.size(); ++i)
    if (s[i] != ',')
      return std::nullopt;
  return static_cast<int>(negative ? -value : value);
}

bool
ReadLogbook(Port &port, RecordedFlightList &list, OperationEnvironment &env)
{
  port.StopRxThread();
  /* what was sent before (the channel switch) must leave before the
     flush, which may discard output too */
  port.Drain();
  PortNmeaReader reader{port, env};
  reader.Flush();
  PortWriteNMEA(port, "PLXVC,LOGBOOKSIZE,R,", env);

  ClockStamp deadline;
  deadline.UpdateWithOffset(2s);
  std::optional<int> count;
  while (!count) {
    const char *rest = reader.ExpectLine("PLXVC,LOGBOOK", deadline);
    if (rest == nullptr)
      return false;
    std::string_view s{rest};
    if (s.starts_with("SIZE,A,"))
      s.remove_prefix(7);
    else if (s.starts_with(",A,"))
      s.remove_prefix(3);
    else
      continue;
    count = ParseCount(s);
    if (!count)
      return false;
  }

  list.clear();
  if (*count < 1)
    return *count == 0;

  const unsigned n = *count;
  env.SetProgressRange(n);
  unsigned first = n > 127 ? n - 127 : 1;

  while (!list.full() && first <= n) {
    const unsigned k = std::min({8u,
                                 unsigned(RecordedFlightList::MAX_SIZE - list.size()),
                                 n + 1 - first});
    ClockStamp batch_deadline;
    batch_deadline.UpdateWithOffset(2s);
    reader.Flush();
    PortWriteNMEA(port, fmt::format("PLXVC,LOGBOOK,R,{},{},", first, first + k),
                  env);

    for (unsigned i = 0; i < k; ++i) {
      const char *rest = reader.ExpectLine("PLXVC,LOGBOOK,A,", batch_deadline);
      if (rest == nullptr)
        return false;
      RecordedFlightInfo flight;
      if (ParseLogbookEntry(rest, flight) && !list.full())
        *list.Append() = flight;
    }

    env.SetProgressPosition(first + k - 1);
    first += k;
  }

  for (std::size_t i = 0, j = list.size(); i + 1 < j; ++i, --j)
    std::swap(list[i], list[j - 1]);
  return true;
}

/** Tracks the declared length of B and K rows from the I and J rows. */
class RecordLengths {
  unsigned b = 35, k = 7;

  static unsigned Declared(std::string_view row, unsigned minimum) noexcept {
    /* "Inn" then nn groups "SSFFCCC" of start, finish, code */
    if (row.size() < 3)
      return minimum;
    unsigned n = (row[1] - '0') * 10 + (row[2] - '0');
    unsigned highest = minimum;
    for (unsigned i = 0; i < n && 3 + i * 7 + 7 <= row.size(); ++i) {
      const auto g = row.substr(3 + i * 7, 7);
      if (g[2] < '0' || g[2] > '9' || g[3] < '0' || g[3] > '9')
        break;
      highest = std::max(highest, unsigned((g[2] - '0') * 10 + (g[3] - '0')));
    }
    return highest;
  }

public:
  void Update(std::string_view row) noexcept {
    if (row.starts_with('I'))
      b = Declared(row, 35);
    else if (row.starts_with('J'))
      k = Declared(row, 7);
  }

  /** The length the row must have, 0 for rows of any length. */
  unsigned Expected(std::string_view row) const noexcept {
    if (row.starts_with('B'))
      return b;
    if (row.starts_with('K'))
      return k;
    return 0;
  }
};

static std::optional<unsigned>
CountLines(Path path, RecordLengths &lengths)
{
  std::ifstream in{path.c_str(), std::ios::binary};
  if (!in)
    return std::nullopt;
  std::string line;
  unsigned n = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lengths.Update(line);
    ++n;
  }
  if (in.bad())
    return std::nullopt;
  return n;
}

static bool
Exists(Path path) noexcept
{
  return access(path.c_str(), F_OK) == 0;
}

bool
DownloadFlight(Port &port, const RecordedFlightInfo &flight, Path path,
               OperationEnvironment &env)
{
  const auto name = GetFileName(flight);
  /* the name is a device's: it goes into a path and back to the device */
  if (!IsSafeLoggerFileName(name))
    throw std::runtime_error(fmt::format("Invalid logger file name \"{}\"",
                                         name));

  port.StopRxThread();
  port.Drain();
  port.FlushUntilQuiet(env, 200ms, 2s);

  const auto partial_name = fmt::format("{:.12}.partial", name);
  const auto partial = AllocatedPath::Build(path.GetParent(), partial_name);

  RecordLengths lengths;
  unsigned next_row = 1;
  std::optional<FileOutputStream> file;
  if (Exists(partial)) {
    const auto n = CountLines(partial, lengths);
    if (!n) {
      LogFormat("NanoLogger: failed to count lines in partial file, deleting "
                "it for clean fresh download.");
      unlink(partial.c_str());
      lengths = {};
    } else if (*n > 0) {
      next_row = *n + 1;
      LogFormat("NanoLogger: resuming download from line {}", next_row);
      file.emplace(partial, FileOutputStream::Mode::AppendToExisting);
    }
  }
  if (!file)
    file.emplace(partial, FileOutputStream::Mode::CreateViaTemporary);

  BufferedOutputStream out{*file};
  PortNmeaReader reader{port, env};

  auto save_partial = [&] {
    try {
      out.Flush();
      file->Commit();
    } catch (...) {
      LogFormat("NanoLogger: failed to flush partial data to disk");
    }
  };

  unsigned total = 0, tries = 0, rows_since_flush = 0;
  std::size_t bytes = 0;
  bool range_set = false;
  std::string rejected_text;
  unsigned rejected_row = 0;

  try {
    while (true) {
      const unsigned c = next_row;
      const unsigned count = total == 0 ? 1 : std::min(50u, total - c + 1);
      reader.Flush();
      PortWriteNMEA(port, fmt::format("PLXVC,FLIGHT,R,{},{},{},", name, c,
                                      c + count), env);
      ++tries;

      bool batch_ok = true;
      unsigned taken = 0;
      while (next_row < c + count) {
        ClockStamp deadline;
        deadline.UpdateWithOffset(total == 0 ? 20s : 2s);
        const char *rest;
        try {
          rest = reader.ExpectLine("PLXVC,FLIGHT,A,", deadline);
        } catch (const DeviceTimeout &) {
          LogFormat("NanoLogger: communication with logger timed out, "
                    "tries: {}, line: {}", tries, next_row);
          LogFormat("NanoLogger: download failing (Port read timeout)");
          batch_ok = false;
          break;
        }
        if (rest == nullptr) {
          batch_ok = false;
          break;
        }

        NmeaFieldReader r{rest};
        r.Skip(); // file name
        unsigned row, row_total;
        if (!r.ReadUnsigned(row) || !r.ReadUnsigned(row_total) || row == 0 ||
            row != next_row || row > row_total ||
            (total != 0 && row_total != total)) {
          batch_ok = false;
          break;
        }
        const std::string_view text = r.Rest();

        const unsigned expected = lengths.Expected(text);
        if (expected != 0 && text.size() != expected) {
          if (rejected_row == row && rejected_text == text) {
            LogFormat("NanoLogger: row {} came back unchanged; keeping it as "
                      "the logger stored it", row);
          } else {
            LogFormat("NanoLogger: row {} is {} characters, its record type "
                      "declares {}; rejecting it", row, text.size(), expected);
            rejected_row = row;
            rejected_text = text;
            total = row_total;
            batch_ok = false;
            break;
          }
        }

        lengths.Update(text);
        out.Write(text);
        out.Write("\r\n");
        ++next_row;
        ++taken;
        total = row_total;
        bytes += text.size() + 2;
        tries = 0;
        if (++rows_since_flush >= 500) {
          rows_since_flush = 0;
          try {
            out.Flush();
          } catch (...) {
            LogFormat("NanoLogger: failed to flush data to disk");
            throw;
          }
        }
      }

      if (!batch_ok) {
        if (tries >= 3)
          throw std::runtime_error("Flight download failed: maximum retries "
                                   "exceeded");
        port.FlushUntilQuiet(env, 200ms, 2s);
        if (taken == 0)
          continue;
      }

      if (total >= next_row) {
        if (!range_set) {
          env.SetProgressRange(total);
          range_set = true;
        }
        env.SetProgressExtra(bytes);
        env.SetProgressPosition(next_row - 1);
        tries = 0;
        continue;
      }
      break;
    }

    try {
      out.Flush();
    } catch (...) {
      LogFormat("NanoLogger: failed to flush final data to disk");
      throw;
    }
  } catch (...) {
    save_partial();
    throw;
  }

  if (!range_set)
    env.SetProgressRange(total);
  env.SetProgressExtra(bytes);
  env.SetProgressPosition(total);
  file->Commit();

  LogFormat("NanoLogger: download complete, renaming to final filename");
  /* link() refuses an existing destination, rename() would replace it */
  if (link(partial.c_str(), path.c_str()) != 0) {
    LogFormat("NanoLogger: failed to rename partial flight log to final "
              "filename");
    return false;
  }
  unlink(partial.c_str());
  return true;
}

} // namespace Nano
