/*
 * The text readers of outside files and answers, each through the entry
 * point the program uses; TEXT_READER picks one:
 *  1 input-event files       2 checklists (pages shown as markdown)
 *  3 markdown documents      4 the file repository index
 *  5 frequency lists         6 METAR files        7 TAF files
 *  8 XC Therm slices and index                    9 the log book
 * 10 LiveTrack24 answers
 */

#include "FuzzSupport.hpp"
#include "Foundation/IO/BufferedLineReader.hpp"
#include "Foundation/IO/MemoryReader.hpp"
#include "Foundation/OS/Path.hpp"

#if TEXT_READER == 1
#include "Shell/Input/InputConfig.hpp"
#include "Shell/Input/InputParser.hpp"
#elif TEXT_READER == 2
#include "Forms/Info/ChecklistDialog.hpp"
#include "Forms/Markdown/Markdown.hpp"
#elif TEXT_READER == 3
#include "Forms/Markdown/Markdown.hpp"
#elif TEXT_READER == 4
#include "Storage/Repository/FileRepository.hpp"
#elif TEXT_READER == 5
#include "Dialogs/Flight/FrequencyList.hpp"
#elif TEXT_READER == 6 || TEXT_READER == 7
#include "Weather/NOAA/METAR.hpp"
#include "Weather/NOAA/NOAAFormatter.hpp"
#include "Weather/NOAA/NOAAUpdater.hpp"
#elif TEXT_READER == 8
#include "WeatherForecasts/XCTherm/XCThermAPI.hpp"
#include "WeatherForecasts/XCTherm/XCThermGeoJSON.hpp"
#elif TEXT_READER == 9
#include "RecordingLogbook/LogbookFile.hpp"
#elif TEXT_READER == 10
#include "NetTracking/LiveTrack24/LiveTrack24Client.hpp"
#endif

#include <cstddef>
#include <cstdint>

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
  [[maybe_unused]] const auto text = Fuzz::AsText(data, size);
  try {
#if TEXT_READER == 1
    static InputConfig config;
    config.SetDefaults();
    MemoryReader reader{data, size};
    BufferedLineReader lines{reader};
    ParseInputFile(config, lines, "fuzz.zpi");
#elif TEXT_READER == 2
    const auto path = Fuzz::WriteFile("checklist.txt", data, size);
    for (const auto &page : LoadChecklist(Path{path.c_str()}))
      (void)ParseMarkdown(std::string_view{page.text});
#elif TEXT_READER == 3
    (void)ParseMarkdown(text);
#elif TEXT_READER == 4
    FileRepository repository;
    MemoryReader reader{data, size};
    BufferedLineReader lines{reader};
    ParseRepositoryIndex(repository, lines);
    for (const auto &file : repository.files) {
      (void)file.GetRelativePath();
      (void)file.IsOutOfDate();
    }
#elif TEXT_READER == 5
    (void)ParseFrequencyList(text);
#elif TEXT_READER == 6
    const BrokenDateTime now{2026, 12, 16, 17, 5, 0};
    const METAR metar = NOAA::ParseMETARFile(text, now);
    ParsedMETAR parsed{};
    if (ParseDecoded(metar, parsed))
      (void)FormatDecodedMETAR(metar, parsed);
#elif TEXT_READER == 7
    const BrokenDateTime now{2026, 12, 16, 18, 0, 0};
    (void)NOAA::ParseTAFFile(text, now);
#elif TEXT_READER == 8
    const auto slice = XCThermGeoJSON::Parse(text, (size & 1) != 0);
    double lower, upper;
    (void)XCThermGeoJSON::FindValueAt(slice, GeoPoint{Angle::Degrees(10),
                                                      Angle::Degrees(47)},
                                      lower, upper);
    XCThermAPI api;
    (void)api.ParseIndex(text);
#elif TEXT_READER == 9
    const auto path = Fuzz::WriteFile("logbook.csv", data, size);
    for (const auto &entry : ReadLogbook(Path{path.c_str()}))
      (void)FormatLogbookRow(entry);
    (void)ReadLogbookIndex(Path{path.c_str()});
#elif TEXT_READER == 10
    LiveTrack24::CheckAnswer(text);
    (void)LiveTrack24::ParseLoginAnswer(text);
#endif
  } catch (...) {
  }
  return 0;
}
