#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/DataField/Boolean.hpp"
#include "Forms/DataField/Editors.hpp"
#include "Forms/DataField/Number.hpp"
#include "Forms/FormsTestUtil.hpp"
#include "Forms/UIGlobals.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Foundation/Units/Units.hpp"
#include "support/UiTestDriver.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <boost/container/throw_exception.hpp>

#include <cstring>
#include <memory>
#include <string>

namespace {

/** A form in the driver's main window, with the expert flag as given. */
struct FormFixture {
  UiTest::Driver ui;
  LayoutValues layout{20, 30};
  DialogSettings settings{};
  decltype(get_dialog_settings)::Scoped settings_hook{
    get_dialog_settings, [this]() -> const DialogSettings & {
      return settings;
    }};
  std::vector<std::string> log;
  RowFormWidget form;

  explicit FormFixture(bool expert = false, bool vertical = false)
    :form(ui.GetLook(), vertical) {
    settings.SetDefaults();
    settings.expert = expert;
    form.Initialise(ui.GetMainWindow(), {0, 0, 300, 200});
  }

  RecordingWidget &AddWidget(unsigned min, unsigned max) {
    auto w = std::make_unique<RecordingWidget>(log, PixelSize{50, min},
                                               PixelSize{300, max});
    RecordingWidget &result = *w;
    form.Add(std::move(w));
    return result;
  }
};

} // namespace

TEST(RowForm, SpareHeightAndSpill)
{
  /* a panel shorter than the minima: every row at its minimum, below
     the panel */
  {
    FormFixture f;
    RecordingWidget &a = f.AddWidget(30, 60);
    RecordingWidget &b = f.AddWidget(30, 60);
    RecordingWidget &c = f.AddWidget(30, 60);
    f.form.Show({0, 0, 300, 50});
    EXPECT_EQ(a.shown, (PixelRect{0, 0, 300, 30}));
    EXPECT_EQ(b.shown, (PixelRect{0, 30, 300, 60}));
    EXPECT_EQ(c.shown, (PixelRect{0, 60, 300, 90}));
    /* initialised, prepared and shown once each */
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "prepare"), 3);
  }

  /* 100 spare pixels, each row may grow by 20: 20 each, the rest unused */
  {
    FormFixture f;
    RecordingWidget &a = f.AddWidget(30, 50);
    RecordingWidget &b = f.AddWidget(30, 50);
    RecordingWidget &c = f.AddWidget(30, 50);
    f.form.Show({0, 0, 300, 190});
    EXPECT_EQ(a.shown, (PixelRect{0, 0, 300, 50}));
    EXPECT_EQ(b.shown, (PixelRect{0, 50, 300, 100}));
    EXPECT_EQ(c.shown, (PixelRect{0, 100, 300, 150}));
    EXPECT_EQ(f.form.GetMinimumSize().height, 90u);
    EXPECT_EQ(f.form.GetMaximumSize().height, 150u);
  }

  /* unequal maxima: what one row cannot take goes to the next */
  {
    FormFixture f;
    RecordingWidget &a = f.AddWidget(10, 15);
    RecordingWidget &b = f.AddWidget(10, 100);
    f.form.Show({0, 0, 300, 70});
    EXPECT_EQ(a.shown.GetHeight(), 15);
    EXPECT_EQ(b.shown.GetHeight(), 55);
  }
}

