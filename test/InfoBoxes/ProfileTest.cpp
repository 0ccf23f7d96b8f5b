#include "InfoBoxes/InfoBoxFactory.hpp"
#include "InfoBoxes/InfoBoxManager.hpp"
#include "InfoBoxes/InfoBoxesHooks.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "FlightData/Profile/SettingsLoaders.hpp"
#include "FlightData/Settings/InfoBoxSettings.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

InfoBoxSettings
Load(const ProfileMap &map)
{
  InfoBoxSettings s;
  s.SetDefaults();
  Profile::LoadInfoBoxSettings(map, s);
  return s;
}

} // namespace

TEST(InfoBoxProfile, Load)
{
  /* the old packed form: box 5 of sets 0..3 in one number */
  {
    ProfileMap map;
    map.Set("Info5", "67305985");
    const auto s = Load(map);
    for (unsigned p = 0; p < 4; ++p)
      EXPECT_EQ(s.panels[p].contents[5], p + 1) << p;
    /* other boxes keep their defaults */
    EXPECT_EQ(s.panels[0].contents[0], 11u);
  }

  /* box types with the table's resolver: stored when in range, else the
     box keeps its type */
  {
    InfoBoxFactory::InstallProfileTypeResolver();

    struct Case { const char *value; unsigned type; };
    for (const auto &c : {Case{"507", 507}, Case{"500", 500}, Case{"512", 512},
                          Case{"139", 1}, Case{"499", 1}, Case{"513", 1},
                          Case{"600", 1}, Case{"138", 138}, Case{"-1", 1},
                          Case{"x", 1}}) {
      ProfileMap map;
      map.Set("InfoBoxPanel1Box3", c.value);
      EXPECT_EQ(Load(map).panels[1].contents[3], c.type) << c.value;
    }

    resolve_infobox_type.Reset();
  }

  /* geometry, its retired numbers and the final glide mode */
  {
    ProfileMap map;
    EXPECT_FALSE(Load(map).use_final_glide);
    map.Set("InfoBoxGeometry", "16");
    const auto s = Load(map);
    EXPECT_EQ(unsigned(s.geometry), 15u);
    EXPECT_TRUE(s.use_final_glide);
    map.Set("UseFinalGlideDisplayMode", "0");
    EXPECT_FALSE(Load(map).use_final_glide);
  }

  /* title size */
  for (const auto &[text, scale] : {std::pair{"40", 100u}, {"151", 100u},
                                    {"150", 150u}, {"50", 50u}, {"49", 100u}}) {
    ProfileMap map;
    map.Set("InfoBoxTitleScale", text);
    EXPECT_EQ(Load(map).title_scale, scale) << text;
  }

  /* names and set geometries */
  {
    ProfileMap map;
    map.Set("InfoBoxPanel5Name", "");
    map.Set("InfoBoxPanel6Name", "Thermals");
    map.Set("InfoBoxPanel0Name", "Mine");
    map.Set("InfoBoxPanel2Geometry", "300");
    map.Set("InfoBoxPanel3Geometry", "7");
    const auto s = Load(map);
    EXPECT_EQ(std::string(s.panels[5].name.c_str()), "AUX-3");
    EXPECT_EQ(std::string(s.panels[4].name.c_str()), "AUX-2");
    EXPECT_EQ(std::string(s.panels[6].name.c_str()), "Thermals");
    EXPECT_EQ(std::string(s.panels[0].name.c_str()), "Circling");
    EXPECT_EQ(s.panels[2].geometry, InfoBoxSettings::GLOBAL_GEOMETRY);
    EXPECT_EQ(s.panels[3].geometry, 7);
  }

  /* fixed texts are cut to whole characters */
  {
    ProfileMap map;
    map.Set("InfoBoxPanel3Comment12", std::string(22, 'a') + "\xc3\xb6" + "z");
    map.Set("InfoBoxPanel3Title12", "T");
    const auto s = Load(map);
    EXPECT_EQ(std::string(s.panels[3].texts[12].comment.c_str()),
              std::string(22, 'a'));
    EXPECT_EQ(std::string(s.panels[3].texts[12].title.c_str()), "T");
  }
}

