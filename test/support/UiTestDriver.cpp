#include "UiTestDriver.hpp"
#include "Toolkit/Canvas/Display.hpp"
#include "Toolkit/Text/FontFiles.hpp"
#include "Toolkit/Window/EventLoop.hpp"
#include "Toolkit/Window/ModalForm.hpp"
#include "Toolkit/Window/Screen.hpp"

#include <SDL_touch.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace UiTest {

MainWindow::MainWindow(PixelSize size)
  :paint(false)
{
  SetScreen(std::make_unique<UI::Screen>(size));
  Window::Create(nullptr, PixelRect{size});
}

MainWindow::MainWindow(const char *title, PixelSize size)
  :paint(true)
{
  UI::TopWindow::Create(title, size);
}

MainWindow::~MainWindow() noexcept
{
  Destroy();
}

void
MainWindow::OnPaint(Canvas &canvas)
{
  if (paint)
    UI::SingleWindow::OnPaint(canvas);
}

const DialogLook &
GetTestDialogLook()
{
  static DialogLook *look = [] {
    InitialiseFonts();
    auto *l = new DialogLook();
    const char *regular =
      "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf";
    const char *bold =
      "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";
    l->text_font.LoadFile(Path(regular), 14);
    l->small_font.LoadFile(Path(regular), 11);
    l->bold_small_font.LoadFile(Path(bold), 11);
    l->bold_font.LoadFile(Path(bold), 14);
    l->large_font.LoadFile(Path(bold), 17);
    l->caption.font.LoadFile(Path(bold), 18);
    l->background_color = Color(226, 220, 190);
    l->text_color = COLOR_BLACK;
    l->button.Initialise(l->bold_font, false);
    return l;
  }();
  return *look;
}

/** Where the last driver's clock stood when it went. */
static UI::TimePoint last_driver_time{};

Driver::Driver(const Options &options)
  /* never before an earlier driver's time, which a global of the
     product may still hold */
  :start(std::max(UI::Clock::now(), last_driver_time)),
   queue([this]{ return start + offset; }),
   main(options.display
        ? std::make_unique<MainWindow>("Zeplor test", options.size)
        : std::make_unique<MainWindow>(options.size)),
   main_hook(get_main_window, [this]{ return main.get(); }),
   look_hook(get_dialog_look,
             [this]() -> const DialogLook & { return GetLook(); }),
   mode_hook(get_input_mode, [this]{ return touch ? 1u : 0u; }),
   touch(options.touch), custom_look(options.look)
{
  if (custom_look == nullptr && options.display) {
    InitialiseFonts();
    display_look.emplace();
    display_look->Initialise(false);
  }
}

Driver::~Driver() noexcept
{
  last_driver_time = start + offset;

  /* the look's textures go while the GL context is still there */
  display_look.reset();
  main.reset();
}

const DialogLook &
Driver::GetLook() const
{
  if (custom_look != nullptr)
    return *custom_look;
  return display_look ? *display_look : GetTestDialogLook();
}

void
Driver::Push(const SDL_Event &event)
{
  SDL_Event copy = event;
  if (SDL_PushEvent(&copy) != 1)
    throw std::runtime_error(std::string("SDL_PushEvent() failed: ") +
                             SDL_GetError());
}

static SDL_Event
MakeKeyEvent(Uint32 type, unsigned key_code, uint16_t modifiers) noexcept
{
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = SDL_Keycode(key_code);
  e.key.keysym.mod = modifiers;
  return e;
}

void
Driver::KeyDown(unsigned key_code, uint16_t modifiers)
{
  Push(MakeKeyEvent(SDL_KEYDOWN, key_code, modifiers));
}

void
Driver::KeyUp(unsigned key_code, uint16_t modifiers)
{
  Push(MakeKeyEvent(SDL_KEYUP, key_code, modifiers));
}

void
Driver::Key(unsigned key_code, uint16_t modifiers)
{
  KeyDown(key_code, modifiers);
  KeyUp(key_code, modifiers);
}

void
Driver::Text(std::string_view utf8)
{
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  const std::size_t n = std::min(utf8.size(), sizeof(e.text.text) - 1);
  std::memcpy(e.text.text, utf8.data(), n);
  Push(e);
}

void
Driver::PushMouse(Uint32 type, PixelPoint p, bool touch_mouse)
{
  SDL_Event e{};
  e.type = type;
  const Uint32 which = touch_mouse ? SDL_TOUCH_MOUSEID : 0;
  if (type == SDL_MOUSEMOTION) {
    e.motion.which = which;
    e.motion.x = p.x;
    e.motion.y = p.y;
  } else {
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = p.x;
    e.button.y = p.y;
  }
  Push(e);
}

