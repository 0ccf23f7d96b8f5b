#pragma once

#include "FlightData/Settings/WeatherSettings.hpp"
#include "Foundation/OS/Event/CoTask.hpp"
#include "Foundation/OS/Path.hpp"

#include <span>
#include <string>
#include <string_view>

class CurlGlobal;
class OperationEnvironment;
struct PolarStereographicProjection;

/**
 * The picture pages of DWD's pc_met service: radar, satellite and
 * lightning pictures by image type and area.
 */
namespace PCMet {

/** The placement of a picture in DWD's polar stereographic grid. */
using ImageGeoreference = PolarStereographicProjection;

struct ImageArea {
  /** the code sent to the service ("rx", "vis_hrv_mdl") */
  const char *name;
  /** shown as it stands */
  const char *display_name;
};

struct ImageType {
  /** the page file below "/fw/bilder/" */
  const char *uri;
  const char *display_name;
  std::span<const ImageArea> areas;
};

/** The five image types in list order. */
[[gnu::const]] std::span<const ImageType>
GetImageTypes() noexcept;

/** The page's address below the web server @p base_url; cut to 255
    bytes. */
std::string
MakePageURL(std::string_view base_url, std::string_view page,
            std::string_view area);

/**
 * The picture path in a page's HTML ("/..." or "/fw/scripts/...").
 * @throws std::runtime_error "No IMG tag found in pc_met HTML"
 */
std::string
ExtractImagePath(std::string_view html);

/**
 * The cache file name of a picture path ("karte.php" gives
 * "blitzkarte.png").
 * @throws std::runtime_error "Malformed IMG tag in pc_met HTML"
 */
std::string
ImageFileName(std::string_view image_path);

/**
 * Fetches the page of @p page and @p area with the pc_met user name and
 * password, finds the picture in it and downloads the picture into the
 * "pc_met" cache directory (unless a file of that name is there; the
 * lightning map is always fetched anew); yields the local path.  The picture is always fetched from the
 * configured web server.  Runs on @p curl's loop; the arguments are
 * copied.
 */
Co::Task<AllocatedPath>
CoDownloadImage(std::string page, std::string area,
                WeatherSettings::PCMet settings, CurlGlobal &curl,
                OperationEnvironment &env);

/** The georeference of the page's area picture, null when it has none. */
[[gnu::pure]] const ImageGeoreference *
FindGeoreference(std::string_view page, std::string_view area) noexcept;

} // namespace PCMet