TEST(InfoBoxProfile, SaveAndReadBack)
{
  /* as the program runs: with the table's resolver */
  InfoBoxFactory::InstallProfileTypeResolver();
  struct Reset {
    ~Reset() { resolve_infobox_type.Reset(); }
  } reset;

  InfoBoxSettings settings;
  settings.SetDefaults();

  /* a set with no fixed texts writes no text keys */
  {
    ProfileMap map;
    Profile::SaveInfoBoxPanel(map, settings.panels[1], 1);
    EXPECT_EQ(map.size(), 25u);
    EXPECT_EQ(std::string(map.Get("InfoBoxPanel1Geometry")), "255");
    EXPECT_EQ(std::string(map.Get("InfoBoxPanel1Box1")), "69");
    EXPECT_FALSE(map.Exists("InfoBoxPanel1Name"));
    EXPECT_FALSE(map.Exists("InfoBoxPanel1Title0"));

    /* an existing text key is emptied, not left behind */
    map.Set("InfoBoxPanel1Value4", "old");
    Profile::SaveInfoBoxPanel(map, settings.panels[1], 1);
    ASSERT_TRUE(map.Exists("InfoBoxPanel1Value4"));
    EXPECT_EQ(std::string(map.Get("InfoBoxPanel1Value4")), "");
  }

  /* every set written reads back the same */
  settings.panels[4].name = "Ridge";
  settings.panels[4].geometry = 9;
  settings.panels[4].contents[23] = 509;
  settings.panels[4].contents[0] = InfoBoxFactory::FIXED_TEXT;
  settings.panels[4].texts[0].title = "Club";
  settings.panels[4].texts[0].value = "12.3";
  settings.panels[4].texts[0].comment = "\xc3\xa4 note";
  settings.panels[0].contents[17] = 131;

  ProfileMap map;
  for (unsigned p = 0; p < InfoBoxSettings::MAX_PANELS; ++p)
    Profile::SaveInfoBoxPanel(map, settings.panels[p], p);

  InfoBoxSettings loaded;
  loaded.SetDefaults();
  for (auto &panel : loaded.panels)
    panel.contents.fill(0);
  Profile::LoadInfoBoxSettings(map, loaded);

  for (unsigned p = 0; p < InfoBoxSettings::MAX_PANELS; ++p) {
    const auto &a = settings.panels[p], &b = loaded.panels[p];
    EXPECT_EQ(std::string(a.name.c_str()), b.name.c_str()) << p;
    EXPECT_EQ(a.geometry, b.geometry) << p;
    EXPECT_EQ(a.contents, b.contents) << p;
    for (unsigned j = 0; j < InfoBoxSettings::MAX_CONTENTS; ++j) {
      EXPECT_EQ(std::string(a.texts[j].title.c_str()), b.texts[j].title.c_str());
      EXPECT_EQ(std::string(a.texts[j].value.c_str()), b.texts[j].value.c_str());
      EXPECT_EQ(std::string(a.texts[j].comment.c_str()),
                b.texts[j].comment.c_str());
    }
  }
}

TEST(InfoBoxProfile, PickAndSave)
{
  InfoBoxSettings settings;
  settings.SetDefaults();
  ProfileMap map;
  Hook<InfoBoxSettings &()>::Scoped s(InfoBoxHooks::get_settings,
                                      [&]() -> InfoBoxSettings & { return settings; });
  Hook<ProfileMap *()>::Scoped m(InfoBoxHooks::get_profile, [&] { return &map; });
  Hook<unsigned()>::Scoped current(InfoBoxHooks::get_panel_in_effect,
                                   [] { return 1u; });

  std::string caption;
  std::optional<unsigned> answer;
  Hook<std::optional<unsigned>(const char *, unsigned)>::Scoped picker(
    InfoBoxHooks::pick_type,
    [&](const char *c, unsigned) { caption = c; return answer; });

  /* the caption names box and set */
  char buffer[96];
  InfoBoxManager::FormatPickerCaption(buffer, sizeof(buffer),
                                      settings.panels[1], 4);
  EXPECT_STREQ(buffer, "InfoBox 5 (Cruise)");

  /* the same type, or a cancel, stores and saves nothing */
  answer = settings.panels[1].contents[3];
  EXPECT_FALSE(InfoBoxManager::PickType(settings.panels[1], 3));
  InfoBoxManager::SelectType(3);
  EXPECT_EQ(caption, "InfoBox 4 (Cruise)");
  answer.reset();
  InfoBoxManager::SelectType(3);
  EXPECT_TRUE(map.empty());

  /* no type */
  answer = 600;
  InfoBoxManager::SelectType(3);
  EXPECT_EQ(settings.panels[1].contents[3], 1u);
  EXPECT_TRUE(map.empty());

  /* another type is stored in the set in effect and saved */
  answer = 24;
  InfoBoxManager::SelectType(3);
  EXPECT_EQ(settings.panels[1].contents[3], 24u);
  EXPECT_EQ(std::string(map.Get("InfoBoxPanel1Box3", "")), "24");
  InfoBoxManager::SelectType(-1);

  /* a long set name is cut at a character boundary */
  settings.panels[5].name = std::string(29, 'n') + "\xc3\xa4";
  InfoBoxManager::FormatPickerCaption(buffer, 16, settings.panels[5], 0);
  EXPECT_STREQ(buffer, "InfoBox 1 (nnnn");
}
