#include "Shell/MainWindow.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "Shell/Components.hpp"
#include "Shell/InputFlavour.hpp"
#include "Shell/Input/InputEvents.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Shell/Input/MenuBar.hpp"
#include "Shell/PopupMessage.hpp"
#include "Shell/BackendAccess.hpp"
#include "Shell/Startup.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "Shell/MainLayout.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "InfoBoxes/InfoBoxesHooks.hpp"
#include "InfoBoxes/InfoBoxLayout.hpp"
#include "InfoBoxes/InfoBoxManager.hpp"
#include "InfoBoxes/InfoBoxWindow.hpp"
#include "Toolkit/Canvas/Display.hpp"
#include "Toolkit/Window/EventLoop.hpp"
#include "Toolkit/Window/EventQueue.hpp"
#include "Toolkit/Window/PaintWindow.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <thread>

[[maybe_unused]] static std::ostream &
operator<<(std::ostream &os, const PixelRect &rc)
{
  return os << '{' << rc.left << ',' << rc.top << ',' << rc.right << ','
            << rc.bottom << '}';
}

namespace {

/** A widget that says when it is deleted. */
struct TrackedWidget final : NullWidget {
  bool &deleted;
  unsigned min_height;

  TrackedWidget(bool &_deleted, unsigned _min_height = 0) noexcept
    :deleted(_deleted), min_height(_min_height) {}

  ~TrackedWidget() noexcept override {
    deleted = true;
  }

  PixelSize GetMinimumSize() const noexcept override {
    return {0, min_height};
  }

  PixelRect shown_at{};
  bool visible = false;

  void Show(const PixelRect &rc) override {
    shown_at = rc;
    visible = true;
  }
  void Hide() noexcept override { visible = false; }
};

/** The program's main window, built as the start-up builds it. */
struct Fixture {
  std::unique_ptr<UI::Display> own_display;
  std::unique_ptr<MainWindow> window;

  explicit Fixture(PixelSize size, bool configured = true)
    :own_display(std::make_unique<UI::Display>()) {
    Build(*own_display, size, configured);
  }

  /* one display for several windows: SDL and the X server are set up
     once */
  Fixture(UI::Display &display, PixelSize size, bool configured = true) {
    Build(display, size, configured);
  }

  void Build(UI::Display &display, PixelSize size, bool configured) {
    GetUISettings().SetDefaults();
    window = std::make_unique<MainWindow>(display);
    SetMainWindow(window.get());
    TopWindowStyle style;
    window->Create("Zeplor", size, style);
    window->Initialise();
    if (configured)
      window->InitialiseConfigured();
  }

  ~Fixture() {
    window->StopTimer();
    window->Deinitialise();
    SetMainWindow(nullptr);
    window->Destroy();
    window.reset();
  }

  /** Runs what is queued now. */
  void Drain() {
    auto &queue = *EventQueue::GetInstance();
    UI::EventLoop loop(queue, window.get());
    SDL_Event event;
    while (queue.Poll(event))
      loop.Dispatch(event);
  }

  /** Runs the event loop for @p d of real time. */
  void RunFor(std::chrono::milliseconds d) {
    const auto end = std::chrono::steady_clock::now() + d;
    while (std::chrono::steady_clock::now() < end) {
      Drain();
      std::this_thread::sleep_for(std::chrono::milliseconds{5});
    }
  }
};

} // namespace

TEST(MainWindow, InfoBoxGeometryAroundTheMap)
{
  UI::Display display;
  for (const PixelSize size : {PixelSize{640, 480}, PixelSize{480, 640},
                               PixelSize{320, 240}}) {
    SCOPED_TRACE(testing::Message() << size.width << 'x' << size.height);
    Fixture f(display, size);
    MainWindow &w = *f.window;

    const PixelRect client = w.GetClientRect();
    const auto expected =
      InfoBoxLayout::CalculateForArea(client, InfoBoxManager::GetGeometryInEffect());
    ASSERT_GT(expected.count, 0u);

    /* read back from the window tree */
    for (unsigned i = 0; i < expected.count; ++i) {
      const InfoBoxWindow *box = InfoBoxManager::GetInfoBox(i);
      ASSERT_NE(box, nullptr) << i;
      EXPECT_TRUE(box->IsVisible()) << i;
      EXPECT_EQ(box->GetPosition(), expected.positions[i]) << i;
    }
    EXPECT_EQ(InfoBoxManager::GetInfoBox(expected.count), nullptr);

    const PaintWindow *map = w.GetMapIfActive();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->IsVisible());
    EXPECT_EQ(map->GetPosition(), expected.remaining);
    EXPECT_EQ(w.GetMainRect(), expected.remaining);
  }
}

