#include "Toolkit/Controls/LargeTextWindow.hpp"
#include "Toolkit/Controls/TerminalWindow.hpp"
#include "Toolkit/Window/ContainerWindow.hpp"
#include "../Text/FontTestUtil.hpp"

#include <SDL_keycode.h>

#include <gtest/gtest.h>

#include <string>

namespace {

/** A parent, so that children may be smaller than the smallest screen. */
struct Parent : ContainerWindow {
  Parent() {
    Create(nullptr, PixelRect{PixelSize{4000, 4000}});
  }
};

std::string
Lines(unsigned n)
{
  std::string s;
  for (unsigned i = 0; i < n; ++i) {
    if (i > 0)
      s += '\n';
    s += "line " + std::to_string(i);
  }
  return s;
}

class TerminalWindowTest : public ::testing::Test {
protected:
  Parent parent;
  Font font;
  std::unique_ptr<TerminalWindow> terminal;
  PixelSize cell;

  void SetUp() override {
    SetUpFonts();
    font.LoadFile(kDejaVuMono, 12);
    terminal = std::make_unique<TerminalWindow>(font);
    cell = font.TextSize("W");
    terminal->Create(&parent, PixelRect{Cells(80, 25)});
  }

  PixelSize Cells(unsigned columns, unsigned rows) const {
    return {columns * cell.width, rows * cell.height};
  }

  void Write(std::string_view s) {
    terminal->Write(s.data(), s.size());
  }

  std::string Row(unsigned r) const {
    return std::string(terminal->GetGrid().GetRow(r));
  }
};

} // namespace

TEST(LargeTextWindowTest, KeysScrollWithinTheText)
{
  Font font;
  LoadTestFont(font, 10);
  const unsigned h = font.GetHeight();

  Parent parent;
  LargeTextWindow w;
  w.SetFont(font);
  /* four lines and a bit */
  w.Create(&parent, PixelRect{PixelSize{200, 4 * h + h / 2}});
  const auto text = Lines(10);
  w.SetText(text.c_str());
  ASSERT_EQ(w.GetLineCount(), 10u);
  ASSERT_EQ(w.GetVisibleLines(), 4u);

  EXPECT_FALSE(w.OnKeyCheck(SDLK_UP));
  EXPECT_TRUE(w.OnKeyCheck(SDLK_DOWN));

  EXPECT_TRUE(w.OnKeyDown(SDLK_END));
  EXPECT_EQ(w.GetOrigin(), 6u);
  EXPECT_TRUE(w.OnKeyDown(SDLK_DOWN));
  EXPECT_EQ(w.GetOrigin(), 6u);
  EXPECT_FALSE(w.OnKeyCheck(SDLK_DOWN));
  EXPECT_TRUE(w.OnKeyCheck(SDLK_UP));

  EXPECT_TRUE(w.OnKeyDown(SDLK_PAGEUP));
  EXPECT_EQ(w.GetOrigin(), 2u);
  EXPECT_TRUE(w.OnKeyDown(SDLK_PAGEUP));
  EXPECT_EQ(w.GetOrigin(), 0u);
  EXPECT_TRUE(w.OnKeyDown(SDLK_PAGEDOWN));
  EXPECT_EQ(w.GetOrigin(), 4u);
  EXPECT_TRUE(w.OnKeyDown(SDLK_UP));
  EXPECT_EQ(w.GetOrigin(), 3u);
  EXPECT_TRUE(w.OnKeyDown(SDLK_HOME));
  EXPECT_EQ(w.GetOrigin(), 0u);

  EXPECT_FALSE(w.OnKeyDown(SDLK_LEFT));
  EXPECT_FALSE(w.OnKeyDown(SDLK_RETURN));

  /* a new text keeps the origin */
  w.OnKeyDown(SDLK_END);
  const auto other = Lines(12);
  w.SetText(other.c_str());
  EXPECT_EQ(w.GetOrigin(), 6u);
  w.SetText(nullptr);
  EXPECT_EQ(w.GetText(), "");
  EXPECT_EQ(w.GetLineCount(), 1u);
}

TEST(LargeTextWindowTest, ResizeKeepsTheOriginInRange)
{
  Font font;
  LoadTestFont(font, 10);
  const unsigned h = font.GetHeight();

  Parent parent;
  LargeTextWindow w;
  w.SetFont(font);
  w.Create(&parent, PixelRect{PixelSize{200, 4 * h}});
  const auto text = Lines(10);
  w.SetText(text.c_str());
  w.OnKeyDown(SDLK_END);
  ASSERT_EQ(w.GetOrigin(), 6u);

  /* six lines visible: the origin comes down to 4 */
  w.Resize({200, 6 * h});
  EXPECT_EQ(w.GetOrigin(), 4u);

  /* everything fits: back to the top, and the keys do nothing */
  w.Resize({200, 12 * h});
  EXPECT_EQ(w.GetOrigin(), 0u);
  EXPECT_FALSE(w.OnKeyCheck(SDLK_DOWN));
  w.OnKeyDown(SDLK_END);
  w.OnKeyDown(SDLK_PAGEDOWN);
  EXPECT_EQ(w.GetOrigin(), 0u);
}

