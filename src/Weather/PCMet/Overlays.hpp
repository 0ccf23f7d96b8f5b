#pragma once

#include "FlightData/Settings/WeatherSettings.hpp"
#include "Foundation/OS/Event/CoTask.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"

#include <chrono>
#include <string>
#include <vector>

class CurlGlobal;
class OperationEnvironment;

/**
 * The vertical-wind forecasts of pc_met: GeoTIFF files on the service's
 * FTP server, fetched with the FTP user name and password.
 */
namespace PCMet {

/** One forecast: the "page" that the weather dialog's overlay list
    offers and copies into its item. */
struct OverlayInfo {
  /** 0 "Nord", 1 "Süd" */
  unsigned area;
  /** metres */
  unsigned level;
  /** forecast hours */
  unsigned step;
  /** "Vertikal Nord 3000m +2h" */
  std::string label;
  /** the newest local file; null when there is none */
  AllocatedPath path;

  OverlayInfo(unsigned _area, unsigned _level, unsigned _step,
              std::string _label, AllocatedPath &&_path) noexcept
    :area(_area), level(_level), step(_step), label(std::move(_label)),
     path(std::move(_path)) {}

  /* the dialog's list item keeps a copy */
  OverlayInfo(const OverlayInfo &src);
  OverlayInfo &operator=(const OverlayInfo &src);
  OverlayInfo(OverlayInfo &&) noexcept = default;
  OverlayInfo &operator=(OverlayInfo &&) noexcept = default;
};

/** The result of a download; callers use the path. */
struct Overlay {
  BrokenDateTime run_time, valid_time;
  AllocatedPath path;
};

/** Both FTP user name and FTP password are set. */
[[gnu::pure]] bool
HasFtpCredentials(const WeatherSettings::PCMet &settings) noexcept;

/** The ten forecasts (area 0 then 1, steps 2 to 6, 3000 m), each with
    its newest file in the "pc_met" cache directory. */
std::vector<OverlayInfo>
ListOverlays();

/** The run of @p now_utc: "0000" ... "2100". */
std::string
FormatRun(const BrokenDateTime &now_utc);

/** "nb_cosde_ome_<area>_lv_<level>_p_<step>_<run>.tiff" */
std::string
MakeOverlayFileName(const OverlayInfo &info, const BrokenDateTime &now_utc);

/**
 * Downloads the forecast of the current run from the FTP server with the
 * FTP credentials into the "pc_met" cache directory (an older file of
 * that name is replaced).  "ftps://" demands TLS.  Runs on @p curl's
 * loop; the arguments are copied.
 */
Co::Task<Overlay>
CoDownloadOverlay(OverlayInfo info, BrokenDateTime now_utc,
                  WeatherSettings::PCMet settings, CurlGlobal &curl,
                  OperationEnvironment &env);

/**
 * CoDownloadOverlay() as a task for ShowCoDialog(): the result goes to
 * @p result, which must outlive the task.
 */
Co::Task<void>
CoDownloadOverlayInto(OverlayInfo info, BrokenDateTime now_utc,
                      WeatherSettings::PCMet settings, CurlGlobal &curl,
                      OperationEnvironment &env, Overlay &result);

} // namespace PCMet