void
Driver::MouseDown(PixelPoint p, bool touch_mouse)
{
  PushMouse(SDL_MOUSEBUTTONDOWN, p, touch_mouse);
}

void
Driver::MouseMove(PixelPoint p, bool touch_mouse)
{
  PushMouse(SDL_MOUSEMOTION, p, touch_mouse);
}

void
Driver::MouseUp(PixelPoint p, bool touch_mouse)
{
  PushMouse(SDL_MOUSEBUTTONUP, p, touch_mouse);
}

void
Driver::Click(PixelPoint p, bool touch_mouse)
{
  MouseDown(p, touch_mouse);
  MouseUp(p, touch_mouse);
}

PixelPoint
Driver::CentreOf(const Window &w) const noexcept
{
  PixelPoint p{int(w.GetWidth()) / 2, int(w.GetHeight()) / 2};
  for (const Window *i = &w; i != nullptr && i != main.get();
       i = i->GetParent())
    p += i->GetTopLeft();
  return p;
}

void
Driver::ClickOn(const Window &w, bool touch_mouse)
{
  Click(CentreOf(w), touch_mouse);
}

void
Driver::PushFinger(Uint32 type, int64_t finger, PixelPoint p)
{
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = finger;
  const PixelSize size = main->GetSize();
  e.tfinger.x = size.width > 0 ? float(p.x) / float(size.width) : 0;
  e.tfinger.y = size.height > 0 ? float(p.y) / float(size.height) : 0;
  e.tfinger.pressure = type == SDL_FINGERUP ? 0 : 1;
  Push(e);
}

void
Driver::FingerDown(int64_t finger, PixelPoint p)
{
  PushFinger(SDL_FINGERDOWN, finger, p);
}

void
Driver::FingerMove(int64_t finger, PixelPoint p)
{
  PushFinger(SDL_FINGERMOTION, finger, p);
}

void
Driver::FingerUp(int64_t finger, PixelPoint p)
{
  PushFinger(SDL_FINGERUP, finger, p);
}

static void
RunStep(void *ctx)
{
  auto &step = *static_cast<std::function<void()> *>(ctx);
  step();
}

void
Driver::Then(std::function<void()> step)
{
  steps.push_back(std::move(step));
  if (!EventQueue::PushUserEvent(RunStep, &steps.back()))
    throw std::runtime_error("the UI event queue refused a step");
}

void
Driver::Advance(std::chrono::steady_clock::duration d)
{
  Then([this, d]{ AdvanceNow(d); });
}

void
Driver::AdvanceWhile(std::function<bool()> condition,
                     std::chrono::steady_clock::duration step)
{
  Then([this, condition = std::move(condition), step]() mutable {
    if (!condition())
      return;

    AdvanceNow(step);
    /* the other thread gets its turn before the next look */
    std::this_thread::sleep_for(std::chrono::milliseconds{1});
    AdvanceWhile(std::move(condition), step);
  });
}

void
Driver::EndTopDialog(void *ctx)
{
  auto &driver = *static_cast<Driver *>(ctx);
  if (UI::ModalForm *form = driver.main->GetTopDialog()) {
    driver.timed_out = true;
    form->SetModalResult(TIMEOUT_RESULT);
    /* the next one once this loop has ended */
    EventQueue::PushUserEvent(EndTopDialog, ctx);
  }
}

int
Driver::RunModal(const std::function<int()> &show,
                 std::chrono::milliseconds timeout)
{
  /* real time: the UI clock stands still while nothing advances it,
     and a stuck test must end all the same */
  std::mutex mutex;
  std::condition_variable cond;
  bool done = false;
  std::thread watchdog([&]{
    std::unique_lock lock(mutex);
    if (!cond.wait_for(lock, timeout, [&]{ return done; }))
      EventQueue::PushUserEvent(EndTopDialog, this);
  });

  const auto stop = [&]() noexcept {
    {
      const std::lock_guard lock(mutex);
      done = true;
    }
    cond.notify_one();
    watchdog.join();
    queue.PurgeUserEvents(EndTopDialog, this);
  };

  int result;
  try {
    result = show();
  } catch (...) {
    stop();
    throw;
  }
  stop();
  return result;
}

void
Driver::Drain()
{
  SDL_Event event;
  UI::EventLoop loop(queue, main.get());
  while (queue.Poll(event))
    loop.Dispatch(event);
}

} // namespace UiTest
