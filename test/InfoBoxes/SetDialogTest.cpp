#include "InfoBoxes/InfoBoxSetDialog.hpp"
#include "InfoBoxes/InfoBoxesHooks.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "support/UiTestDriver.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

InfoBoxSettings::Panel
MakeSet(const char *name, unsigned first_type, std::uint8_t geometry)
{
  InfoBoxSettings::Panel set;
  set.Clear();
  set.name = name;
  set.geometry = geometry;
  for (unsigned i = 0; i < InfoBoxSettings::MAX_CONTENTS; ++i) {
    set.contents[i] = first_type + i;
    set.texts[i].value = std::to_string(first_type + i).c_str();
  }
  return set;
}

bool
SameSet(const InfoBoxSettings::Panel &a, const InfoBoxSettings::Panel &b)
{
  if (a.name != b.name || a.geometry != b.geometry || a.contents != b.contents)
    return false;
  for (unsigned i = 0; i < InfoBoxSettings::MAX_CONTENTS; ++i)
    if (a.texts[i].title != b.texts[i].title ||
        a.texts[i].value != b.texts[i].value ||
        a.texts[i].comment != b.texts[i].comment)
      return false;
  return true;
}

WidgetDialog &
Top(UiTest::Driver &ui)
{
  return *dynamic_cast<WidgetDialog *>(ui.GetMainWindow().GetTopDialog());
}

/** The captions of the dialog's buttons and whether each is enabled. */
std::vector<std::string>
Buttons(UiTest::Driver &ui)
{
  std::vector<std::string> result;
  ButtonPanel &panel = Top(ui).GetButtonPanel();
  for (unsigned i = 0; i < panel.GetCount(); ++i) {
    const Button &b = panel.GetButton(i);
    (void)b;
    result.push_back(b.IsEnabled() ? "on" : "off");
  }
  return result;
}

} // namespace

TEST(InfoBoxSetClipboard, CopyAndPaste)
{
  InfoBoxSetClipboard clipboard;
  InfoBoxSettings::Panel target = MakeSet("Aux 5", 0, 7);
  EXPECT_FALSE(PasteInfoBoxSet(clipboard, target));
  EXPECT_EQ(target.contents[0], 0u);

  InfoBoxSettings::Panel source = MakeSet("Circling", 20, 255);
  /* a number no box can show stays out */
  source.contents[3] = 300;
  CopyInfoBoxSet(clipboard, source);
  EXPECT_EQ(clipboard.count, 24u);
  EXPECT_TRUE(PasteInfoBoxSet(clipboard, target));

  EXPECT_STREQ(target.name.c_str(), "Aux 5");
  EXPECT_EQ(target.geometry, 7);
  EXPECT_EQ(target.contents[0], 20u);
  EXPECT_STREQ(target.texts[0].value.c_str(), "20");
  EXPECT_EQ(target.contents[3], 3u);
  EXPECT_STREQ(target.texts[3].value.c_str(), "3");
}

TEST(InfoBoxSetDialog, GeometryChoices)
{
  EXPECT_EQ(GetSetGeometryChoice(0), 255u);
  EXPECT_EQ(GetSetGeometryChoice(1), 0u);
  EXPECT_EQ(GetSetGeometryChoice(2), 23u);
  EXPECT_EQ(GetSetGeometryChoice(21), 15u);
  EXPECT_EQ(GetSetGeometryInEffect(255, 8), 8u);
  EXPECT_EQ(GetSetGeometryInEffect(7, 8), 7u);
}

/* "Rename" only where renaming is allowed; "Paste Set" enabled only
   once a set was copied. */