TEST(RowForm, ExpertAndAvailableRows)
{
  for (const bool expert : {false, true}) {
    FormFixture f(expert);
    f.form.AddSpacer();
    RecordingWidget &hidden = f.AddWidget(20, 20);
    RecordingWidget &expert_row = f.AddWidget(20, 20);
    RecordingWidget &last = f.AddWidget(20, 20);
    f.form.SetRowAvailable(1, false);
    f.form.SetExpertRow(2);
    f.form.Show({0, 0, 300, 200});

    const int spacer = 3;
    EXPECT_FALSE(hidden.visible);
    EXPECT_EQ(expert_row.visible, expert);
    EXPECT_EQ(last.shown.top, spacer + (expert ? 20 : 0)) << expert;
  }

  /* SetRowVisible leaves a gap, SetRowAvailable(false) closes it */
  FormFixture f;
  RecordingWidget &a = f.AddWidget(20, 20);
  RecordingWidget &b = f.AddWidget(20, 20);
  f.form.Show({0, 0, 300, 200});
  f.form.SetRowVisible(0, false);
  EXPECT_FALSE(a.visible);
  f.form.UpdateLayout();
  EXPECT_EQ(b.shown.top, 20);
  f.form.SetRowAvailable(0, false);
  EXPECT_EQ(b.shown.top, 0);
  f.form.SetRowAvailable(0, true);
  f.form.SetRowVisible(0, true);
  EXPECT_TRUE(a.visible);
  EXPECT_EQ(b.shown.top, 20);
}

TEST(RowForm, EditRowsAndKeys)
{
  FormFixture f;
  WndProperty *flag = f.form.AddBoolean("Flag", "help", false);
  WndProperty *ro = f.form.AddReadOnly("Read only", nullptr, "short");
  WndProperty *number = f.form.AddInteger("Number", nullptr, "%d", "%d",
                                          0, 100, 1, 10);
  f.form.Show({0, 0, 300, 200});

  EXPECT_EQ(flag->GetText(), "Off");
  EXPECT_TRUE(flag->OnKeyCheck(SDLK_RIGHT));
  EXPECT_TRUE(flag->OnKeyDown(SDLK_RIGHT));
  EXPECT_TRUE(f.form.GetValueBoolean(0));
  EXPECT_EQ(flag->GetText(), "On");
  flag->OnKeyDown(SDLK_RIGHT);
  EXPECT_TRUE(f.form.GetValueBoolean(0));
  flag->OnKeyDown(SDLK_LEFT);
  EXPECT_FALSE(f.form.GetValueBoolean(0));

  /* a read-only row: keys not claimed, a tap on a fitting text ignored */
  EXPECT_FALSE(ro->OnKeyCheck(SDLK_LEFT));
  EXPECT_FALSE(ro->OnKeyDown(SDLK_RIGHT));
  EXPECT_TRUE(ro->TextFits());
  EXPECT_FALSE(ro->OnMouseDown({150, 5}));
  EXPECT_FALSE(ro->IsTabStop());
  EXPECT_TRUE(flag->IsTabStop());

  /* read-only rows are exactly the text height, others at least the
     control height */
  const unsigned text = f.ui.GetLook().text_font.GetHeight() + 2 * 2;
  EXPECT_EQ(f.form.GetRow(1).GetMinimumHeight(f.ui.GetLook(), false), text);
  EXPECT_EQ(f.form.GetRow(1).GetMaximumHeight(f.ui.GetLook(), false), text);
  EXPECT_EQ(f.form.GetRow(0).GetMaximumHeight(f.ui.GetLook(), false),
            std::max(text, 30u));

  /* the captions share the widest recommended width */
  const int caption = int(ro->GetRecommendedCaptionWidth());
  EXPECT_EQ(flag->GetCaptionWidth(), caption);
  EXPECT_EQ(number->GetCaptionWidth(), caption);

  /* a tap releases into the field's editor: 150 typed stores 100 */
  decltype(DataFieldEditors::combo_picker)::Scoped picker{
    DataFieldEditors::combo_picker,
    [](const char *caption, DataField &df, const char *) {
      EXPECT_STREQ(caption, "Number");
      static_cast<DataFieldInteger &>(df).SetAsInteger(150);
      return true;
    }};
  EXPECT_TRUE(number->OnMouseDown({150, 5}));
  EXPECT_TRUE(number->IsPressed());
  EXPECT_TRUE(number->OnMouseUp({150, 5}));
  EXPECT_EQ(f.form.GetValueInteger(2), 100);
  EXPECT_EQ(number->GetText(), "100");

  /* a release outside the control does not edit */
  number->OnMouseDown({150, 5});
  number->OnMouseMove({150, 500}, 0);
  EXPECT_FALSE(number->IsPressed());
  f.form.LoadValue(2, 5);
  number->OnMouseUp({150, 500});
  EXPECT_EQ(f.form.GetValueInteger(2), 5);

  /* help without a field: the help hook */
  std::string shown;
  decltype(DataFieldEditors::show_help)::Scoped help{
    DataFieldEditors::show_help,
    [&](const char *caption, const char *text) {
      shown = std::string(caption) + ": " + text;
    }};
  WndProperty *empty = f.form.CreateEdit("Empty", "Some help");
  EXPECT_TRUE(empty->BeginEditing());
  EXPECT_EQ(shown, "Empty: Some help");
}

