#include "ReadAirspace.hpp"
#include "Foundation/IO/SizeLimit.hpp"
#include "AirspaceParser.hpp"
#include "Airspaces.hpp"
#include "FlightData/Profile/ConfiguredFile.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Foundation/IO/BufferedReader.hpp"
#include "Foundation/IO/FileReader.hpp"
#include "Foundation/IO/ProgressReader.hpp"
#include "Foundation/IO/ZipArchive.hpp"
#include "Foundation/IO/ZipReader.hpp"
#include "Foundation/OS/FileType.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/Exception.hpp"

#include <optional>

namespace {

/** the airspace member of the map file */
constexpr const char *MAP_FILE_ENTRY = "airspace.txt";

/** Logs an error of @p file_name and shows it to the pilot. */
void
ReportFileError(std::exception_ptr error, const char *file_name,
                OperationEnvironment &env) noexcept
{
  std::exception_ptr wrapped;
  try {
    std::rethrow_exception(error);
  } catch (...) {
    try {
      std::throw_with_nested(FmtRuntimeError("Error in file {}", file_name));
    } catch (...) {
      wrapped = std::current_exception();
    }
  }

  LogError(wrapped);
  env.SetError(wrapped);
}

/** The pilot hears of a file's first error only, the log of every one. */
class FileErrors {
  const char *const file_name;
  OperationEnvironment &env;
  bool shown = false;

public:
  FileErrors(const char *_file_name, OperationEnvironment &_env) noexcept
    :file_name(_file_name), env(_env) {}

  const char *GetFileName() const noexcept { return file_name; }

  void operator()(std::exception_ptr error) noexcept {
    ReportFileError(error, file_name, env);
    if (!shown) {
      shown = true;
      AddFileErrorMessage(file_name, GetFullMessage(error));
    }
  }
};

void
ParseWithProgress(Airspaces &airspaces, Reader &reader, FileErrors &errors,
                  OperationEnvironment &env)
{
  CheckInputSize(errors.GetFileName(), reader.GetSize(), SizeLimit::AIRSPACE_FILE);
  ProgressReader progress(reader, reader.GetSize(), env);
  BufferedReader buffered(progress);
  AirspaceParser::Parse(airspaces, buffered,
                        [&errors](std::exception_ptr error) {
                          errors(error);
                        });
}

/** @return true when the map file's airspaces were read */
bool
ReadMapFileAirspace(Airspaces &airspaces, OperationEnvironment &env) noexcept
{
  std::optional<ZipArchive> archive;
  try {
    archive = OpenMapFile();
  } catch (...) {
    LogErrorWithMessage(std::current_exception(),
                        "Failed to load airspaces from map file");
    return false;
  }

  if (!archive || !archive->Exists(MAP_FILE_ENTRY))
    return false;

  FileErrors errors{MAP_FILE_ENTRY, env};
  try {
    ZipReader reader(*archive, MAP_FILE_ENTRY);
    ParseWithProgress(airspaces, reader, errors, env);
    return true;
  } catch (...) {
    errors(std::current_exception());
    return false;
  }
}

} // namespace

bool
ReadAirspaceFileWithProgress(Airspaces &airspaces, Path path,
                             OperationEnvironment &env) noexcept
{
  std::optional<FileReader> file;
  try {
    file.emplace(path);
  } catch (...) {
    LogError(std::current_exception());
    env.SetError(std::current_exception());
    /* a file that is there but does not open is one the pilot must hear
       of; a missing one is only logged */
    if (File::Exists(path))
      AddFileErrorMessage(path.c_str(),
                          GetFullMessage(std::current_exception()));
    return false;
  }

  FileErrors errors{path.c_str(), env};
  try {
    ParseWithProgress(airspaces, *file, errors, env);
    return true;
  } catch (...) {
    errors(std::current_exception());
    return false;
  }
}

void
ReadAirspace(Airspaces &airspaces, AtmosphericPressure qnh,
             OperationEnvironment &env) noexcept
{
  LogString("Loading airspaces");
  env.SetText(TranslateText("Loading Airspace File..."));

  bool loaded = false;

  try {
    const auto paths =
      Profile::GetMultiplePaths("AirspaceFileList",
                                GetFileTypePatterns(FileType::AIRSPACE).c_str());
    for (const auto &path : paths)
      loaded |= ReadAirspaceFileWithProgress(airspaces, path, env);
  } catch (...) {
    LogError(std::current_exception());
  }

  if (ReadMapFileAirspace(airspaces, env))
    loaded = true;

  try {
    if (loaded) {
      airspaces.Optimise();
      airspaces.SetFlightLevels(qnh);
    } else
      airspaces.Clear();
  } catch (...) {
    /* out of memory while indexing: nothing half-built stays */
    LogError(std::current_exception());
    airspaces.Clear();
  }
}
