#include "Storage/Download/BackgroundDownloadProgress.hpp"
#include "Forms/Progress/ProgressWidget.hpp"
#include "Forms/FormsTestUtil.hpp"
#include "support/UiTestDriver.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

/** The main window's top-widget place, as the shell provides it. */
class TopPlace {
  UI::SingleWindow &parent;
  std::unique_ptr<Widget> top;

  decltype(set_main_top_widget)::Scoped set_hook;
  decltype(get_main_top_widget)::Scoped get_hook;

public:
  unsigned sets = 0;

  explicit TopPlace(UI::SingleWindow &_parent)
    :parent(_parent),
     set_hook(set_main_top_widget, [this](std::unique_ptr<Widget> w) {
       ++sets;
       Kill();
       if (w) {
         const PixelRect rc{0, 0, 640, 30};
         w->Initialise(parent, rc);
         w->Prepare(parent, rc);
         w->Show(rc);
       }
       top = std::move(w);
       return true;
     }),
     get_hook(get_main_top_widget, [this]() -> const Widget * {
       return top.get();
     }) {}

  ~TopPlace() noexcept {
    Kill();
  }

  /** What the main window does to its top widget at shutdown. */
  void Kill() noexcept {
    if (top) {
      top->Hide();
      top->Unprepare();
      top.reset();
    }
  }

  const ProgressWidget::ProgressBar *Bar() const noexcept {
    auto *w = dynamic_cast<const ProgressWidget *>(top.get());
    return w != nullptr ? w->GetBar() : nullptr;
  }
};

/** A steady clock that the test moves. */
struct TestClock {
  std::chrono::steady_clock::time_point now{std::chrono::hours{1}};

  BackgroundDownloadProgress::Clock Get() {
    return [this]{ return now; };
  }
};

/** Runs @p f on a thread of its own, as a downloader does. */
template<typename F>
void
OnOtherThread(F &&f)
{
  std::thread t(std::forward<F>(f));
  t.join();
}

} // namespace

TEST(BackgroundDownloadProgress, TwoDownloadersOnTwoThreads)
{
  UiTest::Driver ui;
  TopPlace place(ui.GetMainWindow());
  TestClock clock;
  BackgroundDownloadProgress progress(clock.Get());

  OnOtherThread([&]{ progress.Begin("Downloading radar..."); });
  /* the notification pass runs from the UI event queue */
  ui.Drain();
  ASSERT_NE(place.Bar(), nullptr);
  EXPECT_EQ(place.Bar()->GetText(), "Downloading radar...");
  EXPECT_TRUE(place.Bar()->IsVisible());
  EXPECT_NE(progress.GetWidget(), nullptr);

  OnOtherThread([&]{
    progress.Begin("Downloading RASP...");
    progress.SetProgressRange(100);
    progress.SetProgressPosition(10);
  });
  EXPECT_EQ(progress.GetOperationCount(), 2u);

  /* within 200 ms of the last flush: nothing changes */
  clock.now += 150ms;
  progress.OnNotify();
  EXPECT_EQ(place.Bar()->GetText(), "Downloading radar...");
  EXPECT_EQ(place.Bar()->GetRange(), 0u);

  /* 200 ms after it: the second text and the progress */
  clock.now += 50ms;
  progress.OnNotify();
  EXPECT_EQ(place.Bar()->GetText(), "Downloading RASP...");
  EXPECT_EQ(place.Bar()->GetRange(), 100u);
  EXPECT_EQ(place.Bar()->GetPosition(), 10u);

  /* the bar stays until both have ended */
  OnOtherThread([&]{ progress.End(); });
  clock.now += 1s;
  ui.Drain();
  EXPECT_NE(place.Bar(), nullptr);

  OnOtherThread([&]{ progress.End(); });
  ui.Drain();
  EXPECT_EQ(place.Bar(), nullptr);
  EXPECT_EQ(progress.GetWidget(), nullptr);

  /* an end too many changes nothing; a new download shows a new bar */
  progress.End();
  EXPECT_EQ(progress.GetOperationCount(), 0u);
  progress.Begin(nullptr);
  ui.Drain();
  ASSERT_NE(place.Bar(), nullptr);
  EXPECT_EQ(place.Bar()->GetText(), "");
  EXPECT_EQ(place.sets, 3u);
}

/* A text that came within the interval, with nothing after it (the
   download waits out a retry), is shown at the interval's end. */
TEST(BackgroundDownloadProgress, LastChangeShownAtTheEndOfTheInterval)
{
  UiTest::Driver ui;
  TopPlace place(ui.GetMainWindow());
  TestClock clock;
  BackgroundDownloadProgress progress(clock.Get());

  progress.Begin("Downloading XC Therm...");
  ui.Drain();
  ASSERT_NE(place.Bar(), nullptr);

  OnOtherThread([&]{
    progress.SetText("Downloading XC Therm (2/4)...");
    progress.SetProgressRange(100);
    progress.SetProgressPosition(25);
  });
  clock.now += 50ms;
  ui.Drain();
  EXPECT_EQ(place.Bar()->GetText(), "Downloading XC Therm...");

  /* no further report: the bar follows by itself */
  clock.now += 150ms;
  ui.AdvanceNow(150ms);
  ui.Drain();
  EXPECT_EQ(place.Bar()->GetText(), "Downloading XC Therm (2/4)...");
  EXPECT_EQ(place.Bar()->GetRange(), 100u);
  EXPECT_EQ(place.Bar()->GetPosition(), 25u);

  progress.End();
  ui.Drain();
  EXPECT_EQ(place.Bar(), nullptr);
}

