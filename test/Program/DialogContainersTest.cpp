#include "support/ProgramHarness.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "Forms/DataField/Boolean.hpp"
#include "Forms/DataField/Editors.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/Scroll/VScrollWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/ArrowPagerWidget.hpp"
#include "Forms/Widget/BasicWidgets.hpp"
#include "Forms/Widget/TabWidget.hpp"
#include "InfoBoxes/AccessDialogPlacement.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "Toolkit/Look/DialogLook.hpp"

#include <SDL_events.h>
#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr PixelSize PORTRAIT{480, 800}, LANDSCAPE{800, 480};

struct WindowSize {
  const char *name;
  PixelSize size;
};

constexpr WindowSize window_sizes[] = {
  {"portrait", PORTRAIT},
  {"landscape", LANDSCAPE},
};

/** @p w's top left corner in the main window's coordinates (UI thread). */
PixelPoint
OriginOf(const Window &w)
{
  PixelPoint p{0, 0};
  for (const Window *i = &w; i->GetParent() != nullptr; i = i->GetParent())
    p += i->GetTopLeft();
  return p;
}

/** @p rc of window @p w in the main window's coordinates (UI thread). */
PixelRect
InMain(const Window &w, PixelRect rc)
{
  rc.Offset(OriginOf(w));
  return rc;
}

PixelPoint
Centre(const PixelRect &rc)
{
  return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

void
PushMouse(Uint32 type, PixelPoint p)
{
  SDL_Event event{};
  event.type = type;
  if (type == SDL_MOUSEMOTION) {
    event.motion.x = p.x;
    event.motion.y = p.y;
  } else {
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED
                                                     : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = p.x;
    event.button.y = p.y;
  }
  SDL_PushEvent(&event);
}

/**
 * Waits until a press at @p p would reach the top dialog, and not a
 * status message that popped up over it; false after 20 s.
 */
bool
Reaches(E2E::Program &program, PixelPoint p)
{
  return E2E::Program::WaitFor([&]{
    bool reached = false;
    program.OnUI([&]{
      MainWindow *main = GetMainWindow();
      UI::ModalForm *top = main != nullptr ? main->GetTopDialog() : nullptr;
      reached = top != nullptr &&
        main->EventChildAt(p) == &top->GetFormWindow();
    });
    return reached;
  }, 20s);
}

/** A tap at @p p once it reaches the dialog. */
void
Tap(E2E::Program &program, PixelPoint p)
{
  EXPECT_TRUE(Reaches(program, p)) << "covered";
  program.Click(p);
}

/**
 * A finger drawn from @p from to @p to in @p steps moves, 10 ms apart,
 * held still for a moment before it is lifted (no fling).
 */
void
Drag(E2E::Program &program, PixelPoint from, PixelPoint to,
     bool release = true, unsigned steps = 12)
{
  EXPECT_TRUE(Reaches(program, from) && Reaches(program, to)) << "covered";
  PushMouse(SDL_MOUSEBUTTONDOWN, from);
  for (unsigned i = 1; i <= steps; ++i) {
    std::this_thread::sleep_for(10ms);
    PushMouse(SDL_MOUSEMOTION,
              {from.x + (to.x - from.x) * int(i) / int(steps),
               from.y + (to.y - from.y) * int(i) / int(steps)});
  }
  std::this_thread::sleep_for(300ms);
  if (release)
    PushMouse(SDL_MOUSEBUTTONUP, to);
  /* a call behind the events in the queue: when it is back, the program
     has handled the whole gesture, however slow it runs */
  program.OnUI([]{});
}

/** Pixels of @p frame inside @p rc close to the gesture trail's red. */
unsigned
CountTrailPixels(const std::vector<std::uint8_t> &frame, PixelSize size,
                 const PixelRect &rc)
{
  unsigned n = 0;
  for (int y = std::max(rc.top, 0); y < std::min(rc.bottom, int(size.height)); ++y)
    for (int x = std::max(rc.left, 0); x < std::min(rc.right, int(size.width)); ++x) {
      const std::uint8_t *p = &frame[(std::size_t(y) * size.width + x) * 3];
      if (std::abs(p[0] - 240) < 16 && p[1] < 40 && std::abs(p[2] - 45) < 20)
        ++n;
    }
  return n;
}

/** Waits until @p read (on the UI thread) gives the same value twice in
    a row, 100 ms apart; that value. */
template<typename T>
T
Settled(E2E::Program &program, const std::function<T()> &read)
{
  T last{}, now{};
  program.OnUI([&]{ last = read(); });
  for (unsigned i = 0; i < 50; ++i) {
    std::this_thread::sleep_for(100ms);
    program.OnUI([&]{ now = read(); });
    if (now == last)
      break;
    last = now;
  }
  return now;
}

/** A dialog the UI thread runs while the test looks at it. */
struct DialogState {
  std::atomic_bool open{false};
  std::atomic_int result{-1};

  bool WaitOpen() {
    return E2E::Program::WaitFor([&]{ return open.load(); }, 20s);
  }

  int WaitResult() {
    if (!E2E::Program::WaitFor([&]{ return result >= 0; }, 20s))
      return -1;
    return result;
  }
};

/* the InfoBox access dialog */

/**
 * A page that learns how tall it is only when it is shown, as a panel
 * that fills its rows from the data on display does.
 */
class GrowingPage final : public WindowWidget {
  unsigned height;
  const unsigned shown_height;

public:
  GrowingPage(unsigned _height, unsigned _shown_height) noexcept
    :height(_height), shown_height(_shown_height) {}

  PixelSize GetMinimumSize() const noexcept override {
    return {50, 30};
  }

  PixelSize GetMaximumSize() const noexcept override {
    return {1000, height};
  }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    WindowStyle style;
    style.Hide();
    SetWindow(std::make_unique<PanelControl>(parent, rc, style));
  }

  void Show(const PixelRect &rc) override {
    height = shown_height;
    WindowWidget::Show(rc);
  }
};

