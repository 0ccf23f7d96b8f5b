#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "Dialogs/Config/ConfigurationDialog.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/ArrowPagerWidget.hpp"
#include "Forms/Widget/TwoWidgets.hpp"
#include "Forms/Scroll/VScrollWidget.hpp"
#include "Forms/Dialog/ButtonPanelWidget.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Shell/PageConfig/PageLayoutEditWidget.hpp"
#include "Shell/PageConfig/PageListWidget.hpp"
#include "Shell/Pages.hpp"
#include "Shell/UIState.hpp"
#include "Toolkit/Window/SingleWindow.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <string>

namespace {

using E2E::TopDialog;
using E2E::TopCaption;
using E2E::ReadProfile;

unsigned
PanelInEffect(E2E::Program &program)
{
  unsigned panel = 99;
  program.OnUI([&] { panel = GetUIState().panel_index; });
  return panel;
}

} // namespace

/* "Page" "settings" edits the current page: another InfoBox set shows
   at once and is there again after a restart. */
TEST(ProgramPageConfig, PageSettingsChangeTheInfoBoxSetForGood)
{
  std::map<std::string, std::string> saved;
  {
    E2E::Program program;
    ASSERT_TRUE(program.Start()) << program.Log();
    ASSERT_NE(PanelInEffect(program), 5u);

    program.Post([] { InputEvents::FindEventHandler("Page")("settings"); });
    ASSERT_TRUE(E2E::Program::WaitFor([&] {
      return TopCaption(program) == "Page 1";
    })) << program.Log();

    PixelPoint ok{};
    program.OnUI([&] {
      auto *d = TopDialog();
      auto &edit = dynamic_cast<PageLayoutEditWidget &>(d->GetWidget());
      auto &df = static_cast<DataFieldEnum &>(
        *edit.GetControl(PageLayoutEditWidget::INFOBOXES).GetDataField());
      df.ModifyValue(5);
      ok = E2E::CentreOf(d->GetButtonPanel().GetButton(0));
    });
    program.Click(ok);

    ASSERT_TRUE(E2E::Program::WaitFor([&] {
      return TopCaption(program).empty() && PanelInEffect(program) == 5;
    })) << program.Log();

    EXPECT_EQ(program.Stop(), 0);
    saved = ReadProfile(program.DataPath() + "/profiles/default.prf");
  }

  EXPECT_EQ(saved["Page0InfoBoxPanel"], "5");
  EXPECT_EQ(saved["Page0InfoBoxMode"], "0");

  /* the next start reads the page as it was saved */
  E2E::Program next;
  for (const auto &[key, value] : saved)
    if (key.starts_with("Page0"))
      next.Profile(key, value);
  ASSERT_TRUE(next.Start()) << next.Log();
  EXPECT_TRUE(E2E::Program::WaitFor([&] { return PanelInEffect(next) == 5; }))
    << PanelInEffect(next);
  EXPECT_EQ(next.Stop(), 0);
}

TEST(ProgramPageConfig, ConfigurationOpensOnThePagesPanel)
{
  E2E::Program program;
  ASSERT_TRUE(program.Start()) << program.Log();

  program.Post([] { OpenConfigurationPage(CreatePagesConfigPanel); });
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    return TopCaption(program) == "Look > Pages";
  })) << TopCaption(program);

  /* landscape: "Add", "Delete", "^" and "v" once more in the dialog's
     side column; the side "Add" adds a page */
  auto list = [] () -> PageListWidget * {
    auto *d = TopDialog();
    auto *pager = d != nullptr ? dynamic_cast<ArrowPagerWidget *>(&d->GetWidget())
                               : nullptr;
    if (pager == nullptr || pager->GetCurrentIndex() == 0)
      return nullptr;
    /* the dialog scrolls every page */
    auto *scroll = dynamic_cast<VScrollWidget *>(&pager->GetCurrentWidget());
    auto *panel = scroll != nullptr
      ? dynamic_cast<ButtonPanelWidget *>(&scroll->GetWidget()) : nullptr;
    auto *two = panel != nullptr
      ? dynamic_cast<TwoWidgets *>(&panel->GetWidget()) : nullptr;
    return two != nullptr ? dynamic_cast<PageListWidget *>(&two->GetFirst())
                          : nullptr;
  };
  unsigned count = 0;
  PixelPoint add{};
  bool side_shown = false;
  program.OnUI([&] {
    auto *l = list();
    ASSERT_NE(l, nullptr);
    count = l->GetCount();
    Button *b = l->GetSideButton(0);
    side_shown = b != nullptr && b->IsVisible() && b->IsEnabled();
    if (b != nullptr)
      add = E2E::CentreOf(*b);
  });
  ASSERT_TRUE(side_shown);
  program.Click(add);
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    unsigned now = 0;
    program.OnUI([&] {
      if (auto *l = list())
        now = l->GetCount();
    });
    return now == count + 1;
  }));

  /* Escape returns to the list first, then leaves the panel */
  for (unsigned i = 0; i < 3 && TopCaption(program) == "Look > Pages"; ++i) {
    program.Key(SDLK_ESCAPE);
    E2E::Program::WaitFor([&] {
      return TopCaption(program) != "Look > Pages";
    }, std::chrono::milliseconds(500));
  }
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    return TopCaption(program) != "Look > Pages";
  }));
  EXPECT_EQ(program.Stop(), 0);
}
