#include "InputTestUtil.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Shell/Input/LabelMacros.hpp"
#include "support/LogWatch.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace InputTest;
using Strings = std::vector<std::string>;

namespace {

std::unique_ptr<InputConfig>
MakeDefaults()
{
  auto c = std::make_unique<InputConfig>();
  c->SetDefaults();
  return c;
}

unsigned
Key(std::string_view name)
{
  return InputEvents::ParseKeyName(name);
}

unsigned
Mode(const InputConfig &c, std::string_view name)
{
  const int m = c.FindMode(name);
  EXPECT_GE(m, 0) << name;
  return unsigned(m);
}

/** "Handler argument" for every event of a chain, in run order. */
Strings
Chain(const InputConfig &c, unsigned event)
{
  const Strings names = ChainNames(c, event), args = ChainArguments(c, event);
  Strings out;
  for (std::size_t i = 0; i < names.size(); ++i)
    out.push_back(args[i].empty() ? names[i] : names[i] + " " + args[i]);
  return out;
}

} // namespace

TEST(DefaultInput, ModesEventsAndBindingsAreComplete)
{
  TestUtil::LogWatch log;
  const auto c = MakeDefaults();
  EXPECT_EQ(log.Count("built-in input"), 0u);

  static constexpr const char *modes[] = {
    "default", "pan", "infobox", "Menu", "Nav1", "Nav2", "Display1",
    "Display2", "Config1", "Config2", "Config3", "Info1", "Info2", "Vario1",
    "Vario2", "default.Traffic", "Display1.Traffic", "Display2.Traffic",
    "wptimg", "mc", "weather", "Info3", "QuickMenu", "Info4", "QuickGround",
    "QuickFlight", "QuickAfter",
  };
  ASSERT_EQ(c->n_modes, 27u);
  for (unsigned i = 0; i < 27; ++i)
    EXPECT_EQ(c->modes[i], modes[i]) << i;

  /* chains share their tails: 217 events, each with a handler */
  ASSERT_EQ(c->n_events, 218u);
  for (unsigned i = 1; i < c->n_events; ++i)
    EXPECT_NE(c->events[i].handler, nullptr) << i;

  /* ten glide-computer events, no NMEA event */
  unsigned gce = 0;
  for (auto e : c->gc2event)
    gce += e != 0;
  EXPECT_EQ(gce, 10u);
  for (auto e : c->n2event)
    EXPECT_EQ(e, 0);

  EXPECT_EQ(Chain(*c, c->gc2event[InputEvents::FindGCE("TASK_START")]),
            (Strings{"TaskTransition start", "Beep 1"}));
  EXPECT_EQ(Chain(*c, c->gc2event[InputEvents::FindGCE("LANDING")]),
            (Strings{"AutoLogger stop", "StatusMessage Landing"}));
  EXPECT_EQ(c->gc2event[InputEvents::FindGCE("GPS_FIX_WAIT")], 0);

  /* no menu in "default" or "infobox" */
  EXPECT_TRUE(c->menus[0].IsEmpty());
  EXPECT_TRUE(c->menus[2].IsEmpty());
}

