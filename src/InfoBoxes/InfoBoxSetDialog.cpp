#include "InfoBoxSetDialog.hpp"
#include "InfoBoxesHooks.hpp"
#include "InfoBoxFactory.hpp"
#include "InfoBoxLayout.hpp"
#include "InfoBoxManager.hpp"
#include "Arrange/InfoBoxArrangeWindow.hpp"

#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "Forms/DataField/DataField.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Entry/TextEntryDialog.hpp"
#include "Forms/List/ListPicker.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/Widget.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/ContainerWindow.hpp"
#include "Toolkit/Window/SingleWindow.hpp"

#include <SDL_keycode.h>

#include <cstring>
#include <memory>

InfoBoxSetClipboard &
GetInfoBoxSetClipboard() noexcept
{
  static InfoBoxSetClipboard clipboard;
  return clipboard;
}

void
CopyInfoBoxSet(InfoBoxSetClipboard &clipboard,
               const InfoBoxSettings::Panel &set) noexcept
{
  clipboard.count = InfoBoxSettings::MAX_CONTENTS;
  clipboard.set = set;
}

bool
PasteInfoBoxSet(const InfoBoxSetClipboard &clipboard,
                InfoBoxSettings::Panel &set) noexcept
{
  if (clipboard.count == 0)
    return false;

  for (unsigned i = 0; i < clipboard.count; ++i) {
    if (!InfoBoxFactory::IsInRange(clipboard.set.contents[i]))
      continue;
    set.contents[i] = clipboard.set.contents[i];
    set.texts[i] = clipboard.set.texts[i];
  }
  return true;
}

unsigned
GetSetGeometryChoice(unsigned index) noexcept
{
  if (index == 0 || index >= NUM_SET_GEOMETRY_CHOICES)
    return InfoBoxSettings::GLOBAL_GEOMETRY;
  return InfoBoxLayout::geometry_choices[index - 1].geometry;
}

unsigned
GetSetGeometryInEffect(std::uint8_t own, unsigned global) noexcept
{
  return own == InfoBoxSettings::GLOBAL_GEOMETRY ? global : own;
}

namespace {

class InfoBoxesConfigWidget final : public NullWidget {
  class ArrangeWindow final : public InfoBoxArrangeWindow {
    InfoBoxesConfigWidget &widget;

  public:
    ArrangeWindow(InfoBoxesConfigWidget &_widget, const DialogLook &look)
      :InfoBoxArrangeWindow(look, true), widget(_widget) {}

  protected:
    void OnSetChanged() noexcept override {
      widget.changed = true;
    }
  };

  WndForm &dialog;
  InfoBoxSettings::Panel &set;
  const unsigned global_geometry;
  unsigned geometry;
  PixelRect rect{};
  ArrangeWindow arrange;

public:
  bool changed = false;

  InfoBoxesConfigWidget(WndForm &_dialog, const DialogLook &look,
                        InfoBoxSettings::Panel &_set, unsigned _geometry)
    :dialog(_dialog), set(_set), global_geometry(_geometry),
     geometry(GetSetGeometryInEffect(_set.geometry, _geometry)),
     arrange(*this, look) {}

  InfoBoxArrangeWindow &GetArrange() noexcept {
    return arrange;
  }

  unsigned GetGeometry() const noexcept {
    return geometry;
  }

  void UpdateLayout() noexcept {
    const auto layout = InfoBoxLayout::CalculateForArea(
      rect, geometry, PixelSize{unsigned(rect.GetWidth()),
                                unsigned(rect.GetHeight())});
    arrange.SetLayout(layout, layout.remaining);
  }

  void OnRename() {
    char name[32];
    std::strncpy(name, set.name.c_str(), sizeof(name) - 1);
    name[sizeof(name) - 1] = '\0';
    if (!TextEntryDialog(name, sizeof(name), TranslateText("Name")))
      return;
    set.name = name;
    dialog.SetCaption(TranslateText(set.name.c_str()));
    changed = true;
  }

  void OnGeometry() {
    ComboList list;
    for (unsigned i = 0; i < NUM_SET_GEOMETRY_CHOICES; ++i) {
      const unsigned g = GetSetGeometryChoice(i);
      const char *text = i == 0 ? TranslateText("Inherit from global settings")
        : TranslateText(InfoBoxLayout::geometry_choices[i - 1].text);
      list.items.emplace_back(int(g), std::to_string(g), text);
      if (g == set.geometry)
        list.current_index = int(i);
    }

    const int i = ComboPicker(TranslateText("InfoBox geometry"), list,
                              TranslateText("A list of possible InfoBox layouts. Do some trials to find the best for your screen size."));
    if (i < 0 || unsigned(i) >= NUM_SET_GEOMETRY_CHOICES)
      return;
    SetGeometry(std::uint8_t(GetSetGeometryChoice(unsigned(i))));
  }

