#pragma once

#include "NOAAStore.hpp"
#include "Foundation/OS/Event/CoTask.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CurlGlobal;
class ProgressListener;

namespace NOAA {

/** The production address of NOAA's text-data server. */
inline constexpr const char *DEFAULT_SERVER = "https://tgftp.nws.noaa.gov";

/** "NOAAServerUrl", else DEFAULT_SERVER; read on the UI thread. */
[[gnu::pure]] std::string
GetServerUrl();

/**
 * What the update of one station brought.  The coroutine writes only
 * this record; NOAA::Apply() copies it into the store on the UI thread.
 */
struct StationResult {
  /** the store entry it belongs to (a key, not dereferenced off the
      UI thread) */
  const NOAAStore::Item *item = nullptr;
  char code[5] = {};

  std::optional<METAR> metar;
  /** valid when #parsed_ok */
  ParsedMETAR parsed{};
  bool parsed_ok = false;

  std::optional<TAF> taf;

  StationResult() noexcept = default;
  explicit StationResult(const NOAAStore::Item &_item) noexcept;
};

/**
 * Reads NOAA's decoded METAR file.
 * @throws std::runtime_error "Malformed METAR text", "Malformed METAR
 * time stamp", "METAR is too old"
 */
METAR
ParseMETARFile(std::string_view text, const BrokenDateTime &now);

/**
 * Reads a TAF file.
 * @throws std::runtime_error "Malformed TAF time stamp", "TAF is too
 * old", "Malformed TAF text"
 */
TAF
ParseTAFFile(std::string_view text, const BrokenDateTime &now);

Co::Task<METAR>
DownloadMETAR(std::string server, std::string code, CurlGlobal &curl,
              ProgressListener &progress);

Co::Task<TAF>
DownloadTAF(std::string server, std::string code, CurlGlobal &curl,
            ProgressListener &progress);

/**
 * The METAR and then the TAF of result.code into @p result; a failing
 * step is logged and leaves its part empty.  True when both succeeded.
 */
Co::Task<bool>
Update(std::string server, StationResult &result, CurlGlobal &curl,
       ProgressListener &progress);

/** Update() for every record in order; true when all succeeded. */
Co::Task<bool>
UpdateAll(std::string server, std::vector<StationResult> &results,
          CurlGlobal &curl, ProgressListener &progress);

/** One record per station of @p store, in list order. */
std::vector<StationResult>
MakeResults(const NOAAStore &store);

/**
 * UI thread: copies what @p result brought into its store entry (when
 * it is still there).  A new METAR replaces the parsed values too: the
 * parsed flag is cleared first and set again only by a good parse.
 */
void
Apply(NOAAStore &store, const StationResult &result) noexcept;

} // namespace NOAA
