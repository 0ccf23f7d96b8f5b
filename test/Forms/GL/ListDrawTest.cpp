#include "Forms/List/ListWidget.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Foundation/OS/DisplayCapabilities.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/Display.hpp"
#include "Toolkit/Controls/ListControl.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <SDL.h>

#include <set>

namespace {

struct Pixel {
  int r, g, b;

  bool Near(const Color &c, int tolerance = 3) const {
    return std::abs(r - c.RedByte()) <= tolerance &&
      std::abs(g - c.GreenByte()) <= tolerance &&
      std::abs(b - c.BlueByte()) <= tolerance;
  }
};

Pixel
ReadPixel(const UI::SingleWindow &main, int x, int y)
{
  uint8_t p[4] = {};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, int(main.GetHeight()) - 1 - y, 1, 1, GL_RGBA,
               GL_UNSIGNED_BYTE, p);
  return {p[0], p[1], p[2]};
}

void
Paint(UI::SingleWindow &main)
{
  Canvas canvas(main.GetSize());
  main.OnPaint(canvas);
}

class ListDraw : public ::testing::Test {
protected:
  std::uint8_t display_mode = GetDisplayMode();

  void SetUp() override {
    SetupSdl();
    Layout::Initialise({640, 480}, {96, 96}, 100, false, false);
    SetDisplayMode(0);
  }

  void TearDown() override {
    SetDisplayMode(display_mode);
    ShutdownGL();
    SDL_Quit();
  }
};

struct Recorder : ListItemRenderer {
  std::set<unsigned> painted;

  void OnPaintItem(Canvas &, const PixelRect &, unsigned i) noexcept override {
    painted.insert(i);
  }
};

class Choices final : public MultiSelectListWidget {
public:
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    CreateList(parent, UIGlobals::GetDialogLook(), rc, 30);
    SetSelectionSize(2);
    GetList().SetLength(2);
    MultiSelectListWidget::Prepare(parent, rc);
  }

  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned i) noexcept override {
    DrawCheckRow(canvas, rc, "Item", IsSelected(i));
  }
};

} // namespace

TEST_F(ListDraw, OnlyVisibleRowsAndScrollBar)
{
  UiTest::Options options;
  options.display = true;
  options.size = {320, 240};
  UiTest::Driver ui(options);
  UI::SingleWindow &main = ui.GetMainWindow();
  const DialogLook &look = ui.GetLook();

  Recorder recorder;
  ListControl list(main, look, {10, 10, 210, 120}, WindowStyle(), 20);
  list.SetItemRenderer(&recorder);
  list.SetLength(10000);
  list.SetCursorIndex(5002);
  list.SetPixelOrigin(5000 * 20 + 7);

  ui.Then([&] {
    Paint(main);
    /* 110 pixels of 20-pixel rows: five whole rows, and two more for the
       partly visible ones */
    EXPECT_EQ(recorder.painted,
              (std::set<unsigned>{5000, 5001, 5002, 5003, 5004, 5005, 5006}));

    /* the cursor row in the selected colours, others in the list's */
    const int cursor_y = 10 + 2 * 20 - 7 + 10;
    EXPECT_TRUE(ReadPixel(main, 50, cursor_y)
                .Near(look.list.selected.background_color));
    EXPECT_TRUE(ReadPixel(main, 50, cursor_y + 20)
                .Near(look.list.background_color));

    /* the scroll bar stands at the right edge */
    ASSERT_TRUE(list.IsScrollable());
    const PixelRect bar = list.GetScrollBar().GetRect();
    EXPECT_EQ(bar.right, 200);
    EXPECT_EQ(list.GetItemAreaRight(), bar.left);
  });
  ui.Drain();
}

TEST_F(ListDraw, CheckRowsAndPropertyColours)
{
  UiTest::Options options;
  options.display = true;
  options.size = {320, 240};
  UiTest::Driver ui(options);
  UI::SingleWindow &main = ui.GetMainWindow();
  const DialogLook &look = ui.GetLook();

  Choices choices;
  choices.Prepare(main, {0, 0, 200, 60});
  choices.Show({0, 0, 200, 60});
  choices.SetSelected(0, true);

  RowFormWidget form(look);
  form.Initialise(main, {0, 100, 300, 200});
  WndProperty *ro = form.AddReadOnly("Label", nullptr, "value");
  WndProperty *warn = form.AddText("Warn", nullptr, "WWWWWW");
  warn->SetWarning(true);
  form.Show({0, 100, 300, 200});

  ui.Then([&] {
    Paint(main);

    /* the ticked box differs from the empty one */
    const int padding = int(Layout::GetTextPadding());
    const int side = 30 - 2 * padding;
    unsigned differ = 0;
    for (int y = padding; y < padding + side; ++y)
      for (int x = padding; x < padding + side; ++x) {
        const Pixel a = ReadPixel(main, x, y);
        const Pixel b = ReadPixel(main, x, y + 30);
        if (std::abs(a.r - b.r) + std::abs(a.g - b.g) +
            std::abs(a.b - b.b) > 60)
          ++differ;
      }
    EXPECT_GT(differ, 5u);

    /* a read-only value box on light grey */
    const PixelRect ro_box = ro->GetEditRect();
    /* the rows stand in the panel at y = 100 */
    PixelRect ro_pos = ro->GetPosition();
    ro_pos.top += 100;
    EXPECT_TRUE(ReadPixel(main, ro_pos.left + ro_box.right - 3,
                          ro_pos.top + (ro_box.top + ro_box.bottom) / 2)
                .Near(Color(240, 240, 240)));

    /* a warning draws the value in red */
    const PixelRect box = warn->GetEditRect();
    PixelRect pos = warn->GetPosition();
    pos.top += 100;
    unsigned red = 0;
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.left + 80; ++x) {
        const Pixel p = ReadPixel(main, pos.left + x, pos.top + y);
        if (p.r > 200 && p.g < 90 && p.b < 90)
          ++red;
      }
    EXPECT_GT(red, 10u);
  });
  ui.Drain();
}
