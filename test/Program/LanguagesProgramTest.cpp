#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Widget/ArrowPagerWidget.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/Widget/TwoWidgets.hpp"
#include "Foundation/OS/Translation.hpp"
#include "FlightData/Profile/Language.hpp"
#include "InfoBoxes/InfoBoxFactory.hpp"
#include "InfoBoxes/InfoBoxManager.hpp"
#include "InfoBoxes/InfoBoxTextFit.hpp"
#include "InfoBoxes/InfoBoxWindow.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "Shell/Components.hpp"
#include "Dialogs/Config/ConfigChanges.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/StartupDialogs/LogoWindow.hpp"
#include "Shell/StartupDialogs/StartupDialog.hpp"
#include "Shell/UIState.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"
#include "Look/Look.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

/* with ZEPLOR_LANGUAGE_SCREENSHOTS=DIR, the frames are kept there as PPM */
void
KeepFrame(E2E::Program &program, const std::string &name)
{
  const char *folder = std::getenv("ZEPLOR_LANGUAGE_SCREENSHOTS");
  if (folder == nullptr || *folder == 0)
    return;
  PixelSize size{};
  const auto rgb = program.ReadFrame(size);
  FILE *f = std::fopen((std::string(folder) + "/" + name + ".ppm").c_str(), "wb");
  if (f == nullptr)
    return;
  std::fprintf(f, "P6\n%u %u\n255\n", size.width, size.height);
  std::fwrite(rgb.data(), 1, rgb.size(), f);
  std::fclose(f);
}

struct InfoBoxTitles {
  unsigned shown = 0, translated = 0;
  std::vector<std::string> cut;
};

class Languages : public testing::TestWithParam<const char *> {};

/* Sets the locale variables for one test and puts them back. */
class ScopedLocale {
  static constexpr const char *names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  std::optional<std::string> saved[4];

public:
  explicit ScopedLocale(const char *lang) {
    for (unsigned i = 0; i < 4; ++i) {
      if (const char *v = std::getenv(names[i]))
        saved[i] = v;
      unsetenv(names[i]);
    }
    setenv("LANG", lang, 1);
  }

  ~ScopedLocale() {
    for (unsigned i = 0; i < 4; ++i) {
      if (saved[i])
        setenv(names[i], saved[i]->c_str(), 1);
      else
        unsetenv(names[i]);
    }
  }
};

} // namespace

/* A pilot whose profile names a built-in catalog sees the program in that
   language: the InfoBox titles and the configuration dialog are
   translated, and at 800x480 no title or button caption is wider than
   the room it is drawn in. */
TEST_P(Languages, MapAndConfigurationInTheLanguage)
{
  const std::string file = GetParam();
  const std::string language = file.substr(0, file.find('.'));

  /* the demo folder, as a pilot first sees the program */
  E2E::Program program;
  const std::string demo = program.DataPath() + "/demo";
  fs::copy(ZEPLOR_TEST_SOURCE_DIR "/../demo", demo, fs::copy_options::recursive);
  const std::string profile = demo + "/profiles/default.prf";
  std::ofstream(profile, std::ios::app) << "LanguageFile=\"" << file << "\"\n";
  program.CommandLine({"-datapath=" + demo, "-simulator", "-profile=" + profile});
  program.SetWindowSize({800, 480});
  program.Launch();

  /* the welcome guide after start-up: in the language too */
  std::string welcome;
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    program.OnUI([&] {
      if (auto *d = E2E::TopDialog())
        welcome = d->GetCaption();
    });
    return !welcome.empty();
  })) << program.Log();
  PixelPoint close{};
  program.OnUI([&] {
    EXPECT_EQ(welcome.find("Welcome"), std::string::npos) << welcome;
    auto &pager = static_cast<ArrowPagerWidget &>(E2E::TopDialog()->GetWidget());
    close = E2E::CentreOf(pager.GetCloseButton());
  });
  program.Click(close);
  ASSERT_TRUE(program.WaitStarted()) << program.Log();
  /* the built-in catalog of that name is the active one */
  program.OnUI([&] {
    const LanguageResource *active = GetActiveLanguage();
    ASSERT_NE(active, nullptr);
    const BuiltinLanguage *row = language_table;
    while (row->resource != nullptr && row->resource != file)
      ++row;
    ASSERT_NE(row->resource, nullptr);
    EXPECT_EQ(active->GetCatalog().GetImage().data(), row->GetImage().data());
  });

  InfoBoxTitles titles;
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    program.OnUI([&] {
      titles = {};
      const auto &panel =
        GetUISettings().info_boxes.panels[GetUIState().panel_index];
      const Look *look = GetMainWindow()->GetLook();
      for (unsigned i = 0; i < InfoBoxSettings::MAX_CONTENTS; ++i) {
        const InfoBoxWindow *w = InfoBoxManager::GetInfoBox(i);
        if (w == nullptr || !w->IsVisible())
          continue;
        const std::string title{w->GetData().title};
        const char *english = InfoBoxFactory::GetCaption(
          InfoBoxFactory::ResolveReplacement(panel.contents[i]));
        if (title.empty() || english == nullptr)
          continue;
        ++titles.shown;
        if (title != english)
          ++titles.translated;
        const PixelRect rc = w->GetTitleRect();
        const InfoBoxLineFit fit = FitInfoBoxLine(look->info_box, title, rc);
        if (fit.position.x < rc.left ||
            fit.position.x + int(fit.size.width) > rc.right ||
            fit.font->GetHeight() * 4 < look->info_box.title.font->GetHeight() * 3)
          titles.cut.push_back(title);
      }
    });
    return titles.shown > 0;
  })) << program.Log();

  /* a few titles ("GPS", "MC") may read the same in a language */
  EXPECT_GE(titles.translated * 2, titles.shown)
    << titles.translated << " of " << titles.shown << " titles translated";
  for (const auto &t : titles.cut)
    ADD_FAILURE() << "InfoBox title cut or shrunk: \"" << t << '"';
  std::this_thread::sleep_for(std::chrono::seconds(2)); // terrain and labels
  KeepFrame(program, language + "-map");

  /* "Configuration" reads the same in French: the close button tells */
  std::string caption, close_caption;
  program.OnUI([&] {
    caption = TranslateText("Configuration");
    close_caption = TranslateText("Close");
  });
  EXPECT_NE(close_caption, "Close");
  program.Post([] { InputEvents::FindEventHandler("Setup")("System"); });
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    return E2E::TopCaption(program) == caption;
  })) << E2E::TopCaption(program);

  program.OnUI([&] {
    WidgetDialog *d = E2E::TopDialog();
    const Font &font = GetMainWindow()->GetLook()->dialog.caption.font;
    EXPECT_LE(font.TextSize(d->GetCaption()).width, d->GetTitleRect().GetWidth())
      << "caption cut: " << d->GetCaption();

    auto &pager = static_cast<ArrowPagerWidget &>(d->GetWidget());
    for (Button *b : {&pager.GetPreviousButton(), &pager.GetNextButton(),
                      &pager.GetCloseButton()}) {
      if (!b->IsDefined() || !b->IsVisible() || !b->HasRenderer())
        continue;
      EXPECT_LE(b->GetRenderer().GetMinimumButtonWidth(), b->GetSize().width)
        << "button caption cut";
    }
  });
  KeepFrame(program, language + "-configuration");

  EXPECT_EQ(program.Stop(), 0);
}

