#include "InfoBoxes/InfoBoxWindow.hpp"
#include "InfoBoxes/InfoBoxTextFit.hpp"
#include "InfoBoxes/InfoBoxLayout.hpp"
#include "InfoBoxes/InfoBoxManager.hpp"
#include "InfoBoxes/InfoBoxFactory.hpp"
#include "InfoBoxes/InfoBoxesHooks.hpp"
#include "InfoBoxes/Content/Base.hpp"
#include "FlightData/Settings/InfoBoxSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Look/InfoBoxLook.hpp"
#include "FlightData/Profile/Language.hpp"
#include "Foundation/OS/MOFile.hpp"
#include "Toolkit/Look/LookTestUtil.hpp"
#include "Toolkit/Window/EventLoop.hpp"
#include "Toolkit/Window/WindowTestUtil.hpp"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <functional>
#include <optional>
#include <vector>

using namespace std::chrono_literals;

namespace {

/** A content driven by the test. */
class ScriptedContent final : public InfoBoxContent {
public:
  std::function<void(InfoBoxData &)> update = [](InfoBoxData &) {};
  unsigned clicks = 0;
  bool handle_click = true;
  const InfoBoxPanel *panels = nullptr;

  void Update(InfoBoxData &data) noexcept override { update(data); }

  bool HandleClick() noexcept override {
    ++clicks;
    return handle_click;
  }

  const InfoBoxPanel *GetDialogContent() noexcept override { return panels; }
};

/** Counts the repaints a window asks for. */
class CountingInfoBox final : public InfoBoxWindow {
public:
  unsigned invalidations = 0;

  using InfoBoxWindow::InfoBoxWindow;

  void Invalidate() noexcept override {
    ++invalidations;
    InfoBoxWindow::Invalidate();
  }
};

class InfoBoxWindowTest : public ::testing::Test {
protected:
  ScopedLayout scoped_layout{{800, 480}, 96};
  FakeClock clock;
  std::optional<EventQueue> queue{std::in_place, clock.Function()};
  std::optional<UI::EventLoop> loop{std::in_place, *queue};
  CallLog log;
  TestTopWindow top{log, {800, 480}};
  InfoBoxLook look;
  InfoBoxSettings settings;
  unsigned panel = 0;
  bool suppressed = false;

  std::vector<unsigned> overlays;
  std::vector<unsigned> dialogs;

  Hook<InfoBoxSettings &()>::Scoped settings_hook{
    InfoBoxHooks::get_settings, [this]() -> InfoBoxSettings & { return settings; }};
  Hook<unsigned()>::Scoped panel_hook{InfoBoxHooks::get_panel_in_effect,
                                      [this] { return panel; }};
  Hook<bool()>::Scoped suppress_hook{InfoBoxHooks::is_display_suppressed,
                                     [this] { return suppressed; }};
  Hook<void(unsigned)>::Scoped overlay_hook{
    InfoBoxHooks::open_arrange_overlay,
    [this](unsigned id) { overlays.push_back(id); }};
  Hook<void(unsigned, const InfoBoxPanel *)>::Scoped dialog_hook{
    InfoBoxHooks::show_access_dialog,
    [this](unsigned id, const InfoBoxPanel *) { dialogs.push_back(id); }};

  CommandLineTouchScreen old_touch = GetCommandLineTouchScreen();

  void SetUp() override {
    Layout::scale_1024 = 1024;
    SetUpFonts();
    look.Initialise(false, true, 140);
    settings.SetDefaults();
  }

  void TearDown() override {
    InfoBoxManager::Destroy();
    GetCommandLineTouchScreen() = old_touch;
  }

  void Advance(UI::Duration d) {
    clock.now += d;
    queue->FlushClockCaches();
    SDL_Event event;
    while (queue->Poll(event))
      loop->Dispatch(event);
  }

  /** A box with a scripted content at 0..140 × 0..120. */
  std::unique_ptr<CountingInfoBox> MakeBox(ScriptedContent *&content,
                                           unsigned id = 0) {
    auto w = std::make_unique<CountingInfoBox>(top, PixelRect{0, 0, 140, 120},
                                               0, settings, look, id);
    auto c = std::make_unique<ScriptedContent>();
    content = c.get();
    w->SetContentProvider(std::move(c));
    return w;
  }
};

} // namespace

