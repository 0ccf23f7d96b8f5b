#include "Toolkit/Controls/RichTextLayout.hpp"
#include "Toolkit/Text/TextClip.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "../Text/FontTestUtil.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

class RichTextLayoutTest : public ::testing::Test {
protected:
  Font normal, bold, big;

  void SetUp() override {
    LoadTestFont(normal, 14);
    LoadTestFont(bold, 14, true);
    LoadTestFont(big, 24, true);
  }

  RichTextFonts Fonts() const {
    return {&normal, &bold, &big, nullptr};
  }

  unsigned Width(std::string_view s) const {
    return normal.TextSize(s).width;
  }
};

/** Whether @p p is the start of a UTF-8 sequence (or the end). */
bool
IsBoundary(const std::string &s, std::size_t p)
{
  return p >= s.size() || (static_cast<unsigned char>(s[p]) & 0xC0) != 0x80;
}

std::vector<std::string>
Texts(const std::string &text, const std::vector<WrappedTextLine> &lines)
{
  std::vector<std::string> result;
  for (const auto &l : lines)
    result.push_back(text.substr(l.offset, l.length));
  return result;
}

/** A span of @p kind around @p s, appended. */
void
Append(RichTextDocument &doc, std::string_view s,
       std::optional<StyledSpan::Kind> kind = std::nullopt)
{
  const auto begin = doc.text.size();
  doc.text += s;
  if (kind)
    doc.spans.push_back({begin, doc.text.size(), *kind});
}

} // namespace

TEST_F(RichTextLayoutTest, WordWrap)
{
  const std::string text = "one two three four five\n\n  indented words here";
  const unsigned width = Width("one two three");
  const auto lines = WrapText(text, normal, width);
  EXPECT_EQ(Texts(text, lines),
            (std::vector<std::string>{"one two three", "four five", "",
                                      "  indented", "words here"}));
  for (const auto &l : lines)
    EXPECT_LE(Width(text.substr(l.offset, l.length)), width);
}

TEST_F(RichTextLayoutTest, LongWordsBreakBetweenCharacters)
{
  /* two- and three-byte characters in one long word */
  std::string word;
  for (int i = 0; i < 20; ++i)
    word += i % 3 == 0 ? "ä" : i % 3 == 1 ? "€" : "x";
  const std::string text = "ab " + word + " cd";

  for (const unsigned width : {1u, 20u, 35u, 60u}) {
    const auto lines = WrapText(text, normal, width);
    std::string joined;
    for (const auto &l : lines) {
      ASSERT_GT(l.length, 0u) << width;
      EXPECT_TRUE(IsBoundary(text, l.offset)) << width;
      EXPECT_TRUE(IsBoundary(text, l.offset + l.length)) << width;
      const std::string piece = text.substr(l.offset, l.length);
      /* more than one character only when it fits */
      if (CountCodePoints(piece) > 1) {
        EXPECT_LE(Width(piece), width) << width << " " << piece;
      }
      joined += piece;
    }
    /* nothing lost but the spaces at the breaks */
    std::string expected = text;
    std::erase(expected, ' ');
    std::erase(joined, ' ');
    EXPECT_EQ(joined, expected) << width;
  }
}

/* Japanese has no blanks: a line breaks between its characters where
   the width ends, not only at the next blank, and never before a
   closing mark. */
