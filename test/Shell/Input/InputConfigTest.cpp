#include "InputTestUtil.hpp"
#include "Shell/Input/InputNames.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>

namespace InputTest {

std::vector<std::string>
ChainNames(const InputConfig &config, unsigned event)
{
  std::vector<std::string> names;
  for (; event != 0; event = config.events[event].next) {
    const char *n = InputEvents::GetEventHandlerName(config.events[event].handler);
    names.emplace_back(n != nullptr ? n : "?");
  }
  return names;
}

std::vector<std::string>
ChainArguments(const InputConfig &config, unsigned event)
{
  std::vector<std::string> args;
  for (; event != 0; event = config.events[event].next)
    args.push_back(config.events[event].argument);
  return args;
}

} // namespace InputTest

namespace {

constexpr unsigned F5 = 0x4000003E;

std::unique_ptr<InputConfig>
MakeConfig()
{
  auto c = std::make_unique<InputConfig>();
  c->Clear();
  return c;
}

} // namespace

TEST(InputConfig, ClearedHasTheFourStandardModes)
{
  auto c = MakeConfig();
  EXPECT_EQ(c->n_modes, 4u);
  EXPECT_EQ(c->FindMode("default"), 0);
  EXPECT_EQ(c->FindMode("pan"), 1);
  EXPECT_EQ(c->FindMode("infobox"), 2);
  EXPECT_EQ(c->FindMode("Menu"), 3);
  EXPECT_EQ(c->FindMode("menu"), -1);
  EXPECT_EQ(c->n_events, 1u);
}

TEST(InputConfig, KeyLookupFallsBackToDefaultOnlyInGetKeyEvent)
{
  auto c = MakeConfig();
  c->SetKeyEvent(0, F5, 7);
  for (unsigned mode : {1u, 2u, 3u}) {
    EXPECT_EQ(c->GetKeyEvent(mode, F5), 7u) << mode;
    EXPECT_EQ(c->GetKeyEventInMode(mode, F5), 0u) << mode;
  }

  /* a binding of the mode itself wins */
  c->SetKeyEvent(3, F5, 9);
  EXPECT_EQ(c->GetKeyEvent(3, F5), 9u);
  EXPECT_EQ(c->GetKeyEventInMode(99, F5), 0u);
}

TEST(InputConfig, KeyCodesNormalise)
{
  auto c = MakeConfig();

  /* a lower-case letter is stored at its upper-case code */
  c->SetKeyEvent(0, 'a', 3);
  EXPECT_EQ(c->GetKeyEvent(0, 'A'), 3u);
  c->SetKeyEvent(0, 'B', 4);
  EXPECT_EQ(c->GetKeyEvent(0, 'b'), 4u);

  /* bit 30 selects the other table: F5 (0x4000003E) and '>' (0x3E) */
  c->SetKeyEvent(0, F5, 5);
  EXPECT_EQ(c->GetKeyEvent(0, 0x3E), 0u);
  c->SetKeyEvent(0, 0x3E, 6);
  EXPECT_EQ(c->GetKeyEvent(0, F5), 5u);
  EXPECT_EQ(c->GetKeyEvent(0, 0x3E), 6u);

  /* codes of 400 and more are out of range both ways */
  c->SetKeyEvent(0, 400, 8);
  c->SetKeyEvent(0, 0x40000000 | 400, 8);
  EXPECT_EQ(c->GetKeyEvent(0, 400), 0u);
  EXPECT_EQ(c->GetKeyEvent(0, 0x40000000 | 400), 0u);
  EXPECT_EQ(c->GetKeyEvent(0, 399), 0u);
}

TEST(Menu, AddIgnoresBadLocationsAndZeroesBadPlacement)
{
  Menu m;
  m.Clear();
  EXPECT_TRUE(m.IsEmpty());

  m.Add(64, "x", 5);
  EXPECT_TRUE(m.IsEmpty());
  EXPECT_EQ(m.FindByEvent(5), -1);

  m.Add(3, "Item", 5, {17, 70}, {16, 63}, true);
  EXPECT_FALSE(m.IsEmpty());
  EXPECT_EQ(m.FindByEvent(5), 3);
  EXPECT_EQ(m[3].portrait.columns, 0);
  EXPECT_EQ(m[3].portrait.position, 0);
  EXPECT_EQ(m[3].landscape.columns, 16);
  EXPECT_EQ(m[3].landscape.position, 63);
  EXPECT_TRUE(m[3].center);
}

