#include "FlarmNameFile.hpp"
#include "FlarmNameDatabase.hpp"
#include "SkippedLineLog.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/BufferedReader.hpp"
#include "Foundation/IO/Latin1Decoder.hpp"
#include "Foundation/Util/StringStrip.hpp"

#include <memory>
#include <stdexcept>
#include <string>

namespace {

/**
 * The line as UTF-8.  A file that began with a byte-order mark is UTF-8,
 * and the decoder refuses a damaged line in it; such a line is taken as
 * Latin-1 instead of being lost.
 */
std::string
DecodeLine(Latin1Decoder &decoder, const char *line)
{
  try {
    const char *s = decoder.Decode(line);
    return s != nullptr ? std::string{s} : std::string{};
  } catch (const std::runtime_error &) {
    const std::string_view src{line};
    auto buffer = std::make_unique<char[]>(src.size() * 2 + 1);
    const char *s = Latin1ToUTF8(line, {buffer.get(), src.size() * 2 + 1});
    return s != nullptr ? std::string{s} : std::string{};
  }
}

} // namespace

unsigned
ReadFlarmNameFile(BufferedReader &reader, FlarmNameDatabase &db,
                  std::string_view name)
{
  SkippedLineLog skipped(name);
  Latin1Decoder decoder;
  unsigned n = 0;

  const char *raw;
  while ((raw = reader.ReadLine()) != nullptr) {
    const std::string line = DecodeLine(decoder, raw);
    if (StripString(line).empty())
      continue;

    char *endptr;
    const FlarmId id = FlarmId::Parse(line.c_str(), &endptr);
    if (!id.IsDefined()) {
      skipped.Report(reader.GetLineNumber(), "no FLARM id, skipped");
      continue;
    }

    if (*endptr != '=' || endptr[1] == 0) {
      skipped.Report(reader.GetLineNumber(), "no '=' and name after the id, skipped");
      continue;
    }

    const std::string_view value = StripRightView(endptr + 1);
    db.Set(id, value);
    ++n;
  }

  return n;
}

void
WriteFlarmNameFile(BufferedOutputStream &out, const FlarmNameDatabase &db)
{
  for (const auto &record : db) {
    out.Write(record.id.Format());
    out.WriteChar('=');
    out.Write(record.name);
    out.WriteChar('\n');
  }
}
