#include "Shell/PopupMessage.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"
#include "support/MOImage.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono;

namespace {

/** A pop-up without a window, on a clock the test moves. */
struct PopupFixture {
  PopupMessage::TimePoint now{hours{1}};
  bool dialog = false;
  unsigned position = PopupMessage::CENTER;
  std::vector<std::string> sounds;
  Hook<void(const char *)>::Scoped sound_hook{play_resource,
    [this](const char *name) { sounds.emplace_back(name); }};

  PopupMessage popup{nullptr, nullptr, [this] { return position; }};

  PopupFixture() {
    popup.SetClock([this] { return now; });
    popup.SetDialogQuery([this] { return dialog; });
  }

  void Advance(milliseconds d) {
    now += d;
  }

  std::string Text() const {
    return std::string{popup.GetRenderedText()};
  }
};

} // namespace

TEST(PopupMessage, TableLookup)
{
  struct Case {
    const char *text;
    const char *sound;
    milliseconds display;
  };
  const Case cases[] = {
    {"Task start", "IDR_INSERT", milliseconds{5000}},
    {"Logger ok", "IDR_INSERT", milliseconds{2500}},
    {"ZPI Error", "IDR_FAIL", milliseconds{30000}},
    {"Status", nullptr, milliseconds{60000}},
    {"Screen Mode Full", nullptr, milliseconds{1000}},
    {"Waiting for GPS fix", nullptr, milliseconds{2500}},
    /* row 0's key is never compared: it is the default like any text */
    {"DEFAULT", "IDR_WAV_DRIP", milliseconds{2500}},
    {"Something else", "IDR_WAV_DRIP", milliseconds{2500}},
    /* byte for byte */
    {"task start", "IDR_WAV_DRIP", milliseconds{2500}},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    const auto &row = FindStatusMessage(c.text);
    if (c.sound == nullptr)
      EXPECT_EQ(row.sound, nullptr);
    else
      EXPECT_STREQ(row.sound, c.sound);
    EXPECT_EQ(row.display_time, c.display);
    EXPECT_TRUE(row.visible);
  }

  EXPECT_EQ(status_message_table[0].display_time.count(), 2500000000);
}

TEST(PopupMessage, TranslatedTextFindsItsRow)
{
  /* the callers translate the text before it reaches the table */
  const auto image = TestUtil::BuildMOImage({
    {"", "Content-Type: text/plain; charset=UTF-8\n"},
    {"Task aborted", "Aufgabe abgebrochen"},
    {"Battery low", "Batterie schwach"},
  });
  SetActiveLanguage(std::make_unique<LanguageResource>(image));
  struct Guard {
    ~Guard() { SetActiveLanguage(nullptr); }
  } guard;

  EXPECT_STREQ(FindStatusMessage("Aufgabe abgebrochen").sound, "IDR_REMOVE");
  EXPECT_EQ(FindStatusMessage("Batterie schwach").display_time, seconds{5});
  /* the English key still counts, another text is the default */
  EXPECT_STREQ(FindStatusMessage("Task aborted").sound, "IDR_REMOVE");
  EXPECT_STREQ(FindStatusMessage("Aufgabe").sound, "IDR_WAV_DRIP");
}

TEST(PopupMessage, SameTextRestartsItsTime)
{
  PopupFixture f;
  f.popup.AddMessage("Task start", nullptr);
  EXPECT_TRUE(f.popup.Render());
  EXPECT_EQ(f.Text(), "Task start");

  f.Advance(seconds{4});
  f.popup.AddMessage("Task start", nullptr);
  EXPECT_TRUE(f.popup.Render());
  EXPECT_EQ(f.Text(), "Task start");  /* one slot, one line */
  EXPECT_EQ(f.popup.GetVisibleCount(), 1u);

  /* 4.9 s after the second add it still shows; the first 5 s are over */
  f.Advance(milliseconds{4900});
  EXPECT_FALSE(f.popup.Render());
  EXPECT_EQ(f.Text(), "Task start");

  f.Advance(milliseconds{200});
  EXPECT_TRUE(f.popup.Render());
  EXPECT_EQ(f.Text(), "");
  EXPECT_EQ(f.sounds, (std::vector<std::string>{"IDR_INSERT", "IDR_INSERT"}));
}

/* The same text added again and again before it is shown (behind a
   dialog, or between two renders) waits in one slot: one line. */
