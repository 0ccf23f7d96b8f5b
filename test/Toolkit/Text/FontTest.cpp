#include "FontTestUtil.hpp"
#include "Toolkit/TempDir.hpp"
#include "Toolkit/Text/FontFiles.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <vector>

namespace fs = std::filesystem;

namespace {

/** A font folder holding only the condensed regular and the mono file. */
struct FakeFontFolder {
  TempDir dir;
  std::vector<AllocatedPath> folders;

  FakeFontFolder() {
    fs::copy_file(kDejaVuRegular, dir / "DejaVuSansCondensed.ttf");
    fs::copy_file(kDejaVuMono, dir / "DejaVuSansMono.ttf");
    folders.push_back(AllocatedPath::FromUTF8(dir.Get().string()));
  }
};

/** The system's files come back after a test that replaced them. */
struct RestoreFontFiles {
  ~RestoreFontFiles() {
    InitialiseFonts();
  }
};

/** A monospaced face draws ten "i" about as wide as ten "M". */
bool
IsMonospaced(const Font &font)
{
  const int i = int(font.TextSize("iiiiiiiiii").width);
  const int m = int(font.TextSize("MMMMMMMMMM").width);
  return std::abs(i - m) <= 3;
}

} // namespace

TEST(FontFiles, ChoiceInFakeFolder)
{
  SetUpFonts();
  const RestoreFontFiles restore;
  const FakeFontFolder fake;

  SetFontFiles(FindFontFiles(fake.folders));
  const FontFileSet &files = GetFontFiles();
  EXPECT_EQ(files.Get(FontStyle::REGULAR).ToStringView(),
            fake.dir / "DejaVuSansCondensed.ttf");
  EXPECT_EQ(files.Get(FontStyle::MONOSPACE).ToStringView(),
            fake.dir / "DejaVuSansMono.ttf");
  EXPECT_TRUE(files.Get(FontStyle::BOLD).IsNull());
  EXPECT_TRUE(files.Get(FontStyle::ITALIC).IsNull());
  EXPECT_TRUE(files.Get(FontStyle::BOLD_ITALIC).IsNull());

  /* bold italic monospace: neither bold italic nor italic exists */
  Font mono;
  mono.Load(FontDescription{16, true, true, true});
  ASSERT_TRUE(mono.IsDefined());
  EXPECT_TRUE(IsMonospaced(mono));

  /* bold falls back to the regular file */
  Font bold;
  bold.Load(FontDescription{16, true});
  ASSERT_TRUE(bold.IsDefined());
  EXPECT_FALSE(IsMonospaced(bold));
  Font regular;
  regular.Load(FontDescription{16});
  EXPECT_EQ(bold.TextSize("Hello World").width,
            regular.TextSize("Hello World").width);
}

TEST(FontFiles, ChooseFontFileOrder)
{
  FontFileSet all;
  const char *names[] = {"regular", "bold", "italic", "bolditalic", "mono"};
  for (unsigned i = 0; i < kFontStyleCount; ++i)
    all.files[i] = AllocatedPath::FromUTF8(names[i]);

  FontFileSet few;
  few.files[unsigned(FontStyle::REGULAR)] = AllocatedPath::FromUTF8("regular");
  few.files[unsigned(FontStyle::ITALIC)] = AllocatedPath::FromUTF8("italic");

  const struct {
    bool bold, italic, monospace;
    const char *with_all, *with_few;
  } cases[] = {
    {false, false, false, "regular", "regular"},
    {true, false, false, "bold", "regular"},
    {false, true, false, "italic", "italic"},
    {true, true, false, "bolditalic", "italic"},
    {false, false, true, "mono", "regular"},
    {true, false, true, "mono", "regular"},
    {false, true, true, "italic", "italic"},
    {true, true, true, "bolditalic", "italic"},
  };

  for (const auto &c : cases) {
    const FontDescription d{12, c.bold, c.italic, c.monospace};
    EXPECT_EQ(ChooseFontFile(all, d).ToStringView(), c.with_all)
      << c.bold << c.italic << c.monospace;
    EXPECT_EQ(ChooseFontFile(few, d).ToStringView(), c.with_few)
      << c.bold << c.italic << c.monospace;
  }

  EXPECT_TRUE(ChooseFontFile(FontFileSet{}, FontDescription{12}).IsNull());
}

TEST(FontFiles, SearchOrder)
{
  TempDir first, second;
  /* a sub-folder candidate comes before the bare name in the list */
  second.Write("DejaVuSansCondensed.ttf", "x");
  second.Write("dejavu/DejaVuSansCondensed.ttf", "x");
  first.Write("DejaVuSansCondensed.ttf", "x");
  /* a directory with a candidate's name is no font */
  fs::create_directories(first / "arial.ttf");

  std::vector<AllocatedPath> folders;
  folders.push_back(AllocatedPath::FromUTF8(first.Get().string()));
  folders.push_back(AllocatedPath::FromUTF8(second.Get().string()));

  const auto found = FindFontFile(GetFontCandidates(FontStyle::REGULAR),
                                  folders);
  EXPECT_EQ(found.ToStringView(), second / "dejavu/DejaVuSansCondensed.ttf");

  EXPECT_TRUE(FindFontFile(GetFontCandidates(FontStyle::BOLD), folders)
              .IsNull());

  /* an absolute candidate is taken as it is */
  const char *absolute[] = {"/nonexistent/x.ttf", kDejaVuMono};
  EXPECT_EQ(FindFontFile(absolute, {}).ToStringView(), kDejaVuMono);
}