struct AccessDialogRun {
  DialogState state;

  /* UI thread only while open */
  WndForm *dialog = nullptr;
  TabWidget *tabs = nullptr;

  /* last: it goes first, so the UI thread ends before what it uses */
  E2E::Program program;

  /** The opener, as an InfoBox's access dialog is opened (UI thread). */
  void Open() {
    MainWindow *main = GetMainWindow();
    if (main == nullptr)
      return;

    CloseInfoBoxAccessDialog();

    auto widget = std::make_unique<TabWidget>();
    tabs = widget.get();
    widget->AddTab(std::make_unique<GrowingPage>(100, 100), "Set");
    widget->AddTab(std::make_unique<GrowingPage>(100, 220), "Vario");
    widget->AddTab(std::make_unique<GrowingPage>(100, 5000), "Setup");

    WidgetDialog d(*main, UIGlobals::GetDialogLook(), main->GetMapRect(),
                   "Vario", std::move(widget));
    dialog = &d;
    /* the tab bar's side follows the strip's shape: laid out in the
       strip, the tabs know their height */
    PlaceDialogAtBottom(d, *tabs);
    d.GetManagedWidget().Prepare();
    PlaceDialogAtBottom(d, *tabs);
    tabs->SetPageFlippedCallback([&d, this]{
      PlaceDialogAtBottom(d, *tabs);
    });
    SetInfoBoxAccessDialog(&d, 5);

    state.open = true;
    const int r = d.ShowModal();
    SetInfoBoxAccessDialog(nullptr, -1);
    dialog = nullptr;
    tabs = nullptr;
    state.open = false;
    state.result = r;
  }
};

struct Placement {
  PixelRect dialog, area, map;
  int frame = 0, margin = -1;
  unsigned tabs_height = 0, current = 0;
  PixelPoint tab_centres[3];
};