TEST(MainWindow, StripsFullScreenAndSuspension)
{
  Fixture f({640, 480});
  MainWindow &w = *f.window;
  const PixelRect area = w.GetMapAreaRect();
  const int third = area.GetHeight() / 3;

  /* suspended: the layout waits for the last Resume */
  w.Suspend();
  w.Suspend();
  bool deleted = false;
  w.SetBottomWidget(std::make_unique<TrackedWidget>(deleted));
  EXPECT_EQ(w.GetMapIfActive()->GetPosition(), area);
  w.Resume();
  EXPECT_EQ(w.GetMapIfActive()->GetPosition(), area);
  w.Resume();
  EXPECT_EQ(w.GetMapIfActive()->GetPosition(),
            (PixelRect{area.left, area.top, area.right,
                       area.bottom - third - 2}));

  /* full screen: no InfoBoxes, the map over the client area */
  w.SetFullScreen(true);
  EXPECT_FALSE(InfoBoxManager::GetInfoBox(0)->IsVisible());
  const PixelRect client = w.GetClientRect();
  EXPECT_EQ(w.GetMapIfActive()->GetPosition(),
            (PixelRect{0, 0, client.right, client.bottom - client.bottom / 3 - 2}));
  w.SetFullScreen(false);
  EXPECT_TRUE(InfoBoxManager::GetInfoBox(0)->IsVisible());

  w.KillBottomWidget();
  EXPECT_TRUE(deleted);
  w.ArrangeMap();
  EXPECT_EQ(w.GetMapIfActive()->GetPosition(), area);
}

TEST(MainWindow, WidgetBeforeTheMapIsDeleted)
{
  Fixture f({640, 480}, false);
  MainWindow &w = *f.window;
  EXPECT_FALSE(w.HasMap());

  bool top = false, bottom = false, floating = false, full = false;
  w.SetTopWidget(std::make_unique<TrackedWidget>(top));
  w.SetBottomWidget(std::make_unique<TrackedWidget>(bottom));
  w.SetFloatingWidget(std::make_unique<TrackedWidget>(floating));
  w.SetWidget(std::make_unique<TrackedWidget>(full));
  EXPECT_TRUE(top && bottom && floating && full);
  EXPECT_EQ(w.GetBottomWidget(), nullptr);
  EXPECT_EQ(w.GetWidget(), nullptr);
}

TEST(MainWindow, NotificationsCoalesce)
{
  Fixture f({640, 480});
  MainWindow &w = *f.window;
  f.Drain();

  /* each refresh of the InfoBoxes asks whether it is held back */
  unsigned refreshes = 0;
  Hook<bool()>::Scoped count{InfoBoxHooks::is_display_suppressed, [&] {
    ++refreshes;
    return false;
  }};

  for (unsigned i = 0; i < 10; ++i)
    w.PostRefreshInfoBoxes();
  f.Drain();
  EXPECT_EQ(refreshes, 1u);

  /* a GPS notification without a location refreshes them as well */
  refreshes = 0;
  w.SendGPSUpdate();
  w.SendGPSUpdate();
  f.Drain();
  EXPECT_EQ(refreshes, 1u);
}

TEST(MainWindow, RestorePageBeforeFullScreenPageDoesNothing)
{
  Fixture f({640, 480});
  MainWindow &w = *f.window;

  w.PostRestorePage();
  bool deleted = false;
  w.SetWidget(std::make_unique<TrackedWidget>(deleted));
  EXPECT_EQ(w.GetMapIfActive(), nullptr);

  f.Drain();
  EXPECT_FALSE(deleted);
  EXPECT_NE(w.GetWidget(), nullptr);

  w.ActivateMap();
  EXPECT_TRUE(deleted);
  EXPECT_NE(w.GetMapIfActive(), nullptr);
}

TEST(MainWindow, FirstTickOpensDevices)
{
  Fixture f({640, 480});
  unsigned opened = 0;
  Hook<void()>::Scoped hook{open_all_devices, [&] { ++opened; }};

  f.window->StartTimer();
  f.RunFor(std::chrono::milliseconds{1300});
  EXPECT_EQ(opened, 1u);
}

