#include "Forms/Widget/TabWidget.hpp"
#include "Forms/Widget/BasicWidgets.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/Display.hpp"
#include "Toolkit/Image/MaskedIcon.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

class TabIconDraw : public ::testing::Test {
protected:
  void SetUp() override {
    SetupSdl();
    Layout::Initialise({640, 480}, {96, 96}, 100, false, false);
  }

  void TearDown() override {
    ShutdownGL();
    SDL_Quit();
  }
};

/** Pixels of @p rc (canvas y down) that differ from @p background. */
unsigned
CountDiffering(const UI::SingleWindow &main, const PixelRect &rc,
               const Color &background)
{
  const int w = rc.GetWidth(), h = rc.GetHeight();
  std::vector<uint8_t> rgba(std::size_t(w) * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(rc.left, int(main.GetHeight()) - rc.bottom, w, h, GL_RGBA,
               GL_UNSIGNED_BYTE, rgba.data());
  unsigned n = 0;
  for (std::size_t i = 0; i < rgba.size(); i += 4)
    if (std::abs(rgba[i] - background.RedByte()) > 24 ||
        std::abs(rgba[i + 1] - background.GreenByte()) > 24 ||
        std::abs(rgba[i + 2] - background.BlueByte()) > 24)
      ++n;
  return n;
}

} // namespace

/* a tab with an icon is sized by the icon and shows it instead of its
   caption */
TEST_F(TabIconDraw, IconTabs)
{
  UiTest::Options options;
  options.display = true;
  UiTest::Driver ui(options);
  UI::SingleWindow &main = ui.GetMainWindow();

  MaskedIcon icon;
  icon.LoadResource("IDB_SETTINGS", true);
  ASSERT_TRUE(icon.IsDefined());
  const PixelSize icon_size = icon.GetSize();

  const auto pad = 2 * Layout::text_padding;
  const unsigned margin = 5 * Layout::font_scale / 1024;

  TabWidget tabs{TabWidget::Orientation::VERTICAL};
  /* a caption that is much wider than the icon */
  const char *const wide = "A caption far wider than any icon";
  tabs.AddTab(std::make_unique<TextWidget>(), wide, &icon);
  tabs.AddTab(std::make_unique<TextWidget>(), "", &icon);
  const PixelRect rc{0, 0, 640, 480};
  tabs.Initialise(main, rc);
  tabs.Prepare(main, rc);
  tabs.Show(rc);

  const TabDisplay &display = tabs.GetDisplay();
  EXPECT_EQ(display.GetRecommendedColumnWidth(),
            std::max(unsigned(Layout::min_control_height),
                     unsigned(margin + pad + icon_size.width)));
  EXPECT_EQ(display.GetRecommendedRowHeight(),
            std::max(unsigned(Layout::min_control_height),
                     unsigned(margin + pad + icon_size.height)));
  EXPECT_LT(display.GetRecommendedColumnWidth(),
            ui.GetLook().button.font->TextSize(wide).width);

  unsigned drawn = 0;
  ui.Then([&]{
    Canvas canvas(main.GetSize());
    main.OnPaint(canvas);
    /* the tab that is not current, away from the join to the pages */
    PixelRect tab = display.GetTabRect(1);
    tab.Offset(display.GetTopLeft());
    drawn = CountDiffering(main, tab, ui.GetLook().list.background_color);
  });
  ui.Drain();
  EXPECT_GT(drawn, 20u) << "no icon in the tab";

  tabs.Hide();
  tabs.Unprepare();
}
