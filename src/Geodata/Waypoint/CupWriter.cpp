#include "CupWriter.hpp"
#include "Waypoints.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"

#include <cmath>
#include <cstdlib>

namespace {

void
WriteQuoted(BufferedOutputStream &os, std::string_view text)
{
  os.WriteChar('"');
  while (true) {
    const auto quote = text.find('"');
    if (quote == text.npos)
      break;
    os.Write(text.substr(0, quote + 1));
    os.WriteChar('"');
    text.remove_prefix(quote + 1);
  }
  os.Write(text);
  os.WriteChar('"');
}

void
WriteAngle(BufferedOutputStream &os, Angle angle, bool longitude)
{
  /* thousandths of a minute, halves away from zero */
  const long long value = std::llround(angle.Degrees() * 60000);
  const unsigned long long a = std::llabs(value);
  const char letter = longitude ? (value < 0 ? 'W' : 'E') : (value < 0 ? 'S' : 'N');

  os.Format("{:0{}}{:02}.{:03}{}", a / 60000, longitude ? 3 : 2,
            (a / 1000) % 60, a % 1000, letter);
}

const char *
GetStyle(const Waypoint &wp) noexcept
{
  using Type = Waypoint::Type;
  switch (wp.type) {
  case Type::Turnpoint: return "1";
  case Type::Airport: return wp.flags.home ? "4" : "2";
  case Type::Landable: return "3";
  case Type::MountainTop: return "7";
  case Type::MountainPass: return "6";
  case Type::Bridge: return "14";
  case Type::Tunnel: return "13";
  case Type::Tower: return "11";
  case Type::PowerPlant: return "15";
  case Type::TransmitterMast: return "8";
  case Type::ThermalHotspot: return "";
  case Type::Marker: return "18";
  case Type::Vor: return "9";
  case Type::Ndb: return "10";
  case Type::Dam: return "12";
  case Type::Castle: return "16";
  case Type::Intersection: return "17";
  case Type::ControlPoint: return "19";
  case Type::PgTakeOff: return "20";
  case Type::PgLandingZone: return "21";
  }
  return "1";
}

} // namespace

void
WriteCupHeader(BufferedOutputStream &os)
{
  os.Write("name,code,country,lat,lon,elev,style,rwdir,rwlen,rwwidth,freq,desc,userdata,pics\n");
}

void
WriteCupWaypoint(BufferedOutputStream &os, const Waypoint &wp)
{
  WriteQuoted(os, wp.name);
  os.WriteChar(',');
  WriteQuoted(os, wp.shortname);
  os.Write(",,");

  WriteAngle(os, wp.location.latitude, false);
  os.WriteChar(',');
  WriteAngle(os, wp.location.longitude, true);
  os.WriteChar(',');

  if (wp.HasElevation())
    os.Format("{}M", (long long)wp.elevation);
  os.WriteChar(',');

  os.Write(GetStyle(wp));
  os.WriteChar(',');

  const bool landable = wp.IsLandable();
  if (landable && wp.runway.IsDirectionDefined())
    os.Format("{:03}", wp.runway.direction);
  os.WriteChar(',');

  if (landable && wp.runway.IsLengthDefined())
    os.Format("{:03}M", wp.runway.length);
  os.WriteChar(',');

  /* the width too, so that rewriting a file keeps it */
  if (landable && wp.runway.IsWidthDefined())
    os.Format("{:03}M", wp.runway.width);
  os.WriteChar(',');

  if (wp.radio_frequency.IsValid()) {
    const unsigned khz = wp.radio_frequency.GetKiloHertz();
    os.Format("\"{}.{:03}\"", khz / 1000, khz % 1000);
  }
  os.WriteChar(',');

  WriteQuoted(os, wp.comment);
  os.WriteChar(',');
  WriteQuoted(os, wp.details);
  os.WriteChar(',');

  std::string pics;
  for (std::size_t i = 0; i < wp.files.size(); ++i) {
    if (i > 0)
      pics.push_back(';');
    pics += wp.files[i];
  }
  WriteQuoted(os, pics);
  os.WriteChar('\n');
}

void
WriteCupFile(BufferedOutputStream &os, const Waypoints &waypoints,
             Waypoint::Origin origin)
{
  WriteCupHeader(os);
  waypoints.VisitAll([&os, origin](const WaypointPtr &wp) {
    if (wp->origin == origin)
      WriteCupWaypoint(os, *wp);
  });
}
