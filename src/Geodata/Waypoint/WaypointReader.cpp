#include "WaypointReader.hpp"
#include "Foundation/IO/SizeLimit.hpp"
#include "CupReader.hpp"
#include "Cupx.hpp"
#include "WaypointReaderBase.hpp"
#include "Foundation/IO/BufferedReader.hpp"
#include "Foundation/IO/FileReader.hpp"
#include "Foundation/IO/MemoryReader.hpp"
#include "Foundation/IO/ProgressReader.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"

#include <cstring>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace {

/* a file this long makes at least two pieces for the reading threads */
constexpr uint64_t PARALLEL_CUP_SIZE = 2 * SeeYouReadOptions{}.min_piece;

WaypointFileType
DetectWPT(Path path) noexcept
{
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0)
    return WaypointFileType::UNKNOWN;

  char buffer[4096];
  std::size_t length = 0;
  while (length < sizeof(buffer)) {
    const ssize_t n = ::read(fd, buffer + length, sizeof(buffer) - length);
    if (n <= 0)
      break;
    length += std::size_t(n);
  }
  ::close(fd);

  const std::string_view head{buffer, length};

  if (head.starts_with("$FormatUTM") || head.starts_with("$FormatGEO"))
    return WaypointFileType::FS;

  if (head.starts_with("OziExplorer Waypoint File"))
    return WaypointFileType::OZI_EXPLORER;

  if (head.starts_with("G  WGS 84"))
    return WaypointFileType::COMPE_GPS;

  if (head.starts_with("B ")) {
    const auto newline = head.find('\n');
    if (newline != head.npos &&
        head.substr(newline + 1).starts_with("G  WGS 84"))
      return WaypointFileType::COMPE_GPS;
  }

  return WaypointFileType::UNKNOWN;
}

std::unique_ptr<WaypointReaderBase>
CreateReader(WaypointFileType type, const WaypointFactory &factory)
{
  switch (type) {
  case WaypointFileType::WINPILOT:
    return std::make_unique<WaypointReaderWinPilot>(factory);
  case WaypointFileType::ZANDER:
    return std::make_unique<WaypointReaderZander>(factory);
  case WaypointFileType::OZI_EXPLORER:
    return std::make_unique<WaypointReaderOzi>(factory);
  case WaypointFileType::FS:
    return std::make_unique<WaypointReaderFS>(factory);
  case WaypointFileType::COMPE_GPS:
    return std::make_unique<WaypointReaderCompeGPS>(factory);
  default:
    return nullptr;
  }
}

} // namespace

WaypointFileType
DetectWaypointFileType(Path path) noexcept
{
  if (path.EndsWithIgnoreCase(".dat") || path.EndsWithIgnoreCase(".zpw"))
    return WaypointFileType::WINPILOT;
  if (path.EndsWithIgnoreCase(".cup"))
    return WaypointFileType::SEEYOU;
  if (path.EndsWithIgnoreCase(".cupx"))
    return WaypointFileType::SEEYOU_CUPX;
  if (path.EndsWithIgnoreCase(".wpz"))
    return WaypointFileType::ZANDER;
  if (path.EndsWithIgnoreCase(".wpt"))
    return DetectWPT(path);
  return WaypointFileType::UNKNOWN;
}

void
ReadWaypointFile(Reader &reader, WaypointFileType type, uint64_t size,
                 Waypoints &waypoints, const WaypointFactory &factory,
                 OperationEnvironment &env, std::string_view source_name)
{
  CheckInputSize(source_name.empty() ? std::string_view{"The waypoint file"} : source_name,
                 size, SizeLimit::WAYPOINT_FILE);

  if (type == WaypointFileType::SEEYOU) {
    ProgressReader progress(reader, size, env);
    BufferedReader buffered(progress);
    /* nothing reads on after the waypoints: the file may be read in
       pieces on other threads while this one links in their rows */
    SeeYouReadOptions options;
    options.threads = size >= PARALLEL_CUP_SIZE ? 0 : 1;
    ParseSeeYouFile(factory, waypoints, buffered, source_name, options);
    return;
  }

  auto parser = CreateReader(type, factory);
  if (parser == nullptr)
    throw std::runtime_error("Unrecognised waypoint file");

  ProgressReader progress(reader, size, env);
  BufferedReader buffered(progress);
  parser->Parse(waypoints, buffered, source_name);
}

void
ReadWaypointFile(Path path, Waypoints &waypoints,
                 const WaypointFactory &factory, OperationEnvironment &env)
{
  const WaypointFileType type = DetectWaypointFileType(path);

  if (type == WaypointFileType::SEEYOU_CUPX) {
    const auto points = ReadCupxPoints(path);
    if (points.empty())
      throw std::runtime_error("Failed to read POINTS.CUP from CUPX archive");

    MemoryReader reader(points);
    ReadWaypointFile(reader, WaypointFileType::SEEYOU, points.size(),
                     waypoints, factory, env, path.ToStringView());
    return;
  }

  FileReader reader(path);
  ReadWaypointFile(reader, type, reader.GetSize(), waypoints, factory, env,
                   path.ToStringView());
}
