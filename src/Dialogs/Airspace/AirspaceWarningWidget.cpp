#include "AirspaceWarningWidget.hpp"
#include "TryAcknowledge.hpp"
#include "AirspaceWarningsDialog.hpp"
#include "AirspaceWarningPopups.hpp"
#include "GlideComputer/Monitors/AllMonitors.hpp"
#include "Geodata/Airspace/AirspaceWarning.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"
#include "Forms/Widget/BasicWidgets.hpp"
#include "Forms/UIGlobals.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"

#include <cstring>
#include <exception>

AirspaceWarningWidget::AirspaceWarningWidget(AirspaceWarningMonitor &_monitor,
                                             ProtectedAirspaceWarningManager &_manager,
                                             const AirspaceWarning &warning,
                                             double _aircraft_altitude,
                                             bool clearance_allowed,
                                             RemoveFunction _remove)
  :QuestionWidget(message_buffer),
   monitor(_monitor), manager(_manager),
   airspace(warning.GetAirspacePtr()), state(warning.GetState()),
   solution(warning.GetSolution()), aircraft_altitude(_aircraft_altitude),
   remove(std::move(_remove))
{
  lines = MakeAirspaceWarningLines(*airspace, state, solution,
                                   aircraft_altitude);
  ApplyMessage();

  AddButton(TranslateText("ACK"), [this]{ Acknowledge(); });
  AddButton(TranslateText("Ack Day"), [this]{ AcknowledgeDay(); });
  if (clearance_allowed)
    AddButton(TranslateText("Clearance"), [this]{ Clearance(); });
  AddButton(TranslateText("More"), [this]{ More(); });

  const bool inside = state == AirspaceWarning::INSIDE;
  SetColors(inside ? Color(254, 50, 50) : Color(254, 254, 50), COLOR_BLACK);
}

AirspaceWarningWidget::~AirspaceWarningWidget() noexcept
{
  GetAirspaceWarningPopups().Forget(this);
}

void
AirspaceWarningWidget::ApplyMessage() noexcept
{
  const std::string text = MakeAirspaceWarningMessage(lines, two_line);
  strncpy(message_buffer, text.c_str(), sizeof(message_buffer) - 1);
  message_buffer[sizeof(message_buffer) - 1] = 0;
  if (IsDefined())
    GetTextWidget().SetText(message_buffer);
}

void
AirspaceWarningWidget::UpdateLayout(int new_width) noexcept
{
  width = new_width;
  const int available = width - 2 * int(Layout::GetTextPadding());
  const Font &font = UIGlobals::GetDialogLook().text_font;
  two_line = !lines.second.empty() &&
    int(font.TextSize(lines.first + "  " + lines.second).width) > available;
}

bool
AirspaceWarningWidget::Update(const AirspaceWarning &warning,
                              double altitude)
{
  const AirspaceWarningLines new_lines =
    MakeAirspaceWarningLines(*airspace, warning.GetState(),
                             warning.GetSolution(), altitude);
  if (new_lines.second.empty() != lines.second.empty())
    return false;

  state = warning.GetState();
  solution = warning.GetSolution();
  aircraft_altitude = altitude;
  lines = new_lines;
  if (width > 0)
    UpdateLayout(width);
  ApplyMessage();

  const bool inside = state == AirspaceWarning::INSIDE;
  SetColors(inside ? Color(254, 50, 50) : Color(254, 254, 50), COLOR_BLACK);
  return true;
}

bool
AirspaceWarningWidget::Acknowledge() noexcept
{
  if (!TryAcknowledge(N_("Failed to acknowledge airspace warning"), [this]{
        if (state == AirspaceWarning::INSIDE)
          manager.AcknowledgeInside(airspace, true);
        else
          manager.AcknowledgeWarning(airspace, true);
      }))
    return false;

  monitor.ForceCheck();
  if (remove)
    remove();
  return true;
}

bool
AirspaceWarningWidget::AcknowledgeDay() noexcept
{
  if (!TryAcknowledge(N_("Failed to acknowledge airspace warning for day"),
                      [this]{ manager.AcknowledgeDay(airspace, true); }))
    return false;

  monitor.ForceCheck();
  if (remove)
    remove();
  return true;
}

bool
AirspaceWarningWidget::Clearance() noexcept
{
  if (!SetAirspaceClearance(manager, airspace, true))
    return false;

  monitor.ForceCheck();
  if (remove)
    remove();
  return true;
}

void
AirspaceWarningWidget::More()
{
  ShowAirspaceWarningsDialog(manager, false);
}

void
AirspaceWarningWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  UpdateLayout(rc.GetWidth());
  const std::string text = MakeAirspaceWarningMessage(lines, two_line);
  strncpy(message_buffer, text.c_str(), sizeof(message_buffer) - 1);
  QuestionWidget::Prepare(parent, rc);
}

void
AirspaceWarningWidget::Move(const PixelRect &rc)
{
  const bool was_two_line = two_line;
  UpdateLayout(rc.GetWidth());
  if (two_line != was_two_line)
    ApplyMessage();
  QuestionWidget::Move(rc);
}

PixelSize
AirspaceWarningWidget::GetMinimumSize() const noexcept
{
  PixelSize size = QuestionWidget::GetMinimumSize();
  if (two_line)
    size.height += UIGlobals::GetDialogLook().text_font.GetHeight();
  return size;
}
