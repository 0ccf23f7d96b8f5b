#include "Forms/Info/ChecklistDialog.hpp"
#include "Forms/Info/CreditsDialog.hpp"
#include "Forms/Info/GestureHelpDialog.hpp"
#include "Forms/Info/HelpDialog.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Markdown/Markdown.hpp"
#include "Forms/Scroll/VScrollWidget.hpp"
#include "Forms/Widget/ArrowPagerWidget.hpp"
#include "Forms/Widget/RichTextWidget.hpp"
#include "Forms/Markdown/Links.hpp"
#include "Forms/DataField/Editors.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Forms/FormsTestUtil.hpp"
#include "support/UiTestDriver.hpp"
#include "Toolkit/TempDir.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Foundation/Resources/Resources.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<ChecklistPage>
Parse(const std::vector<std::string> &lines)
{
  ChecklistParser parser;
  for (const auto &l : lines)
    parser.Line(l);
  return parser.Finish();
}

} // namespace

TEST(Checklist, PagesFromLines)
{
  auto pages = Parse({"", "intro", "[First] ignored", "", "- [ ] a", "",
                      "[Second", "text"});
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].title, "");
  EXPECT_EQ(pages[0].text, "intro\n");
  EXPECT_EQ(pages[1].title, "First");
  EXPECT_EQ(pages[1].text, "- [ ] a\n\n");
  EXPECT_EQ(pages[2].title, "Second");
  EXPECT_EQ(pages[2].text, "text\n");

  /* no "[" line: one page without a title */
  pages = Parse({"just", "text"});
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].title, "");

  EXPECT_TRUE(Parse({"", ""}).empty());
}

TEST(Checklist, FortySectionsFillThirtyTwoPages)
{
  std::vector<std::string> lines;
  for (int i = 1; i <= 40; ++i) {
    lines.push_back("[S" + std::to_string(i) + "]");
    lines.push_back("text " + std::to_string(i));
  }

  const auto pages = Parse(lines);
  ASSERT_EQ(pages.size(), 32u);
  EXPECT_EQ(pages[31].title, "S32");

  std::string expected = "text 32\n";
  for (int i = 33; i <= 40; ++i)
    expected += "[S" + std::to_string(i) + "]\ntext " + std::to_string(i) +
      "\n";
  EXPECT_EQ(pages[31].text, expected);
}

namespace {

/** The rich text widget of the checklist dialog's current page. */
RichTextWidget &
CurrentPage(UiTest::Driver &ui)
{
  auto *dialog = dynamic_cast<WidgetDialog *>(
    ui.GetMainWindow().GetTopDialog());
  EXPECT_NE(dialog, nullptr);
  auto &pager = static_cast<ArrowPagerWidget &>(dialog->GetWidget());
  auto &scroll = static_cast<VScrollWidget &>(pager.GetCurrentWidget());
  return static_cast<RichTextWidget &>(scroll.GetWidget());
}

class ChecklistDialogTest : public ::testing::Test {
protected:
  const LayoutValues layout;
  TempDir dir;
  UiTest::Driver ui;
  decltype(parse_rich_text_markup)::Scoped parse{
    parse_rich_text_markup,
    [](std::string_view text) { return ParseMarkdown(text); }};

  void SetUp() override {
    GetChecklistMemory() = {};
  }

  void TearDown() override {
    Profile::Remove("ChecklistFile");
  }

  /** Opens the dialog, runs @p step on its current page, closes it. */
  void Open(std::function<void(RichTextWidget &)> step) {
    ui.Then([&]{
      step(CurrentPage(ui));
      ui.GetMainWindow().GetTopDialog()->SetModalResult(3);
    });
    ui.RunModal([]{ dlgChecklistShowModal(); return 0; });
    EXPECT_FALSE(ui.TimedOut());
  }
};

} // namespace

