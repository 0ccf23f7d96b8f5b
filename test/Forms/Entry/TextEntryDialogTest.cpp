#include "Forms/Entry/TextEntryDialog.hpp"
#include "Forms/Entry/KeyboardWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/DataField/Editors.hpp"
#include "Forms/Markdown/Markdown.hpp"
#include "Forms/FormsTestUtil.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "FlightData/Profile/ProfilePassword.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/Util/UTF8.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <cstring>

namespace {

class TextEntryDialogTest : public ::testing::Test {
protected:
  const LayoutValues layout;
  UiTest::Driver ui;
  DialogSettings settings;
  decltype(get_dialog_settings)::Scoped settings_hook{
    get_dialog_settings,
    [this]() -> const DialogSettings & { return settings; }};

  void SetUp() override {
    settings.SetDefaults();
    settings.text_input_style = 1;
  }

  void TearDown() override {
    TextEntryOptions::force_screen_keyboard.reset();
  }

  TouchTextEntryForm *Form() {
    return dynamic_cast<TouchTextEntryForm *>(
      ui.GetMainWindow().GetTopDialog());
  }

  /** Runs the entry on @p buffer; @p steps act on the open form. */
  bool Run(char *buffer, std::size_t size,
           std::function<void(TouchTextEntryForm &)> steps,
           AllowedCharactersFunction allowed = {}) {
    ui.Then([&]{
      auto *form = Form();
      ASSERT_NE(form, nullptr);
      steps(*form);
    });
    const int result = ui.RunModal([&]{
      return TextEntryDialog(buffer, size, "Name", allowed) ? 1 : 0;
    });
    EXPECT_FALSE(ui.TimedOut());
    return result == 1;
  }
};

} // namespace

TEST_F(TextEntryDialogTest, TypedTextAndOk)
{
  char buffer[32] = "";
  const bool ok = Run(buffer, sizeof(buffer), [this](TouchTextEntryForm &f) {
    ASSERT_NE(f.GetKeyboard(), nullptr);   // desktop: the built-in keyboard
    ui.Text("abc");
    ui.Key(SDLK_BACKSPACE);
    ui.Then([&f, this]{ ui.ClickOn(f.GetOkButton()); });
  });
  EXPECT_TRUE(ok);
  EXPECT_STREQ(buffer, "ab");
}

TEST_F(TextEntryDialogTest, CancelKeepsTheText)
{
  char buffer[32] = "keep";
  const bool ok = Run(buffer, sizeof(buffer), [this](TouchTextEntryForm &) {
    ui.Text("xyz");
    ui.Key(SDLK_ESCAPE);
  });
  EXPECT_FALSE(ok);
  EXPECT_STREQ(buffer, "keep");
}

TEST_F(TextEntryDialogTest, ReturnConfirmsUnlessAKeyHasTheFocus)
{
  for (const unsigned key : {unsigned(SDLK_RETURN), unsigned(SDLK_KP_ENTER)}) {
    char buffer[32] = "";
    const bool ok = Run(buffer, sizeof(buffer), [&](TouchTextEntryForm &) {
      ui.Text("abc");
      ui.Key(key);
    });
    EXPECT_TRUE(ok) << key;
    EXPECT_STREQ(buffer, "abc") << key;
  }

  /* a focused key of the on-screen keyboard is pressed, the entry stays */
  char buffer[32] = "";
  const bool ok = Run(buffer, sizeof(buffer), [this](TouchTextEntryForm &f) {
    KeyboardWidget &kb = *f.GetKeyboard();
    ASSERT_NE(kb.FindButton('Q'), nullptr);
    kb.FindButton('Q')->SetFocus();
    ui.Key(SDLK_RETURN);
    ui.Then([&f, this]{
      EXPECT_EQ(f.GetState().GetText(), "Q");
      EXPECT_EQ(Form(), &f);
      f.GetOkButton().SetFocus();
      ui.Key(SDLK_RETURN);
    });
  });
  EXPECT_TRUE(ok);
  EXPECT_STREQ(buffer, "Q");
}