TEST(PopupMessage, SameTextWaitingToShowKeepsOneSlot)
{
  for (const bool dialog : {true, false}) {
    PopupFixture f;
    f.dialog = dialog;
    for (unsigned i = 0; i < 30; ++i) {
      f.popup.AddMessage("Significant wind change", nullptr);
      f.Advance(milliseconds{dialog ? 200 : 1});
    }
    f.popup.AddMessage("Task start", nullptr);

    f.dialog = false;
    EXPECT_TRUE(f.popup.Render());
    EXPECT_EQ(f.Text(), "Significant wind change\r\nTask start") << dialog;
    EXPECT_EQ(f.popup.GetVisibleCount(), 2u) << dialog;
  }
}

TEST(PopupMessage, TwentyFirstReplacesOldest)
{
  PopupFixture f;
  for (unsigned i = 0; i < 20; ++i) {
    f.popup.AddMessage(("message " + std::to_string(i)).c_str(), nullptr);
    f.Advance(milliseconds{1});
  }

  f.popup.AddMessage("message 20", nullptr);
  EXPECT_TRUE(f.popup.Render());
  EXPECT_EQ(f.popup.GetVisibleCount(), 20u);

  const std::string text = f.Text();
  EXPECT_EQ(text.find("message 0\r\n"), std::string::npos);
  /* message 0's slot, the first one, now holds the new message */
  EXPECT_EQ(text.rfind("message 20\r\nmessage 1\r\n", 0), 0u);
}

TEST(PopupMessage, UnknownTextAndDataText)
{
  PopupFixture f;
  f.popup.AddMessage("Unknown thing", nullptr);
  f.popup.Render();
  EXPECT_EQ(f.Text(), "Unknown thing");
  EXPECT_EQ(f.sounds, std::vector<std::string>{"IDR_WAV_DRIP"});

  f.Advance(milliseconds{2499});
  EXPECT_FALSE(f.popup.Render());
  f.Advance(milliseconds{2});
  EXPECT_TRUE(f.popup.Render());
  EXPECT_EQ(f.Text(), "");

  f.sounds.clear();
  f.popup.AddMessage("Logger ok", "IGC");
  f.popup.Render();
  EXPECT_EQ(f.Text(), "Logger ok IGC");
  EXPECT_EQ(f.sounds, std::vector<std::string>{"IDR_INSERT"});
}

TEST(PopupMessage, LongTextIsCutAtCharacterBoundary)
{
  PopupFixture f;
  /* 254 ASCII bytes and a two-byte character that would end at 256 */
  std::string text(254, 'a');
  text += "\xc3\xa4";
  f.popup.AddMessage(text.c_str(), nullptr);
  f.popup.Render();
  EXPECT_EQ(f.Text(), std::string(254, 'a'));
}

TEST(PopupMessage, LinesAcknowledgeAndRepeat)
{
  PopupFixture f;
  f.popup.AddMessage("one", nullptr);
  f.popup.AddMessage("two", nullptr);
  f.popup.AddMessage("three", nullptr);
  EXPECT_TRUE(f.popup.Render());
  EXPECT_EQ(f.Text(), "one\r\ntwo\r\nthree");
  EXPECT_EQ(f.popup.GetVisibleCount(), 3u);

  /* a press ends the first one; it goes at the next render */
  EXPECT_TRUE(f.popup.Acknowledge(0));
  EXPECT_EQ(f.Text(), "one\r\ntwo\r\nthree");
  EXPECT_TRUE(f.popup.Render());
  EXPECT_EQ(f.Text(), "two\r\nthree");

  /* everything expires; Repeat brings back the latest started one */
  f.Advance(seconds{3});
  f.popup.Render();
  EXPECT_EQ(f.Text(), "");
  EXPECT_FALSE(f.popup.Acknowledge(0));

  f.sounds.clear();
  f.Advance(milliseconds{10});
  f.popup.Repeat(0);
  EXPECT_TRUE(f.popup.Render());
  EXPECT_EQ(f.Text(), "one");  /* all started together: the first wins */
  EXPECT_EQ(f.sounds, std::vector<std::string>{"IDR_WAV_DRIP"});
}

