#include "AirspaceSettingsDialog.hpp"
#include "AirspaceConfigPanels.hpp"
#include "DialogsCommon/AirspacePreview.hpp"
#include "DialogsCommon/AirspaceTexts.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Info/HelpDialog.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Look/Look.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Toolkit/Window/PaintWindow.hpp"
#include "Foundation/OS/Translation.hpp"

#include <algorithm>
#include <cstdio>

AirspaceClassFlags
NextAirspaceClassFlags(AirspaceClassFlags f) noexcept
{
  static constexpr AirspaceClassFlags cycle[] = {
    {false, false, false},
    {true, false, false},
    {true, true, false},
    {true, true, true},
    {true, false, true},
  };
  for (unsigned i = 0; i < std::size(cycle); ++i)
    if (cycle[i] == f)
      return cycle[(i + 1) % std::size(cycle)];
  return {true, true, true};
}

AirspaceClassFlags
GetAirspaceClassFlags(unsigned c) noexcept
{
  return {
    GetUISettings().map.airspace.classes[c].display,
    GetComputerSettings().airspace.class_warnings[c],
    GetComputerSettings().airspace.class_clearances[c],
  };
}

void
SetAirspaceClassFlags(unsigned c, AirspaceClassFlags flags)
{
  GetUISettings().map.airspace.classes[c].display = flags.show;
  GetComputerSettings().airspace.class_warnings[c] = flags.warn;
  GetComputerSettings().airspace.class_clearances[c] = flags.clearance;

  char key[32];
  ProfileMap &map = Profile::GetMap();
  snprintf(key, sizeof(key), "AirspaceDisplay%u", c);
  map.SetBool(key, flags.show);
  snprintf(key, sizeof(key), "AirspaceWarning%u", c);
  map.SetBool(key, flags.warn);
  snprintf(key, sizeof(key), "AirspaceClearance%u", c);
  map.SetBool(key, flags.clearance);

  SettingsActions::MarkComputerSettingsChanged();
  if (MainWindow *main = GetMainWindow())
    main->SendMapSettings(false);
}

namespace {

static constexpr const char *titles[] = {N_("Show"), N_("Warn"), N_("Clrnc")};

class AirspaceSettingsListWidget final : public ListWidget {
  const bool colour_mode;
  bool changed = false;
  unsigned row_height = 0, column_width = 0;

public:
  explicit AirspaceSettingsListWidget(bool _colour_mode) noexcept
    :colour_mode(_colour_mode) {}

  bool IsChanged() const noexcept { return changed; }
  unsigned GetColumnWidth() const noexcept { return column_width; }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    const DialogLook &look = UIGlobals::GetDialogLook();
    unsigned hp, vp;
    row_height = Layout::GetMinimumControlHeight(look.text_font, hp, vp);
    const unsigned padding = Layout::GetTextPadding();
    row_height = std::max(row_height, look.text_font.GetHeight() + 2 * padding);
    column_width = row_height;
    for (const char *t : titles)
      column_width = std::max(column_width,
                              look.text_font.TextSize(TranslateText(t)).width +
                              2 * padding);
    CreateList(parent, look, rc, row_height).SetLength(AIRSPACECLASSCOUNT - 1);
  }

  void Toggle(unsigned c, unsigned column) {
    AirspaceClassFlags f = GetAirspaceClassFlags(c);
    bool *flags[] = {&f.show, &f.warn, &f.clearance};
    *flags[column] = !*flags[column];
    Store(c, f);
  }

  void Store(unsigned c, AirspaceClassFlags f) {
    SetAirspaceClassFlags(c, f);
    changed = true;
    GetList().Invalidate();
  }

  bool CanActivateItem(unsigned) const noexcept override { return true; }

  void OnActivateItem(unsigned index) noexcept override {
    const unsigned c = index + 1;
    if (colour_mode) {
      if (ShowAirspaceClassRendererSettingsDialog(c)) {
        changed = true;
        GetList().Invalidate();
      }
      return;
    }
    Store(c, NextAirspaceClassFlags(GetAirspaceClassFlags(c)));
  }