Placement
ReadPlacement(AccessDialogRun &run)
{
  Placement p;
  run.program.OnUI([&]{
    MainWindow *main = GetMainWindow();
    if (run.dialog == nullptr || main == nullptr || main->GetMap() == nullptr)
      return;
    p.dialog = run.dialog->GetPosition();
    p.area = main->GetMapRect();
    p.map = main->GetMap()->GetPosition();
    p.margin = main->GetMap()->GetBottomMargin();
    p.frame = int(run.dialog->GetHeight()) -
      int(run.dialog->GetClientAreaWindow().GetHeight());
    p.tabs_height = run.tabs->GetMaximumSize().height;
    p.current = run.tabs->GetCurrentIndex();
    const TabDisplay &display = run.tabs->GetDisplay();
    for (unsigned i = 0; i < 3; ++i)
      p.tab_centres[i] = Centre(InMain(display, display.GetTabRect(i)));
  });
  return p;
}

/** The margin of a dialog that covers the bottom of the map. */
int
CoveredHeight(const Placement &p)
{
  return p.map.bottom - std::max(p.dialog.top, p.map.top);
}

/* a settings page taller than the screen */

constexpr unsigned N_SETTINGS = 30;

class TallSettingsPage final : public RowFormWidget {
public:
  using RowFormWidget::RowFormWidget;

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    RowFormWidget::Prepare(parent, rc);
    for (unsigned i = 0; i < N_SETTINGS; ++i)
      AddBoolean("Setting", nullptr, i % 2 == 0);
  }
};

/* a tabbed dialog filling the dialog area */

class OptionPage final : public RowFormWidget {
public:
  using RowFormWidget::RowFormWidget;

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    RowFormWidget::Prepare(parent, rc);
    AddBoolean("Option", nullptr, true);
    AddBoolean("Other option", nullptr, false);
  }
};

struct TabbedRun {
  DialogState state;
  TabWidget *tabs = nullptr;
  /** two short pages and a tall one that scrolls */
  std::vector<WindowWidget *> pages;
  VScrollWidget *tall = nullptr;
  E2E::Program program;

  void Open() {
    MainWindow *main = GetMainWindow();
    if (main == nullptr)
      return;

    const DialogLook &look = UIGlobals::GetDialogLook();
    auto widget = std::make_unique<TabWidget>();
    tabs = widget.get();
    for (const char *caption : {"Time", "Units"}) {
      auto page = std::make_unique<OptionPage>(look);
      pages.push_back(page.get());
      widget->AddTab(std::move(page), caption);
    }
    auto page = std::make_unique<VScrollWidget>(
      look, std::make_unique<TallSettingsPage>(look), false);
    pages.push_back(page.get());
    tall = page.get();
    widget->AddTab(std::move(page), "Wind");

    WidgetDialog d(WidgetDialog::Full{}, *main, look, "Status",
                   std::move(widget));
    state.open = true;
    const int r = d.ShowModal();
    tabs = nullptr;
    tall = nullptr;
    pages.clear();
    state.open = false;
    state.result = r;
  }
};

/* an arrow pager of text pages */

std::string
LongText(unsigned page)
{
  std::string text;
  for (unsigned i = 0; i < 60; ++i)
    text += "Page " + std::to_string(page) + ", line " + std::to_string(i) +
      "\n";
  return text;
}

struct ArrowPagerRun {
  DialogState state;
  ArrowPagerWidget *pager = nullptr;
  std::vector<VScrollWidget *> pages;
  E2E::Program program;

  void Open() {
    MainWindow *main = GetMainWindow();
    if (main == nullptr)
      return;

    const DialogLook &look = UIGlobals::GetDialogLook();
    WidgetDialog d(WidgetDialog::Full{}, *main, look, "Checklist");
    auto widget = std::make_unique<ArrowPagerWidget>(
      look.button, [&d]{ d.SetModalResult(2); });
    pager = widget.get();
    std::vector<TextWidget *> texts;
    for (unsigned i = 0; i < 3; ++i) {
      auto text = std::make_unique<TextWidget>();
      texts.push_back(text.get());
      auto page = std::make_unique<VScrollWidget>(look, std::move(text), true);
      pages.push_back(page.get());
      widget->Add(std::move(page));
    }
    d.SetWidget(std::move(widget));
    /* the frames exist once the pager is prepared */
    d.GetManagedWidget().Prepare();
    for (unsigned i = 0; i < 3; ++i)
      texts[i]->SetText(LongText(i));

    state.open = true;
    const int r = d.ShowModal();
    pager = nullptr;
    pages.clear();
    state.open = false;
    state.result = r;
  }
};

