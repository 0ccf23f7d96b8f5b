#include "RaspSettingsPanel.hpp"
#include "RaspDownloadGlue.hpp"
#include "RaspMap.hpp"
#include "RaspRenderer.hpp"
#include "RaspSelection.hpp"
#include "RaspStore.hpp"
#include "RaspStyle.hpp"
#include "Weather/Labels.hpp"
#include "Weather/PageEditor.hpp"
#include "Weather/Selection.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Controls/Frame.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/DataField/File.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/FileType.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Toolkit/Window/PaintWindow.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>

using namespace WeatherMapOverlay;

namespace {

/** Seven rows of grey and white squares, so that the opacity of a
    translucent ramp shows. */
static void
DrawChequerboard(Canvas &canvas, const PixelRect &rc) noexcept
{
  constexpr int ROWS = 7;
  const int height = rc.GetHeight();
  const int size = std::max(height / ROWS, 1);
  const Color dark(0xc0, 0xc0, 0xc0), light(0xff, 0xff, 0xff);
  for (int row = 0; row < ROWS; ++row) {
    const int top = rc.top + height * row / ROWS;
    const int bottom = rc.top + height * (row + 1) / ROWS;
    if (bottom <= top)
      continue;
    for (int x = rc.left, column = 0; x < rc.right; x += size, ++column)
      canvas.DrawFilledRectangle({x, top, std::min(x + size, rc.right), bottom},
                                 (row + column) % 2 == 0 ? dark : light);
  }
}

/** The ramp of a style from its first to its last threshold, coloured
    as the map colours it (contours included), with the end values in
    the user's unit below. */
class RaspColorbarWindow final : public PaintWindow {
  const DialogLook &look;
  const RaspStyle *style = nullptr;
  RasterRenderer renderer;

public:
  explicit RaspColorbarWindow(const DialogLook &_look) noexcept :look(_look) {}

  void SetStyle(const RaspStyle *_style) noexcept {
    style = _style;
    if (IsDefined())
      Invalidate();
  }

  void OnPaint(Canvas &canvas) override {
    const PixelRect rc = GetClientRect();
    canvas.DrawFilledRectangle(rc, look.background_color);
    if (style == nullptr || style->ramp.empty())
      return;

    canvas.Select(look.text_font);
    const int text_height = int(canvas.CalcTextSize("0").height);
    const int margin = int(Layout::GetTextPadding());
    const int bar_height = rc.GetHeight() - text_height - 2 * margin;
    const int width = rc.GetWidth();
    if (width <= 0 || bar_height <= 0)
      return;

    const MapSettings *map = get_map_settings();
    const int contours = map != nullptr ? map->rasp_contours : 0;
    const bool translucent =
      GenerateRaspColorbar(renderer, *style, contours, unsigned(width),
                           unsigned(bar_height));

    const PixelRect bar{rc.left, rc.top + margin, rc.left + width,
                        rc.top + margin + bar_height};
    if (translucent)
      DrawChequerboard(canvas, bar);
    renderer.DrawImage(canvas, bar);

    auto format = [this](float threshold) {
      const double system = double(threshold) * style->display_factor +
        style->display_offset;
      std::string text;
      if (style->unit_group == 0) {
        text = std::abs(system) >= 100 ? fmt::format("{:.0f}", system)
                                       : fmt::format("{:.1f}", system);
      } else {
        const Unit unit = Units::GetUserUnitByGroup(UnitGroup(style->unit_group));
        const double user = Units::ToUserUnit(system, unit);
        text = std::abs(user) >= 100 ? fmt::format("{:.0f}", user)
                                     : fmt::format("{:.1f}", user);
        text += fmt::format(" {}", Units::GetUnitName(unit));
      }
      return text;
    };

    canvas.SetTextColor(look.text_color);
    canvas.SetBackgroundTransparent();
    const int y = rc.top + margin + bar_height;
    canvas.DrawText({rc.left, y}, format(style->ramp.front().threshold));
    const std::string right = format(style->ramp.back().threshold);
    canvas.DrawText({rc.right - int(canvas.CalcTextWidth(right)), y}, right);
  }
};

class RaspSettingsPanel final : public RowFormWidget, public DataFieldListener {
  enum Rows {
    FILE, MODIFIED, AUTO_UPDATE, UPDATE, OPACITY, CONTOURS, SPACE, PAGE,
    LAYER, TIME, COLORBAR, APPLY, ADD_PAGE, SEPARATOR, PAGES_SETUP,
  };

  std::shared_ptr<RaspStore> store;
  WeatherPageEditor editor;
  Button *update_button = nullptr, *apply_button = nullptr,
    *add_page_button = nullptr;
  RaspColorbarWindow *colorbar = nullptr;
  WndFrame *page_frame = nullptr;
  int contours = 0;
  int opacity = 70;

public:
  RaspSettingsPanel() noexcept
    :RowFormWidget(UIGlobals::GetDialogLook()),
     store(GetMapRaspStore()) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Show(const PixelRect &rc) override {
    Reload();
    RowFormWidget::Show(rc);
  }
  bool Save(bool &changed) noexcept override;

private:
  void OnModified(DataField &df) noexcept override;

