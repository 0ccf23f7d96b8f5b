#include "Toolkit/Canvas/GL/GLFixture.hpp"
#include "Toolkit/Look/LookTestUtil.hpp"
#include "InfoBoxes/Content/ContentFixture.hpp"
#include "Look/Look.hpp"
#include "Toolkit/Text/Font.hpp"

#include <optional>

namespace {

constexpr PixelSize kBox{120, 100};

/* the far-from-white pixels and their bounding box */
struct Ink {
  unsigned count = 0;
  PixelRect box{1000, 1000, -1, -1};
};

Ink
FindInk(const Surface &s)
{
  Ink ink;
  for (int y = 0; y < int(kBox.height); ++y)
    for (int x = 0; x < int(kBox.width); ++x)
      if (!s(x, y).Near(kWhite, 40)) {
        ++ink.count;
        ink.box.left = std::min(ink.box.left, x);
        ink.box.top = std::min(ink.box.top, y);
        ink.box.right = std::max(ink.box.right, x + 1);
        ink.box.bottom = std::max(ink.box.bottom, y + 1);
      }
  return ink;
}

class WindArrowPaint : public GLFixture {
protected:
  std::optional<ScopedLayout> layout;
  Font font;
  Look look;
  std::optional<decltype(InfoBoxHooks::get_look)::Scoped> look_hook;

  void SetUp() override {
    GLFixture::SetUp();
    layout.emplace(PixelSize{800, 480}, 96);
    /* one pixel per layout unit */
    Layout::scale_1024 = 1024;
    Layout::scale = 1;
    look.wind_arrow_info_box.Initialise(font, false);
    look_hook.emplace(InfoBoxHooks::get_look, [this] { return &look; });
  }

  void TearDown() override {
    look_hook.reset();
    layout.reset();
    GLFixture::TearDown();
  }

  /* the fixture's records reach the content through the hook */
  Ink Paint(ContentFixture &) {
    auto content = InfoBoxFactory::Create(98);
    InfoBoxData data;
    data.ClearAll();
    content->Update(data);
    Surface surface(kBox);
    content->OnCustomPaint(surface.GetCanvas(), PixelRect{kBox});
    return FindInk(surface);
  }
};

void
Heading(ContentFixture &f, double degrees)
{
  f.basic.attitude.heading = Angle::Degrees(degrees);
  f.basic.attitude.heading_available = ContentFixture::Now();
}

} // namespace

TEST_F(WindArrowPaint, TurnsWithTheHeading)
{
  ContentFixture f;
  f.Wind(0, 10);   /* from the north: L = 40 */
  Heading(f, 0);
  const Ink down = Paint(f);
  ASSERT_GT(down.count, 100u);
  /* upright: taller than wide, around the centre */
  EXPECT_GT(down.box.GetHeight(), 40);
  EXPECT_LT(down.box.GetWidth(), 20);
  EXPECT_NEAR((down.box.top + down.box.bottom) / 2, 50, 2);

  /* flying east, the wind comes from the left: the arrow lies across */
  Heading(f, 90);
  const Ink across = Paint(f);
  EXPECT_GT(across.box.GetWidth(), 40);
  EXPECT_LT(across.box.GetHeight(), 20);
}

TEST_F(WindArrowPaint, MinimumLengthAndTail)
{
  ContentFixture f;
  f.Wind(0, 1);   /* 4.5 units, drawn at the minimum of 10 */
  Heading(f, 0);
  const Ink small = Paint(f);
  ASSERT_GT(small.count, 0u);
  EXPECT_NEAR(small.box.GetHeight(), 17, 2);
  EXPECT_NEAR(small.box.GetWidth(), 13, 2);

  /* the full arrow adds its tail */
  f.ui.map.wind_arrow_style = 1;
  const Ink tailed = Paint(f);
  /* from the tip at 8 up to 3 + 5 + 3 · 10 units above the centre */
  EXPECT_NEAR(tailed.box.GetHeight(), 37, 2);
}

TEST_F(WindArrowPaint, NoArrowWithoutHeading)
{
  /* the heading would count as north and the arrow would lie */
  ContentFixture f;
  f.Wind(90, 10);
  const Ink none = Paint(f);
  EXPECT_EQ(none.count, 0u);

  Heading(f, 0);
  EXPECT_GT(Paint(f).count, 0u);
}
