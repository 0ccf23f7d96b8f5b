#include "Forms/Scroll/VScrollWidget.hpp"
#include "Forms/Scroll/SwipeRecognizer.hpp"
#include "Forms/Widget/ArrowPagerWidget.hpp"
#include "Forms/FormsTestUtil.hpp"
#include "support/UiTestDriver.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <memory>

using Log = std::vector<std::string>;

namespace {

/** Any trail with a horizontal stroke to the left is "L". */
class LeftRecognizer final : public SwipeRecognizer {
  PixelPoint start{}, last{};

public:
  void Start(PixelPoint p, unsigned) noexcept override { start = last = p; }
  void Add(PixelPoint p) noexcept override { last = p; }
  std::string_view Finish() noexcept override {
    return last.x < start.x - 20 ? "L" : "";
  }
};

std::unique_ptr<VScrollWidget>
MakeScroll(const DialogLook &look, Log &log, unsigned min_height,
           unsigned max_height, bool scroll_keys,
           RecordingWidget **inner = nullptr)
{
  auto w = std::make_unique<RecordingWidget>(log, PixelSize{50, min_height},
                                             PixelSize{300, max_height});
  if (inner != nullptr)
    *inner = w.get();
  return std::make_unique<VScrollWidget>(look, std::move(w), scroll_keys);
}

} // namespace

TEST(VScrollWidget, VirtualHeightTable)
{
  LayoutValues layout;
  UiTest::Driver ui;
  Log log;

  const struct {
    bool scroll_keys;
    unsigned min, max, view, expected;
  } cases[] = {
    {true, 10, 50, 100, 100},
    {true, 10, 300, 100, 300},
    {true, 0, 0, 0, 1},
    /* without scroll keys: the maximum if it fits, else the minimum */
    {false, 10, 50, 100, 50},
    {false, 150, 300, 100, 150},
    {false, 30, 300, 100, 100},
    {false, 0, 0, 100, 1},
  };

  for (const auto &c : cases) {
    auto w = MakeScroll(ui.GetLook(), log, c.min, c.max, c.scroll_keys);
    EXPECT_EQ(w->CalculateVirtualHeight(c.view), c.expected)
      << c.scroll_keys << " " << c.min << " " << c.max << " " << c.view;
  }
}

TEST(VScrollWidget, TextPageKeys)
{
  LayoutValues layout;
  UiTest::Driver ui;
  Log log;
  const PixelRect rc{0, 0, 200, 100};

  {
    /* shorter than the view: nothing to scroll, Down is not handled */
    auto w = MakeScroll(ui.GetLook(), log, 10, 60, true);
    w->Initialise(ui.GetMainWindow(), rc);
    w->Prepare(ui.GetMainWindow(), rc);
    w->Show(rc);
    EXPECT_FALSE(w->GetPanel().IsScrollBarShown());
    EXPECT_FALSE(w->KeyPress(SDLK_DOWN));
    EXPECT_FALSE(w->KeyPress(SDLK_PAGEDOWN));
    w->Hide();
    w->Unprepare();
  }

  RecordingWidget *inner;
  auto w = MakeScroll(ui.GetLook(), log, 10, 400, true, &inner);
  w->Initialise(ui.GetMainWindow(), rc);
  w->Prepare(ui.GetMainWindow(), rc);
  w->Show(rc);
  w->GetPanel().SetSmoothScrolling(false);
  EXPECT_TRUE(w->GetPanel().IsScrollBarShown());
  /* the text scrolls itself inside the visible area */
  EXPECT_EQ(inner->shown, w->GetPanel().GetContentRect());

  EXPECT_FALSE(w->KeyPress(SDLK_UP));
  EXPECT_TRUE(w->KeyPress(SDLK_DOWN));
  EXPECT_GT(w->GetPanel().GetOrigin(), 0);
  EXPECT_TRUE(w->KeyPress(SDLK_END));
  EXPECT_EQ(w->GetPanel().GetOrigin(), 300);
  EXPECT_FALSE(w->KeyPress(SDLK_PAGEDOWN));
  EXPECT_TRUE(w->KeyPress(SDLK_HOME));
  EXPECT_EQ(w->GetPanel().GetOrigin(), 0);
  w->Hide();
  w->Unprepare();
}

TEST(VScrollWidget, ConfigurationPageMovesTheFocus)
{
  LayoutValues layout;
  UiTest::Driver ui;
  Log log;
  const PixelRect rc{0, 0, 200, 100};
  RecordingWidget *inner;
  auto w = MakeScroll(ui.GetLook(), log, 150, 400, false, &inner);
  inner->handled_key = SDLK_DOWN;
  w->Initialise(ui.GetMainWindow(), rc);
  w->Prepare(ui.GetMainWindow(), rc);
  w->Show(rc);

  EXPECT_EQ(w->GetPanel().GetVirtualHeight(), 150u);
  /* the inner widget moves with the panel's origin */
  EXPECT_EQ(inner->shown.bottom - inner->shown.top, 150);

  /* the inner widget takes Down; the panel does not scroll */
  EXPECT_TRUE(w->KeyPress(SDLK_DOWN));
  EXPECT_EQ(w->GetPanel().GetOrigin(), 0);
  EXPECT_FALSE(w->KeyPress(SDLK_PAGEDOWN));

  w->GetPanel().SetOrigin(30);
  EXPECT_EQ(inner->shown.top, -30);
  w->Hide();
  w->Unprepare();
}

TEST(VScrollWidget, LeftSwipeInArrowPagerWraps)
{
  LayoutValues layout;
  UiTest::Driver ui;
  decltype(make_swipe_recognizer)::Scoped hook{
    make_swipe_recognizer, []() -> std::unique_ptr<SwipeRecognizer> {
      return std::make_unique<LeftRecognizer>();
    }};
  Log log;
  ArrowPagerWidget pager(ui.GetLook().button, []{});
  for (unsigned i = 0; i < 3; ++i)
    pager.Add(MakeScroll(ui.GetLook(), log, 10, 400, true));

  const PixelRect rc{0, 0, 300, 400};
  pager.Initialise(ui.GetMainWindow(), rc);
  pager.Prepare(ui.GetMainWindow(), rc);
  pager.Show(rc);

  ui.MouseDown({200, 100});
  ui.MouseMove({150, 102});
  ui.MouseMove({100, 102});
  ui.MouseUp({100, 102});
  ui.Drain();
  EXPECT_EQ(pager.GetCurrentIndex(), 2u);

  /* Down from the page's last line goes to the buttons */
  auto &page = static_cast<VScrollWidget &>(pager.GetCurrentWidget());
  page.GetPanel().SetFocus();
  page.GetPanel().SetOrigin(10000);
  EXPECT_TRUE(pager.KeyPress(SDLK_DOWN));
  EXPECT_TRUE(pager.GetPreviousButton().HasFocus());
  pager.Hide();
}
