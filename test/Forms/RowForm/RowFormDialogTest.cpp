#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/FormsTestUtil.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Foundation/Units/Units.hpp"
#include "support/UiTestDriver.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

namespace {

/** A settings page as the configuration panels build them. */
class DemoPanel final : public RowFormWidget {
  bool &flag;
  double &height;

public:
  DemoPanel(const DialogLook &look, bool &_flag, double &_height)
    :RowFormWidget(look), flag(_flag), height(_height) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    RowFormWidget::Prepare(parent, rc);
    AddBoolean("Flag", "Switches it", flag);
    AddFloatUserUnit("Height", nullptr, "%.0f %s", "%.0f", 0, 30000, 100,
                     false, UnitGroup::ALTITUDE, height);
  }

  bool Save(bool &changed) noexcept override {
    changed |= SaveValueBooleanToProfile(0, "DemoRowFlag", flag);
    changed |= SaveValueUserUnitToProfile(1, "DemoRowHeight", height,
                                          UnitGroup::ALTITUDE);
    return true;
  }
};

} // namespace

TEST(RowFormDialog, SaveWritesOnlyChanges)
{
  UiTest::Driver ui;
  LayoutValues layout{20, 30};
  const UnitSetting saved_units = Units::GetUserUnits();
  UnitSetting units = saved_units;
  units.altitude_unit = Unit::FEET;
  Units::SetUserUnits(units);

  auto &profile = Profile::GetMap();
  profile.Remove("DemoRowFlag");
  profile.Remove("DemoRowHeight");
  bool flag = false;
  double height = 1234.5;

  for (const bool ok : {false, true}) {
    auto panel = std::make_unique<DemoPanel>(ui.GetLook(), flag, height);
    DemoPanel &p = *panel;
    WidgetDialog dialog(WidgetDialog::Auto{}, ui.GetMainWindow(),
                        ui.GetLook(), "Demo");
    Button &ok_button = dialog.AddButton("OK", 2);
    Button &cancel_button = dialog.AddButton("Cancel", 3);
    /* laid out with its buttons, so that the clicks find them */
    dialog.SetWidget(std::move(panel));

    ui.Then([&] {
      EXPECT_EQ(p.GetControl(1).GetText(), "4050 ft");
      EXPECT_TRUE(p.GetControl(0).HasFocus());
    });
    /* Right on the focused boolean row switches it on */
    ui.Key(SDLK_RIGHT);
    ui.Then([&] { EXPECT_EQ(p.GetControl(0).GetText(), "On"); });
    ui.ClickOn(ok ? ok_button : cancel_button);

    EXPECT_EQ(ui.RunModal([&] { return dialog.ShowModal(); }), ok ? 2 : 3);
    EXPECT_EQ(dialog.GetChanged(), ok);
  }

  /* the flag changed and reached the profile; the height went through
     feet and back, but was not rewritten */
  EXPECT_TRUE(flag);
  EXPECT_STREQ(profile.Get("DemoRowFlag"), "1");
  EXPECT_EQ(height, 1234.5);
  EXPECT_FALSE(profile.Exists("DemoRowHeight"));

  Units::SetUserUnits(saved_units);
}