TEST_F(RichTextLayoutTest, JapaneseBreaksBetweenCharacters)
{
  const std::string text =
    "- タスクマネージャー、ウェイポイントの一覧とエディター、解析、リプレイ、気象、設定ダイアログ。";
  for (const unsigned width : {Width("- タスクマネージャー"), Width("- タスク"),
                               Width("タスクマネージャー、ウェイポイント")}) {
    const auto lines = WrapText(text, normal, width);
    ASSERT_GT(lines.size(), 1u) << width;
    std::string joined;
    for (const auto &l : lines) {
      const std::string piece = text.substr(l.offset, l.length);
      EXPECT_TRUE(IsBoundary(text, l.offset)) << width;
      if (CountCodePoints(piece) > 1) {
        EXPECT_LE(Width(piece), width) << width << " " << piece;
      }
      EXPECT_FALSE(piece.starts_with("、") || piece.starts_with("。"))
        << width << " " << piece;
      joined += piece;
    }
    /* the first line is filled, not left at the marker alone */
    EXPECT_GT(CountCodePoints(text.substr(lines[0].offset, lines[0].length)), 2u)
      << width;
    std::string expected = text;
    std::erase(expected, ' ');
    std::erase(joined, ' ');
    EXPECT_EQ(joined, expected) << width;
  }
}

TEST_F(RichTextLayoutTest, NarrowWindowLaysOutNothing)
{
  RichTextDocument doc;
  doc.text = "Some text";
  const auto metrics = RichTextMetrics::Compute(&normal);
  RichTextLayout layout;
  layout.Build(doc, Fonts(), metrics, 2 * metrics.margin, 480, {});
  EXPECT_TRUE(layout.GetLines().empty());
  EXPECT_EQ(layout.GetContentHeight(), 0u);

  layout.Build(doc, Fonts(), metrics, 2 * metrics.margin + 50, 480, {});
  EXPECT_FALSE(layout.GetLines().empty());
}

TEST_F(RichTextLayoutTest, ResourceImagesPreferTheirRGBAVariant)
{
  EXPECT_EQ(FindRichTextImage("resource:IDB_LOGO").data,
            FindBitmapResource("IDB_LOGO_RGBA").data);
  ASSERT_TRUE(FindBitmapResource("IDB_DIALOGTITLE").IsDefined());
  EXPECT_EQ(FindRichTextImage("resource:IDB_DIALOGTITLE").data,
            FindBitmapResource("IDB_DIALOGTITLE").data);
  EXPECT_FALSE(FindRichTextImage("resource:NO_SUCH_BITMAP").IsDefined());
  EXPECT_FALSE(FindRichTextImage("resource:").IsDefined());
  EXPECT_FALSE(FindRichTextImage("https://example.org/IDB_LOGO.png")
               .IsDefined());
  EXPECT_FALSE(FindRichTextImage("IDB_LOGO").IsDefined());
}

TEST_F(RichTextLayoutTest, WrappedBulletContinuesUnderItsText)
{
  RichTextDocument doc;
  Append(doc, "- ", StyledSpan::Kind::BULLET);
  Append(doc, "a bullet item with enough words to wrap onto more lines");
  Append(doc, "\nplain text after it");

  const auto metrics = RichTextMetrics::Compute(&normal);
  RichTextLayout layout;
  layout.Build(doc, Fonts(), metrics, 200, 480, {});
  const auto &lines = layout.GetLines();
  ASSERT_GE(lines.size(), 3u);

  const unsigned sp = metrics.space_width;
  /* the first line: the dash two spaces in, one space after it */
  EXPECT_EQ(lines[0].segmented.x_offset, 2 * sp);
  const unsigned text_start = 2 * sp + Width("- ") + sp;
  EXPECT_EQ(lines[1].segmented.x_offset, text_start);
  /* the following paragraph starts at the margin again */
  EXPECT_EQ(lines.back().segmented.x_offset, 0u);
  EXPECT_EQ(doc.text.substr(lines.back().wrapped.offset,
                            lines.back().wrapped.length),
            "plain text after it");

  /* the text width leaves room for the indent */
  EXPECT_EQ(layout.GetTextWidth(), 200 - 2 * metrics.margin - text_start);
}

