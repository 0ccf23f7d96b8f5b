#include "Shell/PageConfig/ConfigDialogSlots.hpp"
#include "Shell/PageConfig/PageDialogs.hpp"
#include "Shell/PageConfig/PageLayoutEditWidget.hpp"
#include "Shell/PageConfig/PageListWidget.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "FlightData/Settings/InfoBoxSettings.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Forms/Dialog/ButtonPanelWidget.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/Widget/TwoWidgets.hpp"
#include "Forms/Scroll/VScrollWidget.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "support/UiTestDriver.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <array>

#include <string>
#include <vector>

namespace {

using Edit = PageLayoutEditWidget;

struct Recorder final : Edit::Listener {
  std::vector<PageLayout> seen;
  void OnModified(const PageLayout &l) noexcept override { seen.push_back(l); }
};

PageLayout
MapPage()
{
  PageLayout p;
  p.SetDefaults();
  return p;
}

/** Chooses @p id in @p row as the pilot does: the field tells its
    listener. */
void
Choose(Edit &edit, unsigned row, unsigned id)
{
  auto &df = static_cast<DataFieldEnum &>(*edit.GetControl(row).GetDataField());
  df.ModifyValue(id);
}

struct EditorFixture {
  UiTest::Driver ui;
  InfoBoxSettings info_boxes;
  Recorder recorder;
  std::vector<std::string> messages;
  Edit edit{UiTest::GetTestDialogLook(), &recorder, info_boxes,
            [this](const char *text, const char *caption) {
              messages.push_back(std::string(caption) + ": " + text);
            }};

  explicit EditorFixture(const PageLayout &page) {
    info_boxes.SetDefaults();
    const PixelRect rc{0, 0, 640, 480};
    edit.Initialise(ui.GetMainWindow(), rc);
    edit.Prepare(ui.GetMainWindow(), rc);
    edit.SetValue(page);
  }

  ~EditorFixture() {
    edit.Unprepare();
  }
};

/** The "Pages" panel over its own settings and profile. */
struct PanelFixture {
  UiTest::Driver ui;
  InfoBoxSettings info_boxes;
  PageSettings settings;
  ProfileMap profile;
  unsigned applied = 0;
  std::unique_ptr<Widget> panel;

  explicit PanelFixture(unsigned n) {
    info_boxes.SetDefaults();
    settings.SetDefaults();
    for (unsigned i = 0; i < PageSettings::MAX_PAGES; ++i) {
      if (i >= n) {
        settings.pages[i].SetUndefined();
        continue;
      }
      settings.pages[i].SetDefaults();
      /* tell the pages apart by their InfoBox set */
      settings.pages[i].infobox_auto = false;
      settings.pages[i].infobox_panel = i;
    }
    settings.n_pages = n;

    panel = CreatePagesPanel(settings, profile, info_boxes,
                             [this] { ++applied; });
    const PixelRect rc{0, 0, 640, 480};
    panel->Initialise(ui.GetMainWindow(), rc);
    panel->Prepare(ui.GetMainWindow(), rc);
  }

  ~PanelFixture() {
    panel->Unprepare();
  }

  ButtonPanelWidget &Outer() const {
    return static_cast<ButtonPanelWidget &>(*panel);
  }

  PageListWidget &List() const {
    auto &two = static_cast<TwoWidgets &>(Outer().GetWidget());
    return static_cast<PageListWidget &>(two.GetFirst());
  }

  Edit &Editor() const {
    auto &two = static_cast<TwoWidgets &>(Outer().GetWidget());
    auto &scroll = static_cast<VScrollWidget &>(two.GetSecond());
    return static_cast<Edit &>(scroll.GetWidget());
  }

  Button &AddButton() const { return Outer().GetButtonPanel().GetButton(0); }
  Button &DeleteButton() const { return Outer().GetButtonPanel().GetButton(1); }
  Button &PanelButton(unsigned i) const { return Outer().GetButtonPanel().GetButton(i); }

  void Show() {
    panel->Show(PixelRect{0, 0, 640, 480});
  }

  std::vector<unsigned> Panels() const {
    std::vector<unsigned> v;
    for (unsigned i = 0; i < List().GetCount(); ++i)
      v.push_back(List().GetPage(i).infobox_panel);
    return v;
  }
};

} // namespace

