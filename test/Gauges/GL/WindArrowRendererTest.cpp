#include "Toolkit/Canvas/GL/GLFixture.hpp"
#include "Gauges/WindArrowRenderer.hpp"
#include "Look/WindArrowLook.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Foundation/Geo/Angle.hpp"

namespace {

constexpr PixelSize kSize{160, 160};

/* the rows holding ink */
std::pair<int, int>
InkRows(const Surface &s)
{
  int top = 1000, bottom = -1;
  for (int y = 0; y < int(kSize.height); ++y)
    for (int x = 0; x < int(kSize.width); ++x)
      if (!s(x, y).Near(kWhite, 40)) {
        top = std::min(top, y);
        bottom = std::max(bottom, y + 1);
      }
  return {top, bottom};
}

class WindArrowRenderer : public GLFixture {
protected:
  Font font;
  WindArrowLook look;

  void SetUp() override {
    GLFixture::SetUp();
    look.Initialise(font, false);
  }

  std::pair<int, int> Draw(WindArrowStyle style, int offset,
                           Angle angle = Angle::Zero()) {
    Surface surface(kSize);
    DrawWindArrow(surface.GetCanvas(), look, {80, 80}, angle, 6, 20, 3,
                  style, offset, 100);
    return InkRows(surface);
  }
};

} // namespace

TEST_F(WindArrowRenderer, ShiftStyleAndAngle)
{
  /* centred (the InfoBox): tip at +13, corners at -13 */
  const auto centred = Draw(WindArrowStyle::ARROW_HEAD, -10);
  EXPECT_NEAR(centred.first, 80 - 13, 1);
  EXPECT_NEAR(centred.second, 80 + 13 + 1, 1);

  /* the map's fixed shift moves it up */
  const auto shifted = Draw(WindArrowStyle::ARROW_HEAD, 23);
  EXPECT_NEAR(shifted.first, 80 - 23 - 3 - 20, 1);
  EXPECT_NEAR(shifted.second, 80 + 3 - 23 + 1, 1);

  /* turned half a circle it points up: the same rows mirrored */
  const auto turned = Draw(WindArrowStyle::ARROW_HEAD, 23, Angle::HalfCircle());
  EXPECT_NEAR(turned.first, 80 - 3 + 23, 1);

  /* the full arrow's tail ends at -f - 3 - 3 · 20 */
  const auto tailed = Draw(WindArrowStyle::FULL_ARROW, -10);
  EXPECT_NEAR(tailed.first, 80 + 10 - 3 - 60, 1);

  /* style "Off" draws nothing */
  EXPECT_EQ(Draw(WindArrowStyle::NO_ARROW, -10).second, -1);
}
