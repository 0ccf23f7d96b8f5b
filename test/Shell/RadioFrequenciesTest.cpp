#include "Shell/RadioFrequencies.hpp"

#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "InfoBoxes/InfoBoxManager.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

RadioFrequency
MHz(unsigned khz) noexcept
{
  return RadioFrequency::FromKiloHertz(khz);
}

} // namespace

/* 30 ASCII bytes then a two-byte character: the 31-byte cut would split
   it, so the name keeps 30 bytes; a plain 40-byte name keeps 31. */
TEST(RadioFrequencies, NamesCutOnCharacterBoundary)
{
  ComputerSettings settings{};
  const std::string ascii(40, 'A');
  RadioFrequencies::Set(true, settings, MHz(122500), ascii.c_str(), false,
                        nullptr);
  EXPECT_EQ(std::string(settings.radio.active_name.c_str()), ascii.substr(0, 31));

  const std::string split = std::string(30, 'B') + "\xc3\xa4" + std::string(8, 'C');
  RadioFrequencies::Set(false, settings, MHz(123450), split.c_str(), false,
                        nullptr);
  EXPECT_EQ(std::string(settings.radio.standby_name.c_str()), split.substr(0, 30));

  /* null is the empty name */
  RadioFrequencies::Set(false, settings, MHz(123450), nullptr, false, nullptr);
  EXPECT_STREQ(settings.radio.standby_name.c_str(), "");
}

/* Each setter touches only its own pair, marks the settings changed and
   the InfoBoxes dirty; without devices sending is skipped. */
TEST(RadioFrequencies, StandbyAndActiveIndependent)
{
  unsigned marked = 0;
  Hook<void()>::Scoped mark{SettingsActions::MarkComputerSettingsChanged,
                            [&marked] { ++marked; }};
  ComputerSettings settings{};
  RadioFrequencies::Set(true, settings, MHz(122500), "Tower", true, nullptr);
  EXPECT_TRUE(InfoBoxManager::IsDirty());
  RadioFrequencies::Set(false, settings, MHz(130125), "Info", true, nullptr);

  EXPECT_EQ(settings.radio.active_frequency.GetKiloHertz(), 122500u);
  EXPECT_STREQ(settings.radio.active_name.c_str(), "Tower");
  EXPECT_EQ(settings.radio.standby_frequency.GetKiloHertz(), 130125u);
  EXPECT_STREQ(settings.radio.standby_name.c_str(), "Info");
  EXPECT_EQ(marked, 2u);
}

/* Installed, the settings actions store through the shell's setter. */
TEST(RadioFrequencies, InstalledHooks)
{
  RadioFrequencies::InstallHooks();
  ComputerSettings settings{};
  SettingsActions::SetStandbyFrequency(settings, MHz(118000), "Approach", true);
  EXPECT_EQ(settings.radio.standby_frequency.GetKiloHertz(), 118000u);
  EXPECT_STREQ(settings.radio.standby_name.c_str(), "Approach");
  EXPECT_FALSE(settings.radio.active_frequency.IsDefined());
  SettingsActions::SetActiveFrequency.Reset();
  SettingsActions::SetStandbyFrequency.Reset();
}