TEST_F(ChecklistDialogTest, TicksKeptForTheSameFileAndPage)
{
  using States = std::vector<std::uint8_t>;
  const auto file = dir.Write("a.txt",
                              "[Before take-off]\n- [ ] Canopy\n- [ ] Brakes\n"
                              "[Landing]\n- [x] Gear\n");
  const auto other = dir.Write("b.txt", "[Before take-off]\n- [ ] Canopy\n"
                               "- [ ] Brakes\n");
  Profile::Set("ChecklistFile", file);

  Open([](RichTextWidget &page) {
    EXPECT_EQ(page.GetCheckboxStates(), (States{0, 0}));
    page.GetTextWindow().ToggleCheckBox(0);
  });
  EXPECT_EQ(GetChecklistMemory().states[0], (States{1, 0}));
  EXPECT_EQ(GetChecklistMemory().states[1], (States{1}));

  /* reopened: the tick is there */
  Open([](RichTextWidget &page) {
    EXPECT_EQ(page.GetCheckboxStates(), (States{1, 0}));
  });

  /* the second page edited: the first keeps its tick */
  dir.Write("a.txt", "[Before take-off]\n- [ ] Canopy\n- [ ] Brakes\n"
            "[Landing]\n- [x] Gear\n- [ ] Flaps\n");
  Open([](RichTextWidget &page) {
    EXPECT_EQ(page.GetCheckboxStates(), (States{1, 0}));
  });

  /* the first page edited: its ticks are gone */
  dir.Write("a.txt", "[Before take-off]\n- [ ] Canopy!\n- [ ] Brakes\n");
  Open([](RichTextWidget &page) {
    EXPECT_EQ(page.GetCheckboxStates(), (States{0, 0}));
    page.GetTextWindow().ToggleCheckBox(1);
  });

  /* another file with the same text: nothing carried over */
  Profile::Set("ChecklistFile", other);
  Open([](RichTextWidget &page) {
    EXPECT_EQ(page.GetCheckboxStates(), (States{0, 0}));
  });
}

TEST_F(ChecklistDialogTest, CaptionsAndTheBuiltInPage)
{
  const auto file = dir.Write("c.txt", "no sections\n");
  Profile::Set("ChecklistFile", file);
  ui.Then([&]{
    auto *dialog = dynamic_cast<WidgetDialog *>(
      ui.GetMainWindow().GetTopDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetCaption(), "Checklist (1/1)");
    dialog->SetModalResult(3);
  });
  ui.RunModal([]{ dlgChecklistShowModal(); return 0; });

  Profile::Set("ChecklistFile", dir / "missing.txt");
  ui.Then([&]{
    auto *dialog = dynamic_cast<WidgetDialog *>(
      ui.GetMainWindow().GetTopDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetCaption(), "No checklist loaded (1/1)");
    EXPECT_EQ(CurrentPage(ui).GetCheckboxStates().size(), 6u);
    dialog->SetModalResult(3);
  });
  ui.RunModal([]{ dlgChecklistShowModal(); return 0; });

  /* a file the pilot chose that is not read: the page says why, naming
     the file and the limit */
  const auto large = dir.Write("large.txt", "[Page]\n" + std::string(4u << 20, 'x'));
  Profile::Set("ChecklistFile", large);
  Open([&](RichTextWidget &page) {
    EXPECT_EQ(page.GetText().find("**" + large + " is too large (4194311 bytes; the limit is 4 MiB)**"),
              0u) << page.GetText().substr(0, 200);
    EXPECT_NE(page.GetText().find(GetNoChecklistText()), std::string::npos);
  });

  const auto doc = ParseMarkdown(GetNoChecklistText());
  ASSERT_FALSE(doc.links.empty());
  EXPECT_EQ(doc.links.back().target, "vhf:122.800#standby");
}

TEST(HelpDialog, TitleCutAtACharacter)
{
  EXPECT_EQ(FormatHelpTitle(nullptr), "Help");
  EXPECT_EQ(FormatHelpTitle("Polar"), "Help: Polar");

  /* "Help: " and 57 two-byte characters: 120 bytes */
  std::string caption(2, 'x');
  for (int i = 0; i < 56; ++i)
    caption += "\xc3\xa4";
  ASSERT_EQ(caption.size() + 6, 120u);
  const std::string title = FormatHelpTitle(caption.c_str());
  EXPECT_EQ(title.size(), 98u);  /* 99 would split a character */
  EXPECT_TRUE(ValidateUTF8(title.c_str()));

  caption.insert(0, "y");
  EXPECT_EQ(FormatHelpTitle(caption.c_str()).size(), 99u);
}

