#include "Dialogs/Airspace/AirspaceListDialog.hpp"
#include "Dialogs/Airspace/AirspaceWarningsDialog.hpp"
#include "Dialogs/Airspace/AirspaceDetailsDialog.hpp"
#include "Geodata/Airspace/AirspaceWarningManager.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"
#include "Geodata/Airspace/ReadAirspace.hpp"
#include "Geodata/Airspace/AirspaceTestUtil.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Shell/Components.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/Units/Units.hpp"
#include "support/UiTestDriver.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <strings.h>
#include <cstring>

namespace {

constexpr const char *OPENAIR =
  "AC R\n"
  "AN ALPHA\n"
  "AF 118.030\n"
  "AX 7000\n"
  "AL GND\n"
  "AH FL100\n"
  "V X=47:00:00 N 008:00:00 E\n"
  "DC 2\n"
  "AC Q\n"
  "AN BRAVO\n"
  "AF 118.020\n"
  "AL GND\n"
  "AH 1500m MSL\n"
  "V X=47:00:00 N 008:30:00 E\n"
  "DC 2\n";

void
Warn(ProtectedAirspaceWarningManager &warnings, const ConstAirspacePtr &a,
     AirspaceWarning::State state, double seconds)
{
  ProtectedAirspaceWarningManager::ExclusiveLease lease(warnings);
  AirspaceInterceptSolution s = AirspaceInterceptSolution::Invalid();
  s.elapsed_time = seconds;
  s.distance = seconds * 50;
  lease->GetWarning(a).SetStateSolution(state, s);
}

struct WarningsFixture {
  AirspaceTest::Parsed parsed;
  std::optional<AirspaceWarningManager> manager;
  std::optional<ProtectedAirspaceWarningManager> warnings;

  WarningsFixture() {
    AirspaceTest::ParseText(parsed, OPENAIR);
    AirspaceWarningConfig config;
    config.SetDefaults();
    manager.emplace(config, parsed.airspaces);
    warnings.emplace(*manager);
  }
};

} // namespace

TEST(AirspaceWarningsList, RowsSelectionAndButtons)
{
  WarningsFixture f;
  AirspaceWarningListModel model(*f.warnings);
  AirspaceWarningConfig config;
  config.SetDefaults();

  /* nothing: one placeholder row, every button off */
  model.Refresh();
  EXPECT_TRUE(model.GetList().empty());
  EXPECT_EQ(model.GetLength(), 1u);
  EXPECT_EQ(model.GetButtons(config), AirspaceWarningListModel::Buttons{});

  const auto alpha = f.parsed.Find("ALPHA");
  const auto bravo = f.parsed.Find("BRAVO");
  Warn(*f.warnings, alpha, AirspaceWarning::STRAIGHT_PATH, 20);
  Warn(*f.warnings, bravo, AirspaceWarning::STRAIGHT_PATH, 10);
  model.Refresh();
  ASSERT_EQ(model.GetLength(), 2u);
  model.Select(0);
  ASSERT_EQ(model.GetSelected(), alpha);

  /* acknowledged, ALPHA moves behind BRAVO: the selection follows its
     airspace to the other row */
  {
    ProtectedAirspaceWarningManager::ExclusiveLease lease(*f.warnings);
    lease->AcknowledgeWarning(alpha, true);
  }
  model.Refresh();
  EXPECT_EQ(model.GetSelected(), alpha);
  EXPECT_EQ(model.GetCursor(), 1u);
  EXPECT_EQ(model.GetList()[1].GetAirspacePtr(), alpha);

  /* "Radio" only for a valid channel: 118.030 yes, 118.020 no */
  auto b = model.GetButtons(config);
  EXPECT_FALSE(b.ack);
  EXPECT_TRUE(b.ack_day);
  EXPECT_TRUE(b.enable);
  EXPECT_FALSE(b.revoke);
  EXPECT_TRUE(b.details);
  EXPECT_TRUE(b.radio);
  model.Select(0);
  EXPECT_FALSE(model.GetButtons(config).radio);
  EXPECT_TRUE(model.GetButtons(config).ack);
  model.Select(1);

  /* day acknowledged, then "Enable": it needs attention again */
  ASSERT_TRUE(model.AcknowledgeDay());
  model.Refresh();
  b = model.GetButtons(config);
  EXPECT_FALSE(b.ack);
  EXPECT_FALSE(b.ack_day);
  EXPECT_TRUE(b.enable);

  ASSERT_TRUE(model.Enable());
  model.Refresh();
  b = model.GetButtons(config);
  EXPECT_TRUE(b.ack);
  EXPECT_TRUE(b.ack_day);
  EXPECT_FALSE(b.enable);
  {
    ProtectedAirspaceWarningManager::Lease lease(*f.warnings);
    EXPECT_TRUE(lease->FindWarning(*alpha)->IsActiveUnacknowledged());
  }
  /* "ACK" and the automatic-close check */
  EXPECT_FALSE(model.NothingToAcknowledge());
  for (unsigned n = 0; n < 2; ++n) {
    model.Refresh();
    for (unsigned i = 0; i < model.GetList().size(); ++i)
      if (model.GetList()[i].IsActiveUnacknowledged()) {
        model.Select(i);
        EXPECT_TRUE(model.Acknowledge());
        break;
      }
  }
  model.Refresh();
  EXPECT_TRUE(model.NothingToAcknowledge());

  /* a clearance only where the class allows it */
  model.Select(0);
  config.class_clearances[unsigned(model.GetSelected()->GetClass())] = false;
  EXPECT_FALSE(model.GetButtons(config).clearance);
  config.class_clearances[unsigned(model.GetSelected()->GetClass())] = true;
  EXPECT_TRUE(model.GetButtons(config).clearance);
  ASSERT_TRUE(model.SetClearance(true));
  model.Refresh();
  b = model.GetButtons(config);
  EXPECT_FALSE(b.clearance);
  EXPECT_TRUE(b.revoke);
}

