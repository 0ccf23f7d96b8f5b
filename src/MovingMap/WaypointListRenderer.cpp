#include "WaypointListRenderer.hpp"
#include "WaypointIconRenderer.hpp"
#include "DialogsCommon/AirspaceTexts.hpp"
#include "GeodataTypes/Waypoint.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/Geo/GeoVector.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/UTF8.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Controls/ListItemRenderer.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace WaypointListRenderer {

std::string
FirstRowText(const Waypoint &waypoint)
{
  std::string text = waypoint.name;
  /* a short name that repeats the name (the temporary points, files
     without codes) would only read twice */
  if (!waypoint.shortname.empty() && waypoint.shortname != waypoint.name)
    text += " (" + waypoint.shortname + ")";
  return text;
}

std::string
SecondRowText(const Waypoint &waypoint)
{
  char elevation[32] = "?";
  if (waypoint.HasElevation())
    FormatUserAltitude(waypoint.elevation, elevation);

  char buffer[512];
  snprintf(buffer, sizeof(buffer), "%s: %s", TranslateText("Elevation"), elevation);
  std::string text = buffer;

  char frequency[16];
  FormatRadioFrequency(waypoint.radio_frequency, frequency, sizeof(frequency));
  if (frequency[0] != 0) {
    snprintf(buffer, sizeof(buffer), " - %s MHz", frequency);
    text += buffer;
  }

  if (!waypoint.comment.empty()) {
    char comment[256];
    const std::size_t n = std::min(waypoint.comment.size(), sizeof(comment) - 1);
    memcpy(comment, waypoint.comment.data(), n);
    comment[n] = 0;
    CropIncompleteUTF8(comment);
    text += " - ";
    text += comment;
  }
  return text;
}

void
Draw(Canvas &canvas, const PixelRect &rc, const Waypoint &waypoint,
     const GeoVector *vector, TwoTextRowsRenderer &row_renderer,
     const WaypointLook &look, const WaypointRendererSettings &settings,
     WaypointReachability reachability)
{
  const int padding = int(Layout::GetTextPadding());
  const int h = rc.GetHeight();

  const int size = std::max(h - 4 * padding, 2);
  const PixelPoint centre{rc.left + h / 2, rc.top + h / 2};
  WaypointIconRenderer icon(settings, look, canvas, false, Angle::Zero(),
                            unsigned(size));
  icon.Draw(waypoint, centre, reachability);

  PixelRect text_rc = rc;
  text_rc.left = rc.left + h + padding;

  if (vector != nullptr && vector->distance >= 0) {
    char distance[32];
    FormatUserDistanceSmart(vector->distance, distance, true, 0, 100);
    row_renderer.DrawRightFirstRow(canvas, text_rc, distance);

    char bearing[16];
    snprintf(bearing, sizeof(bearing), "%u°",
             unsigned(std::lround(vector->bearing.AsBearing().Degrees())) % 360);
    row_renderer.DrawRightSecondRow(canvas, text_rc, bearing);
  }

  row_renderer.DrawSecondRow(canvas, text_rc, SecondRowText(waypoint));
  row_renderer.DrawFirstRow(canvas, text_rc, FirstRowText(waypoint));
}

} // namespace WaypointListRenderer
