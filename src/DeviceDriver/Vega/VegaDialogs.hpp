#pragma once

#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Widget/Widget.hpp"
#include "Foundation/Util/Hook.hpp"

#include <string>

class OperationEnvironment;
class PagerWidget;
class VegaDevice;
class WidgetDialog;
struct VegaAudioScheme;

/**
 * Writes an NMEA sentence body to every device slot whose driver is
 * "Vega", as the demo dialog needs.  Default: nothing is written.
 * Installed by InstallDeviceDialogs() (Dialogs/Device/Install.cpp).
 */
inline Hook<void(const char *sentence, OperationEnvironment &env)>
  write_to_vega_slots{[](const char *, OperationEnvironment &) {}};

/** Something was sent to the device while the dialog was open. */
bool IsVegaConfigChanged() noexcept;

/** A "StoreToEeprom" is still owed. */
bool IsVegaStorePending() noexcept;

/**
 * Runs "Save" of the configuration dialog's extra buttons: the pager's
 * pages write what changed, then "StoreToEeprom" follows whenever
 * something was written during this dialog and not yet stored.
 */
void
VegaConfigurationSave(PagerWidget &pager, VegaDevice &device);

/** The "Demo" and "Save" buttons beside the pager's arrows. */
class VegaConfigurationExtraButtons final : public NullWidget {
  const DialogLook &look;
  WidgetDialog &dialog;
  VegaDevice &device;

  Button demo_button, save_button;

public:
  VegaConfigurationExtraButtons(const DialogLook &_look, WidgetDialog &_dialog,
                                VegaDevice &_device) noexcept
    :look(_look), dialog(_dialog), device(_device) {}

  Button &GetDemoButton() noexcept { return demo_button; }
  Button &GetSaveButton() noexcept { return save_button; }

  PixelSize GetMinimumSize() const noexcept override;
  PixelSize GetMaximumSize() const noexcept override;
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Show(const PixelRect &rc) override;
  void Hide() noexcept override;
  void Move(const PixelRect &rc) override;

private:
  PagerWidget &GetPager() const noexcept;
  void OnDemo() noexcept;
  void OnSave() noexcept;
};

/** Page 18: the four built-in audio schemes. */
class VegaSchemeButtonsPage final : public RowFormWidget {
  PagerWidget &pager;

public:
  VegaSchemeButtonsPage(const DialogLook &look, PagerWidget &_pager) noexcept
    :RowFormWidget(look), pager(_pager) {}

  /** Shows page 3 and pages 5 to 10 in turn with the scheme's values
      (nothing is sent before the next Save). */
  void ApplyScheme(const VegaAudioScheme &scheme) noexcept;

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;

private:
  void OnScheme(const VegaAudioScheme &scheme) noexcept;
};

/**
 * The Vega's parameters on 19 pages ("Vario Configuration"); the slot
 * is borrowed by the caller.  UI thread.
 *
 * @return true when anything was changed on the device
 */
bool
ShowVegaConfigurationDialog(VegaDevice &device);

/** The demo's three rows; a change of one sends "PDVDD" at most every
    250 ms. */
class VegaDemoWidget final : public RowFormWidget, DataFieldListener {
public:
  enum Row : unsigned { VARIO, AIRSPEED, CIRCLING };

  explicit VegaDemoWidget(const DialogLook &look) noexcept
    :RowFormWidget(look) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;

private:
  void OnModified(DataField &df) noexcept override;
};

/** Puts every Vega into demo mode and feeds it a fake vario and
    airspeed ("Vario Demo").  UI thread. */
void
ShowVegaDemoDialog();

/**
 * The demo's sentence for a vario and an airspeed in m/s: "PDVDD,v,a"
 * in 0.1 m/s, rounded half away from zero.
 */
std::string
FormatVegaDemoSentence(double vario, double airspeed);