TEST(DefaultInput, KeysRunTheirChains)
{
  const auto c = MakeDefaults();
  const struct {
    const char *mode, *key;
    Strings chain;
  } cases[] = {
    {"default", "F1", {"QuickMenu"}},
    {"default", "ESCAPE", {"Page restore"}},
    {"default", "RIGHT", {"ScreenModes next"}},
    {"default", "L", {"InfoBoxGeometry next"}},
    {"default", "K", {"InfoBoxGeometry previous"}},
    {"default", "N", {"DarkMode toggle"}},
    {"default", "T", {"TextSize up"}},
    {"default", "S", {"TextSize down"}},
    {"default", "RETURN", {"ClearStatusMessages", "ClearAirspaceWarnings", "Pan on"}},
    {"default", "9", {"PilotEvent", "Logger note PEV",
                      "StatusMessage Pilot event announced"}},
    {"Nav1", "9", {"Mode default", "WaypointDetails select"}},
    {"Nav2", "7", {"MarkLocation", "Logger note Mark",
                   "StatusMessage Dropped marker", "Mode default"}},
    {"Vario2", "Q", {"Mode default", "Exit system"}},
    {"pan", "X", {"Mode default", "Exit shutdown"}},
    {"weather", "ESCAPE", {"Mode default"}},
    {"Info4", "ESCAPE", {"Mode default"}},
    /* no ESCAPE of its own: the "default" binding */
    {"Info3", "ESCAPE", {"Page restore"}},
    {"QuickMenu", "Q", {}},
    {"pan", "ESCAPE", {"Pan off"}},
    {"pan", "RETURN", {"NearestMapItems"}},
    {"mc", "0", {"MacCready down", "MacCready show"}},
    {"Menu", "9", {"Mode default", "LockScreen"}},
    {"Config3", "0", {"Mode default", "Setup VarioDisplay"}},
    {"Config3", "8", {"Logger nmea"}},
    {"Display2", "5", {"AirspaceLabels toggle", "AirspaceLabels show"}},
    {"default.Traffic", "RETURN", {"Traffic details"}},
    {"Display2.Traffic", "F6", {"Traffic northup toggle"}},
    {"wptimg", "F2", {"WaypointImage magnify"}},
    {"QuickFlight", "0", {"PilotEvent", "Logger note PEV",
                          "StatusMessage Pilot event announced", "Mode default"}},
  };
  for (const auto &t : cases) {
    const unsigned mode = Mode(*c, t.mode);
    const unsigned e = t.chain.empty()
      ? c->GetKeyEventInMode(mode, Key(t.key))
      : c->GetKeyEvent(mode, Key(t.key));
    EXPECT_EQ(Chain(*c, e), t.chain) << t.mode << " " << t.key;
  }
}

/* "APP1".."APP4" and "6".."0" run the item at locations 1..4 and 5..9 */
TEST(DefaultInput, MenuKeysRunTheirItems)
{
  const auto c = MakeDefaults();
  const struct {
    const char *mode;
    Strings keys;
  } cases[] = {
    {"pan", {"APP2", "APP3"}},
    {"Menu", {"APP1", "APP2", "APP3", "APP4", "0"}},
    {"Nav1", {"APP1", "6", "7", "8", "9", "0"}},
    {"Nav2", {"6", "7", "8", "9"}},
    {"Display1", {"APP2", "6", "7", "8", "9", "0"}},
    {"Display2", {"6", "7", "8", "9", "0"}},
    {"Config1", {"APP3", "6", "7", "8", "9", "0"}},
    {"Config2", {"APP3", "6", "7", "8", "9", "0"}},
    {"Config3", {"6", "9", "0"}},
    {"Info1", {"APP4", "6", "7", "8", "9", "0"}},
    {"Info2", {"APP4", "6", "7", "8", "9", "0"}},
    {"Info3", {"APP4", "6", "7", "8", "9", "0"}},
    {"Info4", {"6", "7"}},
    {"Vario1", {"APP3", "6", "8", "9", "0"}},
    {"Vario2", {"APP3", "6", "7", "8", "9", "0"}},
    {"Display1.Traffic", {"6", "7", "8", "0"}},
    {"Display2.Traffic", {"6"}},
  };
  for (const auto &t : cases) {
    const unsigned mode = Mode(*c, t.mode);
    for (const auto &key : t.keys) {
      const unsigned location = key.size() == 4 ? unsigned(key[3] - '0')
        : key == "0" ? 9u : unsigned(key[0] - '1');
      const MenuItem &item = c->menus[mode][location];
      ASSERT_TRUE(item.IsDefined()) << t.mode << " " << key;
      EXPECT_EQ(Chain(*c, c->GetKeyEventInMode(mode, Key(key))),
                Chain(*c, item.event)) << t.mode << " " << key;
    }
  }
}

TEST(DefaultInput, Gestures)
{
  const auto c = MakeDefaults();
  const struct {
    const char *gesture;
    Strings chain;
  } cases[] = {
    {"U", {"Zoom in"}}, {"D", {"Zoom out"}},
    {"UD", {"Zoom auto on", "Zoom auto show"}},
    {"R", {"ScreenModes previous"}}, {"L", {"ScreenModes next"}},
    {"DR", {"WaypointDetails select"}}, {"DL", {"Setup Alternates"}},
    {"DU", {"Mode Menu"}}, {"RD", {"Calculator"}}, {"URD", {"Analysis"}},
    {"LDR", {"Checklist"}}, {"URDL", {"Pan on"}}, {"LDRDL", {"Status all"}},
    {"LU", {"GotoLookup recent"}}, {"ULDR", {"QuickMenu"}},
    {"UU", {}}, {"", {}},
  };
  for (const auto &t : cases)
    EXPECT_EQ(Chain(*c, c->GetGesture(t.gesture)), t.chain) << t.gesture;
}