  void SetGeometry(std::uint8_t g) noexcept {
    if (g == set.geometry)
      return;
    set.geometry = g;
    geometry = GetSetGeometryInEffect(g, global_geometry);
    changed = true;
    UpdateLayout();
    if (arrange.GetLayout().count > 0)
      arrange.Select(0, InfoBoxArrangeWindow::SELECTED);
    else
      arrange.Invalidate();
  }

  void OnCopy() noexcept {
    CopyInfoBoxSet(GetInfoBoxSetClipboard(), set);
  }

  void OnPaste() {
    if (GetInfoBoxSetClipboard().count == 0)
      return;
    if (ShowMessageBox(TranslateText("Overwrite all InfoBoxes in this set?"),
                       TranslateText("InfoBox paste set"), MB_YESNO) != IDYES)
      return;
    PasteInfoBoxSet(GetInfoBoxSetClipboard(), set);
    changed = true;
    arrange.Invalidate();
  }

  /* Widget */
  PixelSize GetMinimumSize() const noexcept override {
    return {100, 100};
  }

  PixelSize GetMaximumSize() const noexcept override {
    return {4096, 4096};
  }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    rect = rc;
    WindowStyle style;
    style.Hide();
    style.TabStop();
    arrange.Create(&parent, rc, style);
    arrange.SetSet(set);
    arrange.SetHint(TranslateText("Copy remembers all InfoBoxes of this set, Paste replaces the InfoBoxes of another set with them."));
    UpdateLayout();
    arrange.Select(0, InfoBoxArrangeWindow::SELECTED);
  }

  void Unprepare() noexcept override {
    arrange.Destroy();
  }

  bool Save(bool &_changed) noexcept override {
    _changed |= changed;
    return true;
  }

  void Show(const PixelRect &rc) override {
    rect = rc;
    arrange.Move(rc);
    UpdateLayout();
    arrange.Show();
  }

  void Hide() noexcept override {
    arrange.Hide();
  }

  void Move(const PixelRect &rc) override {
    rect = rc;
    arrange.Move(rc);
    UpdateLayout();
  }

  bool SetFocus() noexcept override {
    arrange.SetFocus();
    return true;
  }

  bool HasFocus() const noexcept override {
    return arrange.HasFocus();
  }
};

} // namespace

bool
dlgConfigInfoboxesShowModal(UI::SingleWindow &parent, const DialogLook &look,
                            unsigned geometry, InfoBoxSettings::Panel &set,
                            bool allow_name_change)
{
  const InfoBoxSettings::Panel saved = set;

  TWidgetDialog<InfoBoxesConfigWidget> dialog(
    WidgetDialog::Full{}, parent, look, TranslateText(set.name.c_str()));
  InfoBoxesConfigWidget &widget =
    dialog.CreateWidget(dialog, look, set, geometry);

  if (allow_name_change)
    dialog.AddButton(TranslateText("Rename"), [&widget]{ widget.OnRename(); });
  dialog.AddButton(TranslateText("InfoBox geometry"),
                   [&widget]{ widget.OnGeometry(); });
  Button *paste = nullptr;
  dialog.AddButton(TranslateText("Copy Set"), [&widget, &paste]{
    widget.OnCopy();
    if (paste != nullptr)
      paste->SetEnabled(true);
  });
  paste = &dialog.AddButton(TranslateText("Paste Set"),
                            [&widget]{ widget.OnPaste(); });
  paste->SetEnabled(GetInfoBoxSetClipboard().count > 0);
  dialog.AddButton(TranslateText("Help"),
                   [&widget]{ widget.GetArrange().ShowHelp(); });
  dialog.AddButton(TranslateText("Close"), 2);

  const int result = dialog.ShowModal();
  if (result == 2)
    return widget.changed;

  set = saved;
  return false;
}

namespace InfoBoxesConfigPanel {

bool
OnSetButton(unsigned p)
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr || p >= InfoBoxSettings::MAX_PANELS)
    return false;

  InfoBoxSettings &settings = InfoBoxHooks::get_settings();
  InfoBoxSettings::Panel &set = settings.panels[p];
  const unsigned geometry =
    GetSetGeometryInEffect(set.geometry, unsigned(settings.geometry));

  if (!dlgConfigInfoboxesShowModal(*parent, UIGlobals::GetDialogLook(),
                                   geometry, set, p > 2))
    return false;

  InfoBoxManager::SavePanel(p);
  Profile::Save();
  if (p == InfoBoxHooks::get_panel_in_effect())
    InfoBoxHooks::relayout_main_window();
  return true;
}

} // namespace InfoBoxesConfigPanel
