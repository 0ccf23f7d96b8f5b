#include "ManageBlueFly.hpp"
#include "Device/Port/OperationCancelled.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Toolkit/Job/MessageOperationEnvironment.hpp"
#include "Toolkit/Job/PopupOperationEnvironment.hpp"
#include "Toolkit/Window/ModalForm.hpp"

#include <algorithm>

namespace {

constexpr StaticEnumChoice output_modes[] = {
  {0, "BlueFlyVario"}, {1, "LK8EX1"}, {2, "LX"}, {3, "FlyNet"},
  {4, N_("None")}, {5, "BFV"}, {6, "BFX"}, {0, nullptr},
};

} // namespace

void
BlueFlyConfigurationWidget::Prepare(ContainerWindow &parent,
                                    const PixelRect &rc)
{
  RowFormWidget::Prepare(parent, rc);

  AddFloat(TranslateText("Volume"), nullptr, "%.2f", "%.2f", 0, 1, 0.1, true,
           0);
  AddBoolean(TranslateText("Audio when connected"), nullptr, false);
  for (const char *label : {N_("Lift threshold"), N_("Lift off threshold"),
                            N_("Sink threshold"), N_("Sink off threshold")})
    AddFloat(TranslateText(label), nullptr, "%.2f m/s", "%.2f", 0, 10, 0.05,
             true, 0);
  AddEnum(TranslateText("Output mode"), nullptr, output_modes, 0);
  AddInteger(TranslateText("Output frequency"),
             TranslateText("Divisor of the 20 ms hardware tick "
                           "(1 = 50 Hz, 10 = 5 Hz)."),
             "%d", "%d", 1, 50, 1, 1);
  AddButton(TranslateText("Save"), [this]{
    bool changed = false;
    Save(changed);
  });
}

void
BlueFlyConfigurationWidget::Show(const PixelRect &rc)
{
  edited = device.GetSettings();
  LoadValue(VOLUME, edited.volume);
  LoadValue(OUTPUT_WHEN_CONNECTED, edited.output_when_connected);
  LoadValue(LIFT, edited.lift_threshold);
  LoadValue(LIFT_OFF, edited.lift_off_threshold);
  LoadValue(SINK, edited.sink_threshold);
  LoadValue(SINK_OFF, edited.sink_off_threshold);
  LoadValueEnum(OUTPUT_MODE, edited.output_mode);
  LoadValue(OUTPUT_FREQUENCY,
            int(std::clamp(edited.output_frequency, 1u, 50u)));
  RowFormWidget::Show(rc);
}

bool
BlueFlyConfigurationWidget::Save(bool &changed) noexcept
{
  SaveValueDouble(VOLUME, edited.volume);
  SaveValueBoolean(OUTPUT_WHEN_CONNECTED, edited.output_when_connected);
  SaveValueDouble(LIFT, edited.lift_threshold);
  SaveValueDouble(LIFT_OFF, edited.lift_off_threshold);
  SaveValueDouble(SINK, edited.sink_threshold);
  SaveValueDouble(SINK_OFF, edited.sink_off_threshold);
  SaveValueEnum(OUTPUT_MODE, edited.output_mode);
  const int frequency = GetValueInteger(OUTPUT_FREQUENCY);
  if (frequency >= 0)
    edited.output_frequency = unsigned(frequency);

  try {
    PopupOperationEnvironment env;
    device.WriteDeviceSettings(edited, env);
    changed = true;
    return true;
  } catch (const OperationCancelled &) {
    return false;
  } catch (...) {
    ShowError(std::current_exception(), "BlueFly Vario");
    return false;
  }
}

void
ShowBlueFlyConfigurationDialog(BlueFlyDevice &device)
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return;

  MessageOperationEnvironment env;
  try {
    for (unsigned i = 0; i < 3; ++i) {
      device.RequestSettings(env);
      if (device.WaitForSettings(500))
        break;
    }
  } catch (...) {
    /* the dialog opens with what is known */
    LogError(std::current_exception());
  }

  const DialogLook &look = UIGlobals::GetDialogLook();
  WidgetDialog dialog(WidgetDialog::Auto{}, *main, look, "BlueFly Vario",
                      std::make_unique<BlueFlyConfigurationWidget>(look, device));
  dialog.AddButton(TranslateText("Close"), UI::ModalForm::RESULT_CANCEL);
  dialog.ShowModal();
}
