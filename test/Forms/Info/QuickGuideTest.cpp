#include "Forms/Info/QuickGuideDialog.hpp"
#include "Forms/Info/QuickGuidePageWidget.hpp"
#include "Forms/Info/ProgramInfo.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Markdown/Markdown.hpp"
#include "Forms/Widget/ArrowPagerWidget.hpp"
#include "Forms/Widget/RichTextWidget.hpp"
#include "Forms/FormsTestUtil.hpp"
#include "support/UiTestDriver.hpp"
#include "support/ScopedCredentialStore.hpp"
#include "support/TempDir.hpp"
#include "FlightData/Profile/CredentialStore.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "FlightData/SimulatorMode.hpp"
#include "Toolkit/Controls/RichTextWindow.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <functional>
#include <string>
#include <vector>

TEST(Welcome, NewsSeenByTheFirstTwoNumbers)
{
  const struct {
    const char *seen, *version;
    bool result;
  } cases[] = {
    {"7.42.1.0", "7.42.1.0", true},
    {"7.42.0.9", "7.42.1.0", true},
    {"7.42", "7.42.1.0", true},
    {"7.43.1.0", "7.42.1.0", false},
    {"7.421.0.0", "7.42.1.0", false},
    {"7.4", "7.42.1.0", false},
    {"", "7.42.1.0", false},
    {"1.0", "1.0", true},
    {"1.0.5", "1.0", true},
    {"1.01", "1.0", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(IsNewsSeen(c.seen, c.version), c.result)
      << c.seen << " " << c.version;
}

TEST(Welcome, WhatIsDue)
{
  ProfileMap done;
  done.Set("DisclaimerAcknowledgedVersion", "7.42.1.0");
  done.Set("LastSeenNewsVersion", "7.42.0.0");
  done.Set("CloudEnabled", "0");
  done.Set("HideQuickGuideDialogOnStartup", "1");
  EXPECT_FALSE(DecideWelcome(done, "7.42.1.0", false, false).Any());

  /* the menu always shows the guide */
  const WelcomeDue forced = DecideWelcome(done, "7.42.1.0", false, true);
  EXPECT_TRUE(forced.quick_guide);
  EXPECT_FALSE(forced.disclaimer || forced.news || forced.cloud);

  /* a new build asks again */
  const WelcomeDue next = DecideWelcome(done, "7.43.0.0", false, false);
  EXPECT_TRUE(next.disclaimer);
  EXPECT_TRUE(next.news);

  const ProfileMap fresh;
  const WelcomeDue first = DecideWelcome(fresh, "7.42.1.0", false, false);
  EXPECT_TRUE(first.disclaimer && first.news && first.cloud &&
              first.quick_guide);

  /* the simulator: neither disclaimer nor cloud */
  const WelcomeDue sim = DecideWelcome(fresh, "7.42.1.0", true, false);
  EXPECT_FALSE(sim.disclaimer);
  EXPECT_FALSE(sim.cloud);
  EXPECT_TRUE(sim.news);

  ProfileMap undecided;
  undecided.Set("CloudEnabled", "2");
  EXPECT_TRUE(DecideWelcome(undecided, "1.0", false, false).cloud);
}

namespace {

class WelcomeTest : public ::testing::Test {
protected:
  /* the cloud key goes to the credential store of the test */
  TestUtil::ScopedCredentialStore config_home;
  const LayoutValues layout;
  UiTest::Driver ui;
  decltype(parse_rich_text_markup)::Scoped parse{
    parse_rich_text_markup,
    [](std::string_view text) { return ParseMarkdown(text); }};
  decltype(get_program_info)::Scoped info{
    get_program_info, [] { return ProgramInfo{"Zeplor", "7.42.1.0", "abc"}; }};
  bool simulator = false;
  decltype(is_simulator_mode)::Scoped sim{is_simulator_mode,
                                          [this] { return simulator; }};

  std::vector<std::string> questions;
  int answer = 7;  /* No */
  decltype(show_message_box)::Scoped box{
    show_message_box, [this](const char *text, const char *, unsigned) {
      questions.emplace_back(text);
      return answer;
    }};

  void SetUp() override { Profile::Clear(); }
  void TearDown() override { Profile::Clear(); }

  WidgetDialog &Dialog() {
    auto *d = dynamic_cast<WidgetDialog *>(ui.GetMainWindow().GetTopDialog());
    EXPECT_NE(d, nullptr);
    return *d;
  }

  ArrowPagerWidget &Pager() {
    return static_cast<ArrowPagerWidget &>(Dialog().GetWidget());
  }

  QuickGuidePageWidget &Page(unsigned i) {
    return static_cast<QuickGuidePageWidget &>(Pager().GetWidget(i));
  }

  static std::string_view Caption(Button &b) {
    return static_cast<TextButtonRenderer &>(b.GetRenderer()).GetCaption();
  }

  /** A profile for which only what the test adds is due. */
  static void AllDone() {
    Profile::Set("DisclaimerAcknowledgedVersion", "7.42.1.0");
    Profile::Set("LastSeenNewsVersion", "7.42.1.0");
    Profile::Set("CloudEnabled", "0");
    Profile::Set("HideQuickGuideDialogOnStartup", "1");
  }

  bool Run(bool force = false) {
    bool result = false;
    ui.RunModal([&]{ result = dlgQuickGuideShowModal(force); return 0; });
    EXPECT_FALSE(ui.TimedOut());
    return result;
  }
};

} // namespace

TEST_F(WelcomeTest, NothingDueShowsNothing)
{
  AllDone();
  bool opened = false;
  ui.Then([&]{ opened = ui.GetMainWindow().HasDialog(); });
  EXPECT_TRUE(dlgQuickGuideShowModal(false));
  ui.Drain();
  EXPECT_FALSE(opened);
}

TEST_F(WelcomeTest, UnacceptedDisclaimerAsksBeforeQuitting)
{
  AllDone();
  Profile::Remove("DisclaimerAcknowledgedVersion");

  ui.Then([&]{
    EXPECT_EQ(Pager().GetSize(), 1u);
    EXPECT_EQ(Dialog().GetCaption(), "Safety Disclaimer (1/1)");
    EXPECT_EQ(Caption(Pager().GetCloseButton()), "Quit");

    /* "No": the dialog stays */
    answer = 7;
    Pager().GetCloseButton().Click();
    EXPECT_TRUE(ui.GetMainWindow().HasDialog());
    EXPECT_EQ(questions.size(), 1u);

    answer = IDYES;
    Pager().GetCloseButton().Click();
  });
  EXPECT_FALSE(Run());
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0],
            "The safety disclaimer must be accepted to use Zeplor. Quit?");
  /* nothing stored */
  EXPECT_FALSE(Profile::Exists("DisclaimerAcknowledgedVersion"));
  EXPECT_STREQ(Profile::Get("CloudEnabled"), "0");
}