struct ScrollingRun {
  DialogState state;
  WndForm *dialog = nullptr;
  VScrollWidget *scroll = nullptr;
  TallSettingsPage *page = nullptr;
  E2E::Program program;

  void Open() {
    MainWindow *main = GetMainWindow();
    if (main == nullptr)
      return;

    /* in place of the picker a tap opens: the choice flips */
    const decltype(DataFieldEditors::combo_picker)::Scoped picker{
      DataFieldEditors::combo_picker,
      [](const char *, DataField &df, const char *) {
        auto *b = dynamic_cast<DataFieldBoolean *>(&df);
        if (b == nullptr)
          return false;
        b->ModifyValue(!b->GetValue());
        return true;
      }};

    const DialogLook &look = UIGlobals::GetDialogLook();
    auto form = std::make_unique<TallSettingsPage>(look);
    page = form.get();
    auto widget = std::make_unique<VScrollWidget>(look, std::move(form),
                                                  false);
    scroll = widget.get();

    /* in the middle of the screen, with the map above and below it */
    const PixelSize size = main->GetSize();
    const PixelRect rc{0, int(size.height) / 4, int(size.width),
                       int(size.height) * 3 / 4};
    WidgetDialog d(*main, look, rc, "Settings", std::move(widget));
    d.AddButton("OK", 2);
    d.AddButton("Cancel", 3);
    dialog = &d;

    state.open = true;
    int r = -2;
    try {
      r = d.ShowModal();
    } catch (...) {
      /* the test sees -2 and no page */
    }
    dialog = nullptr;
    scroll = nullptr;
    page = nullptr;
    state.open = false;
    state.result = r;
  }

  /** Row @p i in the panel's coordinates (UI thread). */
  PixelRect RowInPanel(unsigned i) const {
    const Window &control = page->GetControl(i);
    PixelRect rc = control.GetPosition();
    rc.Offset(OriginOf(*control.GetParent()) - OriginOf(scroll->GetPanel()));
    return rc;
  }
};

} // namespace

TEST(ProgramAccessDialog, SitsAtTheBottomOfTheMapAndSetsItsMargin)
{
  for (const WindowSize &size : window_sizes) {
    SCOPED_TRACE(size.name);
    AccessDialogRun run;
    run.program.SetWindowSize(size.size);
    ASSERT_TRUE(run.program.Start()) << run.program.Log();
    ASSERT_TRUE(run.program.Post([&]{ run.Open(); }));
    ASSERT_TRUE(run.state.WaitOpen());

    /* the first page: as high as the tabs need, at the area's bottom */
    Placement p = ReadPlacement(run);
    ASSERT_GE(p.margin, 0) << "no dialog or no map";
    EXPECT_EQ(p.dialog.left, p.area.left);
    EXPECT_EQ(p.dialog.right, p.area.right);
    EXPECT_EQ(p.dialog.bottom, p.area.bottom);
    EXPECT_EQ(p.dialog.GetHeight(), int(p.tabs_height) + p.frame + 2);
    EXPECT_LT(p.dialog.GetHeight(), p.area.GetHeight());
    EXPECT_GT(p.margin, 0);
    EXPECT_EQ(p.margin, CoveredHeight(p));
    const int first_height = p.dialog.GetHeight();

    /* a tap on the second tab shows a taller page: placed again */
    Tap(run.program, p.tab_centres[1]);
    ASSERT_TRUE(E2E::Program::WaitFor([&]{
      p = ReadPlacement(run);
      return p.current == 1 && p.dialog.GetHeight() != first_height;
    }, 20s)) << "the page flip did not place the dialog again";
    EXPECT_EQ(p.dialog.bottom, p.area.bottom);
    EXPECT_GE(p.tabs_height, 220u);
    EXPECT_EQ(p.dialog.GetHeight(), int(p.tabs_height) + p.frame + 2);
    EXPECT_EQ(p.margin, CoveredHeight(p));

    /* a page taller than the area: the dialog fills it and hides the
       whole map */
    Tap(run.program, p.tab_centres[2]);
    ASSERT_TRUE(E2E::Program::WaitFor([&]{
      p = ReadPlacement(run);
      return p.current == 2;
    }, 20s));
    EXPECT_EQ(p.dialog, p.area);
    ASSERT_GE(p.map.top, p.area.top);
    ASSERT_LE(p.map.bottom, p.area.bottom);
    EXPECT_EQ(p.margin, p.map.GetHeight());

    /* another InfoBox's dialog replaces it; its own keeps it */
    bool closed_for_own = true;
    int margin_after_close = -1;
    ASSERT_TRUE(run.program.OnUI([&]{
      closed_for_own = CloseInfoBoxAccessDialogUnless(5);
      if (!closed_for_own && CloseInfoBoxAccessDialogUnless(6))
        margin_after_close = GetMainWindow()->GetMap()->GetBottomMargin();
    }));
    EXPECT_FALSE(closed_for_own);
    EXPECT_EQ(margin_after_close, 0);
    EXPECT_EQ(run.state.WaitResult(), 3);

    EXPECT_EQ(run.program.Stop(), 0);
  }
}

