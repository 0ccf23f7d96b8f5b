#include "Forms/DataField/AngleDataField.hpp"
#include "Forms/DataField/Boolean.hpp"
#include "Forms/DataField/Date.hpp"
#include "Forms/DataField/Edit.hpp"
#include "Forms/DataField/Editors.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/DataField/GeoPointDataField.hpp"
#include "Forms/DataField/Number.hpp"
#include "Forms/DataField/RoughTimeDataField.hpp"
#include "Forms/DataField/SafetyMC.hpp"
#include "Forms/DataField/String.hpp"
#include "Forms/DataField/Time.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace std::chrono_literals;

namespace {

/** Counts the notifications of a field, through both channels. */
struct Counter : DataFieldListener {
  unsigned listener = 0, function = 0;

  void Attach(DataField &df) {
    df.SetListener(this);
    df.SetOnModified([this] { ++function; });
  }

  void OnModified(DataField &) noexcept override { ++listener; }
};

} // namespace

TEST(DataField, SameValueNotifiesNobody)
{
  Counter c;

  DataFieldInteger i("%d", "%d", 0, 100, 50, 1);
  c.Attach(i);
  i.SetAsInteger(50);
  DataFieldFloat f("%.1f", "%.1f %s", 0, 10, 2.5, 0.5, false);
  c.Attach(f);
  f.SetAsFloat(2.5);
  DataFieldBoolean b(true, "On", "Off");
  c.Attach(b);
  b.Inc();
  DataFieldString s("abc");
  c.Attach(s);
  s.ModifyValue("abc");
  AngleDataField a(90u, 10, false);
  c.Attach(a);
  a.ModifyValue(450);
  DataFieldDate d({2024, 5, 6});
  c.Attach(d);
  d.ModifyValue({2024, 5, 6});
  GeoPointDataField g({Angle::Degrees(7), Angle::Degrees(51)},
                      CoordinateFormat::DD_DDDDD);
  c.Attach(g);
  g.ModifyValue({Angle::Degrees(7), Angle::Degrees(51)});
  EXPECT_EQ(c.listener, 0u);
  EXPECT_EQ(c.function, 0u);

  /* a real change reaches both, function first */
  std::string order;
  i.SetOnModified([&] { order += "f"; });
  struct L : DataFieldListener {
    std::string &order;
    explicit L(std::string &o) : order(o) {}
    void OnModified(DataField &) noexcept override { order += "l"; }
  } l(order);
  i.SetListener(&l);
  i.SetAsInteger(51);
  EXPECT_EQ(order, "fl");

  /* a NaN always counts as a change */
  unsigned nan_count = 0;
  f.SetOnModified([&] { ++nan_count; });
  f.SetMin(-1e9);
  f.SetValue(std::nan(""));
  f.SetAsFloat(std::nan(""));
  EXPECT_EQ(nan_count, 1u);
}

TEST(DataField, SpeedUp)
{
  UiTest::Driver ui;

  DataFieldInteger i("%d", "%d", 0, 100000, 0, 1);
  std::vector<int> values;
  auto quick_inc = [&] {
    i.Inc();
    values.push_back(i.GetValue());
    ui.AdvanceNow(50ms);
  };

  /* a pause first, so that earlier tests leave no run behind */
  ui.AdvanceNow(1s);
  for (int n = 0; n < 8; ++n)
    quick_inc();
  EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 4, 5, 6, 16, 26}));

  /* after a ×10 step the run lasts until 550 ms of rest */
  ui.AdvanceNow(400ms);
  i.Inc();
  EXPECT_EQ(i.GetValue(), 36);
  ui.AdvanceNow(600ms);
  i.Inc();
  EXPECT_EQ(i.GetValue(), 37);

  /* a Dec in between restarts the count */
  ui.AdvanceNow(1s);
  i.SetAsInteger(100);
  for (int n = 0; n < 5; ++n) {
    i.Inc();
    ui.AdvanceNow(50ms);
  }
  i.Dec();
  ui.AdvanceNow(50ms);
  EXPECT_EQ(i.GetValue(), 104);
  for (int n = 0; n < 6; ++n) {
    i.Inc();
    ui.AdvanceNow(50ms);
  }
  EXPECT_EQ(i.GetValue(), 110);
  i.Inc();
  EXPECT_EQ(i.GetValue(), 120);

  /* clamped at the maximum; the duration field ignores Inc there */
  ui.AdvanceNow(1s);
  DataFieldTime t(0s, 3600s, 3600s, 60s, 2);
  Counter c;
  c.Attach(t);
  t.Inc();
  EXPECT_EQ(t.GetValue(), 3600s);
  EXPECT_EQ(c.listener, 0u);
}

