#include "Dialogs/Airspace/NOTAMDialogs.hpp"
#include "NOTAM/NOTAMGlue.hpp"
#include "NOTAM/NOTAMAirspaces.hpp"
#include "support/ScopedTimeZone.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Text/FontTestUtil.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

/* 2026-12-19 14:05:00 UTC */
const TimePoint now{seconds{1797689100}};

NOTAMSettings
Defaults()
{
  NOTAMSettings s;
  s.SetDefaults();
  s.enabled = true;
  return s;
}

NOTAM
Circle(std::string id, std::string number = {}, double radius_m = 3000)
{
  NOTAM n;
  n.id = std::move(id);
  n.number = std::move(number);
  n.is_permanent = true;
  n.effective_start = now - 1h;
  n.geometry.type = NOTAM::NOTAMGeometry::Type::CIRCLE;
  n.geometry.center = GeoPoint::FromDegrees(8.55, 47.46);
  n.geometry.radius_m = radius_m;
  n.selection_code = "QWPLW";
  return n;
}

bool
EndsWith(const std::string &s, std::string_view tail)
{
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

TEST(NOTAMListTexts, WaitingAndElapsedTimes)
{
  struct Case { nanoseconds d; const char *waiting; const char *elapsed; };
  const Case cases[] = {
    {0s, "0m", "0m"},
    {59min + 59s, "59m", "59m"},
    {1h, "1h", "1h"},
    {1h + 1min, "2h", "1h"},
    {47h, "47h", "47h"},
    {47h + 1min, "2d", "47h"},
    {47h + 2min, "2d", "47h"},
    {47h + 59min, "2d", "47h"},
    {48h - 1ns, "2d", "47h"},
    {48h, "2d", "2d"},
    {71h + 59min, "3d", "2d"},
    {72h, "3d", "3d"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(FormatNOTAMWaitingTime(c.d), c.waiting) << c.d.count();
    EXPECT_EQ(FormatNOTAMElapsedTime(c.d), c.elapsed) << c.d.count();
  }
}

TEST(NOTAMListTexts, TimeStatusOfListAndDetails)
{
  struct Case {
    const char *what;
    nanoseconds start, end;
    bool permanent;
    const char *list, *details;
  };
  const Case cases[] = {
    {"starts later", 59min + 59s, 5h, false, "Starts in 59m", "Starts in 59m"},
    {"starts in 47 h 2 min", 47h + 2min, 60h, false, "Starts in 2d", "Starts in 2d"},
    {"running", -1h, 1h, false, "Active", "Active"},
    {"ends now", -1h, 0s, false, "Active", "Active"},
    {"permanent", -1h, -100h, true, "Active", "Active"},
    {"ended 47 h 59 min ago", -60h, -(47h + 59min), false, "Expired", "Expired 47h ago"},
    {"ended 48 h ago", -60h, -48h, false, "Expired", "Expired 2d ago"},
    {"ended 5 min ago", -60h, -5min, false, "Expired", "Expired 5m ago"},
  };
  for (const Case &c : cases) {
    NOTAM n = Circle("X");
    n.effective_start = now + c.start;
    n.effective_end = now + c.end;
    n.is_permanent = c.permanent;
    EXPECT_EQ(FormatNOTAMListTimeStatus(n, now), c.list) << c.what;
    EXPECT_EQ(FormatNOTAMDetailsStatus(n, now), c.details) << c.what;
  }
}

TEST(NOTAMListTexts, SanitizeAndTruncate)
{
  EXPECT_EQ(SanitizeNOTAMText(""), "");
  EXPECT_EQ(SanitizeNOTAMText("RWY 14/32 CLSD \xc3\xa4"), "RWY 14/32 CLSD \xc3\xa4");
  EXPECT_EQ(SanitizeNOTAMText("bad \xff byte"), "[Invalid text]");
  EXPECT_EQ(SanitizeNOTAMText("cut \xc3"), "[Invalid text]");

  struct Case { const char *text; std::size_t max; const char *result; };
  const Case cases[] = {
    {"abc", 3, "abc"},
    {"abcd", 3, "abc"},
    /* "a" then the three bytes of the bullet: never half a character */
    {"a\xe2\x80\xa2", 3, "a"},
    {"a\xe2\x80\xa2", 4, "a\xe2\x80\xa2"},
    {"\xc3\xa4\xc3\xa4", 3, "\xc3\xa4"},
  };
  for (const Case &c : cases) {
    std::string s = c.text;
    TruncateUTF8(s, c.max);
    EXPECT_EQ(s, c.result) << c.text;
  }
}

TEST(NOTAMListTexts, FitTextToWidth)
{
  SetUpFonts();
  Font font;
  font.LoadFile(kDejaVuRegular, 16);
  Canvas canvas{PixelSize{400, 300}};
  canvas.Select(font);
  auto width = [&](const char *text) { return int(canvas.CalcTextWidth(text)); };

  const char *text = "ABCDEFGHIJ";
  const char *umlauts = "\xc3\xa4\xc3\xb6\xc3\xbc\xc3\xa4\xc3\xb6\xc3\xbc";
  struct Case { const char *text; int width; const char *result; };
  const Case cases[] = {
    {text, 0, ""},
    {text, -5, ""},
    {text, width(text), text},
    {text, width("ABCDEF..."), "ABCDEF..."},
    {text, width("ABCDEF...") - 1, "ABCDE..."},
    {text, width("A..."), "A..."},
    {text, width("A...") - 1, "..."},
    {text, width("..."), "..."},
    {text, 2, "..."},
    /* whole characters only */
    {umlauts, width("\xc3\xa4\xc3\xb6...") + 1, "\xc3\xa4\xc3\xb6..."},
    {"", 30, ""},
  };
  for (const Case &c : cases) {
    /* the cases need a result that is itself no wider than the width */
    if (c.width > 0 && std::string_view(c.result) != "...") {
      ASSERT_LE(width(c.result), c.width) << c.result;
    }
    EXPECT_EQ(FitTextToWidth(canvas, c.text, c.width), c.result)
      << c.text << " in " << c.width;
  }
}

TEST(NOTAMListItems, HeaderRowsAndFilter)
{
  const ScopedTimeZone tz("UTC");
  const NOTAMSettings settings = Defaults();

  /* the service runs but holds nothing */
  const std::vector<NOTAM> empty =
    MakeNOTAMListItems(NOTAMListSnapshot{}, GeoPoint::Invalid(), settings, now, false);
  ASSERT_EQ(empty.size(), 4u);
  const char *labels[] = {"Last Update (local)", "Distance", "NOTAMs", "After Filtering"};
  const char *values[] = {"Never", "Unknown", "0 total", "0 visible"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(empty[i].number, labels[i]);
    EXPECT_EQ(empty[i].text, values[i]);
    EXPECT_TRUE(empty[i].id.empty());
    EXPECT_EQ(FormatNOTAMListFirstLine(empty[i], i, settings, now),
              std::string(labels[i]) + ": " + values[i]);
    EXPECT_EQ(FormatNOTAMListSecondLine(empty[i], i), "");
  }

  NOTAMListSnapshot snapshot;
  snapshot.timestamp = 1797689100;
  snapshot.location = GeoPoint::FromDegrees(8.55, 47.46);
  NOTAM hidden = Circle("H1", "H0001/26");
  hidden.selection_code = "QOBTT";
  NOTAM big = Circle("B1", "B0001/26", 150000);
  snapshot.notams = {Circle("A1", "A0001/26"), hidden, big, Circle("A2")};

  const auto shown = MakeNOTAMListItems(snapshot, GeoPoint::FromDegrees(8.55, 47.56),
                                        settings, now, false);
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(shown[0].text, "2026-12-19 14:05");
  EXPECT_NE(shown[1].text, "Unknown");
  EXPECT_EQ(shown[2].text, "4 total");
  EXPECT_EQ(shown[3].text, "2 visible");
  /* the glue's order, not sorted */
  EXPECT_EQ(shown[4].id, "A1");
  EXPECT_EQ(shown[5].id, "A2");

  const auto all = MakeNOTAMListItems(snapshot, GeoPoint::Invalid(), settings, now, true);
  ASSERT_EQ(all.size(), 8u);
  EXPECT_EQ(all[1].text, "Unknown");
  EXPECT_EQ(all[3].text, "2 visible");
  EXPECT_EQ(all[5].id, "H1");
  EXPECT_EQ(all[6].id, "B1");
}

TEST(NOTAMListItems, RowLines)
{
  const NOTAMSettings settings = Defaults();
  const std::string bullet = " \xe2\x80\xa2 ";

  struct Case {
    const char *what;
    NOTAM notam;
    const char *first, *second;
  };

  NOTAM plain = Circle("id-7", "A0007/26");
  plain.location = "LSZH";
  plain.text = "CRANE\r\nERECTED";

  NOTAM ifr_big = Circle("id-8", "A0008/26", 200000);
  ifr_big.traffic = "I";
  ifr_big.selection_code = "QMRLC";

  NOTAM all_reasons = Circle("id-9", "", 200000);
  all_reasons.traffic = "I";
  all_reasons.selection_code = "QOBTT";
  all_reasons.is_permanent = false;
  all_reasons.effective_end = now - 1min;

  NOTAM bare = Circle("id-10", "A0010/26");
  bare.selection_code.clear();

  NOTAM invalid = Circle("id-11", "A\xff");
  invalid.text = "ok";
  invalid.selection_code = "Q\xfe";

  NOTAM later = Circle("id-12", "A0012/26");
  later.effective_start = now + 1h + 1min;

  const Case cases[] = {
    {"displayed", plain, "A0007/26 • LSZH • Active", "QWPLW: CRANE  ERECTED"},
    {"IFR-only and too large", ifr_big,
     "A0008/26 • Active • Filtered: IFR-only, radius", "QMRLC: "},
    {"every reason, no number", all_reasons,
     "id-9 • Expired • Filtered: IFR-only, not effective, radius, Q-Code", "QOBTT: "},
    {"neither Q-code nor text", bare, "A0010/26 • Active", ""},
    {"invalid UTF-8", invalid, "[Invalid text] • Active", "[Invalid text]: ok"},
    {"not started", later, "A0012/26 • Starts in 2h • Filtered: not effective", "QWPLW: "},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(FormatNOTAMListFirstLine(c.notam, 4, settings, now), c.first) << c.what;
    EXPECT_EQ(FormatNOTAMListSecondLine(c.notam, 4), c.second) << c.what;
  }

  EXPECT_TRUE(EndsWith(FormatNOTAMListFirstLine(ifr_big, 5, settings, now),
                       bullet + "Filtered: IFR-only, radius"));
}

TEST(NOTAMHiddenQCodes, ShowAndHide)
{
  const NOTAMSettings settings = Defaults();
  const std::string defaults = settings.hidden_qcodes.c_str();

  /* the button asks to show a code the list already hides */
  EXPECT_TRUE(MatchesHiddenQCode("QOBTT", defaults));
  EXPECT_FALSE(MatchesHiddenQCode("QRTCA", defaults));

  EXPECT_EQ(AppendHiddenQCode(defaults, "QRTCA"), "QA QK QN QOL QOA QOBTT QRTCA");
  EXPECT_EQ(AppendHiddenQCode("", "QRTCA"), "QRTCA");

  struct Case { const char *list, *code; std::optional<std::string> result; };
  const Case cases[] = {
    {"qa, QK", "QARLC", "QK"},
    {"QA QK QN QOL QOA QOBTT", "QOBTT", "QA QK QN QOL QOA"},
    /* QOBTTX is longer than the code: it stays */
    {"QOB\tQOBTTX,QK", "QOBTT", "QOBTTX QK"},
    {"QA,,  QK", "QKXX", "QA"},
    {"QA QK", "QRTCA", std::nullopt},
    {"", "QRTCA", std::nullopt},
  };
  for (const Case &c : cases)
    EXPECT_EQ(RemoveHiddenQCode(c.list, c.code), c.result) << c.list << " / " << c.code;
}

TEST(NOTAMHiddenQCodes, FullList)
{
  /* 250 + 1 + 5 = 256 bytes with the separator and the terminator */
  const std::string list249(249, 'Q');
  EXPECT_TRUE(AppendHiddenQCode(list249, "QRTCA").has_value());
  EXPECT_EQ(AppendHiddenQCode(list249, "QRTCA")->size(), 255u);
  const std::string list250(250, 'Q');
  EXPECT_FALSE(AppendHiddenQCode(list250, "QRTCA").has_value());
  EXPECT_TRUE(AppendHiddenQCode("", std::string(255, 'Q')).has_value());
  EXPECT_FALSE(AppendHiddenQCode("", std::string(256, 'Q')).has_value());
}

TEST(NOTAMHiddenQCodes, Count)
{
  std::vector<NOTAM> notams = {Circle("1"), Circle("2"), Circle("3"), Circle("4")};
  notams[0].selection_code = "QRTCA";
  notams[1].selection_code = "qrtta";
  notams[2].selection_code = "QRA";
  notams[3].selection_code.clear();
  EXPECT_EQ(CountNOTAMsWithQCode(notams, "QRT"), 2u);
  EXPECT_EQ(CountNOTAMsWithQCode(notams, "QRTCA"), 1u);
  EXPECT_EQ(CountNOTAMsWithQCode(notams, "QX"), 0u);
}

TEST(NOTAMDetails, Rows)
{
  NOTAM n = Circle("id-5", "A0005/26");
  n.location = "LSZH";
  n.series = "A";
  n.text = "OBST CRANE\nHEIGHT 120M";
  n.effective_start = TimePoint{seconds{1796119200}}; /* 2026-12-01T10:00:00Z */

  const ConstAirspacePtr airspace = ConvertNOTAMToAirspace(n, true);
  ASSERT_NE(airspace, nullptr);

  auto captions = [](const std::vector<NOTAMDetailsRow> &rows) {
    std::vector<std::string> c;
    for (const auto &r : rows)
      c.push_back(r.caption);
    return c;
  };

  /* the permanent NOTAM as the glue holds it */
  const NOTAMDetails held = MakeNOTAMDetails(*airspace, n, now, nullptr,
                                             GeoPoint::Invalid());
  EXPECT_EQ(held.header, (std::vector<NOTAMDetailsRow>{
    {"NOTAM", "A0005/26"}, {"Location", "LSZH"}, {"Q-Code", "QWPLW"},
    {"Series", "A"}}));
  EXPECT_EQ(held.text, n.text);
  EXPECT_EQ(captions(held.footer), (std::vector<std::string>{
    "Valid From", "Valid Until", "Status", "Top", "Base"}));
  EXPECT_EQ(held.footer[0].text, "2026-12-01T10:00:00Z");
  EXPECT_EQ(held.footer[1].text, "PERM");
  EXPECT_EQ(held.footer[2].text, "Active");

  NOTAM ending = n;
  ending.is_permanent = false;
  ending.effective_end = now - (47h + 59min);
  const NOTAMDetails ended = MakeNOTAMDetails(*airspace, ending, now, nullptr,
                                              GeoPoint::Invalid());
  EXPECT_EQ(ended.footer[1].text, FormatNOTAMUtcTime(now - (47h + 59min)));
  EXPECT_EQ(ended.footer[1].text, "2026-12-17T14:06:00Z");
  EXPECT_EQ(ended.footer[2].text, "Expired 47h ago");

  /* no longer held: the number, the airspace's name, top and base */
  const NOTAMDetails gone = MakeNOTAMDetails(*airspace, std::nullopt, now, nullptr,
                                             GeoPoint::Invalid());
  EXPECT_EQ(gone.header, (std::vector<NOTAMDetailsRow>{{"NOTAM", "A0005/26"}}));
  EXPECT_EQ(gone.text, airspace->GetName());
  EXPECT_EQ(captions(gone.footer), (std::vector<std::string>{"Top", "Base"}));

  /* without a number the station holds the id, and empty texts have no row */
  NOTAM unnumbered = Circle("id-6");
  unnumbered.selection_code.clear();
  unnumbered.text = "bad \xff";
  const ConstAirspacePtr a2 = ConvertNOTAMToAirspace(unnumbered, true);
  ASSERT_NE(a2, nullptr);
  const NOTAMDetails d2 = MakeNOTAMDetails(*a2, unnumbered, now, nullptr,
                                           GeoPoint::Invalid());
  EXPECT_EQ(d2.header, (std::vector<NOTAMDetailsRow>{{"NOTAM", "id-6"}}));
  EXPECT_EQ(d2.text, "[Invalid text]");
}

#include "support/LogWatch.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Shell/MainWindow.hpp"
#include "Toolkit/Controls/ListControl.hpp"
#include "support/UiTestDriver.hpp"

#include <SDL_keycode.h>

/* Without the online services the list has the one empty-list row and
   says why in the log. */
TEST(NOTAMListDialog, WithoutTheService)
{
  const TestUtil::LogWatch log;
  UiTest::Driver ui;

  std::size_t items = 99;
  unsigned length = 0;
  std::string caption;
  ui.Then([&]{
    auto *dialog = dynamic_cast<WidgetDialog *>(ui.GetMainWindow().GetTopDialog());
    ASSERT_NE(dialog, nullptr);
    caption = dialog->GetCaption();
    auto &list = dynamic_cast<NOTAMListWidget &>(dialog->GetWidget());
    items = list.GetItems().size();
    length = list.GetList().GetLength();
    EXPECT_FALSE(list.IsNOTAMRow(0));
    EXPECT_EQ(list.GetNOTAM(0), nullptr);
  });
  ui.Key(SDLK_ESCAPE);
  ui.RunModal([]{
    ShowNOTAMListDialog();
    return 0;
  });
  EXPECT_FALSE(ui.TimedOut());
  EXPECT_EQ(caption, "NOTAMs");
  EXPECT_EQ(items, 0u);
  EXPECT_EQ(length, 1u);
  EXPECT_EQ(log.Count("NOTAM: UpdateList - net_components or notam is null"), 1u);
}

#include "Forms/Scroll/VScrollWidget.hpp"

/* The airspace details dialog shows a NOTAM airspace in the NOTAM
   details, whose text box takes the up and down keys while it can
   scroll. */
TEST(NOTAMDetailsDialog, TextScrollsByKeys)
{
  const decltype(make_notam_details_widget)::Scoped hook(
    make_notam_details_widget,
    [](ConstAirspacePtr airspace, ProtectedAirspaceWarningManager *manager)
    -> std::unique_ptr<Widget> {
      return std::make_unique<NOTAMDetailsWidget>(std::move(airspace), manager);
    });

  struct Case { const char *what; std::string text; bool scrolls; };
  std::string lines;
  for (unsigned i = 0; i < 80; ++i)
    lines += "LINE " + std::to_string(i) + "\n";
  const Case cases[] = {
    {"many lines", lines, true},
    {"one line", "OBST CRANE", false},
  };

  for (const Case &c : cases) {
    NOTAM n = Circle("id-20", "A0020/26");
    n.text = c.text;
    const ConstAirspacePtr airspace = ConvertNOTAMToAirspace(n, true);
    ASSERT_NE(airspace, nullptr);

    UiTest::Driver ui;
    std::string caption;
    bool is_notam = false, down = false, up_after = false;
    ui.Then([&]{
      auto *dialog = dynamic_cast<WidgetDialog *>(ui.GetMainWindow().GetTopDialog());
      ASSERT_NE(dialog, nullptr);
      caption = dialog->GetCaption();
      auto *details = dynamic_cast<NOTAMDetailsWidget *>(&dialog->GetWidget());
      is_notam = details != nullptr;
      if (details == nullptr)
        return;
      ASSERT_NE(details->GetTextScroll(), nullptr);
      details->GetTextScroll()->GetPanel().SetSmoothScrolling(false);
      down = details->KeyPress(SDLK_DOWN);
      up_after = details->KeyPress(SDLK_UP);
    });
    ui.Key(SDLK_ESCAPE);
    ui.RunModal([&]{
      ShowAirspaceDetailsDialog(airspace, nullptr);
      return 0;
    });
    EXPECT_FALSE(ui.TimedOut()) << c.what;
    EXPECT_EQ(caption, "NOTAM Details") << c.what;
    EXPECT_TRUE(is_notam) << c.what;
    EXPECT_EQ(down, c.scrolls) << c.what;
    EXPECT_EQ(up_after, c.scrolls) << c.what;
  }
}
