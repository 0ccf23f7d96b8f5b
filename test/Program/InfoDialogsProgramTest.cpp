#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "Toolkit/Controls/FakeOpener.hpp"
#include "Device/Job/DeviceJobs.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Progress/ProgressDialog.hpp"
#include "Toolkit/Job/Job.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"
#include "Forms/Info/PagedTextDialog.hpp"
#include "Forms/Info/QuickGuidePageWidget.hpp"
#include "Forms/Markdown/Links.hpp"
#include "Forms/Scroll/VScrollWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/ArrowPagerWidget.hpp"
#include "Forms/Widget/RichTextWidget.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Shell/Components.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/SingleWindow.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

using E2E::TopDialog;
using E2E::ReadProfile;

using E2E::CentreOf;
using E2E::MiddleOf;

/** Makes the welcome dialog due as on a first start. */
void
FirstStart(E2E::Program &program)
{
  program.Profile("DisclaimerAcknowledgedVersion", "");
  program.Profile("LastSeenNewsVersion", "");
  program.Profile("CloudEnabled", "2");
  program.Profile("HideQuickGuideDialogOnStartup", "0");
}

/** Waits for the welcome dialog whose first page is @p title. */
bool
WelcomeShown(E2E::Program &program, std::string_view title)
{
  const std::string caption = std::string(title) + " (1/";
  return E2E::Program::WaitFor([&] {
    return E2E::TopCaption(program).starts_with(caption);
  });
}

bool
Started(E2E::Program &program)
{
  return E2E::Program::WaitFor([&] {
    bool started = false;
    program.OnUI([&] { started = program_started.load(); });
    return started;
  });
}

QuickGuidePageWidget &
WelcomePage(unsigned i)
{
  auto &pager = static_cast<ArrowPagerWidget &>(TopDialog()->GetWidget());
  return static_cast<QuickGuidePageWidget &>(pager.GetWidget(i));
}

ArrowPagerWidget &
TopPager()
{
  return static_cast<ArrowPagerWidget &>(TopDialog()->GetWidget());
}

} // namespace

/* A first start: the safety disclaimer alone holds the start-up; the
   welcome, the release notes and the cloud question come once the
   program has started. */
TEST(ProgramWelcome, AcceptedOnFirstStartAndNotShownAgain)
{
  std::map<std::string, std::string> saved;
  {
    E2E::Program program;
    FirstStart(program);
    /* the disclaimer holds the start-up at its phase */
    EXPECT_FALSE(program.Start(3s));
    ASSERT_TRUE(program.IsRunning()) << program.Log();
    ASSERT_TRUE(WelcomeShown(program, "Safety Disclaimer")) << program.Log();
    bool pages = false;
    program.OnUI([&] { pages = TopPager().GetSize() == 1; });
    EXPECT_TRUE(pages);

    /* tick its box with a click, then close */
    PixelPoint box;
    ASSERT_TRUE(program.OnUI([&] { box = CentreOf(WelcomePage(0).GetCheckBox()); }));
    program.Click(box);
    ASSERT_TRUE(E2E::Program::WaitFor([&] {
      bool ticked = false;
      program.OnUI([&] { ticked = WelcomePage(0).IsChecked(); });
      return ticked;
    }));
    PixelPoint close;
    program.OnUI([&] { close = CentreOf(TopPager().GetCloseButton()); });
    program.Click(close);

    /* the program runs behind the rest of the dialog */
    ASSERT_TRUE(Started(program)) << program.Log();
    ASSERT_TRUE(WelcomeShown(program, "Welcome")) << program.Log();
    std::string acknowledged;
    program.OnUI([&] {
      if (const char *v = Profile::Get("DisclaimerAcknowledgedVersion"))
        acknowledged = v;
    });
    EXPECT_EQ(acknowledged, "1.0");

    /* the release notes seen, the cloud declined; close */
    program.OnUI([&] {
      WelcomePage(1).SetChecked(true);
      close = CentreOf(TopPager().GetCloseButton());
    });
    program.Click(close);
    ASSERT_TRUE(E2E::Program::WaitFor([&] {
      bool open = true;
      program.OnUI([&] { open = UIGlobals::GetMainWindow()->HasDialog(); });
      return !open;
    }));
    EXPECT_EQ(program.Stop(), 0);

    saved = ReadProfile(program.DataPath() + "/profiles/default.prf");
  }

  EXPECT_EQ(saved["DisclaimerAcknowledgedVersion"], "1.0");
  EXPECT_EQ(saved["LastSeenNewsVersion"], "1.0");
  EXPECT_EQ(saved["CloudEnabled"], "0");
  EXPECT_EQ(saved["HideQuickGuideDialogOnStartup"], "0");

  /* the next start with these answers (and the guide hidden) shows
     nothing */
  E2E::Program next;
  for (const char *key : {"DisclaimerAcknowledgedVersion",
                          "LastSeenNewsVersion", "CloudEnabled"})
    next.Profile(key, saved[key]);
  ASSERT_TRUE(next.Start()) << next.Log();
  bool dialog = true;
  next.OnUI([&] { dialog = UIGlobals::GetMainWindow()->HasDialog(); });
  EXPECT_FALSE(dialog);
  EXPECT_EQ(next.Stop(), 0);
}