TEST(MainWindow, NewStatusMessageCountsAsUserActivity)
{
  Fixture f({640, 480});
  GetUISettings().popup_message_position = PopupMessage::CENTER;
  f.window->StartTimer();

  /* ticks without input or messages: idle (the window's own first
     events may come late on a busy machine) */
  const auto settle_end = std::chrono::steady_clock::now() + std::chrono::seconds{10};
  while (!IsUserIdle(1000) && std::chrono::steady_clock::now() < settle_end)
    f.RunFor(std::chrono::milliseconds{100});
  ASSERT_TRUE(IsUserIdle(1000));

  /* the next tick shows the message and restarts the idle clock */
  AddStatusMessage("Task start");
  const auto show_end = std::chrono::steady_clock::now() + std::chrono::seconds{10};
  while (f.window->GetPopupMessage()->GetRenderedText() != "Task start" &&
         std::chrono::steady_clock::now() < show_end)
    f.RunFor(std::chrono::milliseconds{20});
  EXPECT_EQ(f.window->GetPopupMessage()->GetRenderedText(), "Task start");
  EXPECT_FALSE(IsUserIdle(700));
}

TEST(MainWindow, DoubleClickOpensMenu)
{
  Fixture f({640, 480});
  unsigned menus = 0;
  Hook<void()>::Scoped hook{InputEvents::show_menu, [&] { ++menus; }};
  f.Drain();

  const PixelRect map = f.window->GetMapIfActive()->GetPosition();
  const int x = (map.left + map.right) / 2, y = (map.top + map.bottom) / 2;
  for (unsigned i = 0; i < 2; ++i) {
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    event.button.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    SDL_PushEvent(&event);
    event.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&event);
  }
  f.Drain();
  EXPECT_EQ(menus, 1u);
}

TEST(MainWindow, StatusMessagesEndWithTheWindow)
{
  std::vector<std::string> logged;
  TestSeam<void(const char *, const char *)>::Scoped log{
    StatusMessageTarget::log_message,
    [&](const char *text, const char *) { logged.emplace_back(text); }};

  {
    Fixture f({640, 480});
    PopupMessage *popup = f.window->GetPopupMessage();
    ASSERT_NE(popup, nullptr);

    GetUISettings().popup_message_position = PopupMessage::CENTER;
    AddStatusMessage("Task start");
    EXPECT_TRUE(popup->Render());
    EXPECT_EQ(popup->GetRenderedText(), "Task start");
    EXPECT_TRUE(popup->IsVisible());

    /* the box lies centred in the main rect, 90 % wide */
    const PixelRect main = f.window->GetMainRect();
    const PixelRect box = popup->GetPosition();
    EXPECT_EQ(box.GetWidth(), main.GetWidth() * 9 / 10);
    EXPECT_EQ(box.left, (main.left + main.right) / 2 - box.GetWidth() / 2);
    EXPECT_TRUE(logged.empty());

    /* a press on the box ends the message at the next render */
    popup->Acknowledge(0);
    EXPECT_TRUE(popup->Render());
    EXPECT_FALSE(popup->IsVisible());

    /* shutdown takes the pop-up away before the window goes */
    f.window->Deinitialise();
    EXPECT_EQ(f.window->GetPopupMessage(), nullptr);
    AddStatusMessage("Logger ok");
  }

  AddStatusMessage("Logger off");
  EXPECT_EQ(logged, (std::vector<std::string>{"Logger ok", "Logger off"}));
}

TEST(MainWindow, TrafficGaugeFollowsTargets)
{
  Fixture f({640, 480});
  MainWindow &w = *f.window;

  bool deleted = false;
  TrackedWidget *gauge = nullptr;
  unsigned made = 0;
  Hook<std::unique_ptr<Widget>(unsigned)>::Scoped hook{create_floating_gauge,
    [&](unsigned kind) -> std::unique_ptr<Widget> {
      EXPECT_EQ(kind, 1u);
      ++made;
      auto g = std::make_unique<TrackedWidget>(deleted);
      gauge = g.get();
      return g;
    }};

  GetUISettings().traffic.enable_gauge = true;
  GetUISettings().traffic.gauge_location = 0;
  auto &traffic = GetUIBlackboard().SetBasic().flarm.traffic;
  traffic.Clear();
  FlarmTraffic *target = traffic.AllocateTraffic();
  *target = FlarmTraffic{};
  target->distance = 1500;

  w.UpdateGauges();
  ASSERT_NE(gauge, nullptr);
  EXPECT_TRUE(gauge->visible);
  const auto &layout = InfoBoxManager::GetLayout();
  const PixelRect main = w.GetMainRect();
  EXPECT_EQ(gauge->shown_at.GetWidth(),
            int(MainLayout::GetGaugeSize(main, layout.control_width,
                                         layout.control_height)));

  /* the pilot hides it; it stays hidden until an alarm */
  w.ToggleSuppressTrafficGauge();
  w.UpdateGauges();
  EXPECT_FALSE(gauge->visible);

  /* far targets only: hidden, created once */
  w.ToggleSuppressTrafficGauge();
  target->distance = 5000;
  w.UpdateGauges();
  EXPECT_FALSE(gauge->visible);
  EXPECT_EQ(made, 1u);

  traffic.Clear();
  w.Deinitialise();
  EXPECT_TRUE(deleted);
}