TEST_F(InfoBoxWindowTest, PressClickAndLongPress)
{
  ScriptedContent *content;
  auto box = MakeBox(content, 3);

  /* held for 500 ms: the arrange overlay, no click */
  box->OnMouseDown({50, 50});
  EXPECT_TRUE(box->IsPressed());
  Advance(500ms);
  box->OnMouseUp({50, 50});
  EXPECT_EQ(overlays, std::vector<unsigned>{3});
  EXPECT_EQ(content->clicks, 0u);
  EXPECT_FALSE(box->IsPressed());

  /* released after 300 ms: a click, and the box takes the focus */
  box->OnMouseDown({50, 50});
  Advance(300ms);
  box->OnMouseUp({50, 50});
  EXPECT_EQ(content->clicks, 1u);
  EXPECT_EQ(overlays.size(), 1u);
  EXPECT_TRUE(box->HasFocus());

  /* a double click cancels the click */
  box->OnMouseDown({50, 50});
  box->OnMouseDouble({50, 50});
  box->OnMouseUp({50, 50});
  EXPECT_EQ(content->clicks, 1u);

  /* without its own click handling the content's pages open */
  static const InfoBoxPanel pages[] = {{"Setup", nullptr}, {nullptr, nullptr}};
  content->handle_click = false;
  content->panels = pages;
  box->OnMouseDown({50, 50});
  box->OnMouseUp({50, 50});
  EXPECT_EQ(dialogs, std::vector<unsigned>{3});
  EXPECT_FALSE(box->IsDialogOpen());
}

TEST_F(InfoBoxWindowTest, DragCancelsClick)
{
  struct Case { CommandLineTouchScreen touch; int dx, dy; bool click; };
  const Case cases[] = {
    {CommandLineTouchScreen::NONE, 15, 0, false},
    {CommandLineTouchScreen::NONE, 9, 0, true},
    {CommandLineTouchScreen::NONE, 6, 8, false},
    {CommandLineTouchScreen::FORCE_ON, 15, 0, true},
    {CommandLineTouchScreen::FORCE_ON, 12, 16, false},
  };

  for (const auto &c : cases) {
    GetCommandLineTouchScreen() = c.touch;
    ScriptedContent *content;
    auto box = MakeBox(content);
    box->OnMouseDown({50, 50});
    box->OnMouseMove({50 + c.dx, 50 + c.dy}, 0);
    box->OnMouseUp({50 + c.dx, 50 + c.dy});
    EXPECT_EQ(content->clicks, c.click ? 1u : 0u)
      << c.dx << "," << c.dy << " touch " << int(c.touch);
  }
}

TEST_F(InfoBoxWindowTest, LeavingKeepsTheClickCancelled)
{
  ScriptedContent *content;
  auto box = MakeBox(content);

  box->OnMouseDown({10, 10});
  box->OnMouseMove({-3, 10}, 0);
  EXPECT_FALSE(box->IsPressed());
  box->OnMouseMove({10, 10}, 0);
  EXPECT_TRUE(box->IsPressed());
  EXPECT_FALSE(box->IsClickPending());
  box->OnMouseUp({10, 10});
  EXPECT_EQ(content->clicks, 0u);
  EXPECT_TRUE(overlays.empty());

  /* a long press cannot fire any more once the press left the box */
  box->OnMouseDown({10, 10});
  box->OnMouseMove({200, 10}, 0);
  box->OnMouseMove({10, 10}, 0);
  Advance(600ms);
  box->OnMouseUp({10, 10});
  EXPECT_TRUE(overlays.empty());
}

TEST_F(InfoBoxWindowTest, KeysAndFocus)
{
  ScriptedContent *content;
  auto box = MakeBox(content);

  box->SetFocus();
  EXPECT_TRUE(box->HasFocus());
  Advance(19s);
  EXPECT_TRUE(box->HasFocus());
  Advance(1s);
  EXPECT_FALSE(box->HasFocus());

  /* Enter clicks like a short press; an arrow key restarts the time-out */
  box->SetFocus();
  Advance(15s);
  box->OnKeyDown(SDLK_LEFT);
  Advance(15s);
  EXPECT_TRUE(box->HasFocus());
  box->OnKeyDown(SDLK_RETURN);
  Advance(100ms);
  box->OnKeyUp(SDLK_RETURN);
  EXPECT_EQ(content->clicks, 1u);

  /* Enter held for 500 ms opens the overlay */
  box->OnKeyDown(SDLK_RETURN);
  Advance(500ms);
  box->OnKeyUp(SDLK_RETURN);
  EXPECT_EQ(content->clicks, 1u);
  EXPECT_EQ(overlays.size(), 1u);

  box->OnKeyDown(SDLK_ESCAPE);
  EXPECT_FALSE(box->HasFocus());

  /* other keys go to the input events */
  std::vector<unsigned> keys;
  Hook<bool(unsigned)>::Scoped process(InfoBoxHooks::process_key,
                                       [&](unsigned k) { keys.push_back(k); return k == SDLK_F1; });
  EXPECT_TRUE(box->OnKeyDown(SDLK_F1));
  EXPECT_FALSE(box->OnKeyDown(SDLK_F2));
  EXPECT_EQ(keys, (std::vector<unsigned>{unsigned(SDLK_F1), unsigned(SDLK_F2)}));
}