TEST(ProgramWelcome, RefusedDisclaimerEndsTheProgram)
{
  E2E::Program program;
  FirstStart(program);
  EXPECT_FALSE(program.Start(3s));
  ASSERT_TRUE(WelcomeShown(program, "Safety Disclaimer")) << program.Log();

  PixelPoint close;
  program.OnUI([&] { close = CentreOf(TopPager().GetCloseButton()); });
  program.Click(close);

  /* "Quit?": Yes is the default button */
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    bool asked = false;
    program.OnUI([&] {
      auto *main = UIGlobals::GetMainWindow();
      asked = main != nullptr && main->GetTopDialog() != nullptr &&
        TopDialog() == nullptr;
    });
    return asked;
  }));
  program.Key(SDLK_RETURN);

  ASSERT_TRUE(E2E::Program::WaitFor([&] { return !program.IsRunning(); }))
    << program.Log();
  EXPECT_EQ(program.Stop(), 0);
  const auto saved = ReadProfile(program.DataPath() + "/profiles/default.prf");
  EXPECT_EQ(saved.at("DisclaimerAcknowledgedVersion"), "");
  /* nothing of the rest was asked */
  EXPECT_EQ(saved.at("LastSeenNewsVersion"), "");
  EXPECT_EQ(saved.at("CloudEnabled"), "2");
}

TEST(ProgramLinks, VhfLinkOfAHelpPageSetsTheActiveFrequency)
{
  E2E::Program program;
  ASSERT_TRUE(program.Start()) << program.Log();

  /* a markdown help page with a radio link */
  program.Post([] {
    PagedTextDialog dialog(*UIGlobals::GetMainWindow(),
                           UIGlobals::GetDialogLook(), "Help",
                           {{"Radio", "Call [Tower](vhf:122.800#active) now.",
                             true}});
    dialog.ShowModal();
  });

  /* where the link was painted */
  PixelPoint link;
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    bool found = false;
    program.OnUI([&] {
      auto *d = TopDialog();
      if (d == nullptr)
        return;
      auto &pager = static_cast<ArrowPagerWidget &>(d->GetWidget());
      auto &scroll = static_cast<VScrollWidget &>(pager.GetWidget(0));
      auto &page = static_cast<RichTextWidget &>(scroll.GetWidget());
      const auto &segments = page.GetTextWindow().GetLinkSegments();
      if (!segments.empty()) {
        link = MiddleOf(page.GetTextWindow(), segments.front().rect);
        found = true;
      }
    });
    return found;
  })) << program.Log();

  program.Click(link);

  /* "Act Freq: 122.800 MHz - Tower" */
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    bool box = false;
    program.OnUI([&] {
      auto *main = UIGlobals::GetMainWindow();
      box = main->GetTopDialog() != nullptr && TopDialog() == nullptr;
    });
    return box;
  }));
  program.Key(SDLK_RETURN);

  unsigned khz = 0;
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    program.OnUI([&] {
      khz = GetComputerSettings().radio.active_frequency.GetKiloHertz();
    });
    return khz == 122800;
  }));
  program.Key(SDLK_ESCAPE);
  EXPECT_EQ(program.Stop(), 0);
}