TEST(ProgramTabbedDialog, TapsKeysAndDrags)
{
  for (const WindowSize &size : window_sizes) {
    SCOPED_TRACE(size.name);
    TabbedRun run;
    run.program.SetWindowSize(size.size);
    ASSERT_TRUE(run.program.Start()) << run.program.Log();
    ASSERT_TRUE(run.program.Post([&]{ run.Open(); }));
    ASSERT_TRUE(run.state.WaitOpen());

    struct View {
      PixelRect display, page;
      bool vertical = false, display_focused = false, page_focused = false;
      unsigned current = 99;
      PixelPoint tabs[3];
    };
    const auto read = [&]{
      View v;
      run.program.OnUI([&]{
        if (run.tabs == nullptr)
          return;
        const TabDisplay &display = run.tabs->GetDisplay();
        v.display = InMain(display, display.GetClientRect());
        v.current = run.tabs->GetCurrentIndex();
        const Window &page = run.pages[v.current]->GetWindow();
        v.page = InMain(page, page.GetClientRect());
        v.vertical = display.IsVertical();
        v.display_focused = display.HasFocus();
        v.page_focused = run.pages[v.current]->HasFocus();
        for (unsigned i = 0; i < 3; ++i)
          v.tabs[i] = Centre(InMain(display, display.GetTabRect(i)));
      });
      return v;
    };

    View v = read();
    ASSERT_EQ(v.current, 0u);
    if (size.size.width < size.size.height) {
      /* a bar along the top, the pages below it */
      EXPECT_FALSE(v.vertical);
      EXPECT_LE(v.display.bottom, v.page.top);
      EXPECT_EQ(v.display.left, v.page.left);
    } else {
      /* a column at the left, the pages to its right */
      EXPECT_TRUE(v.vertical);
      EXPECT_LE(v.display.right, v.page.left);
      EXPECT_EQ(v.display.top, v.page.top);
    }

    /* a tap on a tab shows its page and gives it the focus */
    Tap(run.program, v.tabs[2]);
    ASSERT_TRUE(E2E::Program::WaitFor([&]{
      v = read();
      return v.current == 2;
    }, 20s));
    EXPECT_TRUE(v.page_focused);

    /* a tap on the current tab leaves the focus on the bar, whose
       arrow keys turn the pages, wrapping at the ends */
    Tap(run.program, v.tabs[2]);
    ASSERT_TRUE(E2E::Program::WaitFor([&]{
      return read().display_focused;
    }, 20s));
    run.program.Key(SDLK_RIGHT);
    ASSERT_TRUE(E2E::Program::WaitFor([&]{ return read().current == 0; }, 20s));
    run.program.Key(SDLK_RIGHT);
    ASSERT_TRUE(E2E::Program::WaitFor([&]{ return read().current == 1; }, 20s));
    run.program.Key(SDLK_LEFT);
    run.program.Key(SDLK_LEFT);
    ASSERT_TRUE(E2E::Program::WaitFor([&]{ return read().current == 2; }, 20s));
    EXPECT_TRUE(read().display_focused);

    /* the tall page scrolls when dragged */
    v = read();
    const int x = (v.page.left + v.page.right) / 2;
    Drag(run.program, {x, v.page.bottom - 10}, {x, v.page.bottom - 110});
    EXPECT_GT(Settled<int>(run.program, [&]{
      return run.tall != nullptr ? run.tall->GetPanel().GetOrigin() : -1;
    }), 50);

    run.program.Key(SDLK_ESCAPE);
    EXPECT_EQ(run.state.WaitResult(), 3);
    EXPECT_EQ(run.program.Stop(), 0);
  }
}

