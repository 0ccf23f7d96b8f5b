#include "Toolkit/Canvas/GL/GLFixture.hpp"
#include "Toolkit/Text/FontTestUtil.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Controls/FileListItemRenderer.hpp"
#include "Toolkit/Controls/RichTextWindow.hpp"
#include "Toolkit/Controls/SeparatorLine.hpp"
#include "Toolkit/Controls/TerminalWindow.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/ContainerWindow.hpp"

#include <functional>
#include <string>

namespace {

constexpr RGB kLink{63, 118, 168}, kFocus{170, 201, 228}, kTick{0, 49, 94};

/** A parent, so that children may be smaller than the smallest screen. */
struct Parent : ContainerWindow {
  Parent() {
    Create(nullptr, PixelRect{PixelSize{2000, 2000}});
  }
};

/** How many pixels of @p rc are near @p colour. */
unsigned
Count(const Surface &s, const PixelRect &rc, RGB colour, int tolerance = 24)
{
  unsigned n = 0;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x)
      if (s(x, y).Near(colour, tolerance))
        ++n;
  return n;
}

void
Append(RichTextDocument &doc, std::string_view s,
       std::optional<StyledSpan::Kind> kind = std::nullopt)
{
  const auto begin = doc.text.size();
  doc.text += s;
  if (kind)
    doc.spans.push_back({begin, doc.text.size(), *kind});
}

/** A scroll panel showing the content from a settable origin. */
class Panel : public ContainerWindow, public ScrollContentParent {
public:
  int origin = 0;
  unsigned visible = 200;

  Panel() {
    Create(nullptr, PixelRect{PixelSize{300, visible}});
  }

  int GetScrollOrigin() const noexcept override { return origin; }
  unsigned GetVisibleHeight() const noexcept override { return visible; }
  void OnContentHeight(unsigned) noexcept override {}
};

class RichTextDrawTest : public GLFixture {
protected:
  Parent parent;
  Font normal, bold;

  void SetUp() override {
    GLFixture::SetUp();
    LoadTestFont(normal, 14);
    LoadTestFont(bold, 14, true);
  }
};

} // namespace

TEST_F(RichTextDrawTest, SeparatorLine)
{
  for (const bool dark : {false, true}) {
    DialogLook look;
    look.dark_mode = dark;
    HLine line(look);
    line.Create(&parent, {0, 0, 60, 9});

    Surface surface({60, 9});
    line.OnPaint(surface.GetCanvas());
    const RGB colour = dark ? RGB{128, 128, 128} : kBlack;
    EXPECT_EQ(surface.Row(4, colour), std::string(60, '#')) << dark;
    EXPECT_EQ(surface.Row(1, kWhite), std::string(60, '#')) << dark;
    EXPECT_EQ(surface.Row(7, kWhite), std::string(60, '#')) << dark;
  }
}

TEST_F(RichTextDrawTest, TerminalRepaintsOnlyTheRegion)
{
  Font mono;
  SetUpFonts();
  mono.LoadFile(kDejaVuMono, 12);
  TerminalWindow terminal(mono);
  const PixelSize cell = mono.TextSize("W");
  const PixelSize size{20 * cell.width, 6 * cell.height + cell.height / 2};
  terminal.Create(&parent, PixelRect{size});
  const std::string text = "abc\ndef\nghi\njkl";
  terminal.Write(text.data(), text.size());

  const int ch = int(cell.height);
  const int right = int(size.width) - 2;
  {
    Surface surface(size);
    terminal.OnPaintRegion(surface.GetCanvas(),
                           {0, 2 * ch, int(size.width), 3 * ch});
    /* the third row's band is black, its neighbours untouched */
    EXPECT_EQ(surface(right, 2 * ch + ch / 2), kBlack);
    EXPECT_EQ(surface(right, ch + ch / 2), kWhite);
    EXPECT_EQ(surface(right, 3 * ch + ch / 2), kWhite);
    /* "ghi" in white on it */
    EXPECT_GT(Count(surface, {0, 2 * ch, 3 * int(cell.width), 3 * ch},
                    kWhite, 60), 0u);
  }

  {
    Surface surface(size);
    terminal.OnPaint(surface.GetCanvas());
    /* every row and the strip below the grid */
    EXPECT_EQ(surface(right, ch / 2), kBlack);
    EXPECT_EQ(surface(right, 5 * ch + ch / 2), kBlack);
    EXPECT_EQ(surface(right, int(size.height) - 1), kBlack);
  }
}

TEST_F(RichTextDrawTest, NarrowWindowShowsOnlyTheBackground)
{
  RichTextWindow window;
  window.SetFonts(&normal, &bold, nullptr, nullptr);
  window.SetBackgroundColor(Color(255, 0, 0));
  RichTextDocument doc;
  Append(doc, "Hello world, a long enough text", StyledSpan::Kind::BOLD);
  window.SetDocument(std::move(doc));
  window.Create(&parent, {0, 0, 19, 80});

  Surface surface({19, 80});
  window.OnPaint(surface.GetCanvas());
  EXPECT_EQ(Count(surface, {0, 0, 19, 80}, kRed, 2), 19u * 80u);
}

