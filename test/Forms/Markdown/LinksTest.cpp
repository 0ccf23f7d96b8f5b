#include "Forms/Markdown/Links.hpp"
#include "Forms/Markdown/Markdown.hpp"
#include "Forms/Widget/RichTextWidget.hpp"
#include "Forms/Widget/LargeTextWidget.hpp"
#include "Forms/FormsTestUtil.hpp"
#include "support/UiTestDriver.hpp"
#include "Toolkit/Controls/FakeOpener.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <algorithm>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

/** Records the message boxes and the frequencies set while it lives. */
struct Recorder {
  struct Box {
    std::string text, caption;
  };
  struct Tuned {
    bool active;
    unsigned khz;
    std::string label;
  };

  std::vector<Box> boxes;
  std::vector<Tuned> tuned;
  std::vector<std::string> internal;

  decltype(show_message_box)::Scoped box_hook{
    show_message_box, [this](const char *text, const char *caption,
                             unsigned) {
      boxes.push_back({text, caption});
      return 1;
    }};
  decltype(set_link_frequency)::Scoped tune_hook{
    set_link_frequency, [this](bool active, RadioFrequency f,
                               const char *label) {
      tuned.push_back({active, f.GetKiloHertz(),
                       label != nullptr ? label : "(null)"});
    }};
  decltype(handle_internal_link)::Scoped internal_hook{
    handle_internal_link, [this](const char *url) {
      internal.push_back(url);
      return true;
    }};
};

/** The parser the program installs, for a scope. */
struct MarkdownInstalled {
  decltype(parse_rich_text_markup)::Scoped parse{
    parse_rich_text_markup,
    [](std::string_view text) { return ParseMarkdown(text); }};
};

} // namespace

TEST(HandleVhfLink, MessagesAndFrequencies)
{
  const struct {
    const char *url, *label;
    bool handled;
    const char *text, *caption;
    std::optional<bool> active;
  } cases[] = {
    {"tel:123", nullptr, false, nullptr, nullptr, {}},
    {"vhf:122.800", "Tower", true,
     "Add #standby or #active to the link, for example vhf:122.800#standby",
     "VHF link", {}},
    {"vhf:122.820#active", nullptr, true,
     "This frequency is not valid for VHF airband.", "VHF link", {}},
    {"vhf:122.800#both", nullptr, true,
     "Use #standby or #active after the frequency (example: vhf:122.800#standby).",
     "VHF link", {}},
    {"vhf:122.800#Standby", "Tower", true,
     "Stby Freq: 122.800 MHz \xe2\x80\x94 Tower", "Radio", false},
    {"vhf:118.005#ACTIVE", "", true, "Act Freq: 118.005 MHz", "Radio", true},
  };

  for (const auto &c : cases) {
    Recorder r;
    EXPECT_EQ(HandleVhfLink(c.url, c.label), c.handled) << c.url;
    if (c.text == nullptr) {
      EXPECT_TRUE(r.boxes.empty());
      continue;
    }
    ASSERT_EQ(r.boxes.size(), 1u) << c.url;
    EXPECT_EQ(r.boxes[0].text, c.text);
    EXPECT_EQ(r.boxes[0].caption, c.caption);
    EXPECT_EQ(r.tuned.size(), c.active ? 1u : 0u) << c.url;
    if (c.active && !r.tuned.empty()) {
      EXPECT_EQ(r.tuned[0].active, *c.active);
      /* an empty label counts as none */
      EXPECT_EQ(r.tuned[0].label,
                c.label != nullptr && *c.label ? c.label : "(null)");
    }
  }
}

class LinkWindowTest : public ::testing::Test {
protected:
  const LayoutValues layout;
  const MarkdownInstalled markdown;
  UiTest::Driver ui;
  RichTextWindowWithInternalLinks window;

  void SetUp() override {
    const DialogLook &look = ui.GetLook();
    window.Create(&ui.GetMainWindow(), {0, 0, 400, 300}, WindowStyle{});
    window.SetFonts(&look.text_font, &look.bold_font, &look.large_font,
                    &look.bold_font);
  }

  void TearDown() override { window.Destroy(); }
};

TEST_F(LinkWindowTest, LinksActAndOnlySafeOnesReachTheDesktop)
{
  FakeOpener opener;
  const auto &dir = opener.Dir();
  const auto text = dir.Write("notes.txt", "hello\n");
  const auto tool = dir.Write("tool", "\x7f" "ELF");
  fs::permissions(tool, fs::perms::owner_all);
  const auto script = dir.Write("run.sh", "#!/bin/sh\n");
  fs::permissions(script, fs::perms::owner_read | fs::perms::owner_exec);
  const auto desktop = dir.Write("app.desktop", "[Desktop Entry]\n");

  const std::string source =
    "[Tower](vhf:122.800#active)\n"
    "[Settings](zeplor://config/planes)\n"
    "file://" + tool + "\n"
    "file://" + script + "\n"
    "file://" + desktop + "\n"
    "file://" + text + "\n"
    "https://example.org/x\n";
  window.SetText(source.c_str(), true);
  ASSERT_EQ(window.GetDocument()->links.size(), 7u);

  unsigned activated = 0;
  window.SetLinkActivatedCallback([&]{ ++activated; });

  Recorder r;
  const bool expected[] = {true, true, false, false, false, true, true};
  for (unsigned i = 0; i < 7; ++i)
    EXPECT_EQ(window.OnLinkActivated(i), expected[i]) << i;
  EXPECT_FALSE(window.OnLinkActivated(7));

  ASSERT_EQ(r.tuned.size(), 1u);
  EXPECT_TRUE(r.tuned[0].active);
  EXPECT_EQ(r.tuned[0].khz, 122800u);
  EXPECT_EQ(r.tuned[0].label, "Tower");
  EXPECT_EQ(r.internal, std::vector<std::string>{"zeplor://config/planes"});
  EXPECT_EQ(activated, 1u);

  /* each is opened by a process of its own: either may record first */
  const std::vector<std::string> opened{"file://" + text,
                                        "https://example.org/x"};
  auto recorded = opener.WaitFor(2);
  std::sort(recorded.begin(), recorded.end());
  EXPECT_EQ(recorded, opened);
}

