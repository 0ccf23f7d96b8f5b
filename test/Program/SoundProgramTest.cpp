// The program's sound through SDL's "disk" output, which writes what the
// device would play into a file.
#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "Dialogs/Config/ConfigurationDialog.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Forms/DataField/Boolean.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Scroll/VScrollWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/ArrowPagerWidget.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/Resources/Resources.hpp"
#include "Shell/Audio/AudioConfigPanel.hpp"
#include "Shell/Audio/PCMMixer.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Toolkit/Window/SingleWindow.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

using E2E::TopDialog;
using E2E::TopCaption;

/** Points SDL's audio at a file before the program starts. */
struct DiskAudio {
  std::string path;

  explicit DiskAudio(const E2E::Program &program)
    :path(program.DataPath() + "/../audio.raw") {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
  }

  ~DiskAudio() noexcept {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::remove(path.c_str());
  }

  std::vector<std::int16_t> Samples() const {
    std::ifstream in{path, std::ios::binary};
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::int16_t> s(bytes.size() / 2);
    std::copy_n(bytes.data(), s.size() * 2, reinterpret_cast<char *>(s.data()));
    return s;
  }
};

std::vector<std::int16_t>
Resource(const char *name)
{
  const auto data = FindResource(name);
  std::vector<std::int16_t> s(data.size() / 2);
  std::copy_n(reinterpret_cast<const char *>(data.data()), s.size() * 2,
              reinterpret_cast<char *>(s.data()));
  return s;
}

struct Beep {
  std::size_t length;
  unsigned zero_crossings;  /* upwards */
};

/** The beeps between two silences (runs of more than two zeros). */
std::vector<Beep>
Beeps(const std::vector<std::int16_t> &s, std::vector<std::size_t> &pauses)
{
  std::vector<Beep> beeps;
  std::size_t i = 0;
  const auto silent_at = [&](std::size_t j) {
    return j + 2 < s.size() && s[j] == 0 && s[j + 1] == 0 && s[j + 2] == 0;
  };
  bool after_pause = false;
  while (i < s.size()) {
    if (silent_at(i)) {
      std::size_t j = i;
      while (j < s.size() && s[j] == 0)
        ++j;
      if (after_pause && j < s.size())
        pauses.push_back(j - i);
      after_pause = true;
      i = j;
      continue;
    }
    std::size_t j = i;
    unsigned crossings = 0;
    while (j < s.size() && !silent_at(j)) {
      if (j > i && s[j - 1] < 0 && s[j] >= 0)
        ++crossings;
      ++j;
    }
    if (after_pause && j < s.size())
      beeps.push_back({j - i, crossings});
    i = j;
  }
  return beeps;
}

void
ClickClose(E2E::Program &program)
{
  PixelPoint p;
  program.OnUI([&] {
    auto &pager = static_cast<ArrowPagerWidget &>(TopDialog()->GetWidget());
    p = E2E::CentreOf(pager.GetCloseButton());
  });
  program.Click(p);
}

} // namespace