TEST(PageLayoutEdit, WeatherControlsSelectTheEdlOverlay)
{
  EditorFixture f(MapPage());
  Choose(f.edit, Edit::BOTTOM, 2);
  ASSERT_EQ(f.recorder.seen.size(), 1u);
  EXPECT_EQ(f.recorder.seen.back().bottom, 2);
  EXPECT_EQ(f.recorder.seen.back().overlay, PageLayout::OVERLAY_EDL);
  /* the overlay row and the layer row follow */
  EXPECT_EQ(f.edit.GetValueEnum(Edit::OVERLAY), unsigned(PageLayout::OVERLAY_EDL));
  EXPECT_STREQ(f.edit.GetControl(Edit::LAYER).GetCaption(), "EDL Level");
  EXPECT_TRUE(f.edit.GetControl(Edit::LAYER).IsEnabled());

  /* an EDL level goes to the page */
  Choose(f.edit, Edit::LAYER, 70000);
  EXPECT_EQ(f.recorder.seen.back().edl_isobar, 70000);
}

TEST(PageLayoutEdit, SatellitePagesOfferTheSixLayers)
{
  EditorFixture f(MapPage());
  Choose(f.edit, Edit::OVERLAY, 6);
  EXPECT_EQ(f.recorder.seen.back().overlay, 6);
  EXPECT_STREQ(f.edit.GetControl(Edit::LAYER).GetCaption(), "Satellite layer");
  EXPECT_TRUE(f.edit.GetControl(Edit::LAYER).IsEnabled());
  /* the page's default layer */
  EXPECT_EQ(f.edit.GetValueEnum(Edit::LAYER), 2u);

  Choose(f.edit, Edit::LAYER, 5);
  EXPECT_EQ(f.recorder.seen.back().satellite_layer, 5);
  EXPECT_EQ(f.edit.GetValueEnum(Edit::LAYER), 5u);
}

TEST(PageLayoutEdit, SkySightWithoutLayersKeepsTheOverlay)
{
  EditorFixture f(MapPage());
  Choose(f.edit, Edit::OVERLAY, PageLayout::OVERLAY_SKYSIGHT);
  EXPECT_EQ(f.messages,
            std::vector<std::string>{"SkySight: SkySight is unavailable."});
  EXPECT_TRUE(f.recorder.seen.empty());
  EXPECT_EQ(f.edit.GetValue().overlay, PageLayout::OVERLAY_NONE);
  EXPECT_EQ(f.edit.GetValueEnum(Edit::OVERLAY), unsigned(PageLayout::OVERLAY_NONE));
}

TEST(PageLayoutEdit, MainAreasWithoutMapDisableTheMapRows)
{
  PageLayout page = MapPage();
  page.overlay = PageLayout::OVERLAY_EDL;
  EditorFixture f(page);
  EXPECT_TRUE(f.edit.GetControl(Edit::OVERLAY).IsEnabled());

  Choose(f.edit, Edit::MAIN, 6); /* "Vario" */
  ASSERT_EQ(f.recorder.seen.size(), 1u);
  EXPECT_EQ(f.recorder.seen.back().overlay, PageLayout::OVERLAY_NONE);
  for (unsigned row : {Edit::BASE_MAP, Edit::OVERLAY, Edit::LAYER})
    EXPECT_FALSE(f.edit.GetControl(row).IsEnabled()) << row;

  Choose(f.edit, Edit::MAIN, 4); /* "Map (north-up)" */
  for (unsigned row : {Edit::BASE_MAP, Edit::OVERLAY})
    EXPECT_TRUE(f.edit.GetControl(row).IsEnabled()) << row;
}

TEST(PageLayoutEdit, InfoBoxChoices)
{
  const struct {
    unsigned choice;
    bool enabled, automatic;
    unsigned panel;
  } cases[] = {
    {Edit::INFOBOXES_AUTO, true, true, 0},
    {Edit::INFOBOXES_NONE, false, false, 3},
    {5, true, false, 5},
  };
  for (const auto &c : cases) {
    PageLayout page = MapPage();
    page.infobox_auto = false;
    page.infobox_panel = 3;
    EditorFixture f(page);
    Choose(f.edit, Edit::INFOBOXES, c.choice);
    ASSERT_EQ(f.recorder.seen.size(), 1u) << c.choice;
    const auto &l = f.recorder.seen.back();
    EXPECT_EQ(l.infobox_enabled, c.enabled) << c.choice;
    if (c.enabled) {
      EXPECT_EQ(l.infobox_auto, c.automatic) << c.choice;
      EXPECT_EQ(l.infobox_panel, c.panel) << c.choice;
    }
  }
}

TEST(PagesPanel, AddAndDeleteFollowTheCount)
{
  {
    PanelFixture f(8);
    EXPECT_FALSE(f.AddButton().IsEnabled());
    EXPECT_TRUE(f.DeleteButton().IsEnabled());
  }
  {
    PanelFixture f(1);
    EXPECT_TRUE(f.AddButton().IsEnabled());
    EXPECT_FALSE(f.DeleteButton().IsEnabled());
    f.List().Add();
    EXPECT_EQ(f.List().GetCount(), 2u);
    EXPECT_EQ(f.List().GetCursor(), 1u);
    EXPECT_TRUE(f.DeleteButton().IsEnabled());
  }
}