TEST(RowForm, CaptionAndRowLimit)
{
  FormFixture f;
  std::string caption(252, 'x');
  caption += "é";  /* two bytes across the limit */
  WndProperty *p = f.form.CreateEdit(caption.c_str());
  EXPECT_EQ(std::strlen(p->GetCaption()), 252u);
  p->SetCaption(nullptr);
  EXPECT_STREQ(p->GetCaption(), "");

  while (f.form.GetRowCount() < RowFormWidget::MAX_ROWS)
    f.form.AddSpacer();
  EXPECT_ANY_THROW(f.form.AddSpacer());
}

TEST(RowForm, Savers)
{
  FormFixture f;
  const UnitSetting saved_units = Units::GetUserUnits();
  UnitSetting units = saved_units;
  units.altitude_unit = Unit::FEET;
  Units::SetUserUnits(units);

  f.form.AddFloatUserUnit("Height", nullptr, "%.0f %s", "%.0f", 0, 30000, 100,
                          false, UnitGroup::ALTITUDE, 304.8);
  f.form.AddBoolean("Flag", nullptr, true);
  f.form.AddInteger("Count", nullptr, "%d", "%d", -5, 5, 1, -2);
  f.form.AddText("Name", nullptr, "abc");
  f.form.AddAngle("Bearing", nullptr, Angle::Degrees(89.6), 10, false);
  f.form.Show({0, 0, 300, 200});

  EXPECT_EQ(f.form.GetControl(0).GetText(), "1000 ft");

  /* the round trip keeps the stored value */
  double stored = 304.8001;
  EXPECT_FALSE(f.form.SaveValueUserUnit(0, stored, UnitGroup::ALTITUDE));
  EXPECT_EQ(stored, 304.8001);
  /* less than 1 % of the step (100 ft) */
  f.form.LoadValue(0, 1000.9);
  EXPECT_FALSE(f.form.SaveValueUserUnit(0, stored, UnitGroup::ALTITUDE));
  f.form.LoadValue(0, 1002.0);
  EXPECT_TRUE(f.form.SaveValueUserUnit(0, stored, UnitGroup::ALTITUDE));
  EXPECT_NEAR(stored, 1002.0 * 0.3048, 1e-4);

  /* only a change reaches the profile */
  auto &profile = Profile::GetMap();
  profile.Remove("TestRowFlag");
  profile.Remove("TestRowHeight");
  bool flag = true;
  EXPECT_FALSE(f.form.SaveValueBooleanToProfile(1, "TestRowFlag", flag));
  EXPECT_FALSE(profile.Exists("TestRowFlag"));
  EXPECT_TRUE(f.form.SaveValueBooleanToProfile(1, "TestRowFlag", flag, true));
  EXPECT_FALSE(flag);
  EXPECT_STREQ(profile.Get("TestRowFlag"), "0");

  double height = 304.8;
  f.form.LoadValue(0, 1000.0);
  EXPECT_FALSE(f.form.SaveValueUserUnitToProfile(0, "TestRowHeight", height,
                                                 UnitGroup::ALTITUDE));
  EXPECT_FALSE(profile.Exists("TestRowHeight"));

  /* a negative row never becomes unsigned */
  unsigned u = 7;
  EXPECT_FALSE(f.form.SaveValueUnsigned(2, u));
  EXPECT_EQ(u, 7u);
  int i = 0;
  EXPECT_TRUE(f.form.SaveValueInteger(2, i));
  EXPECT_EQ(i, -2);

  char buffer[3] = "ab";
  EXPECT_FALSE(f.form.SaveValueText(3, buffer, sizeof(buffer)));
  std::string name = "abc";
  EXPECT_FALSE(f.form.SaveValue(3, name));
  f.form.LoadValue(3, "xyz");
  EXPECT_TRUE(f.form.SaveValue(3, name));
  EXPECT_EQ(name, "xyz");

  Angle bearing = Angle::Degrees(90.2);
  EXPECT_FALSE(f.form.SaveValueAngle(4, bearing));
  f.form.LoadValue(4, Angle::Degrees(100));
  EXPECT_TRUE(f.form.SaveValueAngle(4, bearing));
  EXPECT_NEAR(bearing.Degrees(), 100, 1e-9);

  Units::SetUserUnits(saved_units);
}