TEST_F(RichTextDrawTest, CheckBoxTickAndLinkFocus)
{
  RichTextWindow window;
  window.SetFonts(&normal, &bold, nullptr, nullptr);
  RichTextDocument doc;
  Append(doc, "  ", StyledSpan::Kind::CHECKBOX_CHECKED);
  doc.text += "packed\n";
  const auto begin = doc.text.size();
  doc.text += "the manual";
  doc.links.push_back({begin, doc.text.size(), "https://example.org"});
  window.SetDocument(std::move(doc));
  const unsigned height = window.GetHeight(300);
  WindowStyle style;
  style.TabStop();
  window.Create(&parent, {0, 0, 300, int(height)}, style);

  const auto paint = [&](Surface &surface) {
    window.OnPaint(surface.GetCanvas());
  };

  PixelRect box, link;
  {
    Surface surface({300, height});
    paint(surface);
    ASSERT_EQ(window.GetCheckboxRects().size(), 1u);
    ASSERT_EQ(window.GetLinkSegments().size(), 1u);
    box = window.GetCheckboxRects()[0].rect;
    link = window.GetLinkSegments()[0].rect;
    EXPECT_GT(Count(surface, box, kTick), 0u);
    EXPECT_GT(Count(surface, link, kLink), 10u);
    /* a blended edge pixel may come close by chance */
    EXPECT_LE(Count(surface, link, kFocus, 8), 2u);
  }

  /* unticked after one toggle: the outline stays, the tick goes */
  window.ToggleCheckBox(0);
  {
    Surface surface({300, height});
    paint(surface);
    EXPECT_EQ(Count(surface, box, kTick), 0u);
    EXPECT_GT(Count(surface, box, RGB{64, 64, 64}), 0u);
  }

  /* a focused link is drawn again in the focus colour */
  window.SetFocus();
  ASSERT_TRUE(window.FocusNextLink());
  {
    Surface surface({300, height});
    paint(surface);
    EXPECT_GT(Count(surface, link, kFocus, 8), 10u);
  }

  window.ClearFocus();
  {
    Surface surface({300, height});
    paint(surface);
    EXPECT_LE(Count(surface, link, kFocus, 8), 2u);
  }
}

TEST_F(RichTextDrawTest, FileListDateOnlyWhenPlausible)
{
  DialogLook look;
  LoadTestFont(look.text_font, 14);
  LoadTestFont(look.small_font, 10);
  const std::vector<FileListEntry> files{
    {"a.cup", "", {2024, 5, 17}},
    {"b.cup", "", {1799, 12, 31}},
    {"c.cup", "", {2024, 13, 1}},
  };
  AddFileListItemRenderer renderer(files, look);
  const int h = int(renderer.GetRowHeight());

  for (unsigned i = 0; i < files.size(); ++i) {
    Surface surface({300, unsigned(h)});
    surface.GetCanvas().SetTextColor(COLOR_BLACK);
    renderer.OnPaintItem(surface.GetCanvas(), {0, 0, 300, h}, i);
    /* the name at the left, the date (if any) at the right */
    EXPECT_GT(Count(surface, {0, 0, 60, h}, kBlack, 100), 0u) << i;
    EXPECT_EQ(Count(surface, {200, 0, 300, h}, kBlack, 100) > 0, i == 0)
      << i;
  }
}

TEST_F(RichTextDrawTest, LongPageScrolledFarDown)
{
  RichTextDocument doc;
  for (int i = 0; i < 3000; ++i) {
    if (i == 2500) {
      const auto begin = doc.text.size();
      doc.text += "far link";
      doc.links.push_back({begin, doc.text.size(), "tel:1"});
    } else {
      doc.text += "line " + std::to_string(i);
    }
    doc.text += '\n';
  }

  Panel panel;
  RichTextWindow window;
  window.SetFonts(&normal, &bold, nullptr, nullptr);
  window.SetDocument(std::move(doc));
  const unsigned height = window.GetHeight(300);
  ASSERT_GT(height, 40000u);

  /* the link's line, found in the layout */
  int link_y = 0;
  const auto m = int(RichTextMetrics::Compute(&normal).margin);
  for (const auto &l : window.GetLayout().GetLines())
    if (window.GetDocument()->text.compare(l.wrapped.offset, 8,
                                           "far link") == 0)
      link_y = m + int(l.y);
  ASSERT_GT(link_y, 32768);

  panel.origin = link_y - 80;
  WindowStyle style;
  style.TabStop();
  window.Create(&panel, {0, -panel.origin, 300, int(height) - panel.origin},
                style);

  const auto paint = [&](Surface &surface) {
    SubCanvas canvas(surface.GetCanvas(), {0, -panel.origin}, {300, height});
    window.OnPaint(canvas);
  };

  Surface surface({300, panel.visible});
  paint(surface);
  EXPECT_LE(window.GetBand().GetHeight(), 4096u);
  ASSERT_EQ(window.GetLinkSegments().size(), 1u);
  PixelRect link = window.GetLinkSegments()[0].rect;
  EXPECT_NEAR(link.top, link_y, 20);
  link.Offset({0, -panel.origin});
  EXPECT_GT(Count(surface, link, kLink), 10u);

  window.SetFocus();
  ASSERT_TRUE(window.FocusNextLink());
  Surface focused({300, panel.visible});
  paint(focused);
  EXPECT_GT(Count(focused, link, kFocus, 8), 10u);
}