/* A new window lies below its siblings: the gauge shown over the map
   must be brought above it, or the pilot never sees it. */
TEST(MainWindow, TrafficGaugeLiesAboveTheMap)
{
  Fixture f({640, 480});
  MainWindow &w = *f.window;
  ASSERT_NE(w.GetMap(), nullptr);

  struct Plain final : PaintWindow {
    void OnPaint(Canvas &) override {}
  };
  struct Gauge final : WindowWidget {
    Window *&made;
    explicit Gauge(Window *&_made) noexcept :made(_made) {}
    void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
      auto window = std::make_unique<Plain>();
      WindowStyle style;
      style.Hide();
      window->Create(&parent, rc, style);
      made = window.get();
      SetWindow(std::move(window));
    }
  };
  Window *made = nullptr;
  Hook<std::unique_ptr<Widget>(unsigned)>::Scoped hook{create_floating_gauge,
    [&](unsigned) -> std::unique_ptr<Widget> {
      return std::make_unique<Gauge>(made);
    }};

  GetUISettings().traffic.enable_gauge = true;
  auto &traffic = GetUIBlackboard().SetBasic().flarm.traffic;
  traffic.Clear();
  FlarmTraffic *target = traffic.AllocateTraffic();
  *target = FlarmTraffic{};
  target->distance = 1500;

  w.UpdateGauges();
  ASSERT_NE(made, nullptr);
  ASSERT_TRUE(made->IsVisible());
  const PixelRect rc = made->GetPosition();
  const PixelPoint centre{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  EXPECT_TRUE(w.GetMap()->GetPosition().Contains(centre));
  EXPECT_EQ(w.ChildAt(centre), made);

  traffic.Clear();
  w.UpdateGauges();
  EXPECT_FALSE(made->IsVisible());
}

TEST(MainWindow, MenuBarShowsTheModesMenu)
{
  Fixture f({800, 480});
  InputEvents::Reset();
  InputConfig &config = InputEvents::GetConfig();
  config.Clear();
  {
    const unsigned status = config.AppendEvent(
      InputEvents::FindEventHandler("StatusMessage"), "pressed", 0);
    config.menus[3].Add(5, "Press", status);
    /* a label without an event: shown, but disabled */
    config.menus[3].Add(6, "Nothing", 0);
    config.menus[3].Add(7, " hidden", status);
  }

  std::vector<std::string> messages;
  Hook<void(const char *, const char *)>::Scoped status{add_status_message,
    [&](const char *text, const char *) { messages.emplace_back(text); }};
  program_started = true;

  InputEvents::ShowMenu();
  f.Drain();

  const MenuBar &bar = *f.window->GetMenuBar();
  const auto &press = bar.GetButton(5), &nothing = bar.GetButton(6);
  EXPECT_TRUE(press.IsVisible());
  EXPECT_TRUE(press.IsEnabled());
  EXPECT_EQ(press.GetPosition(),
            GetMenuButtonRect(5, f.window->GetInfoBoxAreaRect(),
                              GetMenuButtonMaxRowHeight()));
  EXPECT_TRUE(nothing.IsVisible());
  EXPECT_FALSE(nothing.IsEnabled());
  EXPECT_FALSE(bar.GetButton(7).IsVisible());
  EXPECT_FALSE(bar.GetButton(1).IsVisible());

  /* a press on the button without an event does nothing */
  const_cast<MenuBar::MenuButton &>(nothing).Click();
  EXPECT_TRUE(messages.empty());
  const_cast<MenuBar::MenuButton &>(press).Click();
  EXPECT_EQ(messages, (std::vector<std::string>{"pressed"}));

  /* back to "default": its empty menu hides the buttons */
  InputEvents::SetDefaultMode();
  EXPECT_FALSE(press.IsVisible());

  program_started = false;
  InputEvents::Reset();
  config.Clear();
}