namespace {

struct ComboCase {
  int min, max, step, value;
  std::size_t size;
  int current_index;
  bool previous, next;
  int first_value, last_value;
};

} // namespace

TEST(DataField, IntegerComboWindow)
{
  const ComboCase cases[] = {
    {0, 100, 1, 50, 101, 50, false, false, 0, 100},
    {0, 10000, 1, 5000, 511, 255, true, true, 4746, 5254},
    /* off the grid: 7 gets an item before 10 */
    {0, 100, 5, 7, 22, 2, false, false, 0, 100},
    /* at the top: no next page */
    {0, 10000, 1, 10000, 256, 255, true, false, 9746, 10000},
    /* at the bottom */
    {-500, 10000, 1, -500, 510, 0, false, true, -500, 8},
  };

  for (const auto &c : cases) {
    DataFieldInteger df("%d", "%d m", c.min, c.max, c.value, c.step);
    const ComboList list = df.CreateComboList(nullptr);
    SCOPED_TRACE(c.value);
    ASSERT_EQ(list.size(), c.size);
    EXPECT_EQ(list.current_index, c.current_index);
    EXPECT_EQ(list[list.current_index].string_value, std::to_string(c.value));
    EXPECT_EQ(list[0].int_value == ComboList::Item::PREVIOUS_PAGE, c.previous);
    EXPECT_EQ(list[list.size() - 1].int_value == ComboList::Item::NEXT_PAGE,
              c.next);
    const std::size_t first = c.previous ? 1 : 0;
    const std::size_t last = list.size() - (c.next ? 2 : 1);
    EXPECT_EQ(list[first].string_value, std::to_string(c.first_value));
    EXPECT_EQ(list[last].string_value, std::to_string(c.last_value));
    EXPECT_EQ(list[last].display_string, std::to_string(c.last_value) + " m");
    /* the ids of number items are their positions */
    EXPECT_EQ(list[last].int_value, int(last));
    if (c.previous) {
      EXPECT_EQ(list[0].display_string, "<<More Items>>");
    }
  }

  /* a rebuild around a reference text, and SetFromCombo parses the text */
  DataFieldInteger df("%d", "%d", 0, 10000, 5000, 1);
  const ComboList list = df.CreateComboList("9000");
  EXPECT_EQ(list[list.current_index].string_value, "9000");
  df.SetFromCombo(0, "20000");
  EXPECT_EQ(df.GetValue(), 10000);

  /* 500 steps or more: numeric entry instead of the combo picker */
  EXPECT_TRUE(DataFieldInteger("%d", "%d", 0, 499, 0, 1).SupportsCombolist());
  EXPECT_FALSE(DataFieldInteger("%d", "%d", 0, 500, 0, 1).SupportsCombolist());
  EXPECT_TRUE(DataFieldInteger("%d", "%d", 0, 999, 0, 2).SupportsCombolist());
}

