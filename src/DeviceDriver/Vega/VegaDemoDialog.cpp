#include "VegaDialogs.hpp"
#include "Forms/DataField/Boolean.hpp"
#include "Forms/DataField/Number.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"
#include "Toolkit/Job/PopupOperationEnvironment.hpp"
#include "Toolkit/Window/EventQueue.hpp"
#include "Toolkit/Window/ModalForm.hpp"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <exception>

namespace {

/* the demo's values outlive the dialog */
double demo_vario = 0;
double demo_airspeed = 0;
bool demo_circling = false;
UI::TimePoint last_demo_sentence{};

void
WriteToVegas(const char *sentence) noexcept
{
  PopupOperationEnvironment env;
  write_to_vega_slots(sentence, env);
}

void
SendDemo() noexcept
{
  /* the time of the change's event, as the UI's other rate limits */
  const UI::TimePoint now = EventQueue::CurrentTime();
  if (now - last_demo_sentence < std::chrono::milliseconds{250})
    return;
  last_demo_sentence = now;

  std::string sentence;
  try {
    sentence = FormatVegaDemoSentence(demo_vario, demo_airspeed);
  } catch (const std::exception &e) {
    LogFormat("VegaDemo: failed to format payload: {}", e.what());
    return;
  } catch (...) {
    LogString("VegaDemo: failed to format payload");
    return;
  }

  WriteToVegas(sentence.c_str());
}

} // namespace

std::string
FormatVegaDemoSentence(double vario, double airspeed)
{
  return fmt::format("PDVDD,{},{}", std::lround(vario * 10),
                     std::lround(airspeed * 10));
}

void
VegaDemoWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  RowFormWidget::Prepare(parent, rc);

  const Unit vertical = Units::GetUserVerticalSpeedUnit();
  AddFloatUserUnit(TranslateText("TE vario"),
                   TranslateText("This produces a fake TE vario gross "
                                 "vertical velocity. It can be used when in "
                                 "circling mode to demonstrate the lift "
                                 "tones. When not in circling mode, set this "
                                 "to a realistic negative value so speed "
                                 "command tones are produced."),
                   "%.1f %s", "%.1f", Units::ToUserUnit(-20, vertical),
                   Units::ToUserUnit(20, vertical),
                   GetUserVerticalSpeedStep(), false,
                   UnitGroup::VERTICAL_SPEED, demo_vario, this);
  AddFloatUserUnit(TranslateText("Airspeed"),
                   TranslateText("This produces a fake airspeed. It can be "
                                 "used when not in circling mode to "
                                 "demonstrate the speed command tones."),
                   "%.0f %s", "%.0f", 0, 200, 2, false,
                   UnitGroup::HORIZONTAL_SPEED, demo_airspeed, this);
  AddBoolean(TranslateText("Circling"),
             TranslateText("This forces the variometer into circling or "
                           "cruise mode"),
             demo_circling, this);
}

void
VegaDemoWidget::OnModified(DataField &df) noexcept
{
  if (&df == &GetDataField(VARIO))
    demo_vario = Units::ToSysUnit(static_cast<DataFieldFloat &>(df).GetValue(),
                                  Units::GetUserVerticalSpeedUnit());
  else if (&df == &GetDataField(AIRSPEED))
    demo_airspeed =
      Units::ToSysUnit(static_cast<DataFieldFloat &>(df).GetValue(),
                       Units::GetUserSpeedUnit());
  else if (&df == &GetDataField(CIRCLING))
    /* remembered, though no sentence carries it */
    demo_circling = static_cast<DataFieldBoolean &>(df).GetValue();

  SendDemo();
}

void
ShowVegaDemoDialog()
{
  WriteToVegas("PDVSC,S,DemoMode,0");
  WriteToVegas("PDVSC,S,DemoMode,3");

  if (UI::SingleWindow *main = UIGlobals::GetMainWindow()) {
    const DialogLook &look = UIGlobals::GetDialogLook();
    WidgetDialog dialog(WidgetDialog::Auto{}, *main, look,
                        TranslateText("Vario Demo"),
                        std::make_unique<VegaDemoWidget>(look));
    dialog.AddButton(TranslateText("Close"), UI::ModalForm::RESULT_CANCEL);
    dialog.ShowModal();
  }

  WriteToVegas("PDVSC,S,DemoMode,0");
}
