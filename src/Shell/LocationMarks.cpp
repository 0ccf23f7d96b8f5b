#include "LocationMarks.hpp"

#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"

#include <exception>

namespace {

/* the factor the file format has always used */
constexpr double RAD_TO_DEG = 57.2957795131;

} // namespace

void
WriteMarkToFile(Path path, const GeoPoint &location,
                const BrokenDateTime &utc) noexcept
try {
  FileOutputStream file(path, FileOutputStream::Mode::AppendOrCreate);
  BufferedOutputStream out(file);
  out.Format("{:02}.{:02}.{:04}\t{:02}:{:02}:{:02}\tLon:{:f}\tLat:{:f}\n",
             unsigned(utc.day), unsigned(utc.month), unsigned(utc.year),
             unsigned(utc.hour), unsigned(utc.minute), unsigned(utc.second),
             location.longitude.Radians() * RAD_TO_DEG,
             location.latitude.Radians() * RAD_TO_DEG);
  out.Flush();
  file.Commit();
} catch (...) {
  LogError(std::current_exception());
}

void
WriteMarkToFile(const GeoPoint &location, const BrokenDateTime &utc) noexcept
{
  WriteMarkToFile(MakeLocalPath(MARKS_FILE_NAME), location, utc);
}