TEST(RadixTree, KeysInAnyOrderFindTheirOwnValues)
{
  const std::array<std::string, 4> keys{"U", "UD", "URDL", "UR"};
  std::array<unsigned, 4> order{0, 1, 2, 3};
  do {
    RadixTree<unsigned> tree;
    for (unsigned i : order)
      tree.Add(keys[i], i + 1);
    for (unsigned i = 0; i < keys.size(); ++i)
      EXPECT_EQ(tree.Get(keys[i], 0u), i + 1) << keys[i];
    EXPECT_EQ(tree.Get("URD", 0u), 0u);
    EXPECT_EQ(tree.Get("", 0u), 0u);
    EXPECT_EQ(tree.Get("URDLU", 0u), 0u);
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST(RadixTree, LongKeysAndRepeatedValues)
{
  RadixTree<unsigned> tree;
  tree.Add("UDUDUDUDUDUD", 1);  /* two nodes */
  tree.Add("UDUDUDUD", 2);      /* splits the second */
  tree.Add("UDUDUDUDUDUD", 3);
  EXPECT_EQ(tree.Get("UDUDUDUDUDUD", 0u), 3u);
  EXPECT_EQ(tree.Get("UDUDUDUD", 0u), 2u);
  EXPECT_EQ(tree.Get("UDUDUDU", 0u), 0u);

  tree.RemoveValues("UDUDUDUDUDUD");
  EXPECT_EQ(tree.Get("UDUDUDUDUDUD", 0u), 0u);
  EXPECT_EQ(tree.Get("UDUDUDUD", 0u), 2u);
}

TEST(InputNames, NmeaNamesFollowTheRule)
{
  using namespace InputEvents;
  EXPECT_EQ(FindNE("DOWN_IN_FLAP_POS"), 0);
  EXPECT_EQ(FindNE("UNUSED_0"), 26);
  EXPECT_EQ(FindNE("DOWN_OUT_CIRCLING"), 32);
  EXPECT_EQ(FindNE("UP_IN_USERSWDOWN"), 64 + 25);
  EXPECT_EQ(FindNE("UP_OUT_STALL"), 105);
  EXPECT_EQ(FindNE("UNUSED_57"), 129);
  EXPECT_EQ(FindNE("COUNT"), 130);
  EXPECT_EQ(FindNE("UNUSED_58"), -1);
  EXPECT_EQ(FindNE("down_in_flap_pos"), -1);
  EXPECT_STREQ(GetNEName(130), "COUNT");
  EXPECT_EQ(GetNEName(131), nullptr);
  EXPECT_EQ(GetNEName(~0u), nullptr);

  EXPECT_EQ(FindGCE("AIRSPACE_NEAR"), 0);
  EXPECT_EQ(FindGCE("LANDABLE_UNREACHABLE"), 27);
  EXPECT_EQ(FindGCE("COUNT"), -1);
  EXPECT_EQ(GetGCEName(28), nullptr);
}

TEST(InputNames, KeyNames)
{
  using InputEvents::ParseKeyName;
  EXPECT_EQ(ParseKeyName("APP1"), 0x40000077u);
  EXPECT_EQ(ParseKeyName("APP6"), 0x4000007Cu);
  EXPECT_EQ(ParseKeyName("F12"), 0x40000045u);
  EXPECT_EQ(ParseKeyName("RETURN"), 13u);
  EXPECT_EQ(ParseKeyName("MENU"), 0x40000076u);
  EXPECT_EQ(ParseKeyName("f"), unsigned('F'));
  EXPECT_EQ(ParseKeyName("F"), unsigned('F'));
  EXPECT_EQ(ParseKeyName("6"), unsigned('6'));
  EXPECT_EQ(ParseKeyName("f5"), 0u);
  EXPECT_EQ(ParseKeyName("return"), 0u);
  EXPECT_EQ(ParseKeyName(""), 0u);
}

TEST(InputNames, HandlerTable)
{
  using namespace InputEvents;
  for (const char *name : {"AbortTask", "Mode", "StatusMessage", "Null",
                           "MainMenu", "MapDisplay", "Zoom"})
    EXPECT_NE(FindEventHandler(name), nullptr) << name;
  EXPECT_EQ(FindEventHandler("mode"), nullptr);
  EXPECT_EQ(FindEventHandler("Mod"), nullptr);
  EXPECT_EQ(FindEventHandler(""), nullptr);
  EXPECT_STREQ(GetEventHandlerName(FindEventHandler("DistanceRings")),
               "DistanceRings");
  /* each name has a handler of its own */
  EXPECT_NE(FindEventHandler("AbortTask"), FindEventHandler("MapDisplay"));
}