TEST_F(InfoBoxWindowTest, RepaintRule)
{
  ScriptedContent *content;
  auto box = MakeBox(content);

  std::uint64_t custom = 0;
  std::string value = "12";
  content->update = [&](InfoBoxData &data) {
    data.custom = custom;
    data.SetValue(value, Unit::KNOTS);
  };

  box->UpdateContent();
  unsigned n = box->invalidations;
  box->UpdateContent();
  EXPECT_EQ(box->invalidations, n) << "same texts repaint";

  value = "13";
  box->UpdateContent();
  EXPECT_GT(box->invalidations, n);

  /* graphics: only the number counts */
  value = "";
  custom = 5;
  box->UpdateContent();
  n = box->invalidations;
  box->UpdateContent();
  EXPECT_EQ(box->invalidations, n);
  custom = 6;
  box->UpdateContent();
  EXPECT_GT(box->invalidations, n);
  n = box->invalidations;
  value = "other text";
  box->UpdateContent();
  EXPECT_EQ(box->invalidations, n) << "texts of a painting box compared";

  /* a new content with the same picture number repaints */
  auto next = std::make_unique<ScriptedContent>();
  next->update = content->update;
  box->SetContentProvider(std::move(next));
  n = box->invalidations;
  box->UpdateContent();
  EXPECT_GT(box->invalidations, n);
  EXPECT_EQ(box->GetData().content_serial, 2u);
}

TEST_F(InfoBoxWindowTest, ValueFontAndRectangles)
{
  const unsigned unit = InfoBoxWindow::GetUnitWidth(look, Unit::KNOTS);
  EXPECT_GT(unit, 0u);
  EXPECT_EQ(InfoBoxWindow::GetUnitWidth(look, Unit::UNDEFINED), 0u);

  /* the value font while value and unit fit, a smaller face below */
  const unsigned text = look.value.font->TextSize("1234").width;
  const int tall = 200;
  EXPECT_EQ(FitInfoBoxValue(look, "1234", Unit::KNOTS,
                            {0, 0, int(text + unit), tall}).font,
            look.value.font);
  EXPECT_EQ(FitInfoBoxValue(look, "1234", Unit::KNOTS,
                            {0, 0, int(text + unit) - 1, tall}).font,
            &look.smaller_value_fonts[0]);
  EXPECT_EQ(FitInfoBoxValue(look, "1234", Unit::UNDEFINED,
                            {0, 0, int(text), tall}).font,
            look.value.font);

  EXPECT_EQ(InfoBoxWindow::GetProgressFraction(100ms), 0u);
  EXPECT_EQ(InfoBoxWindow::GetProgressFraction(150ms), 0u);
  EXPECT_EQ(InfoBoxWindow::GetProgressFraction(325ms), 128u);
  EXPECT_EQ(InfoBoxWindow::GetProgressFraction(500ms), 256u);
  EXPECT_EQ(InfoBoxWindow::GetProgressFraction(2s), 256u);

  /* the value area lies between title and comment, inside the borders */
  ScriptedContent *content;
  auto box = MakeBox(content);
  const unsigned th = look.title.font->GetHeight();
  EXPECT_EQ(box->GetValueRect(),
            (PixelRect{0, int(th), 140, int(120 - th)}));
  EXPECT_EQ(box->GetValueAndCommentRect(), (PixelRect{0, int(th), 140, 120}));

  /* a box smaller than its texts gets no inverted rectangles */
  CountingInfoBox tiny(top, PixelRect{0, 0, 3, 3}, 2 | 4 | 8 | 16, settings,
                       look, 0);
  const PixelRect v = tiny.GetValueRect();
  EXPECT_LE(v.left, v.right);
  EXPECT_LE(v.top, v.bottom);
}

