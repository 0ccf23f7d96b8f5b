#include "AirspaceRow.hpp"
#include "AirspacePreview.hpp"
#include "AirspaceTexts.hpp"
#include "Geodata/Airspace/AbstractAirspace.hpp"
#include "FlightData/Settings/AirspaceClass.hpp"
#include "Toolkit/Controls/ListItemRenderer.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <algorithm>

std::string
GetAirspaceRowName(const AbstractAirspace &airspace)
{
  std::string name = airspace.GetName();
  std::replace(name.begin(), name.end(), '\n', ' ');
  std::replace(name.begin(), name.end(), '\r', ' ');
  if (name.find_first_not_of(' ') != std::string::npos)
    return name;

  /* a file may leave the name out (an "AC" without "AN"): the row would
     start blank, so it reads as its kind and limits */
  char base[64], top[64];
  FormatAirspaceAltitude(base, sizeof(base), airspace.GetBase());
  FormatAirspaceAltitude(top, sizeof(top), airspace.GetTop());
  return std::string{GetAirspaceKindText(airspace)} + " " + base + "-" + top;
}

AirspaceRowTexts
MakeAirspaceRowTexts(const AbstractAirspace &airspace, const char *suffix)
{
  const bool notam = airspace.GetType() == AirspaceClass::NOTAM;
  std::string description = notam ? GetAirspaceTypeText(airspace)
                                  : GetAirspaceKindText(airspace);
  if (suffix != nullptr)
    description += suffix;
  if (description.size() > 255) {
    std::size_t n = 255;
    while (n > 0 && (description[n] & 0xc0) == 0x80)
      --n;
    description.resize(n);
  }

  std::string name = GetAirspaceRowName(airspace);
  if (notam)
    return {std::move(description), std::move(name)};
  return {std::move(name), std::move(description)};
}

void
DrawAirspaceRow(Canvas &canvas, const PixelRect &rc,
                const AbstractAirspace &airspace,
                TwoTextRowsRenderer &row_renderer,
                const AirspaceRendererSettings &settings,
                const AirspaceLook &look, const char *suffix) noexcept
try {
  const int padding = int(Layout::GetTextPadding());
  const int h = rc.GetHeight();
  const int radius = std::max(h / 2 - padding, 1);
  AirspacePreview::Draw(canvas, airspace, {rc.left + h / 2, rc.top + h / 2},
                        unsigned(radius), settings, look);

  PixelRect text_rc = rc;
  text_rc.left = rc.left + h + padding;

  char top[64], base[64];
  FormatAirspaceAltitude(top, sizeof(top), airspace.GetTop());
  FormatAirspaceAltitude(base, sizeof(base), airspace.GetBase());
  const int right = std::min(row_renderer.DrawRightFirstRow(canvas, text_rc, top),
                             row_renderer.DrawRightSecondRow(canvas, text_rc, base));
  text_rc.right = std::max(text_rc.left, right);

  const AirspaceRowTexts texts = MakeAirspaceRowTexts(airspace, suffix);
  row_renderer.DrawFirstRow(canvas, text_rc, texts.first);
  row_renderer.DrawSecondRow(canvas, text_rc, texts.second);
} catch (...) {
}