TEST(InfoBoxSetDialog, Buttons)
{
  GetInfoBoxSetClipboard() = {};
  UiTest::Driver ui;
  InfoBoxSettings::Panel set = MakeSet("Circling", 0, 255);
  std::vector<std::string> fixed, renaming, after_copy;

  ui.Then([&]{
    fixed = Buttons(ui);
    Top(ui).SetModalResult(2);
  });
  EXPECT_EQ(ui.RunModal([&]{
    return dlgConfigInfoboxesShowModal(ui.GetMainWindow(), ui.GetLook(), 0,
                                       set, false) ? 1 : 0;
  }), 0);

  ui.Then([&]{
    renaming = Buttons(ui);
    /* "Copy Set" */
    ui.ClickOn(Top(ui).GetButtonPanel().GetButton(2));
    ui.Then([&]{
      after_copy = Buttons(ui);
      Top(ui).SetModalResult(2);
    });
  });
  EXPECT_EQ(ui.RunModal([&]{
    return dlgConfigInfoboxesShowModal(ui.GetMainWindow(), ui.GetLook(), 0,
                                       set, true) ? 1 : 0;
  }), 0);
  EXPECT_FALSE(ui.TimedOut());

  /* geometry, copy, paste, help, close */
  EXPECT_EQ(fixed, (std::vector<std::string>{"on", "on", "off", "on", "on"}));
  /* rename first */
  EXPECT_EQ(renaming,
            (std::vector<std::string>{"on", "on", "on", "off", "on", "on"}));
  EXPECT_EQ(after_copy[3], "on");
  EXPECT_EQ(GetInfoBoxSetClipboard().count, 24u);
  GetInfoBoxSetClipboard() = {};
}

/* Escape after changes puts the set back exactly; Close keeps them. */
TEST(InfoBoxSetDialog, EscapeRestoresTheSet)
{
  UiTest::Driver ui;
  const InfoBoxSettings::Panel original = MakeSet("Aux 4", 0, 255);
  InfoBoxSettings::Panel set = original;

  for (const unsigned end_key : {unsigned(SDLK_ESCAPE), 0u}) {
    set = original;
    ui.Then([&]{
      /* the arrange window has the focus: carry box 0 one down */
      ui.Key(SDLK_RETURN);
      ui.Key(SDLK_DOWN);
      ui.Key(SDLK_RETURN);
      ui.Then([&]{
        if (end_key != 0)
          ui.Key(end_key);
        else
          Top(ui).SetModalResult(2);
      });
    });
    const int changed = ui.RunModal([&]{
      return dlgConfigInfoboxesShowModal(ui.GetMainWindow(), ui.GetLook(), 0,
                                         set, true) ? 1 : 0;
    });
    EXPECT_FALSE(ui.TimedOut());
    if (end_key != 0) {
      EXPECT_EQ(changed, 0);
      EXPECT_TRUE(SameSet(set, original));
    } else {
      EXPECT_EQ(changed, 1);
      EXPECT_FALSE(SameSet(set, original));
      EXPECT_EQ(set.contents[0] + set.contents[1], 1u);
      EXPECT_STREQ(set.name.c_str(), "Aux 4");
    }
  }
}

/* Paste asks first; No leaves the set alone. */
TEST(InfoBoxSetDialog, PasteAsksFirst)
{
  UiTest::Driver ui;
  CopyInfoBoxSet(GetInfoBoxSetClipboard(), MakeSet("Cruise", 40, 8));
  const InfoBoxSettings::Panel original = MakeSet("Aux 6", 0, 255);

  for (const bool yes : {false, true}) {
    InfoBoxSettings::Panel set = original;
    std::string question;
    ui.Then([&]{
      /* rename, geometry, copy, paste */
      ui.ClickOn(Top(ui).GetButtonPanel().GetButton(3));
      ui.Then([&]{
        auto *box = dynamic_cast<WndForm *>(ui.GetMainWindow().GetTopDialog());
        question = box != nullptr ? box->GetCaption() : "";
        /* Yes has the focus */
        if (!yes)
          ui.Key(SDLK_RIGHT);
        ui.Key(SDLK_RETURN);
        ui.Then([&]{ Top(ui).SetModalResult(2); });
      });
    });
    const int changed = ui.RunModal([&]{
      return dlgConfigInfoboxesShowModal(ui.GetMainWindow(), ui.GetLook(), 0,
                                         set, true) ? 1 : 0;
    });
    EXPECT_FALSE(ui.TimedOut());
    EXPECT_EQ(question, "InfoBox paste set");
    EXPECT_EQ(changed, yes ? 1 : 0);
    if (yes) {
      EXPECT_EQ(set.contents[0], 40u);
      EXPECT_STREQ(set.name.c_str(), "Aux 6");
      EXPECT_EQ(set.geometry, 255);
    } else {
      EXPECT_TRUE(SameSet(set, original));
    }
  }
  GetInfoBoxSetClipboard() = {};
}