TEST(PagesPanel, DeletingMovesThePagesUp)
{
  /* the last of three: the cursor goes to the new last page */
  {
    PanelFixture f(3);
    f.List().GetList().SetCursorIndex(2);
    f.List().Delete();
    EXPECT_EQ(f.List().GetCount(), 2u);
    EXPECT_EQ(f.List().GetCursor(), 1u);
    EXPECT_EQ(f.Panels(), (std::vector<unsigned>{0, 1}));
  }
  /* the first of three: the others move up and the editor shows the
     one now under the cursor */
  {
    PanelFixture f(3);
    f.List().GetList().SetCursorIndex(0);
    f.List().Delete();
    EXPECT_EQ(f.Panels(), (std::vector<unsigned>{1, 2}));
    EXPECT_EQ(f.List().GetCursor(), 0u);
    EXPECT_EQ(f.Editor().GetValue().infobox_panel, 1u);

    bool changed = false;
    EXPECT_TRUE(f.panel->Save(changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(f.applied, 1u);
    EXPECT_EQ(f.settings.n_pages, 2u);
    EXPECT_EQ(f.settings.pages[0].infobox_panel, 1u);
    EXPECT_FALSE(f.settings.pages[2].valid);
  }
}

TEST(PagesPanel, EditsReachTheListAndOnlyChangesAreSaved)
{
  {
    PanelFixture f(3);
    bool changed = false;
    EXPECT_TRUE(f.panel->Save(changed));
    EXPECT_FALSE(changed);
    EXPECT_EQ(f.applied, 0u);
    EXPECT_TRUE(f.profile.empty());
  }
  {
    PanelFixture f(3);
    f.List().GetList().SetCursorIndex(1);
    Choose(f.Editor(), Edit::INFOBOXES, 6);
    EXPECT_EQ(f.Panels(), (std::vector<unsigned>{0, 6, 2}));

    bool changed = false;
    EXPECT_TRUE(f.panel->Save(changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(f.applied, 1u);
    EXPECT_EQ(f.settings.pages[1].infobox_panel, 6u);
    /* only that page went to the profile */
    EXPECT_FALSE(f.profile.empty());
    for (const auto &[key, value] : f.profile)
      EXPECT_TRUE(std::string_view(key).starts_with("Page1")) << key;
  }
}

TEST(PageDialogs, StoreOnlyAChangedPage)
{
  PageSettings settings;
  settings.SetDefaults();
  ProfileMap profile;

  EXPECT_FALSE(StoreEditedPage(settings, profile, 0, settings.pages[0]));
  EXPECT_TRUE(profile.empty());

  PageLayout edited = settings.pages[0];
  edited.infobox_auto = false;
  edited.infobox_panel = 4;
  EXPECT_TRUE(StoreEditedPage(settings, profile, 0, edited));
  EXPECT_EQ(settings.pages[0].infobox_panel, 4u);
  EXPECT_FALSE(profile.empty());

  /* beyond the pages in use nothing is stored */
  EXPECT_FALSE(StoreEditedPage(settings, profile, settings.n_pages, edited));
}

namespace {

/** The configuration dialog's extras as the pages see them: four side
    slots (only in landscape) and its own control. */
struct FakeSlots final : ConfigDialogSlots {
  UI::SingleWindow &parent;
  bool landscape;
  std::array<Button, 4> slots;
  std::array<bool, 4> lent{};
  std::array<std::string, 4> captions;
  Button own;
  decltype(get_config_dialog_slots)::Scoped hook{get_config_dialog_slots,
    [this]() -> ConfigDialogSlots * { return this; }};

  FakeSlots(UI::SingleWindow &_parent, bool _landscape)
    :parent(_parent), landscape(_landscape) {
    const ButtonLook &look = UiTest::GetTestDialogLook().button;
    WindowStyle style;
    style.TabStop();
    for (unsigned i = 0; i < 4; ++i) {
      slots[i].Create(parent, look, "", PixelRect{600, int(i) * 40, 640, int(i) * 40 + 40}, style);
      slots[i].Hide();
    }
    own.Create(parent, look, "Expert", PixelRect{600, 300, 640, 340}, style);
  }

  bool HasSideSlots() const noexcept override { return landscape; }

  Button &AcquireSideButton(unsigned slot, const char *caption,
                            std::function<void()> callback) override {
    Button &b = slots[slot - 1];
    captions[slot - 1] = caption;
    b.SetCallback(std::move(callback));
    b.Show();
    lent[slot - 1] = true;
    return b;
  }

  void ReleaseSideButton(unsigned slot) noexcept override {
    slots[slot - 1].Hide();
    slots[slot - 1].SetCallback({});
    lent[slot - 1] = false;
  }

  Window *GetOwnControl() const noexcept override {
    return const_cast<Button *>(&own);
  }
};

} // namespace

TEST(PagesPanel, SideSlotsMirrorTheButtonsInLandscape)
{
  PanelFixture f(3);
  {
    FakeSlots portrait(f.ui.GetMainWindow(), false);
    f.Show();
    EXPECT_EQ(portrait.lent, (std::array<bool, 4>{}));
    f.panel->Hide();
  }

  FakeSlots slots(f.ui.GetMainWindow(), true);
  f.Show();
  EXPECT_EQ(slots.lent, (std::array<bool, 4>{true, true, true, true}));
  /* from the bottom slot up */
  EXPECT_EQ(slots.captions,
            (std::array<std::string, 4>{"v", "^", "Delete", "Add"}));

  /* the states follow the cursor, as the panel's own do */
  auto states = [&] {
    return std::array<bool, 4>{slots.slots[3].IsEnabled(),
                               slots.slots[2].IsEnabled(),
                               slots.slots[1].IsEnabled(),
                               slots.slots[0].IsEnabled()};
  };
  EXPECT_EQ(states(), (std::array<bool, 4>{true, true, false, true}));
  slots.slots[0].Click(); /* "v" */
  EXPECT_EQ(f.List().GetCursor(), 1u);
  EXPECT_EQ(f.Panels(), (std::vector<unsigned>{1, 0, 2}));
  EXPECT_EQ(states(), (std::array<bool, 4>{true, true, true, true}));
  for (unsigned k = 0; k < 4; ++k)
    EXPECT_EQ(f.PanelButton(k).IsEnabled(), states()[k]) << k;

  slots.slots[3].Click(); /* "Add" */
  EXPECT_EQ(f.List().GetCount(), 4u);
  EXPECT_EQ(states(), (std::array<bool, 4>{true, true, true, false}));

  /* hidden: the slots go back to the dialog */
  f.panel->Hide();
  EXPECT_EQ(slots.lent, (std::array<bool, 4>{}));
}

TEST(PagesPanel, KeysMoveBetweenListEditorAndButtons)
{
  PanelFixture f(3);
  FakeSlots slots(f.ui.GetMainWindow(), false);
  f.Show();
  auto press = [&](unsigned key) { return f.panel->KeyPress(key); };

  /* Escape from a button returns to the list */
  f.DeleteButton().SetFocus();
  EXPECT_TRUE(press(SDLK_ESCAPE));
  EXPECT_TRUE(f.List().GetList().HasFocus());
  /* on the list, Escape is the dialog's */
  EXPECT_FALSE(press(SDLK_ESCAPE));

  /* Down through the editor's usable rows; from the last to the first
     enabled button ("^" is disabled at page 1) */
  f.Editor().GetControl(Edit::MAIN).SetFocus();
  EXPECT_TRUE(press(SDLK_DOWN));
  EXPECT_TRUE(f.Editor().GetControl(Edit::BASE_MAP).HasFocus());
  /* the layer row of a page without overlay is disabled */
  ASSERT_FALSE(f.Editor().GetControl(Edit::LAYER).IsEnabled());
  f.Editor().GetControl(Edit::OVERLAY).SetFocus();
  EXPECT_TRUE(press(SDLK_DOWN));
  EXPECT_TRUE(f.AddButton().HasFocus());

  /* Down: "Delete", then "v" (skipping "^"), then the dialog's own */
  EXPECT_TRUE(press(SDLK_DOWN));
  EXPECT_TRUE(f.DeleteButton().HasFocus());
  EXPECT_TRUE(press(SDLK_DOWN));
  EXPECT_TRUE(f.PanelButton(3).HasFocus());
  EXPECT_TRUE(press(SDLK_DOWN));
  EXPECT_TRUE(slots.own.HasFocus());
  EXPECT_TRUE(press(SDLK_UP));
  EXPECT_TRUE(f.PanelButton(3).HasFocus());

  /* Up from the first button returns to the editor's last usable row */
  f.AddButton().SetFocus();
  EXPECT_TRUE(press(SDLK_UP));
  EXPECT_TRUE(f.Editor().GetControl(Edit::OVERLAY).HasFocus());
  EXPECT_TRUE(press(SDLK_ESCAPE));
  EXPECT_TRUE(f.List().GetList().HasFocus());
  f.panel->Hide();
}