TEST(DataField, OtherComboLists)
{
  /* float: the current value's item is the value itself */
  DataFieldFloat f("%.1f", "%.1f %s", 0, 100, 2.5, 1, false);
  f.SetUnits("m");
  ComboList list = f.CreateComboList(nullptr);
  EXPECT_EQ(list[list.current_index].string_value, "2.5");
  EXPECT_EQ(list[list.current_index + 1].string_value, "3.0");
  EXPECT_EQ(list[list.current_index].display_string, "2.5 m");
  EXPECT_EQ(list[list.size() - 1].string_value, "100.0");

  /* fine: tenths around the value */
  DataFieldFloat fine("%.1f", "%.1f", 0, 5, 2, 1, true);
  list = fine.CreateComboList(nullptr);
  std::vector<std::string> texts;
  for (const auto &item : list.items)
    texts.push_back(item.string_value);
  EXPECT_EQ(texts, (std::vector<std::string>{
        "0.0", "1.0", "1.1", "1.2", "1.3", "1.4", "1.5", "1.6", "1.7", "1.8",
        "1.9", "2.0", "2.1", "2.2", "2.3", "2.4", "2.5", "2.6", "2.7", "2.8",
        "2.9", "3.0", "4.0", "5.0"}));
  EXPECT_EQ(list[list.current_index].string_value, "2.0");

  /* angle: ids are degrees */
  AngleDataField a(95u, 30, false);
  list = a.CreateComboList(nullptr);
  EXPECT_EQ(list.size(), 13u);
  EXPECT_EQ(list[list.current_index].int_value, 95);
  EXPECT_EQ(list[list.current_index].display_string, "95°");
  EXPECT_EQ(list[list.current_index + 1].int_value, 120);

  /* boolean and enum */
  DataFieldBoolean b(true, "On", "Off");
  list = b.CreateComboList(nullptr);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].display_string, "Off");
  EXPECT_EQ(list.current_index, 1);
  b.SetFromCombo(0, "Off");
  EXPECT_FALSE(b.GetValue());

  /* duration: ids are seconds */
  DataFieldTime t(0s, 7200s, 600s, 300s, 2);
  list = t.CreateComboList(nullptr);
  EXPECT_EQ(list[list.current_index].int_value, 600);
  EXPECT_EQ(list[list.current_index].string_value, "600");
  t.SetFromCombo(900, "900");
  EXPECT_EQ(t.GetValue(), 900s);
}

