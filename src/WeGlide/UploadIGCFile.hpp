#pragma once

#include "Foundation/OS/Event/CoTask.hpp"
#include "Foundation/OS/Path.hpp"

#include <boost/json/fwd.hpp>
#include <boost/json/value.hpp>

#include <cstdint>

class CurlGlobal;
class ProgressListener;
struct WeGlideSettings;

namespace WeGlide {

/** What the system keeps of an upload's reply; texts cut at whole
    UTF-8 characters. */
struct FlightData {
  /** 0: nothing was uploaded */
  std::uint64_t flight_id = 0;

  char scoring_date[64] = "";
  char registration[64] = "";
  char competition_id[64] = "";

  std::uint32_t user_id = 0;
  char user_name[128] = "";

  std::uint32_t aircraft_id = 0;
  char aircraft_name[64] = "";
  char aircraft_kind[4] = "";
  char aircraft_sc_class[10] = "";

  /** the name of the plane's type in the cached aircraft list; the
      caller fills it */
  char local_aircraft_name[64] = "";
};

/**
 * Uploads the IGC file at @p igc_path as a multipart POST to
 * "{base}/igcfile": "file" (the file, named by its base name),
 * "user_id", "date_of_birth" ("%04u-%02u-%02u") and "aircraft_id".  The
 * file is opened first: nothing is sent when it cannot be read.  The
 * pilot's data goes only into the form, never into the log.
 * @p settings (copied) gives the address and the pilot.
 *
 * @throws std::runtime_error "Failed to open {}" (the path) before any
 * request; a status other than 201 throws the service's error
 */
Co::Task<boost::json::value>
UploadFile(CurlGlobal &curl, WeGlideSettings settings,
           std::uint32_t aircraft_id, Path igc_path,
           ProgressListener &progress);

/**
 * The uploaded flight: the first element of the reply array.
 *
 * @throws the JSON library's error for a reply of another shape
 */
FlightData
UploadJsonInterpreter(const boost::json::value &value);

} // namespace WeGlide
