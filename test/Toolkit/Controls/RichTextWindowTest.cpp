#include "Toolkit/Controls/RichTextWindow.hpp"
#include "Toolkit/Window/ContainerWindow.hpp"
#include "FakeOpener.hpp"
#include "../Text/FontTestUtil.hpp"

#include <SDL_keycode.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

/** A scroll panel that shows the content from a settable origin and
    notes what is asked of it. */
class FakePanel : public ContainerWindow, public ScrollContentParent {
public:
  int origin = 0;
  unsigned visible;
  unsigned content = 0;
  std::vector<PixelRect> scrolls;
  std::vector<unsigned> keys;

  explicit FakePanel(unsigned _visible) :visible(_visible) {
    Create(nullptr, PixelRect{PixelSize{400, visible}});
  }

  int GetScrollOrigin() const noexcept override { return origin; }
  unsigned GetVisibleHeight() const noexcept override { return visible; }
  void OnContentHeight(unsigned h) noexcept override { content = h; }
  void ScrollTo(const PixelRect &rc) noexcept override {
    scrolls.push_back(rc);
  }
  bool OnKeyDown(unsigned key) override {
    keys.push_back(key);
    return true;
  }
};

class RichTextWindowTest : public ::testing::Test {
protected:
  Font normal, bold;
  std::unique_ptr<FakePanel> panel;
  RichTextWindow window;

  void SetUp() override {
    LoadTestFont(normal, 14);
    LoadTestFont(bold, 14, true);
  }

  void TearDown() override {
    window.Destroy();
  }

  /** Shows @p doc in a panel of @p visible rows scrolled to @p origin. */
  void Show(RichTextDocument doc, unsigned visible, int origin = 0) {
    panel = std::make_unique<FakePanel>(visible);
    panel->origin = origin;
    window.SetFonts(&normal, &bold, nullptr, nullptr);
    window.SetDocument(std::move(doc));
    const unsigned height = window.GetHeight(400);
    WindowStyle style;
    style.TabStop();
    window.Create(panel.get(), {0, -origin, 400, int(height) - origin},
                  style);
  }

  /** The y of the line holding byte @p p, margin included. */
  int LineY(std::size_t p) {
    window.UpdateLayout();
    const auto m = int(RichTextMetrics::Compute(&normal).margin);
    for (const auto &l : window.GetLayout().GetLines())
      if (p >= l.wrapped.offset && p <= l.wrapped.offset + l.wrapped.length)
        return m + int(l.y);
    return -1;
  }
};

void
AddLink(RichTextDocument &doc, std::string_view text, std::string target)
{
  const auto begin = doc.text.size();
  doc.text += text;
  doc.links.push_back({begin, doc.text.size(), std::move(target)});
}

void
AddSpan(RichTextDocument &doc, std::string_view text, StyledSpan::Kind kind)
{
  const auto begin = doc.text.size();
  doc.text += text;
  doc.spans.push_back({begin, doc.text.size(), kind});
}

/** Twenty lines with links on lines 2, 10 and 18. */
RichTextDocument
ThreeLinks()
{
  RichTextDocument doc;
  for (int i = 0; i < 20; ++i) {
    if (i == 2 || i == 10 || i == 18)
      AddLink(doc, "link " + std::to_string(i), "https://example.org");
    else
      doc.text += "line " + std::to_string(i);
    doc.text += '\n';
  }
  return doc;
}

} // namespace

TEST_F(RichTextWindowTest, DownFocusesTheFirstVisibleLink)
{
  /* scrolled past the first link: about five lines visible */
  Show(ThreeLinks(), 100);
  const int second = LineY(ThreeLinks().links[1].begin);
  panel->origin = second - 30;
  window.Move({0, -panel->origin});

  EXPECT_TRUE(window.OnKeyCheck(SDLK_DOWN));
  EXPECT_FALSE(window.OnKeyCheck(SDLK_RETURN));
  EXPECT_TRUE(window.OnKeyDown(SDLK_DOWN));
  EXPECT_EQ(window.GetFocusedLink(), 1u);
  EXPECT_TRUE(window.OnKeyCheck(SDLK_RETURN));
  EXPECT_TRUE(panel->keys.empty());

  /* the third link is too far away: the page scrolls instead */
  EXPECT_TRUE(window.OnKeyDown(SDLK_DOWN));
  EXPECT_EQ(window.GetFocusedLink(), 1u);
  EXPECT_EQ(panel->keys, std::vector<unsigned>{SDLK_DOWN});

  /* once it is in view, Down moves to it; at the last one the page
     scrolls */
  const int third = LineY(ThreeLinks().links[2].begin);
  panel->origin = third - 50;
  window.Move({0, -panel->origin});
  EXPECT_TRUE(window.OnKeyDown(SDLK_DOWN));
  EXPECT_EQ(window.GetFocusedLink(), 2u);
  EXPECT_TRUE(window.OnKeyDown(SDLK_DOWN));
  EXPECT_EQ(window.GetFocusedLink(), 2u);
  EXPECT_EQ(panel->keys.size(), 2u);

  /* losing the focus drops the highlight */
  window.SetFocus();
  window.ClearFocus();
  EXPECT_FALSE(window.GetFocusedLink().has_value());
  EXPECT_FALSE(window.OnKeyCheck(SDLK_RETURN));
}