TEST(FontFiles, Folders)
{
  EXPECT_EQ(GetProgramFontFolder("/opt/zeplor/bin/zeplor").ToStringView(),
            "/opt/zeplor/bin/fonts");
  EXPECT_EQ(GetProgramFontFolder("zeplor").ToStringView(), "fonts");

  const auto folders = GetFontFolders();
  ASSERT_GE(folders.size(), 3u);
  EXPECT_EQ(folders[folders.size() - 3].ToStringView(),
            "/usr/share/fonts/truetype");
  EXPECT_EQ(folders[folders.size() - 2].ToStringView(), "/usr/share/fonts/TTF");
  EXPECT_EQ(folders.back().ToStringView(), "/usr/share/fonts");
  /* the first is beside this test program */
  EXPECT_TRUE(folders.front().ToStringView().ends_with("/fonts"));

  /* on Debian all five styles come from the DejaVu packages */
  SetUpFonts();
  for (unsigned i = 0; i < kFontStyleCount; ++i)
    EXPECT_TRUE(GetFontFiles().files[i].ToStringView().find("DejaVuSans") !=
                std::string_view::npos) << i;
}

TEST(Font, LoadErrors)
{
  SetUpFonts();
  TempDir dir;
  const std::string empty = dir.Write("empty.ttf", "");
  const std::string garbage = dir.Write("garbage.ttf", "this is no font at all");

  const struct {
    std::string path;
    std::string message;
  } cases[] = {
    {"", "Invalid font path"},
    {empty, "Failed to size font " + empty},
    {dir / "missing.ttf", "Failed to open font " + (dir / "missing.ttf")},
    {garbage, "Failed to load font " + garbage + ": "},
    {dir.Get().string(), "Failed to size font " + dir.Get().string()},
  };

  for (const auto &c : cases) {
    Font font;
    LoadTestFont(font, 12);
    ASSERT_TRUE(font.IsDefined());
    try {
      font.LoadFile(c.path.c_str(), 12);
      ADD_FAILURE() << "no error for " << c.path;
    } catch (const std::runtime_error &e) {
      /* FreeType's own text follows the colon */
      if (c.message.ends_with(": "))
        EXPECT_TRUE(std::string_view{e.what()}.starts_with(c.message)) << e.what();
      else
        EXPECT_EQ(std::string_view{e.what()}, c.message);
    }
    /* a failed load leaves no face */
    EXPECT_FALSE(font.IsDefined()) << c.path;
    EXPECT_EQ(font.TextSize("abc"), PixelSize(0, 0));
    EXPECT_FALSE(font.HasGlyph('a'));
  }

  /* no file found for the style */
  const RestoreFontFiles restore;
  SetFontFiles(FontFileSet{});
  Font font;
  EXPECT_THROW(font.Load(FontDescription{12}), std::runtime_error);
}

TEST(Font, Metrics)
{
  Font font;
  LoadTestFont(font, 20);

  /* DejaVu: line height 1.164 em, ascent 0.928 em, "M" 0.729 em */
  EXPECT_NEAR(font.GetHeight(), 24, 1);
  EXPECT_NEAR(font.GetAscentHeight(), 19, 1);
  EXPECT_NEAR(font.GetCapitalHeight(), 15, 1);

  EXPECT_EQ(font.TextSize(""), PixelSize(0, font.GetHeight()));

  const unsigned m = font.TextSize("M").width;
  EXPECT_NEAR(m, 15, 2);
  EXPECT_NEAR(font.TextSize("MMMM").width, 4 * m, 4);
  EXPECT_EQ(font.TextSize("MMMM").height, font.GetHeight());

  /* a code point without glyph is skipped */
  EXPECT_FALSE(font.HasGlyph(0x10FFFF));
  EXPECT_TRUE(font.HasGlyph('A'));
  EXPECT_TRUE(font.HasGlyph(0xB0)); /* ° */
  EXPECT_EQ(font.TextSize("A\xF4\x8F\xBF\xBF" "A").width,
            font.TextSize("AA").width);
  /* a sequence cut off at the end is dropped */
  EXPECT_EQ(font.TextSize("A\xC3").width, font.TextSize("A").width);

  /* twice the height, about twice the width */
  Font big;
  LoadTestFont(big, 40);
  const unsigned w20 = font.TextSize("Zeplor 1234").width;
  const unsigned w40 = big.TextSize("Zeplor 1234").width;
  EXPECT_NEAR(double(w40) / w20, 2.0, 0.15);

  /* reloading at another height changes the metrics */
  big.LoadFile(kDejaVuRegular, 10);
  EXPECT_NEAR(big.GetHeight(), 12, 1);
}