TEST_F(WelcomeTest, FirstStartStoresTheAnswers)
{
  /* each step queues its input, then the step that checks it */
  std::function<void()> closing = [&]{
    for (unsigned i = 4; i < 9; ++i)
      EXPECT_TRUE(Page(i).IsChecked()) << i;
    Pager().SetCurrent(7);
    EXPECT_TRUE(Page(7).IsChecked());
    Pager().GetCloseButton().Click();
  };

  std::function<void()> accepted = [&]{
    EXPECT_TRUE(Page(1).IsChecked());
    EXPECT_TRUE(Pager().GetNextButton().IsEnabled());
    EXPECT_EQ(Caption(Pager().GetCloseButton()), "Close");

    /* the news page: seen; the cloud: on */
    Page(2).SetChecked(true);
    Page(3).SetChecked(true);

    /* one guide page ticked ticks them all */
    Pager().SetCurrent(4);
    Page(4).GetCheckBox().SetFocus();
    ui.Key(SDLK_SPACE);
    ui.Then(closing);
  };

  ui.Then([&]{
    /* welcome, disclaimer, news, cloud and five guide pages */
    ASSERT_EQ(Pager().GetSize(), 9u);
    EXPECT_EQ(Dialog().GetCaption(), "Welcome (1/9)");

    Pager().SetCurrent(1);
    EXPECT_EQ(Dialog().GetCaption(), "Safety Disclaimer (2/9)");
    /* the next arrow does not leave an unaccepted disclaimer */
    EXPECT_FALSE(Pager().GetNextButton().IsEnabled());

    auto &disclaimer = Page(1);
    EXPECT_FALSE(disclaimer.IsChecked());
    ui.ClickOn(disclaimer.GetCheckBox());
    ui.Then(accepted);
  });

  EXPECT_TRUE(Run());
  EXPECT_TRUE(questions.empty());
  EXPECT_STREQ(Profile::Get("DisclaimerAcknowledgedVersion"), "7.42.1.0");
  EXPECT_STREQ(Profile::Get("LastSeenNewsVersion"), "7.42.1.0");
  EXPECT_STREQ(Profile::Get("CloudEnabled"), "1");
  ASSERT_NE(Profile::Get("CloudKey"), nullptr);
  /* a secret: the profile holds only its reference */
  ASSERT_TRUE(CredentialStore::IsReference(Profile::Get("CloudKey")));
  EXPECT_GT(CredentialStore::Lookup(Profile::Get("CloudKey")).value_or("").size(), 0u);
  EXPECT_STREQ(Profile::Get("HideQuickGuideDialogOnStartup"), "1");

  /* the next start shows nothing */
  EXPECT_TRUE(dlgQuickGuideShowModal(false));
  EXPECT_FALSE(ui.GetMainWindow().HasDialog());
}