TEST_F(TerminalWindowTest, ResizeKeepsTheTopLeftBlock)
{
  ASSERT_EQ(terminal->GetGrid().GetColumns(), 80u);
  ASSERT_EQ(terminal->GetGrid().GetRows(), 25u);

  /* row r is filled with the letter 'A' + r */
  for (unsigned r = 0; r < 25; ++r) {
    std::string line(80, char('A' + r));
    Write(line);
  }

  terminal->Resize(Cells(40, 10));
  EXPECT_EQ(terminal->GetGrid().GetColumns(), 40u);
  EXPECT_EQ(terminal->GetGrid().GetRows(), 10u);
  EXPECT_LE(terminal->GetCursorColumn(), 39u);
  EXPECT_LE(terminal->GetCursorRow(), 9u);

  terminal->Resize(Cells(80, 25));
  /* 25 full rows scrolled the first one away: row 0 holds 'B' */
  for (unsigned r = 0; r < 25; ++r) {
    const std::string expected = r < 10
      ? std::string(40, char('B' + r)) + std::string(40, ' ')
      : std::string(80, ' ');
    EXPECT_EQ(Row(r), expected) << r;
  }

  /* smaller than one cell: still one cell */
  terminal->Resize({cell.width / 2, cell.height / 2});
  EXPECT_EQ(terminal->GetGrid().GetColumns(), 1u);
  EXPECT_EQ(terminal->GetGrid().GetRows(), 1u);
  EXPECT_EQ(terminal->GetCursorColumn(), 0u);
  EXPECT_EQ(terminal->GetCursorRow(), 0u);
  Write("xyz\n");
}

TEST_F(TerminalWindowTest, WriteBytes)
{
  Write("ab\r\ncd");
  EXPECT_EQ(Row(0).substr(0, 3), "ab ");
  EXPECT_EQ(Row(1).substr(0, 3), "cd ");
  EXPECT_EQ(terminal->GetCursorColumn(), 2u);
  EXPECT_EQ(terminal->GetCursorRow(), 1u);

  /* a tab, the two bytes of "ä", a bell, DEL and a NUL */
  const char odd[] = "\t\xc3\xa4\x07\x7f\0!";
  terminal->Write(odd, sizeof(odd) - 1);
  EXPECT_EQ(Row(1).substr(0, 9), "cd....\x7f.!");
}

TEST_F(TerminalWindowTest, WrapAndScroll)
{
  Write(std::string(80, 'x') + "y");
  EXPECT_EQ(Row(0), std::string(80, 'x'));
  EXPECT_EQ(Row(1).substr(0, 2), "y ");
  EXPECT_EQ(terminal->GetCursorRow(), 1u);
  EXPECT_EQ(terminal->GetCursorColumn(), 1u);

  /* down to the last row, then one line feed more */
  Write(std::string(23, '\n'));
  ASSERT_EQ(terminal->GetCursorRow(), 24u);
  Write("last\n");
  EXPECT_EQ(terminal->GetCursorRow(), 24u);
  EXPECT_EQ(terminal->GetCursorColumn(), 0u);
  EXPECT_EQ(Row(0).substr(0, 2), "y ");
  EXPECT_EQ(Row(23).substr(0, 5), "last ");
  EXPECT_EQ(Row(24), std::string(80, ' '));
}

TEST_F(TerminalWindowTest, PaintRange)
{
  const int cw = int(cell.width), ch = int(cell.height);

  /* only the third row: the bottom is exclusive */
  auto r = terminal->GetPaintRange({0, 2 * ch, 80 * cw, 3 * ch});
  EXPECT_EQ(r.first_row, 2u);
  EXPECT_EQ(r.end_row, 3u);
  EXPECT_EQ(r.first_column, 0u);
  EXPECT_EQ(r.end_column, 80u);

  /* columns 10 to 19 of rows 3 and 4 */
  r = terminal->GetPaintRange({10 * cw, 3 * ch, 20 * cw, 5 * ch});
  EXPECT_EQ(r.first_row, 3u);
  EXPECT_EQ(r.end_row, 5u);
  EXPECT_EQ(r.first_column, 10u);
  EXPECT_EQ(r.end_column, 20u);

  /* a part of a cell repaints the whole cell */
  r = terminal->GetPaintRange({10 * cw + 1, 3 * ch + 1, 20 * cw - 1,
                               5 * ch - 1});
  EXPECT_EQ(r.first_row, 3u);
  EXPECT_EQ(r.end_row, 5u);
  EXPECT_EQ(r.first_column, 10u);
  EXPECT_EQ(r.end_column, 20u);

  /* a window taller than the grid: the rest is filled */
  terminal->Resize({80 * cell.width, 25 * cell.height + cell.height / 2});
  r = terminal->GetPaintRange(terminal->GetClientRect());
  EXPECT_EQ(r.end_row, 25u);
  EXPECT_EQ(r.fill_top, 25 * ch);

  /* a region beyond the grid draws no cells */
  r = terminal->GetPaintRange({100 * cw, 30 * ch, 120 * cw, 40 * ch});
  EXPECT_EQ(r.first_row, r.end_row);
  EXPECT_EQ(r.first_column, r.end_column);
}
