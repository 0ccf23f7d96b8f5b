#include "Toolkit/Canvas/GL/GLFixture.hpp"
#include "Toolkit/Look/LookTestUtil.hpp"
#include "InfoBoxes/InfoBoxLayout.hpp"
#include "InfoBoxes/InfoBoxWindow.hpp"
#include "InfoBoxes/Content/Base.hpp"
#include "FlightData/Settings/InfoBoxSettings.hpp"
#include "Look/InfoBoxLook.hpp"
#include "Toolkit/Window/ContainerWindow.hpp"

#include <memory>
#include <optional>

namespace {

constexpr PixelSize kBox{140, 120};

/** Fills the record with fixed texts; notes where it was asked to paint. */
class FixedContent final : public InfoBoxContent {
public:
  std::uint64_t custom = 0;
  const char *comment = "";
  std::optional<PixelRect> painted;

  void Update(InfoBoxData &data) noexcept override {
    data.SetTitle("Title");
    data.SetValue(custom != 0 ? "" : "123", Unit::UNDEFINED);
    data.SetComment(comment);
    data.custom = custom;
  }

  void OnCustomPaint(Canvas &, const PixelRect &rc) noexcept override {
    painted = rc;
  }
};

class InfoBoxPaint : public GLFixture {
protected:
  std::optional<ScopedLayout> layout;
  InfoBoxLook look;
  InfoBoxSettings settings;
  ContainerWindow root;

  void SetUp() override {
    GLFixture::SetUp();
    layout.emplace(PixelSize{800, 480}, 96);
    Layout::scale_1024 = 1024;
    SetUpFonts();
    look.Initialise(false, true, kBox.width);
    settings.SetDefaults();
    root.Create(nullptr, PixelRect{kBox});
  }

  void TearDown() override {
    root.Destroy();
    layout.reset();
    GLFixture::TearDown();
  }

  /** Paints a box with @p content into a white surface. */
  void Paint(Surface &surface, InfoBoxWindow &box) {
    box.UpdateContent();
    box.OnPaint(surface.GetCanvas());
  }
};

/* the number of pixels in a rectangle that are far from white */
unsigned
CountInk(const Surface &s, PixelRect rc)
{
  unsigned n = 0;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x)
      if (!s(x, y).Near(kWhite, 60))
        ++n;
  return n;
}

} // namespace

TEST_F(InfoBoxPaint, BoxStyleBordersAndText)
{
  settings.border_style = InfoBoxWindow::STYLE_BOX;
  InfoBoxWindow box(root, PixelRect{kBox},
                    InfoBoxLayout::BORDER_TOP | InfoBoxLayout::BORDER_LEFT,
                    settings, look, 0);
  box.SetContentProvider(std::make_unique<FixedContent>());

  Surface surface(kBox);
  Paint(surface, box);

  const RGB border{128, 128, 128};
  EXPECT_TRUE(surface(70, 0).Near(border)) << surface(70, 0);
  EXPECT_TRUE(surface(0, 60).Near(border)) << surface(0, 60);
  EXPECT_TRUE(surface(70, 119).Near(kWhite)) << surface(70, 119);
  EXPECT_TRUE(surface(139, 60).Near(kWhite)) << surface(139, 60);

  /* title and value drawn, nothing in the empty comment line */
  EXPECT_GT(CountInk(surface, box.GetValueRect()), 20u);
  const PixelRect comment{1, box.GetValueRect().bottom, 139, 120};
  EXPECT_EQ(CountInk(surface, comment), 0u);
}

TEST_F(InfoBoxPaint, ShadedTitleAndGlass)
{
  Surface surface(kBox);

  settings.border_style = InfoBoxWindow::STYLE_SHADED;
  {
    InfoBoxWindow box(root, PixelRect{kBox}, 0, settings, look, 0);
    box.SetContentProvider(std::make_unique<FixedContent>());
    Paint(surface, box);
    /* beside the centred title text */
    EXPECT_TRUE(surface(3, 2).Near({224, 224, 224})) << surface(3, 2);
  }

  /* glass on white: a grey band beside the diagonal through the centre */
  settings.border_style = InfoBoxWindow::STYLE_GLASS;
  {
    InfoBoxWindow box(root, PixelRect{kBox}, 0, settings, look, 0);
    auto content = std::make_unique<FixedContent>();
    content->custom = 1;
    box.SetContentProvider(std::move(content));
    Paint(surface, box);
    const RGB band = surface(80, 70), outside = surface(20, 20);
    EXPECT_LT(band.r, 250) << band;
    EXPECT_GT(band.r, 230) << band;
    EXPECT_TRUE(outside.Near(kWhite)) << outside;
  }
}

TEST_F(InfoBoxPaint, CustomPaintArea)
{
  InfoBoxWindow box(root, PixelRect{kBox}, 0, settings, look, 0);
  auto content = std::make_unique<FixedContent>();
  FixedContent &c = *content;
  c.custom = 42;
  box.SetContentProvider(std::move(content));

  Surface surface(kBox);

  /* no comment: the whole lower area */
  Paint(surface, box);
  ASSERT_TRUE(c.painted.has_value());
  EXPECT_EQ(*c.painted, box.GetValueAndCommentRect());

  /* with a comment: the value area only */
  c.comment = "note";
  c.custom = 43;
  c.painted.reset();
  Paint(surface, box);
  ASSERT_TRUE(c.painted.has_value());
  EXPECT_EQ(*c.painted, box.GetValueRect());
}

TEST_F(InfoBoxPaint, GlassOnlyOnWhiteAndTabLines)
{
  Surface surface(kBox);

  /* a pressed box is yellow: no highlight band */
  settings.border_style = InfoBoxWindow::STYLE_GLASS;
  {
    InfoBoxWindow box(root, PixelRect{kBox}, 0, settings, look, 0);
    auto content = std::make_unique<FixedContent>();
    content->custom = 1;
    box.SetContentProvider(std::move(content));
    box.OnMouseDown({5, 5});
    Paint(surface, box);
    EXPECT_TRUE(surface(80, 70).Near({255, 255, 0})) << surface(80, 70);
    box.OnCancelMode();
  }

  /* tab lines beside a short title */
  settings.border_style = InfoBoxWindow::STYLE_TAB;
  const int middle = int(look.title.font->GetHeight()) / 2;
  const RGB border{128, 128, 128};
  {
    InfoBoxWindow box(root, PixelRect{kBox}, 0, settings, look, 0);
    box.SetContentProvider(std::make_unique<FixedContent>());
    Paint(surface, box);
    EXPECT_TRUE(surface(15, middle).Near(border, 40)) << surface(15, middle);
    EXPECT_TRUE(surface(124, middle).Near(border, 40)) << surface(124, middle);
  }

  /* the box style draws none */
  settings.border_style = InfoBoxWindow::STYLE_BOX;
  {
    InfoBoxWindow box(root, PixelRect{kBox}, 0, settings, look, 0);
    box.SetContentProvider(std::make_unique<FixedContent>());
    Paint(surface, box);
    EXPECT_TRUE(surface(15, middle).Near(kWhite)) << surface(15, middle);
  }
}