TEST(ProgramSound, AudioPageAppliesTheVolumeAndTheVario)
{
  E2E::Program program;
  DiskAudio audio{program};
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice());

  unsigned volume = 0;
  program.OnUI([&] { volume = GetPCMMixer()->GetDataSource().GetVolume(); });
  EXPECT_EQ(volume, 25u);  /* the default 50 % */

  program.Post([] { InputEvents::FindEventHandler("Setup")("System"); });
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    return TopCaption(program) == "Configuration";
  })) << program.Log();

  const unsigned index = FindConfigurationPage(CreateAudioConfigPanel) + 1;
  program.OnUI([&] {
    static_cast<ArrowPagerWidget &>(TopDialog()->GetWidget()).SetCurrent(index, true);
  });
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    return TopCaption(program) == "Setup > Audio";
  }));

  bool rows_followed = false;
  program.OnUI([&] {
    auto &pager = static_cast<ArrowPagerWidget &>(TopDialog()->GetWidget());
    auto &page = static_cast<AudioConfigPanel &>(
      static_cast<VScrollWidget &>(pager.GetWidget(index)).GetWidget());
    const bool before = page.GetRow(AudioConfigPanel::VOLUME).available;
    page.LoadValue(AudioConfigPanel::MASTER_VOLUME, 100);
    static_cast<DataFieldBoolean &>(page.GetDataField(AudioConfigPanel::ENABLED))
      .ModifyValue(true);
    rows_followed = !before && page.GetRow(AudioConfigPanel::VOLUME).available;
  });
  EXPECT_TRUE(rows_followed);

  /* "Back" to the menu, then "Close" saves and applies */
  ClickClose(program);
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    return TopCaption(program) == "Configuration";
  }));
  ClickClose(program);
  ASSERT_TRUE(E2E::Program::WaitFor([&] { return TopCaption(program).empty(); }));

  std::string master, vario;
  program.OnUI([&] {
    volume = GetPCMMixer()->GetDataSource().GetVolume();
    master = Profile::Get("MasterAudioVolume", "");
    vario = Profile::Get("AudioVario2", "");
  });
  EXPECT_EQ(volume, 50u);
  EXPECT_EQ(master, "100");
  EXPECT_EQ(vario, "1");

  /* the vario now sounds: a steady tone in sink */
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    if (!program.SendNMEA("LK8EX1,98000,99999,-100,20,999"))
      return false;
    const auto s = audio.Samples();
    return std::count_if(s.begin(), s.end(), [](auto x) { return x != 0; }) > 20000;
  }, 20s)) << program.Log();

  EXPECT_EQ(program.Stop(), 0);
}

TEST(ProgramSound, StatusMessagePlaysTheDrip)
{
  E2E::Program program;
  DiskAudio audio{program};
  /* 150 %: the mixer passes the samples unchanged */
  program.Profile("MasterAudioVolume", "150");
  ASSERT_TRUE(program.Start()) << program.Log();

  ASSERT_TRUE(program.OnUI([]{ AddStatusMessage("Sound check"); }));

  const auto drip = Resource("IDR_WAV_DRIP");
  ASSERT_EQ(drip.size(), 3027u);
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    const auto s = audio.Samples();
    return std::search(s.begin(), s.end(), drip.begin(), drip.end()) != s.end();
  }, 20s)) << program.Log();

  EXPECT_EQ(program.Stop(), 0);
}

TEST(ProgramSound, AudioVarioBeepsInAClimb)
{
  E2E::Program program;
  DiskAudio audio{program};
  program.Profile("MasterAudioVolume", "150");
  program.Profile("AudioVario2", "1");
  program.Profile("SoundVolume", "100");
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice());

  /* +1 m/s (100 cm/s) from a barometric vario: 700 Hz beeps of 510 ms
     periods, two thirds sounding */
  std::vector<Beep> beeps;
  std::vector<std::size_t> pauses;
  const bool heard = E2E::Program::WaitFor([&]{
    if (!program.SendNMEA("LK8EX1,98000,99999,100,20,999"))
      return false;
    beeps.clear();
    pauses.clear();
    beeps = Beeps(audio.Samples(), pauses);
    return beeps.size() >= 3;
  }, 30s);
  ASSERT_TRUE(heard) << program.Log();

  /* the last complete beeps: the tone may have started at another pitch
     before the climb reached the merge */
  for (std::size_t i = beeps.size() - 2; i < beeps.size(); ++i) {
    const auto &b = beeps[i];
    EXPECT_GE(b.length + 1, 14994u) << i;
    EXPECT_LE(b.length, 14994u + 4096 / 65 + 1) << i;
    /* 65 table steps a sample: 699.9 Hz */
    const double hz = b.zero_crossings * 44100. / b.length;
    EXPECT_NEAR(hz, 700, 10) << i;
  }
  ASSERT_FALSE(pauses.empty());
  EXPECT_NEAR(double(pauses.back()), 7497, 4);

  EXPECT_EQ(program.Stop(), 0);
}