TEST(AirspaceWarningsList, RadioSetsTheActiveFrequency)
{
  WarningsFixture f;
  const auto alpha = f.parsed.Find("ALPHA");
  Warn(*f.warnings, alpha, AirspaceWarning::INSIDE, 0);

  RadioFrequency set = RadioFrequency::Null();
  std::string name;
  decltype(SettingsActions::SetActiveFrequency)::Scoped hook{
    SettingsActions::SetActiveFrequency,
    [&](ComputerSettings &, RadioFrequency frequency, const char *n, bool send) {
      set = frequency;
      name = n != nullptr ? n : "";
      EXPECT_TRUE(send);
    }};

  AirspaceWarningListModel model(*f.warnings);
  model.Refresh();
  ASSERT_TRUE(model.Radio());
  EXPECT_EQ(set.GetKiloHertz(), 118030u);
  EXPECT_EQ(name, "ALPHA");
}

TEST(AirspaceWarningsList, SecondOpeningIsIgnored)
{
  UiTest::Driver ui;
  WarningsFixture f;

  bool inner_returned = false;
  ui.Then([&]{
    EXPECT_TRUE(IsAirspaceWarningsDialogOpen());
    /* returns at once while the dialog is open */
    ShowAirspaceWarningsDialog(*f.warnings, false);
    inner_returned = true;
  });
  ui.Key(SDLK_ESCAPE);
  ui.RunModal([&]{
    ShowAirspaceWarningsDialog(*f.warnings, false);
    return 0;
  });
  EXPECT_FALSE(ui.TimedOut());
  EXPECT_TRUE(inner_returned);
  EXPECT_FALSE(IsAirspaceWarningsDialogOpen());
}

TEST(AirspaceDetails, RowsOfSquawkRadioAndAltitudes)
{
  WarningsFixture f;
  const auto alpha = f.parsed.Find("ALPHA");
  const auto bravo = f.parsed.Find("BRAVO");

  const GeoPoint aircraft = GeoPoint::FromDegrees(7.9, 47);
  const AirspaceDetails a = MakeAirspaceDetails(*alpha, &*f.warnings, aircraft);
  EXPECT_EQ(a.name, "ALPHA");
  EXPECT_TRUE(a.squawk_button);
  EXPECT_TRUE(a.frequency_buttons);
  ASSERT_GE(a.rows.size(), 6u);
  EXPECT_EQ(a.rows[0], (AirspaceDetailsRow{"Squawk code", "7000"}));
  EXPECT_EQ(a.rows[1], (AirspaceDetailsRow{"Radio", "118.030 MHz"}));
  EXPECT_EQ(a.rows[2], (AirspaceDetailsRow{"Class", "R"}));
  EXPECT_EQ(a.rows.back().caption, "Distance");

  /* an invalid channel and no squawk: neither row; no manager: no
     distance */
  const AirspaceDetails b = MakeAirspaceDetails(*bravo, nullptr, aircraft);
  EXPECT_FALSE(b.squawk_button);
  EXPECT_FALSE(b.frequency_buttons);
  for (const auto &row : b.rows) {
    EXPECT_NE(row.caption, "Radio");
    EXPECT_NE(row.caption, "Squawk code");
    EXPECT_NE(row.caption, "Distance");
  }
  EXPECT_EQ(b.rows.front(), (AirspaceDetailsRow{"Class", "Q"}));
}

namespace {

const Airspaces &
Germany()
{
  static const auto airspaces = []{
    auto a = std::make_unique<Airspaces>();
    NullOperationEnvironment env;
    ReadAirspaceFileWithProgress(*a, Path(ZEPLOR_SHARED_DATA_DIR
                                          "/airspace/germany_2026_03.txt"), env);
    a->Optimise();
    return a;
  }();
  return *airspaces;
}

} // namespace

