#include "ChartFixture.hpp"
#include "Gauges/Charts/TraceSparkRenderer.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Look/TraceHistoryLook.hpp"
#include "Look/VarioLook.hpp"
#include "Toolkit/Text/Font.hpp"

#include <cmath>
#include <vector>

namespace {

constexpr PixelSize kSize{120, 60};
constexpr PixelRect kRect{0, 0, 120, 60};

class TraceSparkPixels : public ChartFixture {
protected:
  TraceHistoryLook trace_look;
  VarioLook vario_look;
  Font font;

  void SetUp() override {
    ChartFixture::SetUp();
    trace_look.Initialise(false);
    LoadTestFont(font, 12);
    vario_look.Initialise(false, true, 100, font);
  }

  RGB Rgb(const Color &c) const {
    return {int(std::lround(c.Red() * 255)), int(std::lround(c.Green() * 255)),
            int(std::lround(c.Blue() * 255))};
  }
};

} // namespace

TEST_F(TraceSparkPixels, EqualValuesFillTheBox)
{
  const TraceSparkRenderer renderer(trace_look, vario_look, look);
  const std::vector<double> v(30, 2);
  Surface surface(kSize);
  renderer.Draw(surface.GetCanvas(), kRect, v, false, 0, 0, 0);

  const RGB lift = Rgb(vario_look.climb_color);
  /* the fill reaches from the left edge to the right edge */
  const int row = 40;
  EXPECT_TRUE(surface(0, row).Near(lift, 4)) << surface(0, row);
  EXPECT_TRUE(surface(60, row).Near(lift, 4));
  EXPECT_TRUE(surface(kRect.right - 4, row).Near(lift, 4));
  /* nothing is sink-coloured */
  EXPECT_EQ(CountNear(ReadAll(surface, kSize), Rgb(vario_look.sink_color), 4),
            0u);
  /* the dot on the newest sample, at the right end of the top */
  EXPECT_TRUE(surface(kRect.right - 1, 0).Near(kBlack, 60))
    << surface(kRect.right - 1, 0);

  /* an empty trace paints nothing */
  Surface empty(kSize);
  renderer.Draw(empty.GetCanvas(), kRect, {}, true, 1, 0, 0);
  EXPECT_EQ(CountNear(ReadAll(empty, kSize), kWhite, 0),
            kSize.width * kSize.height);
}
