#include "Forms/Entry/TextEntryState.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <gtest/gtest.h>

TEST(TextEntryState, InsertStopsAtTheBufferSize)
{
  TextEntryState s(4);                    // 3 bytes and the terminator
  for (char c : std::string("abcd"))
    s.Insert(c);
  EXPECT_EQ(s.GetText(), "abc");
  EXPECT_FALSE(s.Insert('x'));

  s.Clear();
  s.Paste("de\x01\xc3\xa9" "fgh");         // control and high bytes skipped
  EXPECT_EQ(s.GetText(), "def");

  TextEntryState big(0);
  EXPECT_EQ(big.GetMaxWidth(), 256u);
  TextEntryState capped(1000);
  EXPECT_EQ(capped.GetMaxWidth(), 256u);
}

TEST(TextEntryState, SetTextCutsAtAWholeCharacter)
{
  TextEntryState s(4);
  s.SetText("a\xc3\xbc\xc3\xbc");        // "aüü": 5 bytes, room for 3
  EXPECT_EQ(s.GetText(), "a\xc3\xbc");
  TextEntryState t(3);
  t.SetText("a\xc3\xbc");                // room for 2: the ü does not fit
  EXPECT_EQ(t.GetText(), "a");
}

TEST(TextEntryState, BackspaceRemovesAWholeCharacter)
{
  TextEntryState s(32);
  s.SetText("Z\xc3\xbc");                // "Zü"
  s.Backspace();
  EXPECT_EQ(s.GetText(), "Z");
  EXPECT_TRUE(ValidateUTF8(s.GetText().c_str()));
  s.Backspace();
  s.Backspace();                         // on empty text: nothing
  EXPECT_EQ(s.GetText(), "");

  s.SetText("Z\xc3\xbcrich");
  for (int i = 0; i < 4; ++i)
    s.Backspace();
  EXPECT_EQ(s.GetText(), "Z\xc3\xbc");
  s.Backspace();
  EXPECT_EQ(s.GetText(), "Z");
}

TEST(TextEntryState, AllowedCharacters)
{
  const AllowedCharactersFunction upper = [](const char *) {
    return "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  };

  TextEntryState s(16, upper);
  EXPECT_TRUE(s.HasAllowedFunction());
  EXPECT_EQ(s.Filter('a'), 'A');
  EXPECT_EQ(s.Filter('1'), 0);
  s.InsertFiltered('a');
  s.InsertFiltered('1');
  s.InsertFiltered('B');
  EXPECT_EQ(s.GetText(), "AB");

  s.Clear();
  s.Paste("x-y z");
  EXPECT_EQ(s.GetText(), "XYZ");

  /* a function answering null allows everything */
  TextEntryState any(16, [](const char *) -> const char * { return nullptr; });
  EXPECT_EQ(any.Filter('1'), '1');

  /* the answer depends on the text so far */
  TextEntryState digits_after(16, [](const char *text) {
    return *text == 0 ? "ABC" : "0123456789";
  });
  digits_after.Paste("a1b2");
  EXPECT_EQ(digits_after.GetText(), "A12");
}

TEST(KnobTextEntryState, Stepping)
{
  KnobTextEntryState empty("", 0);
  EXPECT_EQ(empty.GetText(), " ");       // a space under the cursor
  empty.IncrementCharacter();
  EXPECT_EQ(empty.GetText(), "A");

  KnobTextEntryState dash("", 10);
  dash.DecrementCharacter();
  EXPECT_EQ(dash.GetText(), "-");
  dash.IncrementCharacter();             // wraps back to the space
  EXPECT_EQ(dash.GetText(), " ");

  KnobTextEntryState word("ABC  ", 0);
  EXPECT_EQ(word.GetResult(), "ABC");

  /* a multi-byte character is replaced as one */
  KnobTextEntryState umlaut("\xc3\xbc", 0);
  EXPECT_EQ(umlaut.GetCursorLength(), 2u);
  umlaut.IncrementCharacter();           // index 0 for a multi-byte one
  EXPECT_EQ(umlaut.GetText(), "A");

  KnobTextEntryState moving("AB", 0);
  moving.MoveCursorRight();
  EXPECT_EQ(moving.GetCursor(), 1u);
  moving.IncrementCharacter();           // B -> C
  moving.MoveCursorRight();              // past the end: a new space
  EXPECT_EQ(moving.GetText(), "AC ");
  moving.MoveCursorLeft();
  EXPECT_EQ(moving.GetCursor(), 1u);
  EXPECT_EQ(moving.GetResult(), "AC");

  /* no room beyond the last character: the cursor stays on it */
  KnobTextEntryState full("ABC", 4);
  full.MoveCursorRight();
  full.MoveCursorRight();
  full.MoveCursorRight();
  EXPECT_EQ(full.GetCursor(), 2u);
  EXPECT_EQ(full.GetText(), "ABC");
}