/* A take-off while the guide is open closes it with the answers given
   so far; a disclaimer still waiting for its answer is never closed so. */
TEST_F(WelcomeTest, CloseWhenClosesWithTheAnswersKept)
{
  using namespace std::chrono_literals;
  bool flying = false;
  const auto take_off = [&]{ return flying; };

  AllDone();
  Profile::Set("HideQuickGuideDialogOnStartup", "0");
  Profile::Set("LastSeenNewsVersion", "0.1");
  ui.Then([&]{
    /* news and the guide; the news ticked as seen */
    Page(1).SetChecked(true);
    flying = true;
  });
  ui.Advance(1s);
  bool result = false;
  ui.RunModal([&]{
    result = dlgQuickGuideShowModal(false, WelcomeScope::AFTER_DISCLAIMER,
                                    take_off);
    return 0;
  }, 30s);
  EXPECT_FALSE(ui.TimedOut());
  EXPECT_TRUE(result);
  EXPECT_STREQ(Profile::Get("LastSeenNewsVersion"), "7.42.1.0");

  /* the disclaimer of a first start stays until it is answered */
  Profile::Clear();
  AllDone();
  Profile::Set("DisclaimerAcknowledgedVersion", "1.0");
  bool still_open = false;
  ui.Advance(3s);
  ui.Then([&]{
    still_open = ui.GetMainWindow().HasDialog();
    Pager().GetCloseButton().Click();
  });
  answer = IDYES;  /* quit */
  ui.RunModal([&]{
    result = dlgQuickGuideShowModal(false, WelcomeScope::DISCLAIMER, take_off);
    return 0;
  }, 30s);
  EXPECT_FALSE(ui.TimedOut());
  EXPECT_TRUE(still_open);
  EXPECT_FALSE(result);
}

TEST_F(WelcomeTest, SimulatorShowsNoDisclaimerNorCloud)
{
  simulator = true;
  Profile::Set("LastSeenNewsVersion", "7.42.1.0");

  ui.Then([&]{
    /* welcome and the guide */
    ASSERT_EQ(Pager().GetSize(), 6u);
    const auto *rt = Page(0).GetRichText();
    ASSERT_NE(rt, nullptr);
    EXPECT_NE(rt->GetText().find("simulator mode"), std::string::npos);
    Dialog().SetModalResult(3);
  });
  EXPECT_TRUE(Run());
  EXPECT_TRUE(questions.empty());
  EXPECT_FALSE(Profile::Exists("CloudEnabled"));
}