TEST(HelpDialog, OpensWithTheTextAndCloses)
{
  const LayoutValues layout;
  UiTest::Driver ui;
  ui.Then([&]{
    auto *dialog = dynamic_cast<WidgetDialog *>(
      ui.GetMainWindow().GetTopDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetCaption(), "Help: Polar");
  });
  ui.Key(SDLK_ESCAPE);
  ui.RunModal([]{ HelpDialog("Polar", "The glide polar."); return 0; });
  EXPECT_FALSE(ui.TimedOut());
}

TEST(Credits, DocumentsAndPages)
{
  const auto authors = DecompressDocument(FindDocumentResource("authors"));
  ASSERT_NE(authors, nullptr);
  EXPECT_GT(std::strlen(authors.get()), 0u);

  const std::byte garbage[] = {std::byte{1}, std::byte{2}, std::byte{3}};
  EXPECT_EQ(DecompressDocument(garbage), nullptr);
  EXPECT_EQ(DecompressDocument({}), nullptr);

  /* a stream that inflates to more than eight times its size */
  const std::string zeros(100000, '0');
  std::vector<unsigned char> gz(compressBound(zeros.size()) + 32);
  z_stream z{};
  ASSERT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY), Z_OK);
  z.next_in = (Bytef *)zeros.data();
  z.avail_in = zeros.size();
  z.next_out = gz.data();
  z.avail_out = gz.size();
  ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  gz.resize(z.total_out);
  deflateEnd(&z);
  EXPECT_EQ(DecompressDocument(std::as_bytes(std::span{gz})), nullptr);

  const auto pages = MakeCreditsPages(false);
  ASSERT_EQ(pages.size(), 6u);
  const char *titles[] = {"About", "Zeplor News", "Authors", "News",
                          "Third-party", "License"};
  const bool markdown[] = {true, true, true, false, true, false};
  for (unsigned i = 0; i < 6; ++i) {
    EXPECT_EQ(pages[i].title, titles[i]);
    EXPECT_EQ(pages[i].markdown, markdown[i]);
    EXPECT_FALSE(pages[i].text.empty()) << titles[i];
  }

  const std::string about = pages[0].text;
  EXPECT_NE(about.find("**Version 1.0**"), about.npos);
  EXPECT_NE(about.find("resource:IDB_TITLE_HD)"), about.npos);
  EXPECT_NE(BuildAboutText(true).find("resource:IDB_TITLE_HD_WHITE"),
            std::string::npos);
  EXPECT_LT(about.size(), 1024u);
  /* three links, label and target the same */
  const auto doc = ParseMarkdown(about);
  ASSERT_EQ(doc.links.size(), 3u);
  for (const auto &l : doc.links)
    EXPECT_EQ(doc.text.substr(l.begin, l.end - l.begin), l.target);
}

TEST(GestureHelp, OneItemPerGesture)
{
  const auto doc = ParseMarkdown(GetGestureHelpText());
  unsigned bullets = 0;
  for (const auto &s : doc.spans)
    bullets += s.kind == StyledSpan::Kind::BULLET;
  EXPECT_EQ(bullets, 15u);
  EXPECT_EQ(doc.images.size(), 15u);
  for (const auto &i : doc.images)
    EXPECT_TRUE(FindBitmapResource(i.source.substr(9).c_str()).IsDefined())
      << i.source;
}

TEST(HelpDialog, InstalledForTheRowHelp)
{
  const LayoutValues layout;
  UiTest::Driver ui;
  const FormsHooks hooks;

  std::string caption;
  ui.Then([&]{
    if (auto *d = dynamic_cast<WidgetDialog *>(
          ui.GetMainWindow().GetTopDialog()))
      caption = d->GetCaption();
  });
  ui.Key(SDLK_ESCAPE);
  ui.RunModal([]{
    DataFieldEditors::show_help("Ballast", "Water in the wings.");
    return 0;
  });

  EXPECT_EQ(caption, "Help: Ballast");
}