TEST(PopupMessage, DialogDelaysTheStart)
{
  PopupFixture f;
  f.dialog = true;
  f.popup.AddMessage("Task start", nullptr);
  EXPECT_FALSE(f.popup.Render());

  f.Advance(seconds{10});
  EXPECT_FALSE(f.popup.Render());
  EXPECT_EQ(f.Text(), "");

  f.dialog = false;
  EXPECT_TRUE(f.popup.Render());
  EXPECT_EQ(f.Text(), "Task start");

  /* its 5 s start now */
  f.Advance(milliseconds{4999});
  EXPECT_FALSE(f.popup.Render());
  f.Advance(milliseconds{2});
  EXPECT_TRUE(f.popup.Render());
  EXPECT_EQ(f.Text(), "");
}

TEST(PopupMessage, BoxRect)
{
  struct Case {
    PixelRect area;
    unsigned position, text_height, padding;
    PixelRect expected;
  };
  const Case cases[] = {
    /* centre: 90 % of 1000 */
    {{0, 0, 1000, 600}, PopupMessage::CENTER, 40, 5, {50, 275, 950, 325}},
    {{10, 20, 1010, 620}, PopupMessage::CENTER, 41, 5, {60, 295, 960, 346}},
    /* top left: the full width at the corner */
    {{10, 20, 1010, 620}, PopupMessage::TOP_LEFT, 40, 5, {10, 20, 1010, 70}},
    /* 90 % truncated */
    {{0, 0, 333, 100}, PopupMessage::CENTER, 0, 0, {17, 50, 316, 50}},
  };

  for (const auto &c : cases) {
    const PixelRect rc = PopupMessage::CalcBoxRect(c.area, c.position,
                                                   c.text_height, c.padding);
    EXPECT_EQ(rc, c.expected) << rc.left << ',' << rc.top << ','
                              << rc.right << ',' << rc.bottom;
  }
}

TEST(StatusMessage, TargetInstalledAndRemoved)
{
  PopupFixture f;
  StatusMessageTarget::Install(f.popup);
  EXPECT_TRUE(StatusMessageTarget::IsInstalled());

  AddStatusMessage("Task start");
  f.popup.Render();
  EXPECT_EQ(f.Text(), "Task start");

  StatusMessageTarget::Uninstall();
  EXPECT_FALSE(StatusMessageTarget::IsInstalled());

  /* after the pop-up has gone, messages only reach the log */
  std::vector<std::string> logged;
  TestSeam<void(const char *, const char *)>::Scoped log_hook{
    StatusMessageTarget::log_message,
    [&logged](const char *text, const char *data) {
      logged.push_back(std::string{text} + " " + data);
    }};
  f.Advance(seconds{10});
  AddStatusMessage("Logger ok", "late");
  EXPECT_EQ(logged, std::vector<std::string>{"Logger ok late"});
  f.popup.Render();
  EXPECT_EQ(f.Text(), "");
}

TEST(StatusMessage, ShutdownRaceWithSixteenThreads)
{
  StatusMessageTarget::InstallHook();
  std::atomic_uint logged{0};
  TestSeam<void(const char *, const char *)>::Scoped log_hook{
    StatusMessageTarget::log_message,
    [&logged](const char *text, const char *data) {
      EXPECT_EQ(std::string{text}.rfind("thread ", 0), 0u);
      EXPECT_STREQ(data, "x");
      ++logged;
    }};

  for (unsigned round = 0; round < 20; ++round) {
    auto popup = std::make_unique<PopupMessage>(nullptr, nullptr,
                                                [] { return 0u; });
    StatusMessageTarget::Install(*popup);

    std::atomic_bool go{false}, gone{false};
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 16; ++t)
      threads.emplace_back([&go, &gone, t] {
        const std::string text = "thread " + std::to_string(t);
        while (!go.load())
          std::this_thread::yield();
        for (unsigned i = 0; i < 50; ++i)
          AddStatusMessage(text.c_str(), "x");
        while (!gone.load())
          std::this_thread::yield();
        AddStatusMessage(text.c_str(), "x");
      });

    go = true;
    std::this_thread::yield();

    /* shutdown: the target goes before the window is deleted */
    StatusMessageTarget::Uninstall();
    popup.reset();
    gone = true;

    for (auto &t : threads)
      t.join();
  }

  EXPECT_FALSE(StatusMessageTarget::IsInstalled());
  /* the late ones went to the log, none was lost to a freed pop-up */
  EXPECT_GE(logged.load(), 20u * 16u);
}