TEST(DataField, Types)
{
  Counter c;

  /* float fine steps */
  struct FloatCase { double value; bool inc; double expected; };
  const FloatCase floats[] = {
    {0.5, true, 0.6}, {0.95, true, 1.95}, {1.0, false, 0.9},
    {1.5, false, 0.5}, {0.0, false, 0.0},
  };
  for (const auto &fc : floats) {
    UiTest::Driver ui;
    ui.AdvanceNow(1s);
    DataFieldFloat f("%.2f", "%.2f", 0, 10, fc.value, 1, true);
    if (fc.inc)
      f.Inc();
    else
      f.Dec();
    EXPECT_NEAR(f.GetValue(), fc.expected, 1e-9) << fc.value;
  }

  /* angle wraps */
  AngleDataField a(355u, 10, false);
  a.Inc();
  EXPECT_EQ(a.GetIntegerValue(), 5u);
  EXPECT_STREQ(a.GetAsDisplayString(), "5°");
  a.Dec();
  EXPECT_EQ(a.GetIntegerValue(), 355u);
  EXPECT_EQ(AngleDataField::Import(Angle::Degrees(-0.5)), 0u);
  EXPECT_EQ(AngleDataField::Import(Angle::Degrees(359.5)), 0u);
  EXPECT_EQ(AngleDataField::Import(Angle::Degrees(-90)), 270u);

  /* enum: no wrap at the ends */
  DataFieldEnum e;
  e.AddChoice(10, "a");
  e.AddChoice(20, "b", "Bee");
  e.AddChoice(30, "c");
  c.Attach(e);
  e.SetValue(30);
  e.Inc();
  EXPECT_EQ(e.GetValue(), 30u);
  EXPECT_EQ(c.listener, 0u);
  e.Dec();
  EXPECT_EQ(e.GetValue(), 20u);
  EXPECT_STREQ(e.GetAsString(), "b");
  EXPECT_STREQ(e.GetAsDisplayString(), "Bee");
  EXPECT_EQ(c.listener, 1u);
  EXPECT_FALSE(e.ModifyValue(99));
  EXPECT_EQ(e.GetValue(), 20u);

  /* SetStringAutoAdd appends without notifying */
  EXPECT_EQ(e.SetStringAutoAdd("new"), 3u);
  EXPECT_STREQ(e.GetAsString(), "new");
  EXPECT_EQ(e.SetStringAutoAdd("a"), 10u);
  EXPECT_EQ(e.SetStringAutoAdd(""), 0xFFFFFFFFu);
  EXPECT_EQ(c.listener, 1u);

  /* sorting keeps the selection on its entry */
  DataFieldEnum s;
  s.AddChoice(0, "keep");
  s.AddChoice(1, "delta");
  s.AddChoice(2, "alpha");
  s.AddChoice(3, "charlie");
  s.SetValue(2);
  s.Sort(1);
  EXPECT_STREQ(s[0].name.c_str(), "keep");
  EXPECT_STREQ(s[1].name.c_str(), "alpha");
  EXPECT_STREQ(s[3].name.c_str(), "delta");
  EXPECT_EQ(s.GetValue(), 2u);
  EXPECT_EQ(s.GetSelectedIndex(), 1u);

  /* prefix */
  struct PrefixCase { const char *from; bool inc; const char *to; };
  const PrefixCase prefixes[] = {
    {"", true, "A"}, {"A", true, "B"}, {"C", true, ""}, {"A", false, ""},
    {"", false, "C"}, {"X", true, "A"}, {"X", false, ""},
  };
  for (const auto &pc : prefixes) {
    PrefixDataField p(pc.from, [](const char *) { return "ABC"; });
    if (pc.inc)
      p.Inc();
    else
      p.Dec();
    EXPECT_EQ(p.GetValue(), pc.to) << pc.from << (pc.inc ? "+" : "-");
  }
  PrefixDataField az("");
  EXPECT_STREQ(az.GetAsDisplayString(), "*");
  az.Dec();
  EXPECT_EQ(az.GetValue(), "Z");

  /* password */
  PasswordDataField pw(std::string(40, 'x').c_str());
  EXPECT_EQ(std::string(pw.GetAsDisplayString()), std::string(32, '*'));
  EXPECT_EQ(pw.GetValue().size(), 40u);

  /* rough time shows local time */
  RoughTimeDataField rt(1439, 60);
  EXPECT_STREQ(rt.GetAsDisplayString(), "00:59");
  EXPECT_STREQ(rt.GetAsString(), "23:59");
  rt.Inc();
  EXPECT_EQ(rt.GetValue(), 0u);
  rt.Dec();
  EXPECT_EQ(rt.GetValue(), 1439u);
  RoughTimeDataField none(RoughTimeDataField::NONE, -120);
  EXPECT_STREQ(none.GetAsDisplayString(), "");

  /* date, invalid position */
  EXPECT_STREQ(DataFieldDate({2024, 3, 9}).GetAsString(), "2024-03-09");
  EXPECT_STREQ(GeoPointDataField(GeoPoint::Invalid(),
                                 CoordinateFormat::DD_DDDDD).GetAsString(),
               "");

  /* integer formats */
  DataFieldInteger i("%d", "%d %s", -10, 10, -3, 1);
  EXPECT_STREQ(i.GetAsString(), "-3");
  EXPECT_STREQ(i.GetAsDisplayString(), "-3 ");
}

