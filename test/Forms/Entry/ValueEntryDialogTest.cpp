#include "Forms/Entry/ValueEntryDialogs.hpp"
#include "Forms/Entry/DigitEntry.hpp"
#include "Forms/Entry/TextEntryDialog.hpp"
#include "Forms/DataField/Date.hpp"
#include "Forms/DataField/File.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/OS/Translation.hpp"
#include "support/MOImage.hpp"
#include "support/TempDir.hpp"
#include "Forms/DataField/Edit.hpp"
#include "Forms/DataField/GeoPointDataField.hpp"
#include "Forms/DataField/Number.hpp"
#include "Forms/DataField/RoughTimeDataField.hpp"
#include "Forms/DataField/String.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Widget/TwoWidgets.hpp"
#include "Forms/FormsTestUtil.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

class ValueEntryTest : public ::testing::Test {
protected:
  const LayoutValues layout;
  UiTest::Driver ui;

  WidgetDialog &Dialog() {
    auto *d = dynamic_cast<WidgetDialog *>(ui.GetMainWindow().GetTopDialog());
    EXPECT_NE(d, nullptr);
    return *d;
  }

  static DigitEntry &EntryOf(Widget &w) {
    return static_cast<DigitEntry &>(
      static_cast<WindowWidget &>(w).GetWindow());
  }

  DigitEntry &Entry() { return EntryOf(Dialog().GetWidget()); }

  /** Queues a click on the open dialog's button @p button. */
  void Press(unsigned button) {
    ui.ClickOn(Dialog().GetButtonPanel().GetButton(button));
  }

  /** Runs @p show with @p steps acting on the open dialog. */
  bool Run(std::function<bool()> show, std::function<void()> steps) {
    ui.Then(std::move(steps));
    const int result = ui.RunModal([&]{ return show() ? 1 : 0; });
    EXPECT_FALSE(ui.TimedOut());
    return result == 1;
  }
};

} // namespace

TEST_F(ValueEntryTest, DateYearBeyondTheColumnIsClamped)
{
  BrokenDate date{2200, 6, 15};
  std::string shown;
  EXPECT_TRUE(Run([&]{ return DateEntryDialog("Date", date, true); }, [&]{
    shown = Entry().GetColumns().ToString();
    Press(0);
  }));
  EXPECT_EQ(shown, "2099:06:15");
  EXPECT_EQ(date.year, 2099);              // never 1944
}

TEST_F(ValueEntryTest, DateDayFitsTheMonth)
{
  BrokenDate date{2023, 2, 27};
  EXPECT_TRUE(Run([&]{ return DateEntryDialog("Date", date, true); }, [&]{
    Entry().SetFocus();
    Entry().SetCursor(4);
    for (int i = 0; i < 4; ++i)
      ui.Key(SDLK_UP);                     // shows 31
    ui.Key(SDLK_RETURN);
  }));
  EXPECT_EQ(date.month, 2);
  EXPECT_EQ(date.day, 28);
}

TEST_F(ValueEntryTest, DateClearThenResetStaysBlank)
{
  BrokenDate date{2020, 5, 6};
  std::string after_reset;
  EXPECT_TRUE(Run([&]{ return DateEntryDialog("Date", date, true); }, [&]{
    Press(3);                              // Clear
    Press(2);                              // Reset
    ui.Then([&]{ after_reset = Entry().GetColumns().ToString(); });
    Press(0);
  }));
  EXPECT_EQ(after_reset, " : : ");
  EXPECT_EQ(date.year, 0);
  EXPECT_EQ(date.day, 0);

  /* an implausible date is shown as 1990-01-01 */
  BrokenDate bad{2020, 13, 1};
  std::string shown;
  EXPECT_FALSE(Run([&]{ return DateEntryDialog("Date", bad, false); }, [&]{
    shown = Entry().GetColumns().ToString();
    EXPECT_EQ(Dialog().GetButtonPanel().GetCount(), 3u);  // no Clear
    Press(1);
  }));
  EXPECT_EQ(shown, "1990:01:01");
  EXPECT_EQ(bad.month, 13);                // untouched on Cancel
}

TEST_F(ValueEntryTest, TimeWithOffsetAndCarry)
{
  std::uint16_t minutes = 22 * 60 + 59;    // UTC
  std::string shown;
  EXPECT_TRUE(Run([&]{
    return TimeEntryDialog("Time", minutes, 60, true);
  }, [&]{
    shown = Entry().GetColumns().ToString();
    Entry().SetFocus();
    Entry().SetCursor(3);
    ui.Key(SDLK_UP);                       // 23:59 -> 00:00
    ui.Key(SDLK_RETURN);
  }));
  EXPECT_EQ(shown, "23:59");
  EXPECT_EQ(minutes, 23 * 60);             // 00:00 local is 23:00 UTC

  EXPECT_TRUE(Run([&]{
    return TimeEntryDialog("Time", minutes, 60, true);
  }, [&]{ Press(3); Press(0); }));
  EXPECT_EQ(minutes, 0xFFFF);
}

