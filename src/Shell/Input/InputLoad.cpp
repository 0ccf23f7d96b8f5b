#include "InputEvents.hpp"
#include "Foundation/IO/SizeLimit.hpp"
#include "InputParser.hpp"
#include "EventOrigin.hpp"

#include "FlightData/Profile/Profile.hpp"
#include "Foundation/IO/FileLineReader.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Path.hpp"

#include <algorithm>
#include <string_view>

/** The part after the last "/" or "\". */
static std::string_view
FileName(const char *path) noexcept
{
  const std::string_view s(path);
  const auto slash = s.find_last_of("/\\");
  return slash == s.npos ? s : s.substr(slash + 1);
}

void
InputEvents::LoadFiles()
{
  ClearQueues();
  /* the files may have changed since the pilot agreed */
  ForgetPilotAnswers();

  InputConfig &config = GetConfig();
  config.SetDefaults();

  auto paths = Profile::GetMap().GetMultiplePaths("InputFileList");
  std::stable_sort(paths.begin(), paths.end(),
                   [](const AllocatedPath &a, const AllocatedPath &b) {
                     return FileName(a.c_str()) < FileName(b.c_str());
                   });

  for (const auto &path : paths) {
    try {
      CheckFileSize(path, SizeLimit::TEXT_FILE);
      FileLineReaderA reader(path);
      ParseInputFile(config, reader, path.c_str());
      LogFormat("Input events file loaded: {}", path.c_str());
    } catch (...) {
      LogErrorWithMessage(std::current_exception(),
                          "Failed to load input events file");
    }
  }
}