  void Reload();
  void ReloadStore();
  void LoadLayerChoices();
  void UpdateTimeRow();
  void UpdateColorbar();
  void UpdateModified();
  void UpdateButtons() {
    editor.UpdateButtonStates(apply_button, add_page_button);
  }
  bool HasFile() const {
    const auto *df = static_cast<const FileDataField *>(
      GetControl(FILE).GetDataField());
    const char *value = df->GetValue();
    return value != nullptr && *value != 0;
  }
};

void
RaspSettingsPanel::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  RowFormWidget::Prepare(parent, rc);

  const MapSettings *map = get_map_settings();
  const ComputerSettings *computer = get_computer_settings();
  contours = map != nullptr ? map->rasp_contours : 0;
  opacity = map != nullptr ? map->rasp_layer_opacity : 70;

  auto file = std::make_unique<FileDataField>(this);
  file->SetFileType(FileType::RASP);
  file->AddNull();
  file->ScanFileType(FileType::RASP);
  if (const auto stored = Profile::GetPath("RaspFile"); !stored.empty())
    file->SetValueByPath(stored.c_str());
  Add(TranslateText("File"), nullptr, std::move(file));

  AddReadOnly(TranslateTextInContext("Status", "Modified"),
              TranslateText("Local date and time of the selected RASP file."),
              "");
  AddBoolean(TranslateTextInContext("Setting", "Auto update"),
             TranslateText("Automatically download a newer RASP file when the "
                           "configured forecast is missing or out of date."),
             computer != nullptr && computer->weather.rasp_auto_update, this);
  update_button = AddButton(TranslateText("Update"), [] {
    if (auto *glue = GetRaspDownloadGlue())
      glue->DownloadRaspNow();
  });
  AddInteger(TranslateText("Overlay opacity"),
             /* xgettext:no-c-format */ TranslateText("Sets the opacity of the RASP weather overlay on "
                           "the map.  0% is fully transparent, 100% is fully "
                           "opaque."),
             "%d %%", "%d", 0, 100, 10, opacity);
  static constexpr StaticEnumChoice contour_choices[] = {
    {0, N_("Off")}, {1, N_("Wide")}, {2, N_("Regular")}, {3, N_("Fine")}, {4, N_("Superfine")},
    {0, nullptr},
  };
  AddEnum(TranslateText("Contours"),
          TranslateText("Draws contour lines onto the RASP weather overlay.  "
                        "Denser settings draw more lines; \"Off\" disables the "
                        "contour lines."),
          contour_choices, unsigned(std::clamp(contours, 0, 4)), this);
  AddSpacer();
  page_frame = static_cast<WndFrame *>(AddLabel(""));

  AddEnumEmpty(TranslateTextInContext("Weather control", "Layer"),
               TranslateText("RASP weather layer for the current map page. "
                             "Use Apply to page to commit changes."),
               this);
  WndProperty *time = AddEnumEmpty(
    TranslateTextInContext("Weather control", "Time"),
    TranslateText("Forecast time for the current map page. Opens the same "
                  "picker as the weather controls (Auto, Now, or a fixed "
                  "quarter-hour slot)."));
  time->SetEditCallback([this](const char *, DataField &, const char *) {
    if (RaspSelection::ShowRaspTimePicker(editor.edited)) {
      UpdateTimeRow();
      UpdateButtons();
    }
    return false;
  });

  auto bar = std::make_unique<RaspColorbarWindow>(GetLook());
  const int height = int(3 * GetLook().text_font.GetHeight());
  bar->Create(&GetPanel(), {0, 0, rc.GetWidth(), height});
  colorbar = bar.get();
  AddWindow(std::move(bar));

  apply_button = AddButton(TranslateTextInContext("Button", "Apply to page"),
                           [this] {
                             if (editor.ApplyToPage()) {
                               LoadLayerChoices();
                               UpdateTimeRow();
                               UpdateButtons();
                             }
                           });
  add_page_button = AddButton(TranslateTextInContext("Button", "Add page"),
                              [this] {
                                editor.AddPage(apply_button, add_page_button);
                              });
  AddSpacer();
  AddButton(TranslateTextInContext("Button", "Pages setup"), [this] {
    open_pages_setup();
    Reload();
  });

  UpdateModified();
  update_button->SetEnabled(HasFile());
}

void
RaspSettingsPanel::UpdateModified()
{
  const BrokenDateTime t = store != nullptr ? store->GetFileTime()
                                            : BrokenDateTime::Invalid();
  char text[32];
  if (t.IsPlausible() && t.year >= 1800 && t.year <= 2500)
    std::snprintf(text, sizeof(text), "%04u-%02u-%02u %02u:%02u",
                  unsigned(t.year), unsigned(t.month), unsigned(t.day),
                  unsigned(t.hour), unsigned(t.minute));
  else
    std::snprintf(text, sizeof(text), "%s", TranslateText("Unknown"));
  GetControl(MODIFIED).SetText(text);
}

