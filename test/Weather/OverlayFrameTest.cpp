#include "Weather/ControlsWidget.hpp"
#include "Weather/OverlayRegistry.hpp"
#include "FlightData/Settings/PageSettings.hpp"

#include <gtest/gtest.h>

using namespace WeatherMapOverlay;

TEST(WeatherOverlayCommand, ParsesOnlyExactTexts)
{
  const struct {
    const char *argument;
    int command;
  } cases[] = {
    {"time picker", 1}, {"time +", 2}, {"time -", 3},
    {"altitude +", 4}, {"field +", 4}, {"level +", 4},
    {"altitude -", 5}, {"field -", 5}, {"level -", 5},
    {"field picker", 6}, {"layer picker", 6}, {"level picker", 6},
    {"setup", 7},
    {"time auto toggle", 8}, {"time auto on", 9}, {"time auto off", 10},
    {"time auto show", 11},
    {"altitude auto toggle", 12}, {"field auto toggle", 12},
    {"level auto toggle", 12},
    {"altitude auto on", 13}, {"field auto on", 13}, {"level auto on", 13},
    {"altitude auto off", 14}, {"field auto off", 14},
    {"level auto off", 14},
    {"altitude auto show", 15}, {"field auto show", 15},
    {"level auto show", 15},
    /* no blank before the sign, other case, trailing blank, empty */
    {"time+", 0}, {"Time +", 0}, {"time + ", 0}, {"", 0}, {"field", 0},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ParseWeatherOverlayCommand(c.argument), c.command)
      << '"' << c.argument << '"';
  EXPECT_EQ(ParseWeatherOverlayCommand(nullptr), 0);
}

namespace {

struct FakeModel final : ControlsModel {
  explicit FakeModel(int _id) noexcept :id(_id) {}
  int id;
  void FormatTimeLabel(char *b) override { *b = 0; }
  void FormatFieldLabel(char *b) override { *b = 0; }
  bool IsTimeLabelHighlighted() override { return false; }
  bool IsFieldLabelHighlighted() override { return false; }
  bool StepTime(int) override { return false; }
  bool StepField(int) override { return false; }
  bool IsTimeAuto() override { return auto_time; }
  void SetTimeAuto(bool v) override { auto_time = v; }
  void ApplyAutoTime() override { ++applied; }
  void OnSelectionChanged() override {}
  bool auto_time = false;
  int applied = 0;
};

PageLayout
MapPage(std::uint8_t overlay) noexcept
{
  PageLayout p;
  p.SetDefaults();
  p.main = 0;
  p.overlay = overlay;
  return p;
}

struct RegistryFixture : ::testing::Test {
  ~RegistryFixture() noexcept override { ClearRegistry(); }
};

} // namespace

TEST_F(RegistryFixture, ModelsComeFromTheRegisteredKindOnly)
{
  RegisterControlsModel(WeatherOverlayKind::XCTHERM, [](const PageLayout &) {
    return std::make_unique<FakeModel>(3);
  });

  auto m = CreateControlsModel(MapPage(3));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(static_cast<FakeModel &>(*m).id, 3);

  /* registered kinds only, and never the image kinds or unknown codes */
  for (std::uint8_t kind : {0, 1, 2, 4, 5, 6, 7, 200})
    EXPECT_EQ(CreateControlsModel(MapPage(kind)), nullptr) << int(kind);

  RegisterControlsModel(WeatherOverlayKind::XCTHERM, {});
  EXPECT_EQ(CreateControlsModel(MapPage(3)), nullptr);
}

TEST_F(RegistryFixture, TitlePartsAndTabs)
{
  const struct {
    std::uint8_t kind;
    const char *title;
  } defaults[] = {
    {0, "P"}, {1, "P, RASP"}, {2, "P, EDL"}, {3, "P, XC Therm"},
    {4, "P | SkySight"}, {5, "P, Radar"}, {6, "P, Satellite"}, {7, "P"},
  };
  for (const auto &c : defaults) {
    std::string title = "P";
    AppendWeatherOverlayTitle(MapPage(c.kind), title);
    EXPECT_EQ(title, c.title) << int(c.kind);
  }

  RegisterTitlePart(WeatherOverlayKind::SKYSIGHT,
                    [](const PageLayout &l, std::string &t) {
                      t += " | SkySight: ";
                      t += l.skysight_overlay.c_str();
                    });
  PageLayout sky = MapPage(4);
  sky.skysight_overlay = "wstar";
  std::string title = "P";
  AppendWeatherOverlayTitle(sky, title);
  EXPECT_EQ(title, "P | SkySight: wstar");

  EXPECT_EQ(FindDialogTab(WeatherOverlayKind::EDL), nullptr);
  RegisterDialogTab(WeatherOverlayKind::EDL,
                    {"edl", "EDL", [] { return std::unique_ptr<Widget>{}; },
                     nullptr, nullptr});
  const DialogTab *tab = FindDialogTab(WeatherOverlayKind::EDL);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->name, "edl");
}

TEST(WeatherControlsModel, EnableTimeAutoAppliesAndNotifies)
{
  FakeModel m{1};
  std::vector<ControlsUpdate> updates;
  m.EnableTimeAuto();   /* no callback yet: nothing to call */
  m.SetChangeCallback([&](ControlsUpdate u) { updates.push_back(u); });
  m.auto_time = false;
  m.EnableTimeAuto();
  EXPECT_TRUE(m.auto_time);
  EXPECT_EQ(m.applied, 2);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0], ControlsUpdate::APPLY);
}