TEST(ProgramArrowPagerDialog, ButtonsKeysAndSwipes)
{
  for (const WindowSize &size : window_sizes) {
    SCOPED_TRACE(size.name);
    ArrowPagerRun run;
    run.program.SetWindowSize(size.size);
    ASSERT_TRUE(run.program.Start()) << run.program.Log();
    ASSERT_TRUE(run.program.Post([&]{ run.Open(); }));
    ASSERT_TRUE(run.state.WaitOpen());

    struct View {
      unsigned current = 99;
      bool previous_enabled = false, previous_focused = false;
      bool next_focused = false, close_focused = false, page_focused = false;
      int origin = -1;
      PixelRect page;
      PixelPoint previous, next, close;
    };
    const auto read = [&]{
      View v;
      run.program.OnUI([&]{
        ArrowPagerWidget *p = run.pager;
        if (p == nullptr)
          return;
        v.current = p->GetCurrentIndex();
        v.previous_enabled = p->GetPreviousButton().IsEnabled();
        v.previous_focused = p->GetPreviousButton().HasFocus();
        v.next_focused = p->GetNextButton().HasFocus();
        v.close_focused = p->GetCloseButton().HasFocus();
        const VScrollPanel &panel = run.pages[v.current]->GetPanel();
        v.page_focused = run.pages[v.current]->HasFocus();
        v.origin = panel.GetOrigin();
        v.page = InMain(panel, panel.GetContentRect());
        const auto centre = [](const Window &w) {
          return Centre(InMain(w, w.GetClientRect()));
        };
        v.previous = centre(p->GetPreviousButton());
        v.next = centre(p->GetNextButton());
        v.close = centre(p->GetCloseButton());
      });
      return v;
    };
    const auto wait_page = [&](unsigned i) {
      return E2E::Program::WaitFor([&]{ return read().current == i; }, 20s);
    };

    /* "<" is off on the first page: ">" has the focus */
    View v = read();
    ASSERT_EQ(v.current, 0u);
    EXPECT_FALSE(v.previous_enabled);
    EXPECT_TRUE(v.next_focused);
    if (size.size.width < size.size.height)
      /* the buttons in a row below the pages */
      EXPECT_LE(v.page.bottom, v.close.y);
    else
      /* in a column at their left */
      EXPECT_LE(v.close.x, v.page.left);

    /* Right turns the page; a tap on ">" too */
    run.program.Key(SDLK_RIGHT);
    ASSERT_TRUE(wait_page(1));
    Tap(run.program, read().next);
    ASSERT_TRUE(wait_page(2));

    /* horizontal swipes over the text: left goes back, right on, both
       wrapping; a vertical drag scrolls the text instead */
    v = read();
    const int y = (v.page.top + v.page.bottom) / 2;
    const int left = v.page.left + v.page.GetWidth() / 5;
    const int right = v.page.right - v.page.GetWidth() / 5;
    PixelSize frame_size;
    EXPECT_EQ(CountTrailPixels(run.program.ReadFrame(frame_size), frame_size,
                               v.page), 0u);

    /* while the finger is down the trail shows; the page turns only
       after the release */
    Drag(run.program, {right, y}, {left, y}, false);
    EXPECT_GT(CountTrailPixels(run.program.ReadFrame(frame_size), frame_size,
                               v.page), 100u) << "no trail";
    EXPECT_EQ(read().current, 2u);
    PushMouse(SDL_MOUSEBUTTONUP, {left, y});
    ASSERT_TRUE(wait_page(1)) << "left swipe";
    Drag(run.program, {left, y}, {right, y});
    ASSERT_TRUE(wait_page(2)) << "right swipe";
    Drag(run.program, {left, y}, {right, y});
    ASSERT_TRUE(wait_page(0)) << "right swipe on the last page";
    Drag(run.program, {right, y}, {left, y});
    ASSERT_TRUE(wait_page(2)) << "left swipe on the first page";

    const int x = (v.page.left + v.page.right) / 2;
    Drag(run.program, {x, v.page.bottom - 20}, {x, v.page.top + 20});
    EXPECT_GT(Settled<int>(run.program, [&]{
      return run.pages[2]->GetPanel().GetOrigin();
    }), 0) << "the drag did not scroll";
    EXPECT_EQ(read().current, 2u);

    /* Down and Up cycle the focus through the page and the buttons */
    Tap(run.program, read().previous);
    ASSERT_TRUE(wait_page(1));
    ASSERT_TRUE(E2E::Program::WaitFor([&]{
      v = read();
      return v.previous_focused;
    }, 20s));
    ASSERT_EQ(v.origin, 0);
    run.program.Key(SDLK_DOWN);   /* "<" -> ">" */
    run.program.Key(SDLK_DOWN);   /* ">" -> close */
    ASSERT_TRUE(E2E::Program::WaitFor([&]{ return read().close_focused; }, 20s));
    run.program.Key(SDLK_DOWN);   /* close -> the page, one line down */
    ASSERT_TRUE(E2E::Program::WaitFor([&]{
      v = read();
      return v.page_focused && v.origin > 0;
    }, 20s)) << "the page did not take the focus and scroll";
    run.program.Key(SDLK_HOME);
    ASSERT_TRUE(E2E::Program::WaitFor([&]{ return read().origin == 0; }, 20s));
    run.program.Key(SDLK_UP);     /* at the top: on to close */
    ASSERT_TRUE(E2E::Program::WaitFor([&]{ return read().close_focused; }, 20s));
    run.program.Key(SDLK_UP);     /* close -> ">" */
    ASSERT_TRUE(E2E::Program::WaitFor([&]{ return read().next_focused; }, 20s));

    /* the close button ends the dialog */
    Tap(run.program, read().close);
    EXPECT_EQ(run.state.WaitResult(), 2);
    EXPECT_EQ(run.program.Stop(), 0);
  }
}

