#include "InfoBoxes/InfoBoxFactory.hpp"
#include "InfoBoxes/Content/Base.hpp"
#include "InfoBoxes/Content/Panels.hpp"
#include "InfoBoxes/Data.hpp"
#include "Foundation/OS/Translation.hpp"
#include "support/MOImage.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace InfoBoxFactory;

TEST(InfoBoxFactory, CreateByNumber)
{
  /* numbers that are no type, or an empty slot, give nothing */
  for (Type t : {500u, 510u, 511u, 512u, 139u, 499u, 513u, 700u, 0xffffffffu})
    EXPECT_EQ(Create(t), nullptr) << t;

  /* used extended slots wrap their update function */
  for (Type t = 501; t <= 509; ++t) {
    auto c = Create(t);
    ASSERT_NE(c, nullptr) << t;
    EXPECT_NE(dynamic_cast<InfoBoxContentUpdate *>(c.get()), nullptr) << t;
    EXPECT_NE(CreateExtended(t), nullptr) << t;
  }

  /* a base type with an update function keeps its panel list */
  auto height = Create(1);
  ASSERT_NE(height, nullptr);
  EXPECT_NE(dynamic_cast<InfoBoxContentCallback *>(height.get()), nullptr);
  EXPECT_EQ(height->GetDialogContent(), InfoBoxPanels::altitude);
  auto atc = Create(103);
  ASSERT_NE(atc, nullptr);
  EXPECT_EQ(atc->GetDialogContent(), InfoBoxPanels::atc_radial);
  EXPECT_EQ(Create(115)->GetDialogContent(), InfoBoxPanels::active_frequency);
  EXPECT_EQ(Create(116)->GetDialogContent(), InfoBoxPanels::standby_frequency);
  auto vario = Create(24);
  ASSERT_NE(vario, nullptr);
  EXPECT_EQ(vario->GetDialogContent(), nullptr);

  /* types 19 and 66 share their function */
  auto deprecated = Create(19), final_gr = Create(66);
  auto *a = dynamic_cast<InfoBoxContentCallback *>(deprecated.get());
  auto *b = dynamic_cast<InfoBoxContentCallback *>(final_gr.get());
  ASSERT_TRUE(a != nullptr && b != nullptr);
  EXPECT_EQ(a->GetUpdateFunction(), b->GetUpdateFunction());

  /* every base type makes something that fills the value */
  unsigned callbacks = 0;
  for (Type t = 0; t < NUM_TYPES; ++t) {
    auto c = Create(t);
    ASSERT_NE(c, nullptr) << t;
    if (dynamic_cast<InfoBoxContentCallback *>(c.get()) != nullptr)
      ++callbacks;
    InfoBoxData data;
    data.ClearAll();
    data.SetValue("stale");
    c->Update(data);
    EXPECT_NE(std::string(data.value), "stale") << t;
  }
  EXPECT_EQ(callbacks, 71u);
}

TEST(InfoBoxFactory, ValidityAndRange)
{
  struct Case { Type type; bool valid, in_range; Type resolved; };
  const Case cases[] = {
    {0, true, true, 0},
    {138, true, true, 138},
    {139, false, false, 139},
    {499, false, false, 499},
    {500, false, true, 500},
    {501, true, true, 501},
    {509, true, true, 509},
    {510, false, true, 510},
    {512, false, true, 512},
    {513, false, false, 513},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(IsValid(c.type), c.valid) << c.type;
    EXPECT_EQ(IsInRange(c.type), c.in_range) << c.type;
    EXPECT_EQ(ResolveReplacement(c.type), c.resolved) << c.type;
  }
}

TEST(InfoBoxFactory, Texts)
{
  EXPECT_STREQ(GetName(0), "Altitude GPS");
  EXPECT_STREQ(GetCaption(0), "Alt GPS");
  EXPECT_STREQ(GetName(28), "AAT max. distance ");
  EXPECT_STREQ(GetCaption(19), "---");
  EXPECT_STREQ(GetName(138), "Fixed text");
  EXPECT_STREQ(GetDescription(19), "Deprecated, there is no TE compensation on "
               "GR, you should switch to the \"Final GR\" info box.");
  EXPECT_STREQ(GetDescription(72), "");
  EXPECT_STREQ(GetName(501), "Wind - live speed");
  EXPECT_STREQ(GetCaption(505), "Page");

  for (Type t : {139u, 499u, 500u, 510u, 512u, 513u}) {
    EXPECT_EQ(GetName(t), nullptr) << t;
    EXPECT_EQ(GetCaption(t), nullptr) << t;
    EXPECT_EQ(GetDescription(t), nullptr) << t;
  }

  /* names are unique: pickers and profiles tell types apart by them */
  std::set<std::string> names;
  for (Type t = 0; t < NUM_TYPES; ++t) {
    ASSERT_NE(GetName(t), nullptr) << t;
    EXPECT_TRUE(names.insert(GetName(t)).second) << GetName(t);
    ASSERT_NE(GetCaption(t), nullptr) << t;
    EXPECT_NE(*GetCaption(t), 0) << t;
  }
}

TEST(InfoBoxFactory, Groups)
{
  EXPECT_EQ(GetGroup(0), 0);
  EXPECT_EQ(GetGroup(24), 1);
  EXPECT_EQ(GetGroup(138), 11);
  EXPECT_EQ(GetGroup(501), 4);
  EXPECT_EQ(GetGroup(507), 9);
  EXPECT_EQ(GetGroup(500), 11);
  EXPECT_EQ(GetGroup(700), 11);
  EXPECT_EQ(GetGroup(139), 11);

  EXPECT_STREQ(GetGroupName(0), "Altitude");
  EXPECT_STREQ(GetGroupName(10), "System");
  EXPECT_STREQ(GetGroupName(11), "Other");
  EXPECT_STREQ(GetGroupName(12), "Other");
  /* only the low byte counts */
  EXPECT_STREQ(GetGroupName(256 + 1), "Vario and thermal");

  /* every group is used */
  unsigned mask = 0;
  for (Type t = 0; t < NUM_TYPES; ++t)
    mask |= 1u << GetGroup(t);
  EXPECT_EQ(mask, ALL_GROUPS);
}

TEST(InfoBoxFactory, GLoadCaptionInContext)
{
  SetActiveLanguage(nullptr);
  EXPECT_STREQ(GetCaption(G_LOAD), "G");

  struct Guard {
    ~Guard() { SetActiveLanguage(nullptr); }
  } guard;

  /* a plain "G" entry does not count: only the context key does */
  static const auto plain = TestUtil::BuildMOImage({{"", "charset=UTF-8\n"}, {"G", "Gee"}});
  SetActiveLanguage(std::make_unique<LanguageResource>(plain));
  EXPECT_STREQ(GetCaption(G_LOAD), "G");

  static const auto image = TestUtil::BuildMOImage({
    {"", "charset=UTF-8\n"},
    {"InfoBox caption (gravity/load factor)\x04G", "Lf"},
  });
  SetActiveLanguage(std::make_unique<LanguageResource>(image));
  EXPECT_STREQ(GetCaption(G_LOAD), "Lf");
  /* other captions stay untranslated here */
  EXPECT_STREQ(GetCaption(0), "Alt GPS");
}