TEST(RowForm, HeldKeyAccelerates)
{
  using namespace std::chrono_literals;

  FormFixture f;
  WndProperty *p = f.form.AddInteger("N", nullptr, "%d", "%d", 0, 1000, 1, 0);
  f.form.Show({0, 0, 300, 200});
  ASSERT_TRUE(f.form.SetFocus());
  EXPECT_TRUE(p->HasFocus());
  EXPECT_TRUE(f.form.HasFocus());

  /* key repeats 50 ms apart on the UI clock: six single steps, then ×10 */
  f.ui.Advance(1s);
  for (int i = 0; i < 8; ++i) {
    f.ui.Key(SDLK_RIGHT);
    f.ui.Advance(50ms);
  }
  f.ui.Drain();
  EXPECT_EQ(f.form.GetValueInteger(0), 26);
  EXPECT_EQ(p->GetText(), "26");

  /* a pause ends the run */
  f.ui.Advance(1s);
  f.ui.Key(SDLK_LEFT);
  f.ui.Drain();
  EXPECT_EQ(f.form.GetValueInteger(0), 25);
}

TEST(RowForm, HelpInAMessageBox)
{
  /* until the help dialog exists, the help text shows in a message box */
  FormFixture f;
  WndProperty *p = f.form.CreateEdit("Caption", "The help text");
  f.form.Show({0, 0, 300, 200});

  f.ui.Then([&] {
    /* the message box is the modal form now */
    EXPECT_FALSE(p->HasFocus());
  });
  f.ui.Key(SDLK_RETURN);
  EXPECT_EQ(f.ui.RunModal([&] { return p->BeginEditing() ? 1 : 0; }), 1);
  EXPECT_FALSE(f.ui.TimedOut());

  WndProperty *none = f.form.CreateEdit("No help");
  EXPECT_FALSE(none->BeginEditing());
}

TEST(RowForm, ReadOnlyNumberAndClearedText)
{
  FormFixture f;
  WndProperty *speed = f.form.AddReadOnly("Speed", "help", "%.1f", 12.34);
  WndProperty *name = f.form.AddText("Name", nullptr, "LS8");
  f.form.Show({0, 0, 300, 200});

  /* a read-only number row shown with the given format, without unit,
     which keys do not change */
  EXPECT_TRUE(speed->IsReadOnly());
  EXPECT_EQ(speed->GetText(), "12.3");
  auto &df = static_cast<const DataFieldFloat &>(f.form.GetDataField(0));
  EXPECT_STREQ(df.GetUnits(), "");
  EXPECT_EQ(df.GetMin(), 0.);
  EXPECT_EQ(df.GetMax(), 0.);
  EXPECT_EQ(df.GetStep(), 1.);
  EXPECT_FALSE(speed->OnKeyDown(SDLK_UP));
  EXPECT_DOUBLE_EQ(f.form.GetValueFloat(0), 12.34);
  f.form.LoadValue(0, 3.06);
  EXPECT_EQ(speed->GetText(), "3.1");

  /* the text goes, the value stays */
  f.form.ClearText(0);
  EXPECT_EQ(speed->GetText(), "");
  EXPECT_DOUBLE_EQ(f.form.GetValueFloat(0), 3.06);
  f.form.ClearText(1);
  EXPECT_EQ(name->GetText(), "");
}
