#include "DisplayConfigPanel.hpp"
#include "SiteConfigPanel.hpp"
#include "Dialogs/Config/ConfigChanges.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/SystemSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/DisplayCapabilities.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "Toolkit/Canvas/GLState.hpp"

namespace {

constexpr StaticEnumChoice display_types[] = {
  {0, N_("LCD"), N_("Conventional LCD or OLED. Full scrolling animations.")},
  {1, N_("E-ink"), N_("Monochrome electronic paper. Disables kinetic and smooth scrolling.")},
  {2, N_("Color e-ink"), N_("Color electronic paper. Disables kinetic and smooth scrolling like monochrome e-ink.")},
  {0, nullptr},
};

constexpr StaticEnumChoice orientations[] = {
  {0, N_("Default")},
  {1, N_("Portrait")},
  {2, N_("Landscape")},
  {3, N_("Reverse Portrait")},
  {4, N_("Reverse Landscape")},
  {0, nullptr},
};

} // namespace

void
ApplyDisplayOrientation(std::uint8_t orientation) noexcept
{
  auto *w = GetMainWindow();
  if (w == nullptr)
    return;

  try {
    w->SetDisplayOrientation(ScreenOrientation(orientation));
  } catch (...) {
    LogError(std::current_exception());
  }
}

void
DisplayConfigPanel::Prepare(ContainerWindow &, const PixelRect &)
{
  const UISettings &ui = GetUISettings();
  prepared_orientation = ui.display.orientation;
  saved = false;

  AddEnum(TranslateTextInContext("Setting", "Display type"),
          TranslateText("Select the display technology. E-ink modes disable kinetic and smooth scrolling for slow refresh screens."),
          display_types, ui.display.display_type);
  SetExpertRow(DISPLAY_TYPE);

  WndProperty *resolution =
    AddEnumEmpty(TranslateText("Display resolution"),
                 TranslateText("The display resolution is used to adapt line widths, font size, landable size and more."));
  FillResolutionChoices(*static_cast<DataFieldEnum *>(resolution->GetDataField()),
                        ui.custom_dpi, GetSystemSettings().custom_dpi);
  resolution->RefreshDisplay();
  SetExpertRow(RESOLUTION);

  AddEnum(TranslateText("Display orientation"),
          TranslateText("Rotate the display on devices that support it."),
          orientations, ui.display.orientation, this);
}

void
DisplayConfigPanel::OnModified(DataField &df) noexcept
{
  if (&df == &GetDataField(ORIENTATION))
    /* a preview: Unprepare() without Save() turns it back */
    ApplyDisplayOrientation(std::uint8_t(GetValueEnum(ORIENTATION)));
}

bool
DisplayConfigPanel::Save(bool &changed) noexcept
try {
  saved = true;
  UISettings &ui = GetUISettings();

  const unsigned type = GetValueEnum(DISPLAY_TYPE);
  if (type != ui.display.display_type) {
    ui.display.display_type = std::uint8_t(type);
    Profile::SetUnsigned("DisplayType", type);
    /* e-paper turns kinetic and smooth scrolling off */
    SetDisplayMode(std::uint8_t(type));
    if (auto *w = GetMainWindow())
      w->ReinitialiseLook();
    changed = true;
  }

  const unsigned dpi = GetValueEnum(RESOLUTION);
  if (dpi != ui.custom_dpi) {
    ui.custom_dpi = dpi;
    Profile::SetUnsigned("CustomDPI", dpi);
    GetConfigChanges().restart_required = true;
    changed = true;
  }

  const unsigned orientation = GetValueEnum(ORIENTATION);
  if (orientation != ui.display.orientation) {
    ui.display.orientation = std::uint8_t(orientation);
    Profile::SetUnsigned("DisplayOrientation", orientation);
    ApplyDisplayOrientation(std::uint8_t(orientation));
    changed = true;
  }

  return true;
} catch (...) {
  LogErrorWithMessage(std::current_exception(), "Screen settings not saved");
  return true;
}

void
DisplayConfigPanel::Unprepare() noexcept
{
  if (!saved && GetRowCount() > ORIENTATION &&
      GetValueEnum(ORIENTATION) != prepared_orientation)
    ApplyDisplayOrientation(prepared_orientation);
  RowFormWidget::Unprepare();
}

std::unique_ptr<Widget>
CreateDisplayConfigPanel()
{
  return std::make_unique<DisplayConfigPanel>(UIGlobals::GetDialogLook());
}