TEST(BackgroundDownloadProgress, RangeZeroNotPushedThenOnlyChanges)
{
  UiTest::Driver ui;
  TopPlace place(ui.GetMainWindow());
  TestClock clock;
  BackgroundDownloadProgress progress(clock.Get());

  progress.Begin("EDL");
  progress.SetProgressPosition(5);
  progress.OnNotify();
  ASSERT_NE(place.Bar(), nullptr);
  /* shown while the range is 0: neither value reaches the bar */
  EXPECT_EQ(place.Bar()->GetRange(), 0u);
  EXPECT_EQ(place.Bar()->GetPosition(), 0u);

  /* the range changed, the position not since the bar was shown */
  progress.SetProgressRange(10);
  clock.now += 200ms;
  progress.OnNotify();
  EXPECT_EQ(place.Bar()->GetRange(), 10u);
  EXPECT_EQ(place.Bar()->GetPosition(), 0u);

  progress.SetProgressPosition(7);
  clock.now += 200ms;
  progress.OnNotify();
  EXPECT_EQ(place.Bar()->GetPosition(), 7u);

  /* a second bar takes over the values reported so far */
  progress.End();
  progress.OnNotify();
  ASSERT_EQ(place.Bar(), nullptr);
  progress.Begin("again");
  progress.OnNotify();
  ASSERT_NE(place.Bar(), nullptr);
  EXPECT_EQ(place.Bar()->GetRange(), 10u);
  EXPECT_EQ(place.Bar()->GetPosition(), 7u);
}

TEST(BackgroundDownloadProgress, ResetRemovesTheBarAtTheNextPass)
{
  UiTest::Driver ui;
  TopPlace place(ui.GetMainWindow());
  TestClock clock;
  BackgroundDownloadProgress progress(clock.Get());

  progress.Begin("Downloading EDL...");
  progress.Begin("Downloading radar...");
  ui.Drain();
  ASSERT_NE(place.Bar(), nullptr);

  /* a glue's stop while both run */
  progress.Reset();
  EXPECT_EQ(progress.GetOperationCount(), 0u);
  EXPECT_NE(place.Bar(), nullptr);
  ui.Drain();
  EXPECT_EQ(place.Bar(), nullptr);

  /* the other downloader's late end changes nothing */
  progress.End();
  ui.Drain();
  EXPECT_EQ(progress.GetOperationCount(), 0u);
  EXPECT_EQ(place.Bar(), nullptr);
}

TEST(BackgroundDownloadProgress, WithoutMainWindowNothingIsShown)
{
  TestClock clock;
  BackgroundDownloadProgress progress(clock.Get());
  unsigned sets = 0;
  const decltype(set_main_top_widget)::Scoped hook{
    set_main_top_widget, [&](std::unique_ptr<Widget>) { ++sets; return true; }};

  /* no main window (the default): no bar, the operation goes on */
  progress.Begin("Downloading radar...");
  progress.SetText("later");
  progress.SetProgressRange(3);
  progress.OnNotify();
  clock.now += 1s;
  progress.OnNotify();
  EXPECT_EQ(sets, 0u);
  EXPECT_EQ(progress.GetWidget(), nullptr);
  EXPECT_EQ(progress.GetOperationCount(), 1u);

  progress.End();
  progress.OnNotify();
  EXPECT_EQ(sets, 0u);
  EXPECT_EQ(progress.GetOperationCount(), 0u);
}

TEST(BackgroundDownloadProgress, MainWindowDroppedTheBar)
{
  UiTest::Driver ui;
  TopPlace place(ui.GetMainWindow());
  TestClock clock;
  BackgroundDownloadProgress progress(clock.Get());

  progress.Begin("Downloading radar...");
  progress.OnNotify();
  ASSERT_NE(place.Bar(), nullptr);

  /* the main window kills its top widget (shutdown): the bar is
     forgotten, not written to, and the place is not emptied again */
  place.Kill();
  progress.SetText("next");
  progress.SetProgressRange(10);
  clock.now += 1s;
  progress.OnNotify();
  EXPECT_EQ(progress.GetWidget(), nullptr);
  const unsigned sets = place.sets;
  progress.End();
  progress.OnNotify();
  EXPECT_EQ(place.sets, sets);
}

TEST(BackgroundDownloadProgress, LongTextCutOnAWholeCharacter)
{
  UiTest::Driver ui;
  TopPlace place(ui.GetMainWindow());
  TestClock clock;
  BackgroundDownloadProgress progress(clock.Get());

  /* 100 two-byte characters: byte 127 is the middle of one */
  std::string text;
  for (unsigned i = 0; i < 100; ++i)
    text += "\xc3\xa9";
  ASSERT_EQ(text.size(), 200u);

  progress.Begin(text.c_str());
  progress.OnNotify();
  ASSERT_NE(place.Bar(), nullptr);
  EXPECT_EQ(place.Bar()->GetText(), text.substr(0, 126));
  EXPECT_TRUE(ValidateUTF8(place.Bar()->GetText().c_str()));

  /* the same for a later text */
  progress.SetText(("a" + text).c_str());
  clock.now += 200ms;
  progress.OnNotify();
  EXPECT_EQ(place.Bar()->GetText(), ("a" + text).substr(0, 127));
}
