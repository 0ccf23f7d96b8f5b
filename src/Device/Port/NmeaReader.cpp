#include "NmeaReader.hpp"
#include "Foundation/Util/NumberParser.hpp"
#include "Port.hpp"
#include "Device/NMEA/Checksum.hpp"
#include "Foundation/OS/Event/ClockStamp.hpp"

#include <cstring>

void
PortNmeaReader::Flush()
{
  port.Flush();
  start = end = 0;
}

const char *
PortNmeaReader::TakeSentence() noexcept
{
  while (true) {
    char *const first = buffer.data() + start;
    char *const dollar =
      static_cast<char *>(std::memchr(first, '$', end - start));
    if (dollar == nullptr) {
      /* line ends and noise before the next sentence */
      start = end = 0;
      return nullptr;
    }

    start = dollar - buffer.data();

    const std::size_t available = end - start;
    const char *const asterisk =
      static_cast<const char *>(std::memchr(dollar + 1, '*', available - 1));
    if (asterisk == nullptr ||
        static_cast<std::size_t>(asterisk - dollar) + 3 > available) {
      if (available <= buffer.size() - 1)
        /* the rest of the sentence may still come */
        return nullptr;

      /* too long to be a sentence */
      ++start;
      continue;
    }

    const int high = HexDigitValue(asterisk[1]), low = HexDigitValue(asterisk[2]);
    const std::string_view body(dollar + 1, asterisk - dollar - 1);
    if (high >= 0 && low >= 0 && NmeaChecksum(body) == ((high << 4) | low)) {
      start = asterisk + 3 - buffer.data();
      *const_cast<char *>(asterisk) = 0;
      return dollar + 1;
    }

    ++start;
  }
}

const char *
PortNmeaReader::ReadLine(const ClockStamp &deadline)
{
  while (true) {
    if (start < end)
      if (const char *sentence = TakeSentence())
        return sentence;

    if (start == end) {
      start = end = 0;
    } else if (end == buffer.size() && start > 0) {
      std::memmove(buffer.data(), buffer.data() + start, end - start);
      end -= start;
      start = 0;
    }

    if (end == buffer.size())
      return nullptr;

    const std::span<std::byte> dest{
      reinterpret_cast<std::byte *>(buffer.data() + end),
      buffer.size() - end,
    };
    end += std::min(port.WaitAndRead(dest, env, deadline), dest.size());
  }
}

const char *
PortNmeaReader::ExpectLine(std::string_view prefix, const ClockStamp &deadline)
{
  while (true) {
    const char *line = ReadLine(deadline);
    if (line == nullptr)
      return nullptr;

    if (std::strncmp(line, prefix.data(), prefix.size()) == 0)
      return line + prefix.size();
  }
}
