#include "VegaDialogs.hpp"
#include "VegaDevice.hpp"
#include "VegaParameters.hpp"
#include "VegaParametersWidget.hpp"
#include "Device/Port/OperationCancelled.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/ArrowPagerWidget.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Toolkit/Job/MessageOperationEnvironment.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Toolkit/Window/ModalForm.hpp"

#include <algorithm>

namespace {

/* from the opening of the dialog until it is opened again */
bool config_changed = false;
bool store_pending = false;

} // namespace

bool
IsVegaConfigChanged() noexcept
{
  return config_changed;
}

bool
IsVegaStorePending() noexcept
{
  return store_pending;
}

void
VegaConfigurationSave(PagerWidget &pager, VegaDevice &device)
{
  bool changed = false;
  if (!pager.Save(changed))
    return;

  store_pending = store_pending || config_changed || changed;
  config_changed = config_changed || changed;

  if (!store_pending)
    return;

  MessageOperationEnvironment env;
  try {
    device.SendSetting("StoreToEeprom", 2, env);
    store_pending = false;
  } catch (const OperationCancelled &) {
  } catch (...) {
    /* stays pending: the next Save tries again */
    env.SetError(std::current_exception());
  }
}

PixelSize
VegaConfigurationExtraButtons::GetMinimumSize() const noexcept
{
  const Font &font = look.button.font != nullptr ? *look.button.font
                                                 : look.text_font;
  unsigned width = 0;
  for (const char *c : {"Demo", "Save"})
    width = std::max(width, font.TextSize(TranslateText(c)).width +
                     4 * Layout::text_padding);
  return {width, Layout::control_height};
}

PixelSize
VegaConfigurationExtraButtons::GetMaximumSize() const noexcept
{
  const PixelSize size = GetMinimumSize();
  return {size.width, 2 * Layout::control_height};
}

void
VegaConfigurationExtraButtons::Prepare(ContainerWindow &parent,
                                       const PixelRect &rc)
{
  WindowStyle style;
  style.Hide();
  style.TabStop();

  demo_button.Create(parent, look.button, TranslateText("Demo"), rc, style);
  demo_button.SetCallback([this]{ OnDemo(); });
  save_button.Create(parent, look.button, TranslateText("Save"), rc, style);
  save_button.SetCallback([this]{ OnSave(); });
}

void
VegaConfigurationExtraButtons::Show(const PixelRect &rc)
{
  Move(rc);
  demo_button.Show();
  save_button.Show();
}

void
VegaConfigurationExtraButtons::Hide() noexcept
{
  demo_button.Hide();
  save_button.Hide();
}

void
VegaConfigurationExtraButtons::Move(const PixelRect &rc)
{
  const int h = int(Layout::control_height);
  PixelRect demo = rc, save = rc;
  if (rc.GetHeight() < 2 * h) {
    /* side by side */
    demo.right = save.left = (rc.left + rc.right) / 2;
  } else {
    /* the bottom two control heights, "Demo" above "Save" */
    save.top = rc.bottom - h;
    demo.bottom = save.top;
    demo.top = demo.bottom - h;
  }

  demo_button.Move(demo);
  save_button.Move(save);
}

PagerWidget &
VegaConfigurationExtraButtons::GetPager() const noexcept
{
  return static_cast<PagerWidget &>(dialog.GetWidget());
}

void
VegaConfigurationExtraButtons::OnSave() noexcept
{
  VegaConfigurationSave(GetPager(), device);
}

void
VegaConfigurationExtraButtons::OnDemo() noexcept
{
  bool changed = false;
  const bool saved = GetPager().Save(changed);
  config_changed = config_changed || changed;
  if (saved)
    ShowVegaDemoDialog();
}

void
VegaSchemeButtonsPage::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  RowFormWidget::Prepare(parent, rc);

  for (const auto &scheme : vega_audio_schemes)
    AddButton(scheme.name, [this, &scheme]{ OnScheme(scheme); });
}

void
VegaSchemeButtonsPage::OnScheme(const VegaAudioScheme &scheme) noexcept
{
  if (show_message_box(TranslateText("Set new audio scheme? Old values "
                                     "will be lost."),
                       "Vega", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;

  ApplyScheme(scheme);
}

void
VegaSchemeButtonsPage::ApplyScheme(const VegaAudioScheme &scheme) noexcept
{
  pager.SetCurrent(VEGA_TRIGGER_PAGE);
  auto &triggers =
    static_cast<VegaParametersWidget &>(pager.GetWidget(VEGA_TRIGGER_PAGE));
  triggers.SetRowValue(0, int(scheme.climb_trigger));
  triggers.SetRowValue(1, int(scheme.cruise_lift_trigger));

  for (unsigned m = 0; m < 6; ++m) {
    const unsigned page = VEGA_FIRST_AUDIO_PAGE + m;
    pager.SetCurrent(page);
    auto &tones = static_cast<VegaParametersWidget &>(pager.GetWidget(page));
    for (unsigned i = 0; i < 5; ++i)
      tones.SetRowValue(i, int(scheme.modes[m][i]));
  }
}

bool
ShowVegaConfigurationDialog(VegaDevice &device)
{
  config_changed = false;
  store_pending = false;

  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return false;

  const DialogLook &look = UIGlobals::GetDialogLook();
  WidgetDialog dialog(WidgetDialog::Full{}, *main, look,
                      TranslateText("Vario Configuration"));

  auto pager = std::make_unique<ArrowPagerWidget>(
    look.button, dialog.MakeModalResultCallback(2),
    std::make_unique<VegaConfigurationExtraButtons>(look, dialog, device));

  for (const auto &page : vega_pages) {
    switch (page.kind) {
    case VegaPage::Kind::PARAMETERS:
      pager->Add(std::make_unique<VegaParametersWidget>(look, device,
                                                        page.rows));
      break;
    case VegaPage::Kind::AUDIO:
      pager->Add(std::make_unique<VegaAudioParametersWidget>(look, device,
                                                             page.mode));
      break;
    case VegaPage::Kind::SCHEMES:
      pager->Add(std::make_unique<VegaSchemeButtonsPage>(look, *pager));
      break;
    }
  }

  ArrowPagerWidget &p = *pager;
  const auto update_caption = [&dialog, &p]{
    dialog.SetCaption(TranslateText(vega_pages[p.GetCurrentIndex()].title));
  };
  pager->SetPageFlippedCallback(update_caption);
  dialog.SetWidget(std::move(pager));
  update_caption();

  dialog.ShowModal();
  return config_changed || dialog.GetChanged();
}
