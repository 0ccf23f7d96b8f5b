#include "Shell/Input/LabelMacros.hpp"

#include <gtest/gtest.h>

namespace {

LabelState
Running()
{
  LabelState s;
  s.task_manager = true;
  return s;
}

} // namespace

TEST(LabelMacros, ButtonLabels)
{
  LabelState s = Running();
  s.airspace_drawn = true;

  auto l = ExpandButtonLabel("Airspace\n$(AirspaceToggleActionName)", s);
  EXPECT_TRUE(l.visible);
  EXPECT_TRUE(l.enabled);
  EXPECT_EQ(l.text, "Airspace\nHide");

  /* goto mode: disabled, but shown */
  s.task_mode = 3;
  s.active_task_valid = true;
  l = ExpandButtonLabel("Target$(CheckTask)$(CheckTaskResumed)", s);
  EXPECT_TRUE(l.visible);
  EXPECT_FALSE(l.enabled);
  EXPECT_EQ(l.text, "Target");

  /* the SkySight page's picker has no label: hidden */
  s.overlay_kind = 4;
  l = ExpandButtonLabel("$(WeatherSecondaryPickerLabel)", s);
  EXPECT_FALSE(l.visible);
  s.overlay_kind = 2;
  l = ExpandButtonLabel("$(WeatherSecondaryPickerLabel)", s);
  EXPECT_TRUE(l.visible);
  EXPECT_EQ(l.text, "Level\nList\n(F2/+)");

  /* an unknown macro goes, without disabling */
  l = ExpandButtonLabel("Zoom $(NoSuchMacro)in", s);
  EXPECT_TRUE(l.visible);
  EXPECT_TRUE(l.enabled);
  EXPECT_EQ(l.text, "Zoom in");

  /* the traffic view's macros need the traffic flavour */
  l = ExpandButtonLabel("$(TrafficNorthUpToggleActionName)", s);
  EXPECT_FALSE(l.visible);
  s.traffic_flavour = true;
  l = ExpandButtonLabel("$(TrafficNorthUpToggleActionName)", s);
  EXPECT_EQ(l.text, "North up");

  /* no label, or a blank first */
  EXPECT_FALSE(ExpandButtonLabel(nullptr, s).visible);
  EXPECT_FALSE(ExpandButtonLabel("", s).visible);
  EXPECT_FALSE(ExpandButtonLabel(" x", s).visible);

  /* plain labels */
  l = ExpandButtonLabel("Vega\n2/2", s);
  EXPECT_TRUE(l.visible && l.enabled);
  EXPECT_EQ(l.text, "Vega\n2/2");
}

TEST(LabelMacros, NoTaskManagerDisablesEveryMacroLabel)
{
  LabelState s;
  bool disable = false;
  EXPECT_STREQ(ExpandMacro("SnailTrailToggleName", disable, s), "Long");
  EXPECT_TRUE(disable);
}

TEST(LabelMacros, ExpansionIsCutAt99Bytes)
{
  const LabelState s = Running();
  const std::string long_text(96, 'x');
  std::string out;

  /* the macro that does not fit is left out, and the loop stops */
  ExpandMacros(long_text + "$(AirspaceToggleActionName)yy", out, 100, s);
  EXPECT_EQ(out, long_text + "yy");

  ExpandMacros(std::string(120, 'z'), out, 100, s);
  EXPECT_EQ(out.size(), 99u);

  /* no incomplete character at the end */
  ExpandMacros(std::string(98, 'z') + "\xc3\xa4", out, 100, s);
  EXPECT_EQ(out, std::string(98, 'z'));
}

TEST(LabelMacros, TaskGroup)
{
  struct Case {
    const char *what;
    LabelState state;
    const char *name;
    const char *text;
    bool disabled;
  };

  LabelState none = Running();
  LabelState abort = Running();
  abort.task_mode = 2;
  abort.active_task_valid = true;
  abort.has_next = true;
  abort.next_is_last = true;
  LabelState ordered = Running();
  ordered.task_mode = 1;
  ordered.active_task_valid = true;
  ordered.has_next = true;
  ordered.optional_starts = true;
  LabelState armed = ordered;
  armed.advance_state = 3;
  LabelState started = ordered;
  started.task_started = true;

  const Case cases[] = {
    {"no task", none, "WaypointNext", "Next Turnpoint", true},
    {"abort next", abort, "WaypointNextArm", "Furthest Landpoint", false},
    {"abort previous", abort, "WaypointPrevious", "Previous Landpoint", true},
    {"ordered next", ordered, "WaypointNext", "Next Turnpoint", false},
    {"optional start", ordered, "WaypointPrevious", "Next Startpoint", false},
    {"arm start", armed, "WaypointNextArm", "Arm start", false},
    {"advance", armed, "AdvanceArmed", "Arm\nStart", false},
    {"advance manual", ordered, "AdvanceArmed", "Advance\n(manual)", true},
    {"abort toggle", abort, "TaskAbortToggleActionName", "Resume", false},
    {"restart", started, "CheckTaskRestart", "", false},
    {"no restart", ordered, "CheckTaskRestart", "", true},
  };

  for (const auto &c : cases) {
    bool disable = false;
    const char *text = ExpandMacro(c.name, disable, c.state);
    ASSERT_NE(text, nullptr) << c.what;
    EXPECT_STREQ(text, c.text) << c.what;
    EXPECT_EQ(disable, c.disabled) << c.what;
  }
}