/* The language chosen in the configuration applies when the dialog
   closes: the next texts and the InfoBox titles are in the new one. */
TEST(Program, LanguageChangesWhileRunning)
{
  E2E::Program program;
  program.Profile("LanguageFile", "none");
  program.SetWindowSize({800, 480});
  ASSERT_TRUE(program.Start()) << program.Log();

  auto titles = [&] {
    std::vector<std::string> shown;
    program.OnUI([&] {
      for (unsigned i = 0; i < InfoBoxSettings::MAX_CONTENTS; ++i)
        if (const InfoBoxWindow *w = InfoBoxManager::GetInfoBox(i);
            w != nullptr && w->IsVisible())
          shown.emplace_back(w->GetData().title);
    });
    return shown;
  };
  std::vector<std::string> english;
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    english = titles();
    return !english.empty() && !english.front().empty();
  }));
  std::string caption;
  program.OnUI([&] { caption = TranslateText("Configuration"); });
  EXPECT_EQ(caption, "Configuration");

  /* what the interface page and the dialog's close do */
  program.OnUI([] {
    Profile::Set("LanguageFile", "de.mo");
    GetConfigChanges().language = true;
    ApplyConfigurationChanges(GetUISettings());
  });

  program.OnUI([&] { caption = TranslateText("Configuration"); });
  EXPECT_EQ(caption, "Konfiguration");
  EXPECT_TRUE(E2E::Program::WaitFor([&] { return titles() != english; }))
    << "the InfoBox titles stay English";
  EXPECT_EQ(program.Stop(), 0);
}

/* The profile dialog comes before the profile that names the language: it
   speaks the system's, as the profile's own language is not known yet. */
TEST(Program, SplashInTheSystemLanguage)
{
  ScopedLocale locale("de_DE.UTF-8");
  E2E::Program program;
  /* a second profile, so the start asks which */
  fs::create_directories(program.DataPath() + "/profiles");
  std::ofstream(program.DataPath() + "/profiles/second.prf") << "";
  program.CommandLine({"-fly"});
  program.SetWindowSize({800, 480});
  program.Launch();

  std::string quit, profile, next;
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    program.OnUI([&] {
      const StartupWidget *w = StartupWidget::GetInstance();
      WidgetDialog *d = E2E::TopDialog();
      if (w == nullptr || d == nullptr || w->GetRowCount() == 0)
        return;
      next = w->GetContinueCaption();
      profile = w->GetControl(0).GetCaption();
      auto &two = static_cast<TwoWidgets &>(d->GetWidget());
      const auto &logo = static_cast<LogoQuitWidget &>(two.GetFirst());
      if (const auto *r = dynamic_cast<const TextButtonRenderer *>(
            &logo.GetQuitButton().GetRenderer()))
        quit = r->GetCaption();
    });
    return !quit.empty();
  })) << program.Log();
  EXPECT_EQ(quit, "Beenden");
  EXPECT_EQ(profile, "Profil");
  EXPECT_TRUE(next.starts_with("Weiter")) << next;
  KeepFrame(program, "de-splash");
  EXPECT_EQ(program.Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Program, Languages,
                         testing::Values("de.mo", "ja.mo", "fr.mo", "cs.mo"),
                         [](const auto &info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });
