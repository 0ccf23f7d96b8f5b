#include "Weather/PageEditor.hpp"
#include "Weather/Labels.hpp"
#include "Weather/Selection.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace WeatherMapOverlay;

namespace {

PageLayout
Page(std::uint8_t main, std::uint8_t overlay, std::uint8_t bottom = 2) noexcept
{
  PageLayout p;
  p.SetDefaults();
  p.main = main;
  p.overlay = overlay;
  p.bottom = bottom;
  p.Normalise();
  return p;
}

/** Pages and the hooks over them, as the shell has them. */
struct PagesFixture : ::testing::Test {
  PageSettings pages;
  unsigned current = 0;
  unsigned saved = 0, applied = 0;

  decltype(get_current_page)::Scoped current_hook{get_current_page, [this] {
    return current < pages.n_pages ? &pages.pages[current] : nullptr;
  }};
  decltype(get_page_settings)::Scoped pages_hook{get_page_settings,
                                                 [this] { return &pages; }};
  decltype(save_pages)::Scoped save_hook{save_pages, [this] { ++saved; }};
  decltype(update_current_page)::Scoped update_hook{update_current_page,
                                                    [this] { ++applied; }};

  PagesFixture() {
    pages.SetDefaults();
  }
};

} // namespace

TEST(WeatherPageLayout, SetWeatherOverlayResetsOtherKinds)
{
  PageLayout p = Page(0, PageLayout::OVERLAY_EDL);
  p.edl_time = 13;
  p.edl_isobar = 3;

  SetWeatherOverlay(p, PageLayout::OVERLAY_RASP, 4, "ignored");
  EXPECT_EQ(p.overlay, PageLayout::OVERLAY_RASP);
  EXPECT_EQ(p.bottom, 2);
  EXPECT_EQ(p.rasp_field, 4);
  EXPECT_EQ(p.edl_time, -1);
  EXPECT_EQ(p.edl_isobar, 0);
  EXPECT_TRUE(p.skysight_overlay.empty());

  /* a page that shows no map becomes the map; an unused one a fresh page */
  PageLayout gauge = Page(1, 0, 0);
  SetWeatherOverlay(gauge, PageLayout::OVERLAY_SKYSIGHT, 7, "wstar");
  EXPECT_EQ(gauge.main, 0);
  EXPECT_EQ(gauge.rasp_field, -1);
  EXPECT_STREQ(gauge.skysight_overlay.c_str(), "wstar");

  PageLayout unused;
  unused.SetUndefined();
  SetWeatherOverlay(unused, PageLayout::OVERLAY_XCTHERM, -1, "");
  EXPECT_TRUE(unused.valid);
  EXPECT_EQ(unused.overlay, PageLayout::OVERLAY_XCTHERM);
}

TEST(WeatherPageLayout, CopyWeatherFieldsTakesOnlyTheSourceKind)
{
  PageLayout from = Page(0, PageLayout::OVERLAY_RASP);
  from.rasp_field = 2;
  from.rasp_time = 600;
  PageLayout to = Page(0, PageLayout::OVERLAY_RASP);
  to.edl_time = 5;
  CopyWeatherFields(to, from);
  EXPECT_EQ(to.rasp_field, 2);
  EXPECT_EQ(to.rasp_time, 600);
  EXPECT_EQ(to.edl_time, -1);
}

TEST_F(PagesFixture, ApplyingAnotherKindRemovesTheOtherPagesOverlays)
{
  pages.pages[0] = Page(0, PageLayout::OVERLAY_RASP);
  pages.pages[0].rasp_field = 1;
  pages.pages[1] = Page(4, 0, 0);
  pages.pages[2] = Page(0, PageLayout::OVERLAY_XCTHERM);
  pages.n_pages = 3;
  current = 1;

  WeatherPageEditor editor;
  editor.Load(PageLayout::OVERLAY_EDL);
  EXPECT_TRUE(editor.HasPendingChanges());
  editor.edited.edl_isobar = 2;
  ASSERT_TRUE(editor.ApplyToPage());

  EXPECT_EQ(pages.pages[1].overlay, PageLayout::OVERLAY_EDL);
  EXPECT_EQ(pages.pages[1].edl_isobar, 2);
  EXPECT_EQ(pages.pages[1].bottom, 2);
  EXPECT_EQ(pages.pages[0].overlay, 0);
  EXPECT_EQ(pages.pages[0].bottom, 0);
  EXPECT_EQ(pages.pages[0].rasp_field, -1);
  EXPECT_EQ(pages.pages[2].overlay, 0);
  EXPECT_EQ(saved, 1u);
  EXPECT_EQ(applied, 1u);
  /* reloaded from the page: nothing pending any more */
  EXPECT_FALSE(editor.HasPendingChanges());
  EXPECT_FALSE(editor.ApplyToPage());
}

TEST_F(PagesFixture, ApplyingTheSameKindKeepsTheOtherPages)
{
  pages.pages[0] = Page(0, PageLayout::OVERLAY_RASP);
  pages.pages[1] = Page(0, PageLayout::OVERLAY_RASP, 1);
  pages.n_pages = 2;
  current = 1;
  pages.pages[1].overlay = PageLayout::OVERLAY_RASP;
  pages.pages[1].bottom = 1;   /* a cross-section under the RASP map */

  WeatherPageEditor editor;
  editor.Load(PageLayout::OVERLAY_RASP);
  EXPECT_FALSE(editor.HasPendingChanges());
  editor.edited.rasp_field = 3;
  editor.edited.rasp_time = 720;
  ASSERT_TRUE(editor.ApplyToPage());
  EXPECT_EQ(pages.pages[0].overlay, PageLayout::OVERLAY_RASP);
  EXPECT_EQ(pages.pages[1].bottom, 2);
  EXPECT_EQ(pages.pages[1].rasp_field, 3);
  EXPECT_EQ(pages.pages[1].rasp_time, 720);
}

TEST_F(PagesFixture, AddPage)
{
  WeatherPageEditor editor;
  editor.Load(PageLayout::OVERLAY_RASP);
  EXPECT_TRUE(editor.CanAddPage());
  ASSERT_TRUE(editor.AddPage(nullptr, nullptr));
  EXPECT_EQ(pages.n_pages, 3u);
  EXPECT_EQ(pages.pages[2].overlay, PageLayout::OVERLAY_RASP);
  EXPECT_EQ(pages.pages[2].bottom, 2);

  pages.n_pages = PageSettings::MAX_PAGES;
  EXPECT_FALSE(editor.CanAddPage());
  EXPECT_FALSE(editor.AddPage(nullptr, nullptr));

  pages.n_pages = 2;
  editor.Load(PageLayout::OVERLAY_SKYSIGHT, "");
  EXPECT_FALSE(editor.CanAddPage());   /* no layer id */
  editor.Load(PageLayout::OVERLAY_SKYSIGHT, "wstar");
  EXPECT_TRUE(editor.CanAddPage());
}

TEST(WeatherLabels, Formats)
{
  char b[64];
  const struct {
    int minutes;
    const char *text;
  } relative[] = {{125, "+2:05"}, {-45, "-0:45"}, {0, "+0:00"},
                  {-600, "-10:00"}};
  for (const auto &c : relative) {
    FormatRelativeTime(b, sizeof(b), c.minutes);
    EXPECT_STREQ(b, c.text);
  }
  FormatRelativeTime(nullptr, 10, 5);
  char small[3] = "xx";
  FormatRelativeTime(small, 0, 5);
  EXPECT_STREQ(small, "xx");

  EXPECT_EQ(WrapMinutesOfDay(-721), 719);
  EXPECT_EQ(WrapMinutesOfDay(-720), -720);
  EXPECT_EQ(WrapMinutesOfDay(721), -719);
  EXPECT_EQ(WrapMinutesOfDay(720), 720);

  FormatLocalTimeLabel(b, false, true, 9, 5, "+1:00");
  EXPECT_STREQ(b, "09:05 (+1:00)");
  FormatLocalTimeLabel(b, true, true, 14, 45, "-0:15");
  EXPECT_STREQ(b, "AUTO: 14:45 (-0:15)");
  FormatLocalTimeLabel(b, false, false, 14, 45, "");
  EXPECT_STREQ(b, "AUTO:");

  FormatUtcHourLabel(b, true, 7, "+0:30");
  EXPECT_STREQ(b, "AUTO: 07:00 UTC (+0:30)");

  AppendNoDataMark(b, "12:00 (+1:00)", false);
  EXPECT_STREQ(b, "12:00 (+1:00)  [no data]");
  AppendNoDataMark(b, "", false);
  EXPECT_STREQ(b, "");

  /* cut at a whole character: 62 'a' and a two-byte character */
  const std::string long_text = std::string(62, 'a') + "\xc3\xa4";
  FormatTwoTexts(b, "%s%s", long_text.c_str(), "");
  EXPECT_EQ(std::string(b), std::string(62, 'a'));
}