  void OnActivateItemAt(unsigned index, int x) noexcept override {
    if (colour_mode) {
      OnActivateItem(index);
      return;
    }
    /* the check columns, counted from the right edge */
    const int right = int(GetList().GetSize().width);
    const int w = int(column_width);
    for (unsigned k = 0; k < 3; ++k)
      if (x >= right - int(3 - k) * w && x < right - int(2 - k) * w) {
        Toggle(index + 1, k);
        return;
      }
  }

  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned index) noexcept override {
    const unsigned c = index + 1;
    const DialogLook &look = UIGlobals::GetDialogLook();
    const int padding = int(Layout::GetTextPadding());
    const char *name = AirspaceClassAsText(c);
    canvas.Select(look.text_font);
    canvas.SetBackgroundTransparent();

    if (colour_mode) {
      const int text_width = int(canvas.CalcTextWidth(name));
      canvas.DrawText({rc.left + padding,
                       rc.top + (rc.GetHeight() - int(look.text_font.GetHeight())) / 2},
                      name);
      const PixelRect box{std::min(rc.left + padding + text_width + 2 * padding, rc.right),
                          rc.top + padding, rc.right - padding,
                          rc.bottom - padding};
      const MainWindow *main = GetMainWindow();
      if (main == nullptr || main->GetLook() == nullptr || box.IsEmpty())
        return;
      const auto &settings = GetUISettings().map.airspace;
      const auto &airspace_look = main->GetLook()->map.airspace;
      if (AirspacePreview::PrepareFill(canvas, c, settings, airspace_look)) {
        canvas.DrawRectangle(box);
        AirspacePreview::UnprepareFill(canvas);
      }
      if (AirspacePreview::PrepareOutline(canvas, c, settings, airspace_look))
        canvas.DrawRectangle(box);
      return;
    }

    const int w = int(column_width);
    const AirspaceClassFlags f = GetAirspaceClassFlags(c);
    const bool checked[] = {f.show, f.warn, f.clearance};
    const int side = rc.GetHeight() - 2 * padding;
    for (unsigned k = 0; k < 3 && side > 0; ++k) {
      const int left = rc.right - int(3 - k) * w;
      const PixelRect box{left + (w - side) / 2, rc.top + padding,
                          left + (w - side) / 2 + side, rc.top + padding + side};
      const auto &state = look.check_box.normal;
      canvas.Select(state.box_brush);
      canvas.Select(state.box_pen);
      canvas.DrawRectangle(box);
      if (checked[k])
        canvas.DrawFilledRectangle(box.WithGrow(-std::max(2, side / 5)),
                                   state.check_brush.color);
    }

    PixelRect text_rc = rc;
    text_rc.right = rc.right - 3 * w;
    canvas.DrawClippedText({rc.left + padding,
                            rc.top + (rc.GetHeight() - int(look.text_font.GetHeight())) / 2},
                           PixelSize(unsigned(std::max(0, text_rc.GetWidth() - padding)),
                                     unsigned(rc.GetHeight())),
                           name);
  }
};

class HeaderWindow final : public PaintWindow {
  const AirspaceSettingsListWidget &list;

public:
  explicit HeaderWindow(const AirspaceSettingsListWidget &_list) noexcept
    :list(_list) {}

  void OnPaint(Canvas &canvas) override {
    const DialogLook &look = UIGlobals::GetDialogLook();
    canvas.Clear(look.background_color);
    canvas.Select(look.text_font);
    canvas.SetTextColor(look.text_color);
    canvas.SetBackgroundTransparent();
    const int w = int(list.GetColumnWidth());
    /* aligned with the list's item area */
    const int right = list.IsDefined()
      ? int(list.GetList().GetSize().width) : int(GetSize().width);
    const int h = int(GetSize().height);
    for (unsigned k = 0; k < 3; ++k) {
      const char *t = TranslateText(titles[k]);
      const PixelSize s = canvas.CalcTextSize(t);
      const int left = right - int(3 - k) * w;
      canvas.DrawText({left + (w - int(s.width)) / 2, (h - int(s.height)) / 2}, t);
    }
  }
};