void
RaspSettingsPanel::LoadLayerChoices()
{
  WndProperty &row = GetControl(LAYER);
  auto &df = static_cast<DataFieldEnum &>(*row.GetDataField());
  df.ClearChoices();
  df.AddChoice(0, "none", TranslateText("None"));
  const unsigned n = store != nullptr ? store->GetItemCount() : 0;
  char help[512];
  for (unsigned i = 0; i < n; ++i)
    df.AddChoice(i + 1, store->GetItem(i).name, store->GetDisplayName(i),
                 store->GetHelpText(int(i), help));
  if (editor.edited.rasp_field >= int(n))
    editor.edited.rasp_field = -1;
  df.SetValue(unsigned(editor.edited.rasp_field + 1));
  row.SetEnabled(n > 0);
  row.RefreshDisplay();
}

void
RaspSettingsPanel::UpdateTimeRow()
{
  char label[64];
  RaspSelection::FormatPageTimeLabel(label, editor.edited);
  const int field = RaspSelection::GetPageField(editor.edited);
  SetSingleChoiceRow(&GetControl(TIME), label,
                     store != nullptr && field >= 0 &&
                     store->CountSlots(field) > 1);
}

void
RaspSettingsPanel::UpdateColorbar()
{
  const int field = editor.edited.rasp_field;
  const RaspStyle *style = store != nullptr && field >= 0 &&
    unsigned(field) < store->GetItemCount()
    ? &LookupRaspStyle(store->GetItem(field).name) : nullptr;
  if (colorbar != nullptr)
    colorbar->SetStyle(style);
}

void
RaspSettingsPanel::Reload()
{
  editor.Load(PageLayout::OVERLAY_RASP);
  LoadLayerChoices();
  UpdateTimeRow();
  UpdateColorbar();
  UpdateButtons();

  char title[128];
  make_page_title(editor.baseline, title, sizeof(title), false);
  const std::string frame = fmt::format("{} {} - {}:", TranslateText("Page"),
                                        get_current_page_number(), title);
  if (page_frame != nullptr)
    page_frame->SetText(frame.c_str());
}

void
RaspSettingsPanel::ReloadStore()
{
  store = LoadRaspStore(false);
  SetMapOverlay(store);
  mark_rasp_changed();
  Profile::Save();
  UpdateModified();
  Reload();
  update_button->SetEnabled(HasFile());
  RefreshWeatherControls();
}

void
RaspSettingsPanel::OnModified(DataField &df) noexcept
{
  if (&df == GetControl(FILE).GetDataField()) {
    const char *value = static_cast<FileDataField &>(df).GetValue();
    Profile::SetPath("RaspFile", Path(value != nullptr ? value : ""));
    ReloadStore();
  } else if (&df == GetControl(AUTO_UPDATE).GetDataField()) {
    ComputerSettings *computer = get_computer_settings();
    const bool on = GetValueBoolean(AUTO_UPDATE);
    if (computer != nullptr && computer->weather.rasp_auto_update != on) {
      computer->weather.rasp_auto_update = on;
      Profile::Set("RaspAutoUpdate", on ? "1" : "0");
      Profile::Save();
    }
    update_button->SetEnabled(HasFile());
    if (on)
      RaspAutoUpdateCheck();
  } else if (&df == GetControl(CONTOURS).GetDataField()) {
    UpdateColorbar();
  } else if (&df == GetControl(LAYER).GetDataField()) {
    editor.edited.rasp_field = int(GetValueEnum(LAYER)) - 1;
    UpdateTimeRow();
    UpdateColorbar();
    UpdateButtons();
  }
}

bool
RaspSettingsPanel::Save(bool &_changed) noexcept
{
  bool changed = false;
  MapSettings *map = get_map_settings();

  const int new_contours = int(GetValueEnum(CONTOURS));
  if (map != nullptr && new_contours != map->rasp_contours) {
    map->rasp_contours = new_contours;
    Profile::Set("RaspContours", std::to_string(new_contours));
    changed = true;
  }

  const int new_opacity = GetValueInteger(OPACITY);
  if (new_opacity >= 0 && new_opacity != opacity) {
    opacity = new_opacity;
    if (map != nullptr)
      map->rasp_layer_opacity = std::uint8_t(new_opacity);
    Profile::Set("RaspLayerOpacity", std::to_string(new_opacity));
    changed = true;
  }

  if (changed) {
    Profile::Save();
    ApplyWeatherOverlaySelection(true);
  }
  _changed |= changed;
  return true;
}

} // namespace

std::unique_ptr<Widget>
CreateRaspSettingsPanel()
{
  return std::make_unique<RaspSettingsPanel>();
}