TEST_F(ValueEntryTest, PositionDegreesNeverExceedTheLimits)
{
  GeoPoint p(Angle::Degrees(10), Angle::Degrees(89.5));
  EXPECT_TRUE(Run([&]{
    return GeoPointEntryDialog("Position", p, CoordinateFormat::DDMMSS, true);
  }, [&]{
    auto &two = static_cast<TwoWidgets &>(Dialog().GetWidget());
    DigitEntry &lat = EntryOf(two.GetFirst());
    lat.GetColumns().Increment(1);         // 89 -> 99
    Press(0);
  }));
  EXPECT_NEAR(p.latitude.Degrees(), 90., 1e-9);
  EXPECT_NEAR(p.longitude.Degrees(), 10., 1e-3);

  EXPECT_TRUE(Run([&]{
    return GeoPointEntryDialog("Position", p, CoordinateFormat::DDMMSS, true);
  }, [&]{ Press(2); Press(0); }));         // Clear
  EXPECT_FALSE(p.IsValid());
}

/* a settings page's rows, each edited through its dialog */
TEST_F(ValueEntryTest, RowCaptionIsNotTranslatedTwice)
{
  const FormsHooks hooks;
  /* the row's label comes translated; its translation is a key as well */
  const auto image = TestUtil::BuildMOImage({
    {"", "Content-Type: text/plain; charset=UTF-8\n"},
    {"Number", "Zahl"},
    {"Zahl", "wrong"},
  });
  SetActiveLanguage(std::make_unique<LanguageResource>(image));
  struct Guard {
    ~Guard() { SetActiveLanguage(nullptr); }
  } guard;

  DataFieldInteger number("%d", "%d", -500, 500, 42, 1, nullptr);
  std::string caption;
  EXPECT_TRUE(Run([&]{
    return EditDataFieldByType(TranslateText("Number"), number, nullptr);
  }, [&]{ caption = Dialog().GetCaption(); ui.Key(SDLK_RETURN); }));
  EXPECT_EQ(caption, "Zahl");
}

TEST_F(ValueEntryTest, FieldsEditedThroughTheirDialogs)
{
  const FormsHooks hooks;

  DataFieldDate date_field(BrokenDate{2024, 12, 30}, nullptr);
  EXPECT_TRUE(Run([&]{
    return EditDataFieldByType("Date", date_field, nullptr);
  }, [&]{ Entry().SetFocus(); Entry().SetCursor(4); ui.Key(SDLK_UP);
          ui.Key(SDLK_RETURN); }));
  EXPECT_EQ(date_field.GetValue().day, 31);

  DataFieldInteger number("%d", "%d", -500, 500, 42, 1, nullptr);
  EXPECT_TRUE(Run([&]{
    return EditDataFieldByType("Number", number, nullptr);
  }, [&]{ Entry().SetFocus(); ui.Key(SDLK_UP); ui.Key(SDLK_RETURN); }));
  EXPECT_EQ(number.GetValue(), 43);

  RoughTimeDataField time_field(600, 0, nullptr);
  EXPECT_TRUE(Run([&]{
    return EditDataFieldByType("Time", time_field, nullptr);
  }, [&]{ Entry().SetFocus(); ui.Key(SDLK_DOWN); ui.Key(SDLK_RETURN); }));
  EXPECT_EQ(time_field.GetValue(), 600 - 60);

  GeoPointDataField position(GeoPoint(Angle::Degrees(7), Angle::Degrees(45)),
                             CoordinateFormat::DD_DDDDD, nullptr);
  EXPECT_TRUE(Run([&]{
    return EditDataFieldByType("Position", position, nullptr);
  }, [&]{
    auto &two = static_cast<TwoWidgets &>(Dialog().GetWidget());
    EntryOf(two.GetFirst()).GetColumns().Decrement(0);   // south
    Press(0);
  }));
  EXPECT_NEAR(position.GetValue().latitude.Degrees(), -45, 1e-4);

  DataFieldString text("Glider", nullptr);
  EXPECT_TRUE(Run([&]{
    return EditDataFieldByType("Name", text, nullptr);
  }, [&]{
    ui.Key(SDLK_BACKSPACE);
    ui.Text("ER");
    ui.Then([&]{ ui.GetMainWindow().GetTopDialog()->SetModalResult(2); });
  }));
  EXPECT_EQ(text.GetValue(), "GlideER");
}

