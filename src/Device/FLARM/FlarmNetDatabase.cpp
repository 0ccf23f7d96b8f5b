#include "FlarmNetDatabase.hpp"
#include "Foundation/Util/NumberParser.hpp"
#include "SkippedLineLog.hpp"
#include "Foundation/IO/BufferedReader.hpp"
#include "Foundation/IO/FileReader.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/Util/StringStrip.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <cstring>
#include <exception>

const FlarmNetRecord *
FlarmNetDatabase::Find(FlarmId id) const noexcept
{
  const auto i = map.find(id);
  return i != map.end() ? &i->second : nullptr;
}

std::optional<FlarmId>
FlarmNetDatabase::FindByCallSign(std::string_view callsign) const noexcept
{
  for (const auto &[id, record] : map)
    if (record.callsign == callsign)
      return id;

  return std::nullopt;
}

std::size_t
FlarmNetDatabase::FindIdsByCallSign(std::string_view callsign,
                                    std::span<FlarmId> dest) const noexcept
{
  std::size_t n = 0;
  for (const auto &[id, record] : map) {
    if (n >= dest.size())
      break;

    if (record.callsign == callsign)
      dest[n++] = id;
  }

  return n;
}

void
FlarmNetDatabase::Insert(const FlarmNetRecord &record)
{
  if (!record.id.IsDefined())
    return;

  /* emplace does not replace: the first record of an id stays */
  map.emplace(record.id, record);
}

namespace {

constexpr std::size_t LINE_LENGTH = 172;

/**
 * Decodes @p n_chars hexadecimal pairs into @p dest (Latin-1 to UTF-8),
 * stopping when the next character would not fit beside the terminator,
 * and removes trailing blanks.
 */
void
DecodeField(std::string_view src, char *dest, std::size_t size) noexcept
{
  std::size_t length = 0;

  for (std::size_t i = 0; i + 1 < src.size(); i += 2) {
    const int hi = HexDigitValue(src[i]), lo = HexDigitValue(src[i + 1]);
    /* an invalid pair counts as a NUL: the text ends */
    const unsigned ch = hi < 0 || lo < 0 ? 0 : unsigned(hi * 16 + lo);
    if (ch == 0)
      break;

    const std::size_t n = ch < 0x80 ? 1 : 2;
    /* keep room for the NUL */
    if (length + n >= size)
      break;

    if (n == 1) {
      dest[length++] = char(ch);
    } else {
      dest[length++] = char(0xc0 | (ch >> 6));
      dest[length++] = char(0x80 | (ch & 0x3f));
    }
  }

  dest[length] = 0;
  StripRight(dest);
}

template<std::size_t N>
void
DecodeField(std::string_view line, std::size_t first_char,
            std::size_t n_chars, StaticString<N> &dest) noexcept
{
  DecodeField(line.substr(first_char * 2, n_chars * 2), dest.buffer(), N);
}

} // namespace

FlarmNetRecord
DecodeFlarmNetLine(std::string_view line) noexcept
{
  FlarmNetRecord record{};

  StaticString<16> id;
  DecodeField(line, 0, 6, id);
  record.id = FlarmId::Parse(id.c_str(), nullptr);

  DecodeField(line, 6, 21, record.pilot);
  DecodeField(line, 27, 21, record.airfield);
  DecodeField(line, 48, 21, record.plane_type);
  DecodeField(line, 69, 7, record.registration);

  DecodeField(line, 76, 3, record.callsign);
  /* the call sign ends at its first blank or control character */
  char *cs = record.callsign.buffer();
  for (char *p = cs; *p != 0; ++p) {
    if ((unsigned char)*p < '!') {
      *p = 0;
      break;
    }
  }

  StaticString<16> frequency;
  DecodeField(line, 79, 7, frequency);
  char ascii[16];
  CopyASCIIString(ascii, frequency.c_str());
  record.frequency = RadioFrequency::Parse(StripString(ascii));

  return record;
}

unsigned
ReadFlarmNetFile(BufferedReader &reader, FlarmNetDatabase &database,
                 std::string_view name)
{
  /* the header */
  if (reader.ReadLine() == nullptr)
    return 0;

  SkippedLineLog skipped(name);
  unsigned n = 0;

  char *line;
  while ((line = reader.ReadLine()) != nullptr) {
    const std::string_view l{line};
    if (l.size() < LINE_LENGTH) {
      if (!l.empty())
        skipped.Report(reader.GetLineNumber(), "line too short, skipped");
      continue;
    }

    database.Insert(DecodeFlarmNetLine(l));
    ++n;
  }

  return n;
}

unsigned
LoadFlarmNetFile(Path path, FlarmNetDatabase &database) noexcept
try {
  FileReader file(path);
  BufferedReader reader(file);
  return ReadFlarmNetFile(reader, database, path.c_str());
} catch (...) {
  LogError(std::current_exception());
  return 0;
}
