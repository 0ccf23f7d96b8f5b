#include "InfoBoxManager.hpp"
#include "InfoBoxFactory.hpp"
#include "InfoBoxWindow.hpp"
#include "InfoBoxesHooks.hpp"
#include "Content/Base.hpp"
#include "FlightData/Profile/SettingsLoaders.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/TruncateString.hpp"

#include <array>
#include <cstdio>
#include <memory>

namespace InfoBoxManager {

namespace {

/* UI thread only */
struct State {
  bool created = false, hidden = false, dirty = false;
  /** titles and contents are rebuilt at the next display */
  bool force = false;
  /** a display is running; keeps it from starting again inside itself */
  bool busy = false;

  InfoBoxLayout::Layout layout;

  std::array<std::unique_ptr<InfoBoxWindow>, InfoBoxLayout::MAX_BOXES> windows;

  /** the type each slot shows */
  std::array<InfoBoxFactory::Type, InfoBoxLayout::MAX_BOXES> shown_types{};
};

State state;

InfoBoxSettings &
Settings() noexcept
{
  return InfoBoxHooks::get_settings();
}

unsigned
CurrentPanelIndex() noexcept
{
  const unsigned p = InfoBoxHooks::get_panel_in_effect();
  return p < InfoBoxSettings::MAX_PANELS ? p : 0;
}

} // namespace

void
Create(ContainerWindow &parent, const InfoBoxLayout::Layout &layout,
       const InfoBoxLook &look)
{
  /* windows of an earlier layout go first */
  for (auto &w : state.windows)
    w.reset();

  state.layout = layout;
  state.created = false;
  state.force = true;

  const InfoBoxSettings &settings = Settings();
  const unsigned count = std::min(layout.count, InfoBoxLayout::MAX_BOXES);

  WindowStyle style;
  style.Hide();

  for (unsigned j = count; j-- > 0;) {
    const PixelRect &rc = layout.positions[j];
    unsigned flags = 0;
    if (settings.border_style != InfoBoxWindow::STYLE_TAB)
      flags = InfoBoxLayout::GetBorder(layout.geometry, layout.landscape, j) |
        InfoBoxLayout::GetOuterBorder(layout, rc);

    state.windows[j] = std::make_unique<InfoBoxWindow>(parent, rc, flags,
                                                       settings, look, j,
                                                       style);
  }

  state.hidden = true;
  state.created = true;
}

void
Destroy() noexcept
{
  InfoBoxHooks::destroy_arrange_overlay();
  state.created = false;
  state.force = true;
  for (auto &w : state.windows)
    w.reset();
}

bool
IsCreated() noexcept
{
  return state.created;
}

void
Show() noexcept
{
  if (!state.hidden)
    return;

  state.hidden = false;
  if (state.created)
    for (auto &w : state.windows)
      if (w)
        w->Show();
  state.dirty = true;
}

void
Hide() noexcept
{
  if (state.hidden)
    return;

  InfoBoxHooks::close_arrange_overlay();
  state.hidden = true;
  if (state.created)
    for (auto &w : state.windows)
      if (w)
        w->Hide();
}

void
SetDirty() noexcept
{
  state.dirty = true;
}

bool
IsDirty() noexcept
{
  return state.dirty;
}

void
ScheduleFullRefresh() noexcept
{
  state.dirty = true;
  state.force = true;
}

void
UpdateAll() noexcept
{
  if (state.created && state.dirty && !state.hidden &&
      !InfoBoxHooks::is_display_suppressed()) {
    DisplayInfoBoxes();
    state.dirty = false;
  }
}

void
DisplayInfoBoxes() noexcept
{
  if (!state.created || state.busy)
    return;

  state.busy = true;

  const auto &panel = Settings().panels[CurrentPanelIndex()];
  const unsigned count = std::min(state.layout.count, InfoBoxLayout::MAX_BOXES);

  for (unsigned i = 0; i < count; ++i) {
    InfoBoxWindow *w = state.windows[i].get();
    if (w == nullptr)
      continue;

    InfoBoxFactory::Type t =
      InfoBoxFactory::ResolveReplacement(panel.contents[i]);
    if (!InfoBoxFactory::IsValid(t))
      t = InfoBoxFactory::ALTITUDE_AUTO;

    if (t != state.shown_types[i] || state.force ||
        w->GetContent() == nullptr) {
      const char *caption = InfoBoxFactory::GetCaption(t);
      w->SetTitle(caption != nullptr ? TranslateText(caption) : "");
      w->SetContentProvider(InfoBoxFactory::Create(t));
      state.shown_types[i] = t;
    }

    w->UpdateContent();
  }

  state.force = false;
  state.busy = false;
}

void
RefreshNow() noexcept
{
  DisplayInfoBoxes();
}

void
InvalidateAll() noexcept
{
  if (!state.created || state.hidden)
    return;

  for (auto &w : state.windows)
    if (w)
      w->Invalidate();
}

InfoBoxWindow *
GetInfoBox(unsigned i) noexcept
{
  if (!state.created || i >= state.layout.count || i >= InfoBoxLayout::MAX_BOXES)
    return nullptr;
  return state.windows[i].get();
}

const InfoBoxLayout::Layout &
GetLayout() noexcept
{
  return state.layout;
}

InfoBoxSettings::Panel &
GetPanel(unsigned p) noexcept
{
  return Settings().panels[p < InfoBoxSettings::MAX_PANELS ? p : 0];
}

InfoBoxSettings::Panel &
GetCurrentPanel() noexcept
{
  return GetPanel(CurrentPanelIndex());
}

unsigned
GetGeometryInEffect() noexcept
{
  const InfoBoxSettings &settings = Settings();
  const unsigned g = settings.panels[CurrentPanelIndex()].geometry;
  return g == InfoBoxSettings::GLOBAL_GEOMETRY ? unsigned(settings.geometry) : g;
}

void
SavePanel(unsigned p) noexcept
{
  if (p >= InfoBoxSettings::MAX_PANELS)
    return;

  if (ProfileMap *profile = InfoBoxHooks::get_profile()) {
    try {
      Profile::SaveInfoBoxPanel(*profile, Settings().panels[p], p);
    } catch (...) {
      /* out of memory: the set stays as it is in the settings */
    }
  }
}

void
SaveCurrentPanel() noexcept
{
  SavePanel(CurrentPanelIndex());
}

void
FormatPickerCaption(char *buffer, std::size_t size,
                    const InfoBoxSettings::Panel &set, unsigned i) noexcept
{
  char caption[256];
  snprintf(caption, sizeof(caption), "%s %u (%s)", TranslateText("InfoBox"),
           i + 1, TranslateText(set.name.c_str()));
  /* the picker's caption holds 95 bytes */
  CopyTruncateString(buffer, std::min<std::size_t>(size, 96), caption);
}

bool
PickType(InfoBoxSettings::Panel &set, unsigned i) noexcept
{
  if (i >= InfoBoxSettings::MAX_CONTENTS)
    return false;

  char caption[96];
  FormatPickerCaption(caption, sizeof(caption), set, i);

  const unsigned old_type = set.contents[i];
  const auto chosen = InfoBoxHooks::pick_type(caption, old_type);
  if (!chosen || *chosen == old_type || !InfoBoxFactory::IsInRange(*chosen))
    return false;

  set.contents[i] = *chosen;
  return true;
}

void
SelectType(int i) noexcept
{
  if (i < 0)
    return;

  if (PickType(GetCurrentPanel(), unsigned(i))) {
    DisplayInfoBoxes();
    SaveCurrentPanel();
  }
}

void
DropFocusExcept(unsigned i) noexcept
{
  for (unsigned j = 0; j < state.windows.size(); ++j)
    if (j != i && state.windows[j] && state.windows[j]->HasFocus())
      state.windows[j]->FocusParent();
}

} // namespace InfoBoxManager