TEST_F(RichTextLayoutTest, Segments)
{
  RichTextDocument doc;
  Append(doc, "Say ");
  const auto link_begin = doc.text.size();
  Append(doc, "hello ", StyledSpan::Kind::BOLD);
  Append(doc, "world");
  doc.links.push_back({link_begin, doc.text.size(), "https://example.org"});
  Append(doc, " now");

  const auto metrics = RichTextMetrics::Compute(&normal);
  RichTextLayout layout;
  layout.Build(doc, Fonts(), metrics, 600, 480, {});
  ASSERT_EQ(layout.GetLines().size(), 1u);
  const auto &segments = layout.GetLines()[0].segmented.segments;
  ASSERT_EQ(segments.size(), 4u);

  struct Expected {
    std::string text;
    int link, span;
  };
  const Expected expected[] = {
    {"Say ", -1, -1}, {"hello ", 0, 0}, {"world", 0, -1}, {" now", -1, -1},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(doc.text.substr(segments[i].begin,
                              segments[i].end - segments[i].begin),
              expected[i].text);
    EXPECT_EQ(segments[i].link, expected[i].link) << i;
    EXPECT_EQ(segments[i].span, expected[i].span) << i;
  }
}

TEST_F(RichTextLayoutTest, CheckBoxPlaceholdersMoveLaterPositions)
{
  RichTextDocument doc;
  Append(doc, "[x]", StyledSpan::Kind::CHECKBOX_CHECKED);
  Append(doc, " first\n");
  Append(doc, " ", StyledSpan::Kind::CHECKBOX);
  Append(doc, " second\n");
  const auto heading = doc.text.size();
  doc.admonitions.push_back({heading, Admonition::Type::TIP});
  Append(doc, "Heading", StyledSpan::Kind::HEADING2);
  doc.links.push_back({heading, heading + 7, "tel:1"});
  doc.images.push_back({doc.text.size(), "resource:IDB_LOGO", false});
  Append(doc, " ");

  ApplyCheckBoxPlaceholders(doc, 4);
  EXPECT_EQ(doc.text, "     first\n     second\nHeading ");
  EXPECT_EQ(doc.spans[0].begin, 0u);
  EXPECT_EQ(doc.spans[0].end, 4u);
  EXPECT_EQ(doc.spans[1].begin, 11u);
  EXPECT_EQ(doc.spans[1].end, 15u);
  EXPECT_EQ(doc.spans[2].begin, 23u);
  EXPECT_EQ(doc.links[0].begin, 23u);
  EXPECT_EQ(doc.links[0].end, 30u);
  EXPECT_EQ(doc.images[0].position, 30u);
  EXPECT_EQ(doc.admonitions[0].position, 23u);
  EXPECT_NE(FindAdmonition(doc, doc.spans[2].begin), nullptr);
}

TEST_F(RichTextLayoutTest, LineHeights)
{
  RichTextDocument doc;
  Append(doc, "Title", StyledSpan::Kind::HEADING1);
  Append(doc, "\ntext\n");
  doc.images.push_back({doc.text.size(), "resource:A", true});
  doc.images.push_back({doc.text.size() + 1, "resource:B", true});
  Append(doc, "  \nicon ");
  doc.images.push_back({doc.text.size(), "resource:A", false});
  Append(doc, " here\n");
  doc.images.push_back({doc.text.size(), "resource:MISSING", true});
  Append(doc, " ");

  const std::map<std::string, PixelSize> sizes{
    {"resource:A", {100, 50}}, {"resource:B", {40, 400}},
  };
  const auto image_size = [&](const std::string &source) {
    auto i = sizes.find(source);
    return i != sizes.end() ? i->second : PixelSize{0, 0};
  };

  const auto metrics = RichTextMetrics::Compute(&normal);
  const unsigned m = metrics.margin;
  RichTextLayout layout;
  layout.Build(doc, Fonts(), metrics, 400, 480, image_size);
  const auto &lines = layout.GetLines();
  ASSERT_EQ(lines.size(), 5u);

  EXPECT_EQ(lines[0].height, big.GetHeight());
  EXPECT_EQ(lines[1].height, normal.GetHeight());

  /* two block images share the text width; B is capped at 480 / 4 */
  EXPECT_TRUE(lines[2].block_images);
  const unsigned column = layout.GetTextWidth() / 2;
  EXPECT_EQ(ScaleBlockImage({40, 400}, column, 480), (PixelSize{12, 120}));
  EXPECT_EQ(lines[2].height, m + 120);

  /* an inline image that loads: two lines of text and the margin */
  EXPECT_EQ(lines[3].height, m + 2 * normal.GetHeight());

  /* a block image that does not load takes no room of its own */
  EXPECT_EQ(lines[4].height, m);

  unsigned y = 0;
  for (const auto &l : lines) {
    EXPECT_EQ(l.y, y);
    y += l.height;
  }
  EXPECT_EQ(layout.GetContentHeight(), y + 2 * m);

  /* bisection finds the line under a row */
  EXPECT_EQ(layout.FindFirstLine(int(m), m), 0u);
  EXPECT_EQ(layout.FindFirstLine(int(m + lines[2].y), m), 2u);
  EXPECT_EQ(layout.FindFirstLine(int(m + lines[2].y + lines[2].height - 1), m),
            2u);
  EXPECT_EQ(layout.FindFirstLine(int(y + m), m), lines.size());
}