TEST(DefaultInput, Menus)
{
  const auto c = MakeDefaults();

  const Menu &menu = c->menus[Mode(*c, "Menu")];
  const struct {
    unsigned location;
    const char *label;
  } items[] = {
    {1, "Nav"}, {2, "Display"}, {3, "Config"}, {4, "Info"},
    {7, "Lock Screen"}, {8, "Cancel"}, {9, "Quit"},
  };
  unsigned defined = 0;
  for (unsigned i = 0; i < Menu::MAX_ITEMS; ++i)
    defined += menu[i].IsDefined();
  EXPECT_EQ(defined, std::size(items));
  for (const auto &i : items)
    EXPECT_EQ(menu[i.location].label, i.label);

  /* labels keep their line feeds */
  EXPECT_EQ(c->menus[Mode(*c, "Nav1")][1].label, "Nav\nPage 2/2");

  const Menu &quick = c->menus[Mode(*c, "QuickMenu")];
  for (unsigned i : {7u, 8u, 9u, 10u, 11u, 28u, 30u})
    EXPECT_FALSE(quick[i].IsDefined()) << i;
  for (unsigned i : {1u, 6u, 12u, 27u, 29u, 31u, 47u})
    EXPECT_TRUE(quick[i].IsDefined()) << i;
  EXPECT_FALSE(quick[48].IsDefined());
  EXPECT_EQ(Chain(*c, quick[29].event),
            (Strings{"MarkLocation", "Logger note Mark",
                     "StatusMessage Dropped marker", "Mode default"}));

  EXPECT_TRUE(c->menus[Mode(*c, "QuickGround")][8].center);
  EXPECT_FALSE(c->menus[Mode(*c, "QuickGround")][5].center);
  EXPECT_TRUE(c->menus[Mode(*c, "QuickAfter")][8].center);

  /* the pan menu's last three places have no label but run */
  const Menu &pan = c->menus[1];
  EXPECT_TRUE(pan[5].label.empty());
  EXPECT_EQ(Chain(*c, pan[7].event), (Strings{"NearestMapItems"}));
}

TEST(DefaultInput, UserFilesApplyOnTopOrClearEverything)
{
  auto c = MakeDefaults();
  Parse(*c, "mode=default\ntype=key\ndata=F1\nevent=StatusMessage mine\n\n"
            "mode=Menu\ntype=label\nlocation=5\nlabel=Mine\nevent=Null\n");
  const unsigned f1 = Key("F1");
  EXPECT_EQ(Chain(*c, c->GetKeyEvent(0, f1)), (Strings{"StatusMessage mine"}));
  EXPECT_EQ(c->menus[3][5].label, "Mine");
  EXPECT_EQ(c->menus[3][1].label, "Nav");
  EXPECT_EQ(c->n_modes, 27u);

  Parse(*c, "#CLEAR\n");
  EXPECT_EQ(c->n_modes, 4u);
  EXPECT_EQ(c->n_events, 1u);
  EXPECT_EQ(c->GetKeyEvent(0, f1), 0u);
  EXPECT_EQ(c->GetKeyEvent(0, Key("Q")), 0u);
  EXPECT_EQ(c->GetGesture("DU"), 0u);
  for (unsigned m = 0; m < InputConfig::MAX_MODE; ++m)
    EXPECT_TRUE(c->menus[m].IsEmpty()) << m;
  for (auto e : c->gc2event)
    EXPECT_EQ(e, 0);
}

/* every macro of the built-in labels is known */
TEST(DefaultInput, LabelsExpandFully)
{
  const auto c = MakeDefaults();
  LabelState state;
  state.task_manager = true;
  state.waypoints_loaded = true;
  state.airspace_loaded = true;
  unsigned labels = 0;
  for (unsigned m = 0; m < c->n_modes; ++m)
    for (unsigned i = 0; i < Menu::MAX_ITEMS; ++i) {
      const MenuItem &item = c->menus[m][i];
      if (!item.IsDefined() || item.label.empty())
        continue;
      ++labels;
      const auto expanded = ExpandButtonLabel(item.label.c_str(), state);
      EXPECT_EQ(expanded.text.find("$("), std::string::npos)
        << c->modes[m] << " " << i << ": " << expanded.text;
    }
  EXPECT_GT(labels, 150u);
}