namespace {

/* a settings page: one row of each kind that opens a dialog */
class SettingsPage final : public RowFormWidget {
public:
  enum Rows { FILE, DATE, TIME, POSITION, NUMBER, TEXT };

  explicit SettingsPage(const DialogLook &look) : RowFormWidget(look) {}

  void Prepare(ContainerWindow &, const PixelRect &) override {
    auto *file = new FileDataField();
    file->SetFileType(FileType::AIRSPACE);
    file->ScanDirectoryTop("*.txt");
    Add("File", nullptr, file);
    AddDate("Date", nullptr, BrokenDate{2024, 12, 30});
    AddRoughTime("Time", nullptr, 600, 0);
    Add("Position", nullptr,
        new GeoPointDataField(GeoPoint(Angle::Degrees(7), Angle::Degrees(45)),
                              CoordinateFormat::DD_DDDDD, nullptr));
    AddInteger("Number", nullptr, "%d", "%d", -500, 500, 1, 42);
    AddText("Name", nullptr, "Glider");
  }
};

} // namespace

TEST_F(ValueEntryTest, SettingsPageRowsOpenTheirDialogs)
{
  TestUtil::TempDir dir("settings-page");
  SetPrimaryDataPath(Path(dir.c_str()));
  TestUtil::WriteFile(dir / "airspace" / "a.txt", "x");
  TestUtil::WriteFile(dir / "airspace" / "b.txt", "x");
  const FormsHooks hooks;

  SettingsPage page(ui.GetLook());
  auto edit = [&](SettingsPage::Rows row) {
    ui.Then([&page, row]{ page.GetControl(row).SetFocus(); });
    ui.Key(SDLK_RETURN);
  };

  ui.Then([&]{
    /* the file picker: the second file */
    edit(SettingsPage::FILE);
    ui.Key(SDLK_DOWN);
    ui.Key(SDLK_RETURN);

    /* the date: day up */
    edit(SettingsPage::DATE);
    ui.Then([&]{ Entry().SetFocus(); Entry().SetCursor(4); });
    ui.Key(SDLK_UP);
    ui.Key(SDLK_RETURN);

    /* the time: a minute down */
    edit(SettingsPage::TIME);
    ui.Then([&]{ Entry().SetFocus(); });
    ui.Key(SDLK_DOWN);
    ui.Key(SDLK_RETURN);

    /* the position: south */
    edit(SettingsPage::POSITION);
    ui.Then([&]{
      auto &two = static_cast<TwoWidgets &>(Dialog().GetWidget());
      EntryOf(two.GetFirst()).GetColumns().Decrement(0);
      /* a queued click would come after the steps below */
      Dialog().GetButtonPanel().GetButton(0).Click();
    });

    /* the number: one up */
    edit(SettingsPage::NUMBER);
    ui.Then([&]{ Entry().SetFocus(); });
    ui.Key(SDLK_UP);
    ui.Key(SDLK_RETURN);

    /* the text: typed */
    edit(SettingsPage::TEXT);
    ui.Key(SDLK_BACKSPACE);
    ui.Text("ER");
    ui.Then([&]{ ui.GetMainWindow().GetTopDialog()->SetModalResult(2); });

    /* the page's own OK */
    ui.Then([&]{ Dialog().SetModalResult(2); });
  });

  ui.RunModal([&]{
    return ShowOkCancelWidgetDialog(ui.GetMainWindow(), ui.GetLook(),
                                    "Settings", page) ? 1 : 0;
  });
  EXPECT_FALSE(ui.TimedOut());

  EXPECT_EQ(page.GetDataField(SettingsPage::FILE).GetAsString(),
            (dir / "airspace" / "b.txt").string());
  EXPECT_EQ(static_cast<DataFieldDate &>(page.GetDataField(SettingsPage::DATE))
              .GetValue().day, 31);
  EXPECT_EQ(static_cast<RoughTimeDataField &>(
              page.GetDataField(SettingsPage::TIME)).GetValue(), 600 - 60);
  EXPECT_NEAR(static_cast<GeoPointDataField &>(
                page.GetDataField(SettingsPage::POSITION))
                .GetValue().latitude.Degrees(), -45, 1e-4);
  EXPECT_EQ(static_cast<DataFieldInteger &>(
              page.GetDataField(SettingsPage::NUMBER)).GetValue(), 43);
  EXPECT_EQ(std::string(page.GetDataField(SettingsPage::TEXT).GetAsString()),
            "GlideER");
  /* each row shows its new value */
  EXPECT_EQ(page.GetControl(SettingsPage::NUMBER).GetText(), "43");
  EXPECT_EQ(page.GetControl(SettingsPage::FILE).GetText(), "b.txt");

  DeinitialiseDataPath();
}
