#include "WaypointReaderBase.hpp"
#include "SkippedLines.hpp"
#include "Foundation/IO/BufferedReader.hpp"

void
WaypointReaderBase::Parse(Waypoints &waypoints, BufferedReader &reader,
                          std::string_view source_name)
{
  SkippedLines skipped(source_name);

  bool first = true;
  char *raw;
  while ((raw = reader.ReadLine()) != nullptr) {
    std::string_view line{raw};

    if (first) {
      first = false;
      /* a byte-order mark fixes the file's encoding */
      if (line.starts_with("\xef\xbb\xbf"))
        line = DecodeTextLine(decoder, line);
    }

    if (!ParseLine(line, waypoints))
      skipped.Add(reader.GetLineNumber());
  }
}
