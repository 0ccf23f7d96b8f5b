#include "Forms/Dialog/MessageBox.hpp"
#include "Forms/Dialog/QuestionWidget.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Forms/Dialog/ButtonPanelWidget.hpp"
#include "Forms/Controls/Frame.hpp"
#include "Forms/DataField/Editors.hpp"
#include "Toolkit/Controls/RichTextWindow.hpp"
#include "Forms/FormsTestUtil.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <string>
#include <thread>

static std::vector<int>
Results(unsigned flags)
{
  std::vector<int> r;
  for (const auto &b : GetMessageBoxButtons(flags))
    r.push_back(b.result);
  return r;
}

TEST(MessageBoxTypes, ButtonsAndDefaults)
{
  const struct {
    unsigned flags;
    std::vector<int> results;
  } types[] = {
    {MB_OK, {IDOK}},
    {MB_OKCANCEL, {IDOK, IDCANCEL}},
    /* in this order */
    {MB_ABORTRETRYIGNORE, {IDRETRY, IDABORT, IDIGNORE}},
    {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}},
    {MB_YESNO, {IDYES, IDNO}},
    {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}},
    {6, {}},
    {15, {}},
    /* icon bits do not change the buttons */
    {MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}},
  };
  for (const auto &t : types)
    EXPECT_EQ(Results(t.flags), t.results) << t.flags;

  EXPECT_STREQ(GetMessageBoxButtons(MB_ABORTRETRYIGNORE)[0].caption, "Retry");

  const struct {
    unsigned flags;
    int expected;
  } defaults[] = {
    {MB_YESNO, 0},
    {MB_YESNO | MB_ICONWARNING, 0},
    {MB_YESNO | MB_DEFBUTTON2, IDNO},
    {MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, IDNO},
    {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
    /* a default beyond the buttons: the first one */
    {MB_OK | MB_DEFBUTTON2, 0},
    {MB_YESNO | MB_DEFBUTTON3, 0},
  };
  for (const auto &d : defaults)
    EXPECT_EQ(GetMessageBoxDefaultResult(d.flags), d.expected) << d.flags;
}

TEST(MessageBoxModal, ResultsAndDefaultButton)
{
  UiTest::Driver ui;
  const struct {
    unsigned flags;
    std::vector<unsigned> keys;
    int expected;
  } cases[] = {
    {MB_YESNO, {SDLK_RETURN}, IDYES},
    {MB_YESNO, {SDLK_ESCAPE}, 3},
    {MB_YESNO, {SDLK_RIGHT, SDLK_RETURN}, IDNO},
    /* Right on the last button stays there */
    {MB_YESNO, {SDLK_RIGHT, SDLK_RIGHT, SDLK_RETURN}, IDNO},
    /* the caller asked for "No": a stray Return must not confirm */
    {MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING, {SDLK_RETURN}, IDNO},
    {MB_YESNO | MB_DEFBUTTON2, {SDLK_LEFT, SDLK_RETURN}, IDYES},
    {MB_YESNOCANCEL | MB_DEFBUTTON3, {SDLK_RETURN}, IDCANCEL},
    {MB_ABORTRETRYIGNORE, {SDLK_RIGHT, SDLK_RETURN}, IDABORT},
    {MB_OK, {SDLK_RETURN}, IDOK},
  };

  for (const auto &c : cases) {
    for (unsigned key : c.keys)
      ui.Key(key);
    EXPECT_EQ(ui.RunModal([&]{
      return ShowMessageBox("Delete the task?", "Task", c.flags);
    }), c.expected) << c.flags;
    EXPECT_FALSE(ui.GetMainWindow().HasDialog());
  }
}

TEST(MessageBoxModal, NothingShownWithoutButtons)
{
  UiTest::Driver ui;
  bool opened = false;
  ui.Then([&]{ opened = true; });

  EXPECT_EQ(ShowMessageBox("text", "caption", 7u), 3);
  const MessageBoxButton five[] = {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4},
                                   {"5", 5}};
  EXPECT_EQ(ShowMessageBox("text", "caption", five), 3);
  EXPECT_EQ(ShowMessageBox("text", "caption",
                           std::span<const MessageBoxButton>{}), 3);

  /* no modal loop ran: the queued step is still waiting */
  EXPECT_FALSE(opened);
  ui.Drain();
  EXPECT_TRUE(opened);
}

TEST(MessageBoxModal, InstalledInTheLogHook)
{
  UiTest::Driver ui;
  const FormsHooks hooks;

  ui.Key(SDLK_TAB);
  ui.Key(SDLK_RETURN);
  const int result = show_message_box("Really?", "Question", MB_YESNO);
  EXPECT_EQ(result, IDNO);

  /* another thread gets no modal loop: logged, closed without a button */
  int other = 0;
  std::thread worker([&other]{
    other = show_message_box("From a worker", "Error", MB_OK);
  });
  worker.join();
  EXPECT_EQ(other, 3);
  EXPECT_FALSE(ui.GetMainWindow().HasDialog());
}