class AirspaceFilterHeaderWidget final : public WindowWidget {
  const AirspaceSettingsListWidget &list;

public:
  explicit AirspaceFilterHeaderWidget(const AirspaceSettingsListWidget &_list) noexcept
    :list(_list) {}

  static unsigned GetHeight() noexcept {
    return UIGlobals::GetDialogLook().text_font.GetHeight() +
      2 * Layout::GetTextPadding();
  }

  PixelSize GetMinimumSize() const noexcept override { return {0, GetHeight()}; }
  PixelSize GetMaximumSize() const noexcept override { return {4096, GetHeight()}; }
  bool SetFocus() noexcept override { return false; }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    auto w = std::make_unique<HeaderWindow>(list);
    WindowStyle style;
    style.Hide();
    w->Create(&parent, rc, style);
    SetWindow(std::move(w));
  }
};

} // namespace

void
dlgAirspaceShowModal(bool colour_mode)
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return;
  const DialogLook &look = UIGlobals::GetDialogLook();

  auto list = std::make_unique<AirspaceSettingsListWidget>(colour_mode);
  AirspaceSettingsListWidget &list_ref = *list;

  std::unique_ptr<Widget> content;
  if (colour_mode)
    content = std::move(list);
  else {
    auto header = std::make_unique<AirspaceFilterHeaderWidget>(list_ref);
    content = std::make_unique<HeaderAboveListWidget>(
      std::move(header), std::move(list), AirspaceFilterHeaderWidget::GetHeight());
  }

  WidgetDialog dialog(WidgetDialog::Full{}, *parent, look,
                      TranslateText("Airspace"), std::move(content));
  if (!colour_mode)
    dialog.AddButton(TranslateText("Help"), []{
      HelpDialog(TranslateText("Airspace"),
                 TranslateText("Per-class filter settings. For airspaces where both\n"
                 "type (CTR, FIR, ...) and class are given, the type\n"
                 "takes precedence over class in Zeplor.\n"
                 "Columns:\n"
                 "  Show  - draw airspaces of this class on the map\n"
                 "  Warn  - enable warnings when approaching / inside\n"
                 "  Clrnc - allow granting a clearance to suppress\n"
                 "           warnings from other overlapping airspaces"));
    });
  dialog.AddButton(TranslateText("Close"), 2);
  dialog.ShowModal();

  if (list_ref.IsChanged())
    Profile::Save();
}

bool
ShowAirspaceClassRendererSettingsDialog(unsigned c)
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return false;

  auto panel = std::make_unique<AirspaceClassRendererSettingsPanel>(c);
  AirspaceClassRendererSettingsPanel &panel_ref = *panel;
  WidgetDialog dialog(WidgetDialog::Full{}, *parent, UIGlobals::GetDialogLook(),
                      TranslateText("Airspace Renderer Settings"),
                      std::move(panel));
  dialog.AddButton(TranslateText("OK"), 2);
  dialog.AddButton(TranslateText("Cancel"), 3);
  (void)panel_ref;
  if (dialog.ShowModal() != 2 || !dialog.GetChanged())
    return false;

  if (MainWindow *main = GetMainWindow()) {
    main->SendMapSettings(false);
    if (const Look *look = main->GetLook(); look != nullptr &&
        look->map.airspace.name_font != nullptr) {
      /* the look is owned by the main window; its airspace part follows
         the renderer settings */
      auto &airspace_look = const_cast<Look *>(look)->map.airspace;
      airspace_look.Initialise(GetUISettings().map.airspace,
                               *airspace_look.name_font);
    }
  }
  return true;
}