TEST(ProgramScrollingPage, KeysTapsAndDragsOnATallSettingsPage)
{
  for (const WindowSize &size : window_sizes) {
    SCOPED_TRACE(size.name);
    ScrollingRun run;
    run.program.SetWindowSize(size.size);
    ASSERT_TRUE(run.program.Start()) << run.program.Log();
    ASSERT_TRUE(run.program.Post([&]{ run.Open(); }));
    ASSERT_TRUE(run.state.WaitOpen());

    struct View {
      PixelRect panel, dialog;
      unsigned virtual_height = 0;
      bool bar = false;
      int focused = -1;
      std::vector<std::string> texts;
    };
    const auto read = [&]{
      View v;
      run.program.OnUI([&]{
        if (run.scroll == nullptr)
          return;
        const VScrollPanel &panel = run.scroll->GetPanel();
        v.panel = InMain(panel, panel.GetClientRect());
        v.dialog = run.dialog->GetPosition();
        v.virtual_height = panel.GetVirtualHeight();
        v.bar = panel.IsScrollBarShown();
        for (unsigned i = 0; i < N_SETTINGS; ++i) {
          v.texts.emplace_back(run.page->GetControl(i).GetText());
          if (run.page->GetControl(i).HasFocus())
            v.focused = int(i);
        }
      });
      return v;
    };
    const auto origin = [&]{
      return Settled<int>(run.program, [&]{
        return run.scroll->GetPanel().GetOrigin();
      });
    };
    const auto row = [&](unsigned i) {
      PixelRect rc;
      run.program.OnUI([&]{ rc = run.RowInPanel(i); });
      return rc;
    };

    View v = read();
    ASSERT_TRUE(v.bar) << "the page fits the screen: " << v.virtual_height
                       << " in " << v.panel.GetHeight();
    EXPECT_GT(v.virtual_height, unsigned(v.panel.GetHeight()));
    const std::vector<std::string> loaded = v.texts;
    EXPECT_EQ(v.focused, 0);

    /* the map behind draws itself (its scale, the hint of an empty data
       folder) once its warm-up is over: the frame to compare with comes
       after that */
    ASSERT_TRUE(E2E::Program::WaitFor([&]{
      bool warm = false;
      run.program.OnUI([&]{
        if (auto *main = GetMainWindow(); main != nullptr && main->GetMap() != nullptr)
          warm = !main->GetMap()->IsWarmingUp();
      });
      return warm;
    }));
    PixelSize frame_size;
    const std::vector<std::uint8_t> before = run.program.ReadFrame(frame_size);

    /* a drag that starts on a row scrolls and does not change the row */
    const int x = (v.panel.left + v.panel.right) / 2;
    const int distance = v.panel.GetHeight() / 3;
    const PixelPoint press{x, v.panel.bottom - 10};
    Drag(run.program, press, {x, press.y - distance});
    const int max_origin = int(v.virtual_height) - v.panel.GetHeight();
    EXPECT_GE(origin(), std::min(distance - 2, max_origin));
    EXPECT_EQ(read().texts, loaded) << "the drag changed a row";

    /* the rows scrolled off the panel do not show over the map above
       the dialog */
    const std::vector<std::uint8_t> after = run.program.ReadFrame(frame_size);
    ASSERT_EQ(after.size(), before.size());
    unsigned differing = 0;
    for (int py = v.dialog.top - 12; py < v.dialog.top - 2; ++py)
      for (int px = v.dialog.left; px < v.dialog.right; ++px) {
        const std::size_t i = (std::size_t(py) * frame_size.width + px) * 3;
        if (before[i] != after[i] || before[i + 1] != after[i + 1] ||
            before[i + 2] != after[i + 2])
          ++differing;
      }
    EXPECT_EQ(differing, 0u) << "the rows were drawn outside the dialog";

    /* a tap on a visible row edits it */
    unsigned tapped = 0;
    for (unsigned i = 0; i < N_SETTINGS; ++i) {
      const PixelRect rc = row(i);
      if (rc.top >= 0 && rc.bottom <= v.panel.GetHeight()) {
        tapped = i;
        break;
      }
    }
    const PixelRect tapped_rc = row(tapped);
    Tap(run.program, {x, v.panel.top + (tapped_rc.top + tapped_rc.bottom) / 2});
    ASSERT_TRUE(E2E::Program::WaitFor([&]{
      return read().texts[tapped] != loaded[tapped];
    }, 20s)) << "the tap did not reach row " << tapped;

    /* Down moves the focus to the last row; the panel follows it to
       the bottom edge */
    const int from = read().focused;
    ASSERT_GE(from, 0);
    for (int i = from; i < int(N_SETTINGS) - 1; ++i)
      run.program.Key(SDLK_DOWN);
    ASSERT_TRUE(E2E::Program::WaitFor([&]{
      return read().focused == int(N_SETTINGS) - 1;
    }, 20s));
    const int final_origin = origin();
    const PixelRect last = row(N_SETTINGS - 1);
    SCOPED_TRACE(testing::Message() << "origin " << final_origin << " of "
                 << v.virtual_height << " in " << v.panel.GetHeight());
    EXPECT_GE(last.top, 0);
    EXPECT_LE(last.bottom, v.panel.GetHeight());
    EXPECT_GE(last.bottom, v.panel.GetHeight() - 2 * last.GetHeight());

    run.program.Key(SDLK_ESCAPE);
    EXPECT_EQ(run.state.WaitResult(), 3);
    EXPECT_EQ(run.program.Stop(), 0);
  }
}