/* On the screens a pilot meets, the longest titles and comments and the
   widest values with their units lie inside their boxes, above the
   comment line. */
TEST_F(InfoBoxWindowTest, TextsFitTheirBoxes)
{
  struct Value {
    const char *text;
    Unit unit;
  };
  static constexpr Value values[] = {
    {"-18347", Unit::METER}, {"10716", Unit::FEET}, {"9999", Unit::KILOMETER},
    {"-12.3", Unit::METER_PER_SECOND}, {"-1999", Unit::FEET_PER_MINUTE},
    {"126", Unit::KILOMETER_PER_HOUR}, {"23:59", Unit::UNDEFINED},
    {"359", Unit::UNDEFINED},
  };
  static constexpr const char *lines[] = {
    "AATdeltaOrETA", "Altn 1 GR AUT", "Fin MC0 AltD", "126 km/h",
    "12:34:56", "-1234 m",
  };

  for (const PixelSize screen : {PixelSize{800, 480}, PixelSize{1280, 800},
                                 PixelSize{480, 800}}) {
    const ScopedLayout scoped{screen, 96};
    for (const unsigned geometry : {0u, 8u, 26u}) {
      const auto layout = InfoBoxLayout::Calculate(PixelRect{screen}, geometry, 100);
      look.ReinitialiseLayout(layout.control_width);
      const PixelRect rc = layout.positions[0];
      CountingInfoBox box(top, rc, InfoBoxLayout::GetBorder(layout.geometry,
                                                            layout.landscape, 0),
                          settings, look, 0);
      const PixelRect value_rect = box.GetValueRect();
      const PixelRect client{PixelSize{unsigned(rc.GetWidth()),
                                        unsigned(rc.GetHeight())}};
      const auto where = [&]{
        return ::testing::Message() << screen.width << "x" << screen.height
                                    << " geometry " << geometry;
      };

      for (const Value &v : values) {
        const InfoBoxValueFit fit = FitInfoBoxValue(look, v.text, v.unit,
                                                    value_rect);
        const PixelRect e = fit.GetExtent();
        EXPECT_GE(e.left, value_rect.left) << where() << " " << v.text;
        EXPECT_LE(e.right, value_rect.right) << where() << " " << v.text;
        EXPECT_GE(e.top, value_rect.top) << where() << " " << v.text;
        EXPECT_LE(e.bottom, value_rect.bottom) << where() << " " << v.text;
        EXPECT_EQ(fit.unit_font != nullptr, v.unit != Unit::UNDEFINED);
      }

      for (const char *text : lines) {
        const PixelRect line_rect{client.left, client.top, client.right,
                                  client.top + int(look.title.font->GetHeight())};
        const InfoBoxLineFit fit = FitInfoBoxLine(look, text, line_rect);
        EXPECT_GE(fit.position.x, line_rect.left) << where() << " " << text;
        EXPECT_LE(fit.position.x + int(fit.size.width), line_rect.right)
          << where() << " " << text;
        EXPECT_LE(fit.size.height, look.title.font->GetHeight());
      }
    }
  }
}

/* Every built-in catalog's InfoBox titles fit the boxes of the small
   landscape screen, in the title font or a face at least three quarters
   of its height. */
TEST_F(InfoBoxWindowTest, TranslatedTitlesFitTheirBoxes)
{
  const PixelSize screen{800, 480};
  const ScopedLayout scoped{screen, 96};
  const auto layout = InfoBoxLayout::Calculate(PixelRect{screen}, 0, 100);
  look.ReinitialiseLayout(layout.control_width);
  const PixelRect rc = layout.positions[0];
  const PixelRect line_rect{0, 0, rc.GetWidth(),
                            int(look.title.font->GetHeight())};

  std::vector<InfoBoxFactory::Type> types;
  for (InfoBoxFactory::Type t = 0; t < InfoBoxFactory::NUM_TYPES; ++t)
    types.push_back(t);
  for (InfoBoxFactory::Type t = InfoBoxFactory::MIN_EXTENDED;
       t <= InfoBoxFactory::MAX_EXTENDED; ++t)
    if (InfoBoxFactory::IsValid(t))
      types.push_back(t);

  for (const BuiltinLanguage *l = language_table; l->resource != nullptr; ++l) {
    MessageCatalog catalog;
    catalog.Parse(l->GetImage());
    for (const auto t : types) {
      const char *caption = InfoBoxFactory::GetCaption(t);
      if (caption == nullptr)
        continue;
      const char *translated = catalog.LookupUsable(caption);
      const std::string_view title = translated != nullptr ? translated : caption;
      const InfoBoxLineFit fit = FitInfoBoxLine(look, title, line_rect);
      /* the smallest faces are there for odd values, not for titles */
      EXPECT_LE(fit.position.x + int(fit.size.width), line_rect.right)
        << l->resource << ": \"" << title << "\" (" << caption << ")";
      EXPECT_GE(fit.font->GetHeight() * 4, look.title.font->GetHeight() * 3)
        << l->resource << ": \"" << title << "\" (" << caption << ") is too long";
    }
  }
}