TEST(ProgramLinks, ChecklistKeepsTicksAndOpensOnlySafeLinks)
{
  FakeOpener opener;
  const auto &dir = opener.Dir();
  const auto doc = dir.Write("notes.txt", "notes\n");
  const auto tool = dir.Write("tool.sh", "#!/bin/sh\n");
  fs::permissions(tool, fs::perms::owner_all);

  E2E::Program program;
  {
    const auto folder = fs::path(program.DataPath()) / "checklists";
    fs::create_directories(folder);
    std::ofstream(folder / "zeplor-checklist.txt")
      << "[Before take-off]\n"
      << "- [ ] Canopy locked\n"
      << "- [ ] [Tool](file://" << tool << ")\n"
      << "- [ ] [Notes](file://" << doc << ")\n";
    const auto input = fs::path(program.DataPath()) / "input";
    fs::create_directories(input);
    std::ofstream(input / "test.zpi")
      << "mode=default\ntype=key\ndata=F6\nevent=Checklist\n";
    program.Profile("InputFileList", (input / "test.zpi").string());
  }
  ASSERT_TRUE(program.Start()) << program.Log();

  const auto page_window = [&](auto &&f) {
    bool done = false;
    program.OnUI([&] {
      auto *d = TopDialog();
      if (d == nullptr || !d->GetCaption().starts_with("Before take-off"))
        return;
      auto &pager = static_cast<ArrowPagerWidget &>(d->GetWidget());
      auto &scroll = static_cast<VScrollWidget &>(pager.GetCurrentWidget());
      auto &page = static_cast<RichTextWidget &>(scroll.GetWidget());
      done = f(page.GetTextWindow());
    });
    return done;
  };

  program.Key(SDLK_F6);

  /* tick the first box with a click */
  PixelPoint box;
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    return page_window([&](RichTextWindowWithInternalLinks &w) {
      if (w.GetCheckboxRects().empty())
        return false;
      box = MiddleOf(w, w.GetCheckboxRects().front().rect);
      return true;
    });
  })) << program.Log();
  program.Click(box);
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    return page_window([](RichTextWindowWithInternalLinks &w) {
      return w.GetCheckboxStates() == std::vector<std::uint8_t>{1, 0, 0};
    });
  }));

  /* the two links: the script is refused, the document opens */
  std::vector<PixelPoint> links;
  ASSERT_TRUE(page_window([&](RichTextWindowWithInternalLinks &w) {
    for (const auto &s : w.GetLinkSegments())
      links.push_back(MiddleOf(w, s.rect));
    return links.size() == 2;
  }));
  program.Click(links[0]);
  program.Click(links[1]);
  EXPECT_EQ(opener.WaitFor(1), std::vector<std::string>{"file://" + doc});
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(opener.Recorded().size(), 1u);

  /* closed and opened again: the tick is kept */
  program.Key(SDLK_ESCAPE);
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    bool none = false;
    program.OnUI([&] { none = TopDialog() == nullptr; });
    return none;
  }));
  program.Key(SDLK_F6);
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    return page_window([](RichTextWindowWithInternalLinks &w) {
      return w.GetCheckboxStates() == std::vector<std::uint8_t>{1, 0, 0};
    });
  }));
  program.Key(SDLK_ESCAPE);
  EXPECT_EQ(program.Stop(), 0);
}

TEST(ProgramJobs, DeviceJobRunsUnderTheProgressDialog)
{
  struct WaitingJob final : Job {
    std::atomic_bool release{false};
    void Run(OperationEnvironment &env) override {
      env.SetText("Declaring task");
      env.SetProgressRange(4);
      env.SetProgressPosition(1);
      while (!release && !env.IsCancelled())
        std::this_thread::sleep_for(1ms);
    }
  } job;

  E2E::Program program;
  ASSERT_TRUE(program.Start()) << program.Log();

  std::atomic_bool done{false}, result{false};
  program.Post([&] {
    result = RunJobDialog("Declare", job, true);
    done = true;
  });

  /* the job's reports reach the dialog over the whole window */
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    bool shown = false;
    program.OnUI([&] {
      auto *main = UIGlobals::GetMainWindow();
      auto *d = dynamic_cast<ProgressDialog *>(main->GetTopDialog());
      shown = d != nullptr && d->GetCancelButton() != nullptr &&
        d->GetProgressWindow() != nullptr &&
        d->GetProgressWindow()->GetBar().GetText() ==
        "Declaring task \xe2\x80\x93 25%" &&
        d->GetPosition() == main->GetClientRect();
    });
    return shown;
  })) << program.Log();

  job.release = true;
  ASSERT_TRUE(E2E::Program::WaitFor([&] { return done.load(); }));
  EXPECT_TRUE(result);
  EXPECT_EQ(program.Stop(), 0);
}

TEST(ProgramDialogs, InputEventsOpenTheInformationDialogs)
{
  E2E::Program program;
  {
    const auto input = fs::path(program.DataPath()) / "input";
    fs::create_directories(input);
    std::ofstream(input / "test.zpi")
      << "mode=default\ntype=key\ndata=F7\nevent=Credits\n\n"
      << "mode=default\ntype=key\ndata=F8\nevent=GestureHelp\n\n"
      << "mode=default\ntype=key\ndata=F9\nevent=QuickGuide\n";
    program.Profile("InputFileList", (input / "test.zpi").string());
  }
  ASSERT_TRUE(program.Start()) << program.Log();

  const auto caption = [&] {
    std::string c;
    program.OnUI([&] {
      if (auto *d = TopDialog())
        c = d->GetCaption();
    });
    return c;
  };

  const struct {
    unsigned key;
    const char *caption;
    unsigned pages;
  } cases[] = {
    {SDLK_F7, "About (1/6)", 6},
    {SDLK_F8, "Gesture Help", 0},
    /* from the menu: the guide, though the fixture hides it at start-up */
    {SDLK_F9, "Welcome (1/6)", 6},
  };

  for (const auto &c : cases) {
    program.Key(c.key);
    ASSERT_TRUE(E2E::Program::WaitFor([&] { return caption() == c.caption; }))
      << c.caption << ": " << caption();

    /* each page painted once without trouble */
    for (unsigned i = 1; i < c.pages; ++i) {
      program.Key(SDLK_RIGHT);
      std::this_thread::sleep_for(100ms);
    }
    PixelSize size;
    EXPECT_FALSE(program.ReadFrame(size).empty());

    program.Key(SDLK_ESCAPE);
    ASSERT_TRUE(E2E::Program::WaitFor([&] { return caption().empty(); }));
  }

  EXPECT_EQ(program.Stop(), 0);
}
