#include "NOTAMDialogs.hpp"
#include "DialogsCommon/AirspaceTexts.hpp"
#include "NOTAM/NOTAMGlue.hpp"
#include "Shell/OnlineServiceGlue.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/MoreData.hpp"
#include "Geodata/Airspace/AirspaceWarningManager.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"
#include "Forms/Scroll/VScrollWidget.hpp"
#include "Forms/Widget/LargeTextWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>

using namespace std::chrono;

namespace {

/** The text box keeps the height the details give it. */
class NOTAMTextScrollWidget final : public VScrollWidget {
  unsigned height;

public:
  NOTAMTextScrollWidget(const DialogLook &look, std::unique_ptr<Widget> text,
                        unsigned _height) noexcept
    :VScrollWidget(look, std::move(text), true), height(_height) {}

  PixelSize GetMinimumSize() const noexcept override {
    return {VScrollWidget::GetMinimumSize().width, height};
  }

  PixelSize GetMaximumSize() const noexcept override {
    return {VScrollWidget::GetMaximumSize().width, height};
  }
};

std::string
CroppedStatus(const char *format, const std::string &piece)
{
  char buffer[128];
  if (std::snprintf(buffer, sizeof(buffer), format, piece.c_str()) < 0)
    return {};
  CropIncompleteUTF8(buffer);
  return buffer;
}

} // namespace

std::string
FormatNOTAMDetailsStatus(const NOTAM &notam, TimePoint now)
{
  if (now < notam.effective_start)
    return CroppedStatus(TranslateText("Starts in %s"),
                         FormatNOTAMWaitingTime(notam.effective_start - now));
  if (notam.is_permanent || now <= notam.effective_end)
    return TranslateText("Active");
  return CroppedStatus(TranslateText("Expired %s ago"),
                       FormatNOTAMElapsedTime(now - notam.effective_end));
}

std::string
FormatNOTAMUtcTime(TimePoint t)
{
  const BrokenDateTime dt = BrokenDateTime::FromTimePoint(t);
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%04u-%02u-%02uT%02u:%02u:%02uZ",
                unsigned(dt.year), unsigned(dt.month), unsigned(dt.day),
                unsigned(dt.hour), unsigned(dt.minute), unsigned(dt.second));
  return buffer;
}

NOTAMDetails
MakeNOTAMDetails(const AbstractAirspace &airspace,
                 const std::optional<NOTAM> &notam, TimePoint now,
                 const ProtectedAirspaceWarningManager *manager,
                 GeoPoint location)
{
  NOTAMDetails d;
  const std::string &key = airspace.GetStation();
  auto add = [](std::vector<NOTAMDetailsRow> &rows, const char *caption,
                std::string_view text) {
    if (!text.empty())
      rows.push_back({caption, SanitizeNOTAMText(text)});
  };

  add(d.header, TranslateTextInContext("Setting", "NOTAM"), key);
  if (notam) {
    add(d.header, TranslateText("Location"), notam->location);
    add(d.header, TranslateTextInContext("Setting", "Q-Code"), notam->selection_code);
    add(d.header, TranslateTextInContext("Setting", "Series"), notam->series);
  }

  d.text = SanitizeNOTAMText(notam && !notam->text.empty()
                             ? notam->text : airspace.GetName());

  if (notam) {
    d.footer.push_back({TranslateTextInContext("Setting", "Valid From"),
                        FormatNOTAMUtcTime(notam->effective_start)});
    d.footer.push_back({TranslateTextInContext("Setting", "Valid Until"),
                        notam->is_permanent ? std::string("PERM")
                        : FormatNOTAMUtcTime(notam->effective_end)});
    d.footer.push_back({TranslateText("Status"),
                        FormatNOTAMDetailsStatus(*notam, now)});
  }

  char buffer[128];
  FormatAirspaceAltitudeWithReference(buffer, sizeof(buffer), airspace.GetTop());
  d.footer.push_back({TranslateText("Top"), buffer});
  FormatAirspaceAltitudeWithReference(buffer, sizeof(buffer), airspace.GetBase());
  d.footer.push_back({TranslateText("Base"), buffer});

  if (std::string distance = FormatDistanceToAirspace(airspace, manager, location);
      !distance.empty())
    d.footer.push_back({TranslateText("Distance"), std::move(distance)});
  return d;
}

void
NOTAMDetailsWidget::Prepare(ContainerWindow &, const PixelRect &rc)
{
  const std::string &key = airspace->GetStation();
  std::optional<NOTAM> notam;
  if (NOTAMGlue *glue = GetNOTAMGlue(); glue != nullptr && !key.empty()) {
    try {
      notam = glue->FindNOTAM(key);
    } catch (...) {
      LogErrorWithMessage(std::current_exception(), "Failed to lookup NOTAM");
    }
  }

  const NOTAMDetails d =
    MakeNOTAMDetails(*airspace, notam, GetNOTAMCurrentTime(), manager,
                     GetUIBlackboard().Basic().location);

  for (const NOTAMDetailsRow &r : d.header)
    AddReadOnly(r.caption.c_str(), nullptr, r.text.c_str());

  const unsigned height =
    std::clamp(unsigned(rc.GetHeight()) / 3, 3 * Layout::control_height,
               10 * Layout::control_height);
  const DialogLook &look = UIGlobals::GetDialogLook();
  auto text = std::make_unique<ScrollableLargeTextWidget>(look, d.text.c_str());
  auto scroll = std::make_unique<NOTAMTextScrollWidget>(look, std::move(text),
                                                        height);
  text_scroll = scroll.get();
  Add(std::move(scroll));

  for (const NOTAMDetailsRow &r : d.footer)
    AddReadOnly(r.caption.c_str(), nullptr, r.text.c_str());
}

bool
NOTAMDetailsWidget::KeyPress(unsigned key_code) noexcept
{
  return text_scroll != nullptr && text_scroll->KeyPress(key_code);
}