TEST_F(InfoBoxWindowTest, FocusMovesByDirection)
{
  InfoBoxManager::Create(top, InfoBoxLayout::Calculate(PixelRect{PixelSize{800, 480}}, 0, 100), look);
  InfoBoxManager::Show();

  InfoBoxWindow *box0 = InfoBoxManager::GetInfoBox(0);
  ASSERT_NE(box0, nullptr);
  box0->SetFocus();
  box0->OnKeyDown(SDLK_DOWN);
  EXPECT_TRUE(InfoBoxManager::GetInfoBox(1)->HasFocus());
  EXPECT_FALSE(box0->HasFocus());
  InfoBoxManager::GetInfoBox(1)->OnKeyDown(SDLK_RIGHT);
  EXPECT_TRUE(InfoBoxManager::GetInfoBox(5)->HasFocus());
  /* nothing further right: the focus stays */
  InfoBoxManager::GetInfoBox(5)->OnKeyDown(SDLK_RIGHT);
  EXPECT_TRUE(InfoBoxManager::GetInfoBox(5)->HasFocus());

  const PixelRect boxes[] = {
    {0, 0, 10, 10}, {100, 0, 110, 10}, {0, 100, 10, 110}, {100, 100, 110, 110},
  };
  EXPECT_EQ(FindInfoBoxInDirection(boxes, 4, {5, 5}, 1, 0), 1);
  EXPECT_EQ(FindInfoBoxInDirection(boxes, 4, {5, 5}, 0, 1), 2);
  EXPECT_EQ(FindInfoBoxInDirection(boxes, 4, {5, 5}, -1, 0), -1);
  EXPECT_EQ(FindInfoBoxInDirection(boxes, 4, {105, 105}, -1, -1), 0);
}