TEST_F(TextEntryDialogTest, BackspaceOnStoredUmlaut)
{
  char buffer[32] = "Z\xc3\xbc";           // "Zü"
  std::string seen;
  const bool ok = Run(buffer, sizeof(buffer), [&](TouchTextEntryForm &f) {
    ui.ClickOn(f.GetBackspaceButton());
    ui.Then([&]{
      seen = f.GetState().GetText();
      f.SetModalResult(2);
    });
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(seen, "Z");
  EXPECT_STREQ(buffer, "Z");
  EXPECT_TRUE(ValidateUTF8(buffer));
}

TEST_F(TextEntryDialogTest, KeyboardButtonsAndShift)
{
  char buffer[32] = "";
  const bool ok = Run(buffer, sizeof(buffer), [this](TouchTextEntryForm &f) {
    KeyboardWidget &kb = *f.GetKeyboard();
    EXPECT_TRUE(kb.GetShiftState());
    ASSERT_NE(kb.FindButton('Q'), nullptr);
    EXPECT_TRUE(f.HasSymbolsButton());
    ASSERT_NE(kb.GetShiftButton(), nullptr);
    EXPECT_EQ(kb.GetKeys().size(), 68u);

    EXPECT_NE(kb.FindButton('_'), nullptr);     // shift: "-" shows "_"
    ui.ClickOn(*kb.FindButton('Q'));
    ui.Then([&kb, &f, this]{
      kb.ToggleShift();
      ASSERT_NE(kb.FindButton('q'), nullptr);
      ASSERT_NE(kb.FindButton('-'), nullptr);
      ui.ClickOn(*kb.FindButton('q'));
      ui.ClickOn(*kb.FindButton('-'));
      ui.ClickOn(*kb.FindButton('7'));
      ui.Then([&f]{ f.SetModalResult(2); });
    });
  });
  EXPECT_TRUE(ok);
  EXPECT_STREQ(buffer, "Qq-7");
}

TEST_F(TextEntryDialogTest, FullBufferIgnoresInput)
{
  char buffer[4] = "";
  Run(buffer, sizeof(buffer), [this](TouchTextEntryForm &f) {
    ui.Text("abcdef");
    ui.Then([&f]{ f.SetModalResult(2); });
  });
  EXPECT_STREQ(buffer, "abc");
}

TEST_F(TextEntryDialogTest, AllowedCharactersWithTheBuiltInKeyboard)
{
  const AllowedCharactersFunction upper = [](const char *) {
    return "ABC";
  };
  char buffer[16] = "";
  Run(buffer, sizeof(buffer), [](TouchTextEntryForm &f) {
    KeyboardWidget &kb = *f.GetKeyboard();
    EXPECT_FALSE(f.HasSymbolsButton());
    EXPECT_EQ(kb.GetShiftButton(), nullptr);
    EXPECT_EQ(kb.GetKeys().size(), 40u);     // no symbols
    EXPECT_TRUE(kb.FindButton('A')->IsEnabled());
    EXPECT_FALSE(kb.FindButton('D')->IsEnabled());
    EXPECT_FALSE(kb.FindButton('1')->IsEnabled());
    f.SetModalResult(3);
  }, upper);
}

TEST_F(TextEntryDialogTest, SystemKeyboardFiltersTypedText)
{
  settings.text_input_style = 0;
  TextEntryOptions::force_screen_keyboard = true;
  const AllowedCharactersFunction upper = [](const char *) {
    return "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  };
  char buffer[16] = "";
  const bool ok = Run(buffer, sizeof(buffer), [this](TouchTextEntryForm &f) {
    EXPECT_EQ(f.GetKeyboard(), nullptr);
    ui.Text("a1b");
    ui.Then([&f]{ f.SetModalResult(2); });
  }, upper);
  EXPECT_TRUE(ok);
  EXPECT_STREQ(buffer, "AB");
}

TEST_F(TextEntryDialogTest, UnknownStyleShowsNothing)
{
  settings.text_input_style = 7;
  char buffer[8] = "x";
  bool shown = false;
  ui.Then([&]{ shown = ui.GetMainWindow().GetTopDialog() != nullptr; });
  EXPECT_FALSE(TextEntryDialog(buffer, sizeof(buffer), "Name"));
  ui.Drain();
  EXPECT_FALSE(shown);
  EXPECT_STREQ(buffer, "x");
}

TEST_F(TextEntryDialogTest, KnobEntry)
{
  settings.text_input_style = 2;
  char buffer[16] = "";
  ui.Key(SDLK_UP);                          // "A+" on the space: "A"
  ui.Key(SDLK_RIGHT);
  ui.Key(SDLK_DOWN);                        // "A-" on the space: "-"
  ui.Key(SDLK_RIGHT);                       // a trailing space, trimmed
  ui.Then([this]{
    ui.GetMainWindow().GetTopDialog()->SetModalResult(2);
  });
  const int result = ui.RunModal([&]{
    return TextEntryDialog(buffer, sizeof(buffer), "Name") ? 1 : 0;
  });
  EXPECT_EQ(result, 1);
  EXPECT_STREQ(buffer, "A-");
}

/* a text entry opened from inside a text entry keeps its own text */
TEST_F(TextEntryDialogTest, NestedEntriesKeepTheirText)
{
  char outer[16] = "outer";
  char inner[16] = "in";
  bool inner_ok = false;
  const bool ok = Run(outer, sizeof(outer), [&](TouchTextEntryForm &f) {
    ui.Then([&]{
      ui.Text("X");
      ui.Then([this]{ Form()->SetModalResult(2); });
      inner_ok = TextEntryDialog(inner, sizeof(inner), "Inner");
      ui.Text("Y");
      ui.Then([&f]{ f.SetModalResult(2); });
    });
  });
  EXPECT_TRUE(inner_ok);
  EXPECT_STREQ(inner, "inX");
  EXPECT_TRUE(ok);
  EXPECT_STREQ(outer, "outerY");
}

TEST_F(TextEntryDialogTest, PasswordHookInstalled)
{
  const FormsHooks hooks;

  char buffer[32] = "";
  ui.Text("Secret");
  ui.Then([this]{ Form()->SetModalResult(2); });
  const int result = ui.RunModal([&]{
    return password_entry_dialog(buffer, sizeof(buffer), "Password", false)
      ? 1 : 0;
  });
  EXPECT_EQ(result, 1);
  EXPECT_STREQ(buffer, "Secret");

  /* empty where a password is due: cancelled */
  buffer[0] = 0;
  ui.Then([this]{ Form()->SetModalResult(2); });
  EXPECT_EQ(ui.RunModal([&]{
    return password_entry_dialog(buffer, sizeof(buffer), "Password", false)
      ? 1 : 0;
  }), 0);
}