TEST(MessageBoxLayout, RowsAndPlacement)
{
  const LayoutValues layout;
  const auto height = [](unsigned) { return 40u; };

  /* a narrow screen: four wide buttons wrap into two rows of two */
  const std::vector<unsigned> wide{130, 130, 130, 130};
  auto g = CalculateMessageBoxLayout({0, 0, 300, 400}, wide, 20, height);
  EXPECT_EQ(g.rows, 2u);
  EXPECT_EQ(g.buttons[0].top, g.buttons[1].top);
  EXPECT_EQ(g.buttons[2].top, g.buttons[3].top);
  EXPECT_EQ(g.buttons[2].top, g.buttons[0].top + 32 + 2);
  EXPECT_LT(g.buttons[0].right, g.buttons[1].left + 1);
  EXPECT_LE(g.form.GetWidth(), 300);

  /* a wide screen: one row, the form centred */
  g = CalculateMessageBoxLayout({0, 0, 800, 480}, wide, 20, height);
  EXPECT_EQ(g.rows, 1u);
  const int w = 4 * 130;
  EXPECT_EQ(g.form.GetWidth(), w + 2);
  EXPECT_EQ(g.form.left, (800 - w - 2) / 2);
  /* title + border, text + 10 units + one row of buttons */
  EXPECT_EQ(g.form.GetHeight(), 22 + 40 + 10 + 32);
  EXPECT_EQ(g.text, (PixelRect{0, 0, w, 40 + 2}));
  for (const auto &b : g.buttons)
    EXPECT_EQ(b.GetWidth(), 130);

  /* one narrow button: the box keeps its 200-unit width, the button its
     60 units, centred */
  g = CalculateMessageBoxLayout({0, 0, 800, 480}, std::vector<unsigned>{10},
                                20, height);
  EXPECT_EQ(g.form.GetWidth(), 202);
  EXPECT_EQ(g.buttons[0], (PixelRect{70, 46, 130, 78}));

  /* three buttons over two rows: two above, one below */
  g = CalculateMessageBoxLayout({0, 0, 200, 400},
                                std::vector<unsigned>{90, 90, 90}, 20, height);
  EXPECT_EQ(g.rows, 2u);
  EXPECT_EQ(g.buttons[0].top, g.buttons[1].top);
  EXPECT_GT(g.buttons[2].top, g.buttons[0].top);
}

TEST(MessageBoxKeys, ArrowTargets)
{
  /* three rows: 0 1 2, then 3 4, then 5 and 6 right below 0 and 2 */
  const std::vector<PixelRect> rects{
    {0, 0, 60, 30}, {70, 0, 130, 30}, {140, 0, 200, 30},
    {35, 40, 95, 70}, {105, 40, 165, 70},
    {0, 80, 60, 110}, {140, 80, 200, 110}};
  const bool all[] = {true, true, true, true, true, true, true};
  const bool no_middle[] = {true, false, true, true, true, true, true};
  const bool no_4[] = {true, true, true, true, false, true, true};

  const struct {
    unsigned from, key;
    const bool *usable;
    int expected;
  } cases[] = {
    {0, SDLK_RIGHT, all, 1},
    {1, SDLK_RIGHT, all, 2},
    {2, SDLK_RIGHT, all, -1},
    {0, SDLK_LEFT, all, -1},
    /* a disabled button is skipped */
    {0, SDLK_RIGHT, no_middle, 2},
    /* Left and Right stay in the row */
    {3, SDLK_RIGHT, all, 4},
    {4, SDLK_RIGHT, all, -1},
    {2, SDLK_DOWN, all, 4},
    /* equally near below: the first of them */
    {1, SDLK_DOWN, all, 3},
    {4, SDLK_UP, all, 1},
    {3, SDLK_UP, all, 0},
    /* the next row, though a button further down lies straight below */
    {3, SDLK_DOWN, all, 5},
    {2, SDLK_DOWN, no_4, 3},
    {5, SDLK_UP, all, 3},
    {5, SDLK_DOWN, all, -1},
  };

  for (const auto &c : cases)
    EXPECT_EQ(FindButtonInDirection(rects, std::span(c.usable, 7), c.from,
                                    c.key), c.expected)
      << c.from << " key " << c.key;
}

TEST(MessageBoxQuestion, AnswersAndColours)
{
  UiTest::Driver ui;
  ContainerWindow &parent = ui.GetMainWindow();
  std::vector<int> answers;

  QuestionWidget q("Advance to the next turn point?");
  q.AddButton("Yes", [&]{ answers.push_back(1); });
  q.AddButton("No", [&]{ answers.push_back(2); });

  q.Initialise(parent, {0, 200, 640, 300});
  q.Prepare(parent, {0, 200, 640, 300});
  q.Show({0, 200, 640, 300});

  ButtonPanel &panel = q.GetButtonPanelWidget().GetButtonPanel();
  ASSERT_EQ(panel.GetCount(), 2u);
  EXPECT_EQ(q.GetTextWidget().GetFrame().GetText(),
            "Advance to the next turn point?");

  panel.GetButton(1).Click();
  EXPECT_EQ(answers, (std::vector<int>{2}));

  /* colours set after Prepare change the text at once */
  q.SetColors(Color(255, 0, 0), Color(0, 0, 255));
  EXPECT_EQ(q.GetTextWidget().GetFrame().GetTextColor(), Color(0, 0, 255));

  q.Hide();
  q.Unprepare();
}

TEST(MessageBoxQuestion, NinthAnswerStops)
{
  EXPECT_DEATH({
    QuestionWidget q("?");
    for (int i = 0; i < 9; ++i)
      q.AddButton("A", {});
  }, "more than 8 answers");
}
