#include "Toolkit/Canvas/GL/GLFixture.hpp"
#include "Toolkit/Text/FontTestUtil.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Gauges/TextInBox.hpp"

#include <algorithm>
#include <vector>

namespace {

constexpr PixelSize kSize{200, 80};
constexpr PixelRect kRect{0, 0, 200, 80};
/* the background every style is drawn on */
constexpr RGB kGrey{128, 128, 128};

class TextInBoxRender : public GLFixture {
protected:
  Font font;
  unsigned padding = Layout::text_padding;

  void SetUp() override {
    GLFixture::SetUp();
    LoadTestFont(font, 16);
    Layout::text_padding = 4;
  }

  void TearDown() override {
    Layout::text_padding = padding;
    GLFixture::TearDown();
  }

  struct Pixels {
    std::vector<RGB> rgb;
    PixelRect box;

    RGB operator()(int x, int y) const { return rgb[y * kSize.width + x]; }

    /* the pixels of the box near @p c */
    unsigned Count(RGB c, int tolerance = 6) const {
      unsigned n = 0;
      for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
          if ((*this)(x, y).Near(c, tolerance))
            ++n;
      return n;
    }
  };

  /* "Label" centred at (100, 40) in @p shape over grey */
  Pixels Draw(std::uint8_t shape, const char *text = "Label",
              LabelBlock *block = nullptr, bool *drawn = nullptr) {
    Surface s(kSize);
    Canvas &canvas = s.GetCanvas();
    canvas.Clear(Color(kGrey.r, kGrey.g, kGrey.b));
    canvas.Select(font);
    const TextInBoxMode mode{shape, TextInBoxMode::CENTER,
                             TextInBoxMode::MIDDLE};
    const bool ok = TextInBox(canvas, text, {100, 40}, mode, kRect, block);
    if (drawn != nullptr)
      *drawn = ok;

    Pixels p;
    p.box = PlaceTextInBox(canvas.CalcTextSize(TextInBoxText(text)),
                           {100, 40}, mode, kRect, 4).box;
    /* one read of the whole buffer (GL rows go up) */
    std::vector<std::uint8_t> rgba(kSize.width * kSize.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize.width, kSize.height, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.data());
    p.rgb.reserve(kSize.width * kSize.height);
    for (unsigned y = 0; y < kSize.height; ++y)
      for (unsigned x = 0; x < kSize.width; ++x) {
        const std::uint8_t *q =
          &rgba[((kSize.height - 1 - y) * kSize.width + x) * 4];
        p.rgb.push_back({q[0], q[1], q[2]});
      }
    return p;
  }
};

} // namespace

/* Each style leaves its own mark on a grey background: no box, a white
   box, halos of either colour, translucent rounded boxes with a white or
   black border, an opaque pill. */
TEST_F(TextInBoxRender, SevenStyles)
{
  const auto plain = Draw(TextInBoxMode::PLAIN);
  EXPECT_GT(plain.Count(kBlack, 60), 10u);
  EXPECT_EQ(plain.Count(kWhite, 30), 0u);
  /* the box's corners stay grey */
  EXPECT_TRUE(plain(plain.box.left + 1, plain.box.top + 1).Near(kGrey, 4));

  const auto white = Draw(TextInBoxMode::WHITE_BOX);
  EXPECT_TRUE(white(white.box.left + 1, white.box.top + 1).Near(kWhite, 4));
  EXPECT_GT(white.Count(kBlack, 60), 10u);

  const auto outlined = Draw(TextInBoxMode::OUTLINED);
  EXPECT_GT(outlined.Count(kWhite, 30), 10u);
  EXPECT_GT(outlined.Count(kBlack, 60), 10u);
  EXPECT_TRUE(outlined(outlined.box.left + 1,
                       outlined.box.top + 1).Near(kGrey, 4));

  /* inverse: black halo, white text; more white than black inside the
     glyphs' bounds would say otherwise, so compare the two looks */
  const auto inverse = Draw(TextInBoxMode::OUTLINED_INVERTED);
  EXPECT_GT(inverse.Count(kWhite, 30), 10u);
  EXPECT_GT(inverse.Count(kBlack, 60), 10u);
  EXPECT_NE(inverse.rgb, outlined.rgb);

  /* white at alpha 160 over grey: lighter than grey, not white */
  const RGB blend{208, 208, 208};
  const auto rounded_white = Draw(TextInBoxMode::ROUNDED_WHITE);
  const auto rounded_black = Draw(TextInBoxMode::ROUNDED_BLACK);
  for (const auto *p : {&rounded_white, &rounded_black}) {
    const int mid_y = (p->box.top + p->box.bottom) / 2;
    EXPECT_TRUE((*p)(p->box.left + 3, mid_y + 1).Near(blend, 8))
      << (*p)(p->box.left + 3, mid_y + 1);
    /* rounded: the very corner is background */
    EXPECT_TRUE((*p)(p->box.left, p->box.top).Near(kGrey, 8));
  }
  /* the border on the left edge: dark for style 5 only */
  const int mid_y = (rounded_white.box.top + rounded_white.box.bottom) / 2;
  const int edge = rounded_white.box.left;
  int white_darkest = 255, black_darkest = 255;
  for (int dx = -1; dx <= 1; ++dx) {
    white_darkest = std::min(white_darkest, rounded_white(edge + dx, mid_y).r);
    black_darkest = std::min(black_darkest, rounded_black(edge + dx, mid_y).r);
  }
  EXPECT_LT(black_darkest, 100);
  EXPECT_GE(white_darkest, kGrey.r - 4);

  const auto pill = Draw(TextInBoxMode::PILL);
  EXPECT_TRUE(pill((pill.box.left + pill.box.right) / 2,
                   pill.box.top + 1).Near(kWhite, 12));
  EXPECT_GT(pill.Count(kBlack, 60), 10u);
}

/* A rejected label draws nothing at all; bad UTF-8 looks like "?". */
TEST_F(TextInBoxRender, RejectedAndInvalidText)
{
  LabelBlock block;
  bool drawn = false;
  const auto first = Draw(TextInBoxMode::WHITE_BOX, "Label", &block, &drawn);
  EXPECT_TRUE(drawn);
  const auto second = Draw(TextInBoxMode::WHITE_BOX, "Label", &block, &drawn);
  EXPECT_FALSE(drawn);
  EXPECT_EQ(second.Count(kGrey, 2), unsigned(second.box.GetWidth() *
                                             second.box.GetHeight()));

  const auto invalid = Draw(TextInBoxMode::WHITE_BOX, "\xff\xfe");
  const auto question = Draw(TextInBoxMode::WHITE_BOX, "?");
  EXPECT_EQ(invalid.rgb, question.rgb);
}