TEST(Welcome, GettingStartedTicksWhatIsSetUp)
{
  Profile::Clear();
  auto doc = ParseMarkdown(GetGettingStartedText());
  const auto ticked = [&doc] {
    unsigned n = 0;
    for (const auto &s : doc.spans)
      n += s.kind == StyledSpan::Kind::CHECKBOX_CHECKED;
    return n;
  };
  EXPECT_EQ(ticked(), 0u);

  Profile::Set("MapFile", "alps.zpm");
  Profile::Set("PilotName", "Ann");
  Profile::Set("PortType", "tcp_client");
  Profile::Set("SafetyAltitudeArrival", "500");
  doc = ParseMarkdown(GetGettingStartedText());
  EXPECT_EQ(ticked(), 4u);
  Profile::Clear();

  const auto preflight = ParseMarkdown(GetPreflightChecksText());
  ASSERT_EQ(preflight.links.size(), 4u);
  EXPECT_EQ(preflight.links[0].target, "zeplor://config/planes");
  EXPECT_EQ(preflight.links[3].target, "zeplor://dialog/task");
}

TEST(QuickGuidePage, FooterLayoutAndKeys)
{
  const LayoutValues layout;
  UiTest::Driver ui;
  decltype(parse_rich_text_markup)::Scoped parse{
    parse_rich_text_markup,
    [](std::string_view text) { return ParseMarkdown(text); }};

  unsigned first = 0, second = 0;
  auto page = QuickGuidePageWidget::WithTwoButtons(
    ui.GetLook(), "# Page\ntext", "One", [&]{ ++first; }, "Two",
    [&]{ ++second; });
  EXPECT_EQ(page->GetMinimumSize(), (PixelSize{200, 200}));
  EXPECT_EQ(page->GetMaximumSize(), (PixelSize{200, 220}));

  const PixelRect rc{0, 0, 300, 240};
  page->Initialise(ui.GetMainWindow(), rc);
  page->Prepare(ui.GetMainWindow(), rc);
  page->Show(rc);

  /* the footer: one control height at the bottom, halves */
  EXPECT_EQ(page->GetButton(0).GetPosition(), (PixelRect{0, 220, 150, 240}));
  EXPECT_EQ(page->GetButton(1).GetPosition(), (PixelRect{150, 220, 300, 240}));

  EXPECT_TRUE(page->FocusFooter(true));
  EXPECT_TRUE(page->GetButton(1).HasFocus());
  EXPECT_TRUE(page->KeyPress(SDLK_LEFT));
  EXPECT_TRUE(page->GetButton(0).HasFocus());
  EXPECT_TRUE(page->KeyPress(SDLK_RIGHT));
  EXPECT_TRUE(page->GetButton(1).HasFocus());
  EXPECT_TRUE(page->KeyPress(SDLK_UP));
  EXPECT_TRUE(page->GetButton(0).HasFocus());
  EXPECT_TRUE(page->KeyPress(SDLK_DOWN));
  EXPECT_TRUE(page->GetButton(1).HasFocus());
  /* Down on the last control: for the pager */
  EXPECT_FALSE(page->KeyPress(SDLK_DOWN));
  EXPECT_TRUE(page->HasFocus());

  /* Up from the first button: back to the text */
  page->FocusFooter(false);
  EXPECT_TRUE(page->KeyPress(SDLK_UP));
  EXPECT_FALSE(page->GetButton(0).HasFocus());
  EXPECT_TRUE(page->HasFocus());

  page->GetButton(1).Click();
  EXPECT_EQ(second, 1u);

  page->Hide();
  page->Unprepare();

  /* without a footer */
  auto plain = QuickGuidePageWidget::Plain(ui.GetLook(), "text");
  EXPECT_EQ(plain->GetMaximumSize(), (PixelSize{200, 200}));
  EXPECT_FALSE(plain->FocusFooter(false));

  /* a check box keeps its state without a window */
  auto box = QuickGuidePageWidget::WithCheckBox(ui.GetLook(), "text", "Hide",
                                                true, {});
  EXPECT_TRUE(box->IsChecked());
  box->SetChecked(false);
  EXPECT_FALSE(box->IsChecked());
}