TEST(Font, Render)
{
  Font font;
  LoadTestFont(font, 20);

  /* "j" has a negative left bearing at 20 px: clipped at the left edge
     (AddressSanitizer would catch a write before the buffer) */
  const PixelSize size = font.TextSize("j");
  ASSERT_GT(size.width, 0u);
  std::vector<uint8_t> buffer(std::size_t(size.width) * size.height, 0xAA);
  font.Render("j", size, buffer.data());
  unsigned left_column = 0;
  for (unsigned y = 0; y < size.height; ++y)
    left_column += buffer[y * size.width];
  EXPECT_GT(left_column, 0u);

  /* ink lies between the top and the baseline (descender below), and
     everything not covered is cleared */
  const PixelSize hsize = font.TextSize("H");
  std::vector<uint8_t> h(std::size_t(hsize.width) * hsize.height, 0xAA);
  font.Render("H", hsize, h.data());
  unsigned above = 0, body = 0, below = 0;
  for (unsigned y = 0; y < hsize.height; ++y)
    for (unsigned x = 0; x < hsize.width; ++x) {
      const unsigned v = h[y * hsize.width + x];
      if (y + font.GetCapitalHeight() + 1 < font.GetAscentHeight())
        above += v;
      else if (y < font.GetAscentHeight())
        body += v;
      else
        below += v;
    }
  EXPECT_EQ(above, 0u);
  EXPECT_GT(body, 0u);
  EXPECT_EQ(below, 0u);

  /* a buffer smaller than the text clips instead of overflowing */
  std::vector<uint8_t> small(5 * 5);
  font.Render("WWWW", {5, 5}, small.data());
}

/* Scripts the face lacks come from the fallback fonts (when installed):
   Japanese and Telugu texts have width and ink; a Hebrew line is drawn
   in its visual order, the mirror image of the logical one. */
TEST(Font, FallbackFacesAndRightToLeft)
{
  Font font;
  LoadTestFont(font, 20);

  if (GetFallbackFontFiles().empty())
    GTEST_SKIP() << "no fallback fonts installed";

  for (const char *text : {"\u9AD8\u5EA6", "\u0C0E\u0C24\u0C4D\u0C24\u0C41"}) {
    const PixelSize size = font.TextSize(text);
    EXPECT_GT(size.width, font.GetHeight() / 2) << text;
    std::vector<uint8_t> buffer(std::size_t(size.width) * size.height);
    font.Render(text, size, buffer.data());
    EXPECT_GT(std::count_if(buffer.begin(), buffer.end(),
                            [](uint8_t v) { return v > 128; }), 10) << text;
  }
  EXPECT_TRUE(font.HasGlyph(0x9AD8));

  /* ideographs are one em wide at the font's em size (20 pixels), not at
     its larger line height */
  EXPECT_LE(font.TextSize("\u9AD8\u5EA6").width, 2u * 20 + 4);

  /* a right-to-left line of two letters, compared with the letters drawn
     one by one: the first letter is the right one */
  const char *hebrew = "\u05D0\u05D1";
  const PixelSize hs = font.TextSize(hebrew);
  std::vector<uint8_t> line(std::size_t(hs.width) * hs.height);
  font.Render(hebrew, hs, line.data());
  const PixelSize bet = font.TextSize("\u05D1");
  std::vector<uint8_t> first(std::size_t(bet.width) * bet.height);
  font.Render("\u05D1", bet, first.data());
  unsigned same = 0, total = 0;
  for (unsigned y = 0; y < std::min(bet.height, hs.height); ++y)
    for (unsigned x = 0; x < std::min(bet.width, hs.width); ++x) {
      total += first[y * bet.width + x] > 128;
      same += first[y * bet.width + x] > 128 && line[y * hs.width + x] > 128;
    }
  EXPECT_GT(total, 0u);
  EXPECT_GE(same * 10, total * 9) << "bet is drawn at the left";
}

TEST(Font, FitFontToWidth)
{
  SetUpFonts();

  /* an empty text fits at once, at the start height */
  FontDescription d{99};
  FitFontToWidth(d, 40, "");
  EXPECT_EQ(d.height, 10u);
  FitFontToWidth(d, 200, "");
  EXPECT_EQ(d.height, 50u);

  /* the result is one above the first height that fits, going down */
  for (const unsigned width : {30u, 100u, 300u}) {
    FontDescription f{0};
    FitFontToWidth(f, width, "-888.8");
    Font fitted;
    fitted.Load(FontDescription{f.height - 1});
    EXPECT_LE(fitted.TextSize("-888.8").width, width) << width;
    fitted.Load(FontDescription{f.height + 3});
    EXPECT_GT(fitted.TextSize("-888.8").width, width) << width;
  }

  /* a text that never gets wider (no glyph) ends as well */
  FontDescription none{0};
  FitFontToWidth(none, 500, "\xF4\x8F\xBF\xBF");
  EXPECT_GT(none.height, 6u);
  EXPECT_LE(none.height, kMaxFitFontHeight + 1);

  /* nothing fits a width of 0: the search stops at the smallest height */
  FontDescription zero{0};
  FitFontToWidth(zero, 0, "i");
  EXPECT_EQ(zero.height, 7u);
}
