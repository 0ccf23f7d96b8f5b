#include "support/ProgramHarness.hpp"
#include "Storage/Download/BackgroundDownloadProgress.hpp"
#include "Forms/Progress/ProgressWidget.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "Shell/MainLayout.hpp"
#include "Shell/MainWindow.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

/** What the main window shows, read on the UI thread. */
struct View {
  bool bar = false;
  PixelRect bar_rect{}, map_rect{};
  std::string text;
  unsigned range = 0, position = 0;
};

View
Read(E2E::Program &program)
{
  View v;
  program.OnUI([&]{
    const MainWindow *w = GetMainWindow();
    if (w == nullptr || w->GetMap() == nullptr)
      return;
    v.map_rect = w->GetMap()->GetPosition();
    const auto *top = dynamic_cast<const ProgressWidget *>(w->GetTopWidget());
    if (top == nullptr || top->GetBar() == nullptr)
      return;
    const auto &bar = *top->GetBar();
    v.bar = bar.IsVisible();
    v.bar_rect = static_cast<const Window &>(bar).GetPosition();
    v.text = bar.GetText();
    v.range = bar.GetRange();
    v.position = bar.GetPosition();
  });
  return v;
}

/** A downloader on a thread of its own. */
template<typename F>
void
Downloader(F &&f)
{
  std::thread t(std::forward<F>(f));
  t.join();
}

} // namespace

TEST(BackgroundDownloadProgram, BarAboveTheMapWhileADownloadRuns)
{
  E2E::Program program;
  ASSERT_TRUE(program.Start()) << program.Log();

  const View before = Read(program);
  ASSERT_FALSE(before.bar);
  ASSERT_GT(before.map_rect.GetHeight(), 100);

  Downloader([]{
    background_download_progress.Begin("Downloading radar...");
    background_download_progress.SetProgressRange(100);
  });

  /* the downloader reports now and then, as it reads */
  View during;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    Downloader([]{ background_download_progress.SetProgressPosition(40); });
    during = Read(program);
    return during.bar && during.range == 100 && during.position == 40;
  }, 20s)) << program.Log();

  EXPECT_EQ(during.text, "Downloading radar...");
  /* the bar stands where the map's top was, the map below it past the
     separator line */
  EXPECT_EQ(during.bar_rect.top, before.map_rect.top);
  EXPECT_EQ(during.bar_rect.left, before.map_rect.left);
  EXPECT_EQ(during.bar_rect.right, before.map_rect.right);
  EXPECT_GT(during.bar_rect.GetHeight(), 0);
  EXPECT_EQ(during.map_rect.top,
            during.bar_rect.bottom + int(MainLayout::SEPARATOR));
  EXPECT_EQ(during.map_rect.bottom, before.map_rect.bottom);

  /* a second download changes the text; the bar stays until both end */
  Downloader([]{ background_download_progress.Begin("Downloading RASP..."); });
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    Downloader([]{ background_download_progress.SetProgressPosition(50); });
    return Read(program).text == "Downloading RASP...";
  }, 20s));
  Downloader([]{ background_download_progress.End(); });
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(Read(program).bar);

  Downloader([]{ background_download_progress.End(); });
  View after;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    after = Read(program);
    return !after.bar;
  }, 20s));
  EXPECT_EQ(after.map_rect, before.map_rect);
  EXPECT_EQ(background_download_progress.GetOperationCount(), 0u);

  /* a download still running at shutdown goes with the online services */
  Downloader([]{ background_download_progress.Begin("Downloading EDL..."); });
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return Read(program).bar; }, 20s));

  EXPECT_EQ(program.Stop(), 0) << program.Log();
  EXPECT_NE(program.Log().find("Entering shutdown"), std::string::npos);
  background_download_progress.Reset();
  EXPECT_EQ(background_download_progress.GetOperationCount(), 0u);
}