TEST_F(RichTextWindowTest, FocusNearTheEdgeScrollsTheItemIn)
{
  Show(ThreeLinks(), 100);
  const int first = LineY(ThreeLinks().links[0].begin);
  /* the first link's line sits at the bottom edge of the view */
  panel->origin = first + 14 - 100;
  window.Move({0, -panel->origin});

  EXPECT_TRUE(window.OnKeyDown(SDLK_DOWN));
  EXPECT_EQ(window.GetFocusedLink(), 0u);
  ASSERT_EQ(panel->scrolls.size(), 1u);
  /* a row 20 pixels below the item, in the panel's coordinates */
  EXPECT_GT(panel->scrolls[0].top, 100 - 20);
  EXPECT_EQ(panel->scrolls[0].GetHeight(), 1);
}

TEST_F(RichTextWindowTest, CheckBoxes)
{
  RichTextDocument doc;
  AddSpan(doc, "  ", StyledSpan::Kind::CHECKBOX_CHECKED);
  doc.text += "done\n";
  AddSpan(doc, "  ", StyledSpan::Kind::CHECKBOX);
  doc.text += "to do\n";
  AddSpan(doc, "bold", StyledSpan::Kind::BOLD);
  doc.text += '\n';
  AddLink(doc, "call", "tel:123");
  doc.text += '\n';
  Show(std::move(doc), 300);

  EXPECT_TRUE(window.IsChecked(0));
  EXPECT_FALSE(window.IsChecked(1));
  EXPECT_FALSE(window.IsChecked(2));

  /* the first item is the ticked box */
  EXPECT_TRUE(window.OnKeyDown(SDLK_DOWN));
  EXPECT_EQ(window.GetFocusedCheckBox(), 0u);
  EXPECT_TRUE(window.OnKeyCheck(SDLK_RETURN));

  /* Enter toggles it and moves on to the next box */
  EXPECT_TRUE(window.OnKeyDown(SDLK_RETURN));
  EXPECT_FALSE(window.IsChecked(0));
  EXPECT_EQ(window.GetFocusedCheckBox(), 1u);
  EXPECT_TRUE(window.OnKeyDown(SDLK_RETURN));
  EXPECT_TRUE(window.IsChecked(1));

  /* on to the link: the box loses the focus */
  EXPECT_EQ(window.GetFocusedLink(), 0u);
  EXPECT_FALSE(window.GetFocusedCheckBox().has_value());

  EXPECT_EQ(window.GetToggledFlags(), (std::vector<uint8_t>{1, 1, 0}));
  window.ToggleCheckBox(0);
  EXPECT_TRUE(window.IsChecked(0));
  /* beyond the flags: nothing */
  window.ToggleCheckBox(7);

  /* a saved state */
  const uint8_t saved[] = {1, 0};
  window.SetToggledFlags(saved);
  EXPECT_FALSE(window.IsChecked(0));
  EXPECT_FALSE(window.IsChecked(1));

  /* the placeholder spaces make room for the box */
  const auto &span = window.GetDocument()->spans[0];
  EXPECT_GE(span.end - span.begin, 2u);
  EXPECT_EQ(window.GetDocument()->text.substr(span.end, 5), "done\n");

  /* a new document forgets everything */
  window.SetText("plain", false);
  EXPECT_TRUE(window.GetToggledFlags().empty());
  EXPECT_FALSE(window.GetFocusedLink().has_value());
  EXPECT_FALSE(window.OnKeyDown(SDLK_DOWN));
}

TEST_F(RichTextWindowTest, LinkSchemes)
{
  struct Case {
    const char *target;
    int kind;
  };
  const Case cases[] = {
    {"https://example.org", 1}, {"http://example.org", 1}, {"tel:+1", 1},
    {"geo:1,2", 1}, {"facetime-audio:x", 1}, {"facetime:x", 1},
    {"file:///tmp/x", 1}, {"zeplor://config/wind", 0}, {"vhf:123.500#", 0},
    {"ftp://example.org", -1}, {"", -1}, {"TEL:1", -1},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ClassifyLinkTarget(c.target), c.kind) << c.target;

  FakeOpener opener;
  RichTextDocument doc;
  AddLink(doc, "call", "tel:+4930123456");
  doc.text += ' ';
  AddLink(doc, "settings", "zeplor://config/wind");
  doc.text += ' ';
  AddLink(doc, "script", "file://" + opener.Dir().Write("x.desktop", "[D]"));
  Show(std::move(doc), 200);

  EXPECT_TRUE(window.OnLinkActivated(0));
  EXPECT_EQ(opener.WaitFor(1), std::vector<std::string>{"tel:+4930123456"});
  EXPECT_FALSE(window.OnLinkActivated(1));
  EXPECT_FALSE(window.OnLinkActivated(2));
  EXPECT_FALSE(window.OnLinkActivated(3));
  EXPECT_EQ(opener.Recorded().size(), 1u);
}

TEST_F(RichTextWindowTest, MarkupGoesThroughTheParser)
{
  decltype(parse_rich_text_markup)::Scoped parser{
    parse_rich_text_markup, [](std::string_view text) {
      RichTextDocument doc;
      doc.text = std::string(text.substr(1));
      doc.links.push_back({0, doc.text.size(), "tel:1"});
      return doc;
    }};

  Show(RichTextDocument{}, 100);
  window.SetText("*abc", true);
  ASSERT_NE(window.GetDocument(), nullptr);
  EXPECT_EQ(window.GetDocument()->text, "abc");
  EXPECT_EQ(window.GetDocument()->links.size(), 1u);

  window.SetText("*abc", false);
  EXPECT_EQ(window.GetDocument()->text, "*abc");
  EXPECT_TRUE(window.GetDocument()->links.empty());

  window.SetText(nullptr, true);
  EXPECT_EQ(window.GetDocument()->text, "");
}