TEST(DataField, EditPaths)
{
  /* 150 typed into a 0..100 row without combo list stores 100 */
  unsigned digits = 0;
  bool sign = true;
  decltype(DataFieldEditors::number_entry)::Scoped number{
    DataFieldEditors::number_entry,
    [&](const char *, int &value, unsigned d, bool s) {
      digits = d;
      sign = s;
      value = 150;
      return true;
    }};

  DataFieldInteger i("%d", "%d", 0, 100, 10, 1);
  /* a combo-list field goes to the picker instead */
  EXPECT_FALSE(EditDataFieldByType("x", i, nullptr));
  EXPECT_EQ(i.GetValue(), 10);

  DataFieldInteger wide("%d", "%d", -100, 1000, 10, 1);
  Counter c;
  c.Attach(wide);
  wide.SetMax(100);
  EXPECT_TRUE(EditDataFieldByType("x", wide, nullptr));
  EXPECT_EQ(wide.GetValue(), 100);
  EXPECT_EQ(c.listener, 1u);
  /* signed, as many digits as max(|max|, -min) has */
  EXPECT_TRUE(sign);
  EXPECT_EQ(digits, 3u);

  /* a changed date notifies; an unchanged one not */
  BrokenDate typed{2025, 1, 2};
  decltype(DataFieldEditors::date_entry)::Scoped date{
    DataFieldEditors::date_entry,
    [&](const char *, BrokenDate &value, bool nullable) {
      EXPECT_TRUE(nullable);
      value = typed;
      return true;
    }};
  DataFieldDate d({2024, 5, 6});
  Counter dc;
  dc.Attach(d);
  EXPECT_TRUE(EditDataFieldByType("x", d, nullptr));
  EXPECT_EQ(d.GetValue(), typed);
  EXPECT_EQ(dc.listener, 1u);
  EXPECT_TRUE(EditDataFieldByType("x", d, nullptr));
  EXPECT_EQ(dc.listener, 1u);

  /* text entry: notifies only when the text differs */
  decltype(DataFieldEditors::text_entry)::Scoped text{
    DataFieldEditors::text_entry,
    [](const char *, char *buffer, std::size_t size,
       const DataFieldEditors::AllowedCharacters &) {
      EXPECT_EQ(size, 512u);
      buffer[0] = 'Z';
      return true;
    }};
  DataFieldString s("abc");
  Counter sc;
  sc.Attach(s);
  EXPECT_TRUE(EditDataFieldByType("x", s, nullptr));
  EXPECT_EQ(s.GetValue(), "Zbc");
  EXPECT_EQ(sc.listener, 1u);

  /* without installed editors nothing is shown */
  RoughTimeDataField rt(60, 0);
  EXPECT_FALSE(EditDataFieldByType("x", rt, nullptr));

  /* whole numbers: the float's clamping setter */
  DataFieldFloat height("%.0f", "%.0f", 0, 5000, 1234.4, 1, false);
  EXPECT_TRUE(EditFloatAsWholeNumber("x", height));
  EXPECT_EQ(height.GetValue(), 150);
  EXPECT_EQ(digits, 4u);
  EXPECT_FALSE(sign);
}

TEST(DataField, SafetyMCGlideRatios)
{
  const GlidePolar polar(0);
  ASSERT_TRUE(polar.IsValid());

  SafetyMCDataField f("%.1f", "%.1f %s", 0, 5, 0.5, 0.5, false, polar);
  const ComboList list = f.CreateComboList(nullptr);
  ASSERT_GE(list.size(), 3u);

  /* a higher MacCready value flies faster at a flatter glide */
  auto ratio = [&](std::size_t i) {
    const std::string &text = list[i].extra_text;
    EXPECT_EQ(text.substr(text.size() - 2), ":1") << text;
    return std::stod(text);
  };
  EXPECT_GT(ratio(0), ratio(2));
  EXPECT_EQ(list[list.current_index].string_value, "0.5");

  /* without a valid polar no extra text */
  SafetyMCDataField invalid("%.1f", "%.1f", 0, 5, 0.5, 0.5, false,
                            GlidePolar::Invalid());
  EXPECT_TRUE(invalid.CreateComboList(nullptr)[0].extra_text.empty());
}