TEST_F(InfoBoxWindowTest, ManagerRebuildsOnlyChangedTypes)
{
  settings.panels[0].contents[2] = 500;  /* an empty slot: shown as 94 */
  settings.panels[0].contents[3] = 139;  /* no type at all */

  InfoBoxLayout::Layout layout =
    InfoBoxLayout::Calculate(PixelRect{PixelSize{800, 480}}, 0, 100);
  layout.outer_border_mask = InfoBoxLayout::BORDER_TOP;
  InfoBoxManager::Create(top, layout, look);
  ASSERT_TRUE(InfoBoxManager::IsCreated());
  EXPECT_EQ(InfoBoxManager::GetInfoBox(8), nullptr);

  /* borders from the table and the outer-edge mask */
  EXPECT_EQ(InfoBoxManager::GetInfoBox(0)->GetBorderFlags(),
            unsigned(InfoBoxLayout::BORDER_TOP | InfoBoxLayout::BORDER_RIGHT |
                     InfoBoxLayout::BORDER_BOTTOM));
  EXPECT_EQ(InfoBoxManager::GetInfoBox(1)->GetBorderFlags(),
            unsigned(InfoBoxLayout::BORDER_RIGHT | InfoBoxLayout::BORDER_BOTTOM));

  /* created hidden: nothing is refreshed until shown */
  InfoBoxManager::SetDirty();
  InfoBoxManager::UpdateAll();
  EXPECT_EQ(InfoBoxManager::GetInfoBox(0)->GetContent(), nullptr);

  InfoBoxManager::Show();
  suppressed = true;
  InfoBoxManager::UpdateAll();
  EXPECT_EQ(InfoBoxManager::GetInfoBox(0)->GetContent(), nullptr);
  suppressed = false;
  InfoBoxManager::UpdateAll();

  auto title = [](unsigned i) {
    return std::string(std::string_view(InfoBoxManager::GetInfoBox(i)->GetData().title));
  };
  EXPECT_EQ(title(0), "WP Dist");
  EXPECT_EQ(title(2), "Alt Auto");
  EXPECT_EQ(title(3), "Alt Auto");
  EXPECT_EQ(std::string(std::string_view(InfoBoxManager::GetInfoBox(0)->GetData().value)),
            "---");

  InfoBoxContent *const first = InfoBoxManager::GetInfoBox(0)->GetContent();
  InfoBoxContent *const second = InfoBoxManager::GetInfoBox(1)->GetContent();

  /* the same types keep their contents */
  InfoBoxManager::SetDirty();
  InfoBoxManager::UpdateAll();
  EXPECT_EQ(InfoBoxManager::GetInfoBox(0)->GetContent(), first);

  /* a new type in one box rebuilds that box only */
  settings.panels[0].contents[1] = 24;
  InfoBoxManager::RefreshNow();
  EXPECT_EQ(InfoBoxManager::GetInfoBox(0)->GetContent(), first);
  EXPECT_NE(InfoBoxManager::GetInfoBox(1)->GetContent(), second);
  EXPECT_EQ(title(1), "Vario");

  /* another set in effect */
  panel = 1;
  InfoBoxManager::RefreshNow();
  EXPECT_EQ(title(1), "Altn 1 GR AUTO");

  /* a full refresh rebuilds every content */
  InfoBoxContent *const kept = InfoBoxManager::GetInfoBox(0)->GetContent();
  InfoBoxManager::ScheduleFullRefresh();
  InfoBoxManager::UpdateAll();
  EXPECT_NE(InfoBoxManager::GetInfoBox(0)->GetContent(), kept);

  /* the geometry of the set, else the global one */
  settings.geometry = InfoBoxSettings::Geometry(7);
  EXPECT_EQ(InfoBoxManager::GetGeometryInEffect(), 7u);
  settings.panels[1].geometry = 9;
  EXPECT_EQ(InfoBoxManager::GetGeometryInEffect(), 9u);

  InfoBoxManager::Hide();
  EXPECT_FALSE(InfoBoxManager::GetInfoBox(0)->IsVisible());
  InfoBoxManager::Destroy();
  EXPECT_FALSE(InfoBoxManager::IsCreated());
  EXPECT_EQ(InfoBoxManager::GetInfoBox(0), nullptr);
}

TEST_F(InfoBoxWindowTest, TabStyleHasNoBorders)
{
  settings.border_style = InfoBoxWindow::STYLE_TAB;
  InfoBoxLayout::Layout layout =
    InfoBoxLayout::Calculate(PixelRect{PixelSize{480, 800}}, 9, 100);
  layout.outer_border_mask = 30;
  InfoBoxManager::Create(top, layout, look);
  for (unsigned i = 0; i < layout.count; ++i)
    EXPECT_EQ(InfoBoxManager::GetInfoBox(i)->GetBorderFlags(), 0u) << i;
}

TEST_F(InfoBoxWindowTest, DialogMayRebuildTheBoxes)
{
  /* type 1 has no click of its own but dialog pages */
  settings.panels[0].contents[0] = 1;
  const auto layout =
    InfoBoxLayout::Calculate(PixelRect{PixelSize{800, 480}}, 0, 100);
  InfoBoxManager::Create(top, layout, look);
  InfoBoxManager::Show();
  InfoBoxManager::RefreshNow();

  unsigned opened = 0;
  Hook<void(unsigned, const InfoBoxPanel *)>::Scoped rebuild(
    InfoBoxHooks::show_access_dialog,
    [&](unsigned id, const InfoBoxPanel *panels) {
      ++opened;
      EXPECT_EQ(id, 0u);
      EXPECT_NE(panels, nullptr);
      EXPECT_TRUE(InfoBoxManager::GetInfoBox(0)->IsDialogOpen());
      /* as after a change of the set's geometry */
      InfoBoxManager::Destroy();
      InfoBoxManager::Create(top, layout, look);
    });

  InfoBoxWindow *box = InfoBoxManager::GetInfoBox(0);
  box->OnMouseDown({10, 10});
  box->OnMouseUp({10, 10});
  EXPECT_EQ(opened, 1u);
  EXPECT_NE(InfoBoxManager::GetInfoBox(0), nullptr);
  EXPECT_FALSE(InfoBoxManager::GetInfoBox(0)->IsDialogOpen());
}