TEST_F(LinkWindowTest, CheckboxStates)
{
  window.SetText("- [ ] one\n- [x] two\n- plain\n- [ ] three\n", true);
  using States = std::vector<std::uint8_t>;
  EXPECT_EQ(window.GetCheckboxStates(), (States{0, 1, 0}));

  /* span 1 is the second box */
  window.ToggleCheckBox(1);
  EXPECT_EQ(window.GetCheckboxStates(), (States{0, 0, 0}));

  EXPECT_FALSE(window.SetCheckboxStates({1, 1, 1, 1}));
  EXPECT_FALSE(window.SetCheckboxStates({1, 1}));
  EXPECT_EQ(window.GetCheckboxStates(), (States{0, 0, 0}));

  EXPECT_TRUE(window.SetCheckboxStates({1, 0, 1}));
  EXPECT_EQ(window.GetCheckboxStates(), (States{1, 0, 1}));

  /* kept over the first layout */
  window.UpdateLayout();
  EXPECT_EQ(window.GetCheckboxStates(), (States{1, 0, 1}));

  window.SetText("- [ ] one\n- [x] two\n- plain\n- [ ] three\n", true);
  EXPECT_EQ(window.GetCheckboxStates(), (States{0, 1, 0}));
}

TEST_F(LinkWindowTest, ContentHeightEstimate)
{
  EXPECT_EQ(window.EstimateContentHeight(), 0u);

  window.SetText("# Title\nsome text\n", true);
  const unsigned estimate = window.EstimateContentHeight();
  EXPECT_GT(estimate, 2 * 10u);

  /* once laid out, the real height */
  window.UpdateLayout();
  EXPECT_EQ(window.EstimateContentHeight(), window.GetHeight(400));
}

TEST(EstimateWrappedLines, CountsCharactersNotBytes)
{
  const LayoutValues layout;
  UiTest::Driver ui;
  const Font &font = ui.GetLook().text_font;

  EXPECT_EQ(EstimateWrappedLines(font, 300, "a\nb\nc\nd\ne\nf\ng\nh\ni\nj"),
            11u);
  EXPECT_EQ(EstimateWrappedLines(font, 300, "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\n"),
            11u);
  EXPECT_EQ(EstimateWrappedLines(font, 0, "x"), 0u);
  EXPECT_EQ(EstimateWrappedLines(font, 300, ""), 0u);
  EXPECT_EQ(EstimateWrappedLines(font, 300, "\n\n"), 3u);

  /* one character per line: two-byte characters count once */
  const std::string umlauts(20, 'x');
  std::string wide;
  for (int i = 0; i < 10; ++i)
    wide += "\xc3\xa4";
  EXPECT_EQ(EstimateWrappedLines(font, 1, wide), 11u);
  EXPECT_EQ(EstimateWrappedLines(font, 1, umlauts), 22u);
}

TEST(RichTextWidget, SizesWithoutAndWithWindow)
{
  const LayoutValues layout;
  const MarkdownInstalled markdown;
  UiTest::Driver ui;

  RichTextWidget empty(&ui.GetLook(), nullptr);
  EXPECT_EQ(empty.GetMinimumSize(), (PixelSize{200, 100}));
  EXPECT_EQ(empty.GetMaximumSize(), (PixelSize{600, 200}));

  RichTextWidget w(&ui.GetLook(), "one line");
  const unsigned h = ui.GetLook().text_font.GetHeight();
  EXPECT_EQ(w.GetMaximumSize().height, std::max(100u, h + 4));

  std::string tall;
  for (int i = 0; i < 40; ++i)
    tall += "line\n";
  w.SetText(tall.c_str());
  EXPECT_EQ(w.GetMaximumSize().height, h * 44 + 4);

  w.Prepare(ui.GetMainWindow(), {0, 0, 300, 200});
  w.Show({0, 0, 300, 200});
  EXPECT_EQ(w.GetMaximumSize().height,
            w.GetTextWindow().GetHeight(300));
  w.SetText("- [x] ticked");
  EXPECT_EQ(w.GetTextWindow().GetCheckboxStates(),
            std::vector<std::uint8_t>{1});
  w.Hide();
  w.Unprepare();
}

TEST(ScrollableLargeTextWidget, LineCountAndHeight)
{
  const struct {
    std::string text;
    unsigned lines;
  } cases[] = {
    {"", 1},
    {"a", 1},
    {std::string(27, 'x'), 1},
    {std::string(28, 'x'), 2},
    {"a\nb", 2},
    {"a\n", 2},
    /* 28 two-byte characters */
    {[] { std::string s; for (int i = 0; i < 28; ++i) s += "\xc3\xa4";
          return s; }(), 2},
    /* stray bytes count one each */
    {std::string(28, '\x80'), 2},
  };
  for (const auto &c : cases)
    EXPECT_EQ(CountLargeTextLines(c.text), c.lines) << c.text;

  const LayoutValues layout;
  UiTest::Driver ui;
  const unsigned h = ui.GetLook().text_font.GetHeight();
  ScrollableLargeTextWidget w(ui.GetLook(), "a\nb\nc");
  EXPECT_EQ(w.GetMinimumSize(), (PixelSize{0, 20}));
  EXPECT_EQ(w.GetMaximumSize(), (PixelSize{0, 8 + 3 * h}));
}