TEST(RichTextBandTest, ScrollingWithinTheBandDoesNotRepaint)
{
  RichTextBand band;
  /* a visible range of 200 in 3000 pixels of content: band of 600 */
  EXPECT_TRUE(band.Update(0, 200, 3000));
  band.MarkClean();
  EXPECT_EQ(band.GetHeight(), 600u);
  EXPECT_EQ(band.GetOrigin(), 0);

  /* within the band, and the top end touches the content's start */
  EXPECT_FALSE(band.Update(100, 200, 3000));
  EXPECT_FALSE(band.Update(350, 200, 3000));
  /* closer than a quarter of the view to the band's bottom */
  EXPECT_TRUE(band.Update(360, 200, 3000));
  band.MarkClean();
  EXPECT_EQ(band.GetOrigin(), 360 - 200);

  /* a far jump: centred on the new range */
  EXPECT_TRUE(band.Update(2000, 200, 3000));
  band.MarkClean();
  EXPECT_EQ(band.GetOrigin(), 1800);
  /* the content's end: clamped, and the margin there does not count */
  EXPECT_TRUE(band.Update(2800, 200, 3000));
  band.MarkClean();
  EXPECT_EQ(band.GetOrigin(), 2400);
  EXPECT_FALSE(band.Update(2795, 200, 3000));

  /* a dirty band repaints without moving */
  band.MarkDirty();
  EXPECT_TRUE(band.Update(2795, 200, 3000));
}

TEST(RichTextBandTest, TallContentIsCachedInBandsOfAtMost4096)
{
  EXPECT_EQ(RichTextBand::CalculateHeight(2000, 20000), 4096u);
  EXPECT_EQ(RichTextBand::CalculateHeight(100, 20000),
            100 + 64 * Layout::scale_1024 / 1024 > 300
            ? 100 + 64 * Layout::scale_1024 / 1024 : 300u);
  EXPECT_EQ(RichTextBand::CalculateHeight(100, 250), 250u);
  /* never smaller than the view */
  EXPECT_EQ(RichTextBand::CalculateHeight(5000, 20000), 5000u);
  EXPECT_EQ(RichTextBand::CalculateHeight(300, 100), 300u);

  RichTextBand band;
  EXPECT_TRUE(band.Update(10000, 2000, 20000));
  EXPECT_EQ(band.GetHeight(), 4096u);
  EXPECT_EQ(band.GetOrigin(), 10000 - (4096 - 2000) / 2);

  /* a view taller than the content */
  EXPECT_TRUE(band.Update(0, 300, 100));
  EXPECT_EQ(band.GetOrigin(), 0);
}