TEST(AirspaceList, FiltersByNameDistanceDirectionAndClass)
{
  const Airspaces &airspaces = Germany();
  ASSERT_GT(airspaces.GetSize(), 500u);

  /* over Frankfurt, heading north */
  const GeoPoint frankfurt = GeoPoint::FromDegrees(8.57, 50.03);
  AirspaceListFilter filter;
  AirspaceListModel model(airspaces, filter, frankfurt, Angle::Zero());
  model.Refresh();
  EXPECT_EQ(model.GetItems().size(), airspaces.GetSize());
  /* by name */
  for (std::size_t i = 1; i < model.GetItems().size(); ++i)
    ASSERT_LE(strcoll(model.GetItems()[i - 1].airspace->GetName().c_str(),
                      model.GetItems()[i].airspace->GetName().c_str()), 0);

  /* 25 km: only airspaces that near, nearest first */
  model.SetDistance(25);
  ASSERT_FALSE(model.GetItems().empty());
  EXPECT_LT(model.GetItems().size(), airspaces.GetSize() / 2);
  double last = 0;
  for (unsigned i = 0; i < model.GetItems().size(); ++i) {
    const auto &item = model.GetItem(i);
    EXPECT_LE(item.distance, 25000.5);
    EXPECT_GE(item.distance, last);
    last = item.distance;
  }

  /* a direction narrows it further */
  const std::size_t within = model.GetItems().size();
  model.SetDirection(90);
  EXPECT_LT(model.GetItems().size(), within);
  for (unsigned i = 0; i < model.GetItems().size(); ++i) {
    const auto &item = model.GetItem(i);
    if (item.distance > 0) {
      EXPECT_LE((item.bearing - Angle::Degrees(90)).AsDelta().AbsoluteDegrees(), 18.01);
    }
  }

  /* typing a name drops distance and direction */
  model.SetName("edr");
  EXPECT_LT(model.GetFilter().distance, 0);
  EXPECT_EQ(model.GetFilter().direction, AIRSPACE_FILTER_ANY);
  ASSERT_FALSE(model.GetItems().empty());
  for (const auto &item : model.GetItems())
    EXPECT_EQ(strncasecmp(item.airspace->GetName().c_str(), "EDR", 3), 0);

  /* choosing a class empties the name */
  model.SetType(unsigned(AirspaceClass::CTR));
  EXPECT_TRUE(model.GetName().empty());
  ASSERT_FALSE(model.GetItems().empty());
  for (const auto &item : model.GetItems())
    EXPECT_TRUE(item.airspace->GetClass() == AirspaceClass::CTR ||
                item.airspace->GetType() == AirspaceClass::CTR);

  /* nothing matches: the placeholder row */
  model.SetName("NO SUCH AIRSPACE NAME");
  EXPECT_TRUE(model.GetItems().empty());
  EXPECT_EQ(model.GetLength(), 1u);
}

TEST(AirspaceList, HeadingFollowsInStepsOfTenDegreesWhenNotCircling)
{
  AirspaceTest::Parsed parsed;
  AirspaceTest::ParseText(parsed, OPENAIR);
  AirspaceListFilter filter;
  AirspaceListModel model(parsed.airspaces, filter,
                          GeoPoint::FromDegrees(7.8, 47), Angle::Degrees(90));
  model.SetDirection(0);
  EXPECT_EQ(model.GetItems().size(), 2u);

  EXPECT_FALSE(model.OnHeading(Angle::Degrees(99), false));
  EXPECT_FALSE(model.OnHeading(Angle::Degrees(130), true));
  EXPECT_TRUE(model.OnHeading(Angle::Degrees(130), false));
  /* ALPHA and BRAVO lie east: none at 130° */
  EXPECT_TRUE(model.GetItems().empty());
  EXPECT_FALSE(model.OnHeading(Angle::Degrees(121), false));
  EXPECT_TRUE(model.OnHeading(Angle::Degrees(90), false));
  EXPECT_EQ(model.GetItems().size(), 2u);

  /* a fixed direction does not follow */
  model.SetDirection(270);
  EXPECT_FALSE(model.OnHeading(Angle::Degrees(200), false));
}

TEST(AirspaceList, ClassTypeChoices)
{
  const auto choices = GetAirspaceTypeChoices();
  ASSERT_EQ(choices.size(), 54u);
  EXPECT_STREQ(choices[0].name, "*");
  EXPECT_EQ(choices[0].id, AIRSPACE_FILTER_ANY);
  EXPECT_STREQ(choices[21].name, "TRA");
  EXPECT_STREQ(choices[26].name, "ATZ");

  const auto index = [&](const char *name) {
    return std::find_if(choices.begin(), choices.end(), [&](const auto &c) {
      return std::string_view(c.name) == name;
    }) - choices.begin();
  };
  EXPECT_EQ(index("Designated Route for VFR"), index("TFR") + 1);
  EXPECT_EQ(index("VFR Sector"), index("Designated Route for VFR") + 1);
  EXPECT_EQ(choices[index("Designated Route for VFR")].id, 52u);
  EXPECT_EQ(choices.back().id, 51u);

  /* every class once */
  std::vector<unsigned> ids;
  for (const auto &c : choices.subspan(1))
    ids.push_back(c.id);
  std::sort(ids.begin(), ids.end());
  for (unsigned i = 0; i < 53; ++i)
    EXPECT_EQ(ids[i], i);
}
