#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Forms/Controls/Frame.hpp"
#include "Forms/Widget/BasicWidgets.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/Display.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <SDL.h>
#include <cstdio>

#include <SDL_keycode.h>

namespace {

struct Pixel {
  int r, g, b;
};

/** A pixel of the window's back buffer, canvas y down. */
Pixel
ReadPixel(const UI::SingleWindow &main, int x, int y)
{
  uint8_t p[4] = {};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, int(main.GetHeight()) - 1 - y, 1, 1, GL_RGBA,
               GL_UNSIGNED_BYTE, p);
  return {p[0], p[1], p[2]};
}

class FormsDraw : public ::testing::Test {
protected:
  void SetUp() override {
    SetupSdl();
    /* the fonts of the look follow the layout */
    Layout::Initialise({640, 480}, {96, 96}, 100, false, false);
  }

  void TearDown() override {
    ShutdownGL();
    SDL_Quit();
  }
};

} // namespace

/* a dialog painted for real: the caption strip and the client area get
   their own colours; a dragged form is tinted */
TEST_F(FormsDraw, DialogCaptionClientAndDrag)
{
  UiTest::Options options;
  options.display = true;
  options.size = {640, 480};
  UiTest::Driver ui(options);
  UI::SingleWindow &main = ui.GetMainWindow();

  auto text = std::make_unique<TextWidget>();
  TextWidget &t = *text;
  WidgetDialog dialog(main, ui.GetLook(), {170, 140, 470, 340}, "Caption",
                      std::move(text));
  dialog.AddButton("OK", 2);
  dialog.AddButton("Cancel", 3);

  Pixel caption{}, client{}, dragged{};
  ui.Then([&]{
    t.SetText("Some text");
    /* painted into the back buffer and read before any flip */
    Canvas canvas(main.GetSize());
    main.OnPaint(canvas);
    const PixelRect rc = dialog.GetPosition();
    caption = ReadPixel(main, rc.left + 150, rc.top + 3);
    client = ReadPixel(main, rc.right - 5, rc.top + 60);
  });

  /* while dragged by its title the form is tinted yellow */
  ui.MouseDown({320, 143});
  ui.Then([&]{
    EXPECT_TRUE(dialog.IsDragging());
    Canvas canvas(main.GetSize());
    main.OnPaint(canvas);
    const PixelRect rc = dialog.GetPosition();
    dragged = ReadPixel(main, rc.right - 5, rc.top + 60);
  });
  ui.MouseUp({320, 143});
  ui.Key(SDLK_ESCAPE);

  EXPECT_EQ(ui.RunModal([&]{ return dialog.ShowModal(); }), 3);

  const Color bg = ui.GetLook().background_color;
  EXPECT_NEAR(client.r, bg.RedByte(), 3);
  EXPECT_NEAR(client.g, bg.GreenByte(), 3);
  EXPECT_NEAR(client.b, bg.BlueByte(), 3);

  /* the caption strip is darker than the client area */
  EXPECT_LT(caption.r + caption.g + caption.b, client.r + client.g + client.b);

  EXPECT_LT(dragged.b, client.b - 10);
  EXPECT_GE(dragged.r, client.r);
}

/* the message box lays itself out and paints with the real look */
TEST_F(FormsDraw, MessageBoxPaints)
{
  UiTest::Options options;
  options.display = true;
  options.size = {320, 240};
  UiTest::Driver ui(options);

  ui.Then([&]{ ui.GetMainWindow().Expose(); });
  ui.Key(SDLK_RIGHT);
  ui.Then([&]{ ui.GetMainWindow().Expose(); });
  ui.Key(SDLK_RETURN);
  EXPECT_EQ(ui.RunModal([]{
    return ShowMessageBox("A message on a small screen that wraps over a "
                          "few lines", "Question", MB_YESNOCANCEL);
  }), IDNO);
}
