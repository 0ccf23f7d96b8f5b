#include "Protocol.hpp"
#include "LXDevice.hpp"
#include "Device/Job/Declaration.hpp"
#include "Device/NMEA/Writer.hpp"
#include "Device/Port/NmeaReader.hpp"
#include "Device/Port/Port.hpp"
#include "Foundation/OS/Event/ClockStamp.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"
#include "Recording/IGC/IGCFormat.hpp"

#include <fmt/format.h>

#include <cmath>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace LX {

/** "{:02d}{:06.3f}{}" for latitude, "{:03d}…" for longitude, with the
    minutes rounded together with the degrees. */
static std::string
FormatZoneCoordinate(double degrees, bool longitude)
{
  const long total = std::lround(std::fabs(degrees) * 60000);
  const int d = static_cast<int>(total / 60000);
  const double m = (total % 60000) / 1000.;
  const char hemisphere = longitude
    ? (degrees < 0 ? 'W' : 'E')
    : (degrees < 0 ? 'S' : 'N');
  return longitude
    ? fmt::format("{:03d}{:06.3f}{}", d, m, hemisphere)
    : fmt::format("{:02d}{:06.3f}{}", d, m, hemisphere);
}

std::string
FormatLXNAVZoneLine(const Declaration &declaration, unsigned i)
{
  const unsigned n = declaration.Size();
  const auto &tp = declaration.turnpoints[i];
  const bool first = i == 0, last = i + 1 == n;

  const int style = first ? 2 : last ? 3 : 1;
  const bool cylinder = tp.shape == Declaration::TurnPoint::Shape::Cylinder;
  const double a1 = cylinder ? 180. : tp.sector_angle.Radians() * 28.64788975655;
  const unsigned r2 = tp.inner_radius;
  const double a2 = r2 != 0 ? 180. : 0.;

  const GeoPoint &here = declaration.GetLocation(i);
  Angle direction;
  if (first)
    direction = here.Bearing(declaration.GetLocation(i + 1));
  else if (last)
    direction = here.Bearing(declaration.GetLocation(i - 1));
  else {
    const Angle to_prev = here.Bearing(declaration.GetLocation(i - 1));
    const Angle to_next = here.Bearing(declaration.GetLocation(i + 1));
    direction = to_prev.HalfAngle(to_next).Reciprocal();
  }
  double a12 = direction.AsBearing().Degrees();
  if (a12 >= 360)
    a12 -= 360;

  std::string line = fmt::format("LLXVOZ={},Style={},R1={}m,A1={:.1f},"
                                 "R2={}m,A2={:.1f},A12={:.1f},Maxa=0m",
                                 static_cast<int>(i) - 1, style, tp.radius,
                                 a1, r2, a2, a12);
  if (tp.shape == Declaration::TurnPoint::Shape::Line)
    line += ",Line=1";
  line += ",Autonext=1";
  if (tp.is_area)
    line += ",AAT=1";
  line += fmt::format(",Lat={},Lon={}",
                      FormatZoneCoordinate(here.latitude.Degrees(), false),
                      FormatZoneCoordinate(here.longitude.Degrees(), true));
  line += fmt::format(",Near={}", last ? 1 : 0);
  return line;
}

std::vector<std::string>
NanoDeclarationLines(const Declaration &d, const BrokenDateTime &now)
{
  const unsigned n = d.Size();
  std::vector<std::string> lines;
  lines.reserve(2 * n + 10);

  /* the texts the pilot typed go into one field of a sentence */
  lines.push_back("HFPLTPILOT:" + CleanSentenceText(d.pilot_name.c_str()));
  lines.push_back("HFCM2CREW2:" + CleanSentenceText(d.copilot_name.c_str()));
  lines.push_back("HFGTYGLIDERTYPE:" +
                  CleanSentenceText(d.aircraft_type.c_str()));
  lines.push_back("HFGIDGLIDERID:" +
                  CleanSentenceText(d.aircraft_registration.c_str()));
  lines.push_back("HFCIDCOMPETITIONID:" +
                  CleanSentenceText(d.competition_id.c_str()));
  lines.push_back("HFCCLCOMPETITIONCLASS:");
  lines.push_back(fmt::format("C{:02}{:02}{:02}{:02}{:02}{:02}0000000000{:02}",
                              now.day, now.month, now.year % 100, now.hour,
                              now.minute, now.second, n - 2));
  lines.push_back("C0000000N00000000ETAKEOFF");
  for (unsigned i = 0; i < n; ++i) {
    const auto &wp = d.GetWaypoint(i);
    lines.push_back(fmt::format("C{}{}::{:.5f}", FormatIGCLocation(wp.location),
                                CleanSentenceText(wp.name),
                                wp.GetElevationOr0()));
  }
  lines.push_back("C0000000N00000000ELANDING");
  for (unsigned i = 0; i < n; ++i)
    lines.push_back(FormatLXNAVZoneLine(d, i));

  std::string task = "LLXVTSK";
  if (d.timed_task && d.min_time != 0)
    task += fmt::format(",TaskTime={}s", d.min_time);
  task += ",StartOnEntry=false,Short=false,Near=true";
  if (task.size() > 127)
    task.resize(127);
  lines.push_back(std::move(task));
  return lines;
}

static bool
WriteDeclLine(Port &port, PortNmeaReader &reader, unsigned number,
              unsigned total, std::string_view text, OperationEnvironment &env)
{
  std::string body = fmt::format("PLXVC,DECL,W,{},{},{}", number, total,
                                 text.substr(0, 255));
  PortWriteNMEA(port, body, env);

  const auto expect = fmt::format("PLXVC,DECL,C,{}", number);
  ClockStamp deadline;
  deadline.UpdateWithOffset(2s);
  const char *rest = reader.ExpectLine(expect, deadline);
  return rest != nullptr && (*rest == 0 || *rest == ',');
}

bool
NanoDeclare(Port &port, const Declaration &declaration,
            OperationEnvironment &env)
{
  const auto lines = NanoDeclarationLines(declaration,
                                          BrokenDateTime::NowUTC());
  const unsigned total = lines.size();
  env.SetProgressRange(total);
  port.StopRxThread();

  PortNmeaReader reader{port, env};
  for (unsigned i = 0; i < total; ++i) {
    if (!WriteDeclLine(port, reader, i + 1, total, lines[i], env))
      return false;
    env.SetProgressPosition(i + 1);
  }
  return true;
}

} // namespace LX
