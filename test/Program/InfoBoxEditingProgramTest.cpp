#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "Shell/Components.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/Pages.hpp"
#include "Shell/UIState.hpp"
#include "InfoBoxes/InfoBoxManager.hpp"
#include "InfoBoxes/InfoBoxWindow.hpp"
#include "InfoBoxes/Arrange/InfoBoxArrangeWindow.hpp"
#include "InfoBoxes/Arrange/InfoBoxOverlay.hpp"
#include "InfoBoxes/Panels/OffsetButtonsWidget.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/TabWidget.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "Toolkit/Window/SingleWindow.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

using E2E::TopDialog;
using E2E::ReadProfile;

/** The index of the first box of the set in effect showing @p type, or
    -1 (UI thread). */
int
FindBox(unsigned type)
{
  const auto &panel =
    GetUISettings().info_boxes.panels[GetUIState().panel_index];
  for (unsigned i = 0; i < InfoBoxSettings::MAX_CONTENTS; ++i)
    if (panel.contents[i] == type && InfoBoxManager::GetInfoBox(i) != nullptr)
      return int(i);
  return -1;
}

/** What the access dialog shows. */
struct AccessDialogView {
  bool open = false;
  std::string caption;
  std::vector<std::string> tabs;
  PixelRect position{}, map_area{};
  int map_margin = -1;
};

AccessDialogView
ReadAccessDialog(E2E::Program &program)
{
  AccessDialogView view;
  program.OnUI([&]{
    WidgetDialog *d = TopDialog();
    auto *tabs = d != nullptr ? dynamic_cast<TabWidget *>(&d->GetWidget())
      : nullptr;
    if (tabs == nullptr)
      return;
    view.open = true;
    view.caption = d->GetCaption();
    for (unsigned i = 0; i < tabs->GetDisplay().GetTabCount(); ++i)
      view.tabs.push_back(tabs->GetDisplay().GetTabCaption(i));
    view.position = d->GetPosition();
    view.map_area = GetMainWindow()->GetMapRect();
    view.map_margin = GetMainWindow()->GetMap()->GetBottomMargin();
  });
  return view;
}

/** The value the box @p i shows (UI thread). */
std::string
BoxValue(E2E::Program &program, unsigned i)
{
  std::string value;
  program.OnUI([&]{
    if (const InfoBoxWindow *w = InfoBoxManager::GetInfoBox(i))
      value = std::string(w->GetData().value);
  });
  return value;
}

/** Clicks button @p k of the access dialog's MacCready edit page. */
void
ClickOffsetButton(E2E::Program &program, unsigned k, std::string &label)
{
  PixelPoint p{};
  ASSERT_TRUE(program.OnUI([&]{
    auto &tabs = static_cast<TabWidget &>(TopDialog()->GetWidget());
    auto &edit = dynamic_cast<OffsetButtonsWidget &>(tabs.GetWidget(0));
    label = edit.GetLabels()[k];
    p = E2E::CentreOf(edit.GetButton(k));
  }));
  program.Click(p);
}

} // namespace

/* A tap on the MacCready box opens its access dialog at the bottom of
   the map; its buttons change the value the box shows. */
TEST(ProgramInfoBoxEditing, MacCreadyBoxOpensItsAccessDialog)
{
  E2E::Program program;
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();

  int box = -1;
  PixelPoint centre{};
  ASSERT_TRUE(program.OnUI([&]{
    box = FindBox(10);
    if (box >= 0)
      centre = E2E::CentreOf(*InfoBoxManager::GetInfoBox(unsigned(box)));
  }));
  ASSERT_GE(box, 0);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return BoxValue(program, unsigned(box)) == "0.0";
  }, 10s)) << BoxValue(program, unsigned(box));
  double mc = -1;
  program.OnUI([&]{ mc = GetComputerSettings().polar.glide_polar_task.GetMC(); });
  EXPECT_EQ(mc, 0);

  program.Click(centre);
  AccessDialogView view;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    view = ReadAccessDialog(program);
    return view.open;
  }, 10s)) << program.Log();

  EXPECT_EQ(view.caption, "MacCready setting");
  EXPECT_EQ(view.tabs, (std::vector<std::string>{"Edit", "Setup", "Close"}));
  /* docked at the bottom of the map area, which it shrinks */
  EXPECT_EQ(view.position.bottom, view.map_area.bottom);
  EXPECT_EQ(view.position.left, view.map_area.left);
  EXPECT_EQ(view.position.right, view.map_area.right);
  EXPECT_GT(view.map_margin, 0);

  std::string label;
  ClickOffsetButton(program, 2, label);
  EXPECT_EQ(label, "+0.1");
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return BoxValue(program, unsigned(box)) == "0.1";
  }, 10s)) << BoxValue(program, unsigned(box));
  program.OnUI([&]{ mc = GetComputerSettings().polar.glide_polar_task.GetMC(); });
  EXPECT_NEAR(mc, 0.1, 1e-9);

  ClickOffsetButton(program, 3, label);
  EXPECT_EQ(label, "+0.5");
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return BoxValue(program, unsigned(box)) == "0.6";
  }, 10s)) << BoxValue(program, unsigned(box));

  bool auto_mc = true;
  std::string stored;
  program.OnUI([&]{
    auto_mc = GetComputerSettings().task.auto_mc;
    if (const char *v = Profile::Get("AutoMc"))
      stored = v;
  });
  EXPECT_FALSE(auto_mc);
  EXPECT_EQ(stored, "0");

  /* "Close": the dialog goes and the map is whole again */
  PixelPoint close{};
  program.OnUI([&]{
    auto &tabs = static_cast<TabWidget &>(TopDialog()->GetWidget());
    const TabDisplay &display = tabs.GetDisplay();
    close = E2E::MiddleOf(display,
                          display.GetTabRect(display.GetTabCount() - 1));
  });
  program.Click(close);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return !ReadAccessDialog(program).open;
  }, 10s));
  int margin = -1;
  program.OnUI([&]{ margin = GetMainWindow()->GetMap()->GetBottomMargin(); });
  EXPECT_EQ(margin, 0);

  EXPECT_EQ(program.Stop(), 0);
}

namespace {

/** The centre of box @p i of the overlay (UI thread). */
PixelPoint
OverlayBoxCentre(unsigned i)
{
  const InfoBoxArrangeWindow *w = GetInfoBoxOverlayArrangeWindow();
  return E2E::MiddleOf(*w, w->GetLayout().positions[i]);
}

std::array<unsigned, 2>
FirstTwoTypes(E2E::Program &program)
{
  std::array<unsigned, 2> types{};
  program.OnUI([&]{
    const auto &panel =
      GetUISettings().info_boxes.panels[GetUIState().panel_index];
    types = {panel.contents[0], panel.contents[1]};
  });
  return types;
}

} // namespace

/* A long press on a box opens the arrange overlay on it; dragging a box
   onto another swaps them, and Close keeps that over a restart. */
TEST(ProgramInfoBoxEditing, LongPressArrangesTheBoxes)
{
  std::map<std::string, std::string> saved;
  std::array<unsigned, 2> before{}, after{};
  unsigned set = 0;
  {
    E2E::Program program;
    ASSERT_TRUE(program.Start()) << program.Log();
    /* the boxes are laid out for good once the device is there */
    ASSERT_TRUE(program.WaitForDevice()) << program.Log();
    before = FirstTwoTypes(program);
    ASSERT_NE(before[0], before[1]);

    PixelPoint box0{};
    program.OnUI([&]{
      set = GetUIState().panel_index;
      box0 = E2E::CentreOf(*InfoBoxManager::GetInfoBox(0));
    });
    program.MouseDown(box0);
    std::this_thread::sleep_for(900ms);
    program.MouseUp(box0);

    ASSERT_TRUE(E2E::Program::WaitFor([&]{
      bool open = false;
      program.OnUI([&]{ open = InfoBoxOverlay::IsOpen(); });
      return open;
    }, 10s)) << program.Log();

    /* box 0 selected, every box labelled with its position, the boxes
       of the screen hidden under it */
    int cursor = -1;
    unsigned count = 0;
    std::vector<unsigned> labels;
    bool box_visible = true;
    program.OnUI([&]{
      const InfoBoxArrangeWindow *w = GetInfoBoxOverlayArrangeWindow();
      cursor = w->GetCursor();
      count = w->GetLayout().count;
      labels.assign(w->GetLabels().begin(), w->GetLabels().begin() + count);
      box_visible = InfoBoxManager::GetInfoBox(0)->IsVisible();
    });
    EXPECT_EQ(cursor, 0);
    EXPECT_EQ(count, InfoBoxManager::GetLayout().count);
    ASSERT_GE(count, 2u);
    for (unsigned i = 0; i < count; ++i)
      EXPECT_EQ(labels[i], i + 1);
    EXPECT_FALSE(box_visible);

    /* drag box 0 onto box 1 */
    PixelPoint from{}, to{};
    program.OnUI([&]{
      from = OverlayBoxCentre(0);
      to = OverlayBoxCentre(1);
    });
    program.MouseDown(from);
    for (int k = 1; k <= 8; ++k)
      program.MouseMove({from.x + (to.x - from.x) * k / 8,
                         from.y + (to.y - from.y) * k / 8});
    program.MouseUp(to);

    ASSERT_TRUE(E2E::Program::WaitFor([&]{
      after = FirstTwoTypes(program);
      return after[0] == before[1] && after[1] == before[0];
    }, 10s)) << after[0] << " " << after[1];

    PixelPoint close{};
    program.OnUI([&]{ close = E2E::CentreOf(*GetInfoBoxOverlayButton(1)); });
    program.Click(close);
    ASSERT_TRUE(E2E::Program::WaitFor([&]{
      bool open = true, visible = false;
      program.OnUI([&]{
        open = InfoBoxOverlay::IsOpen();
        visible = InfoBoxManager::GetInfoBox(0)->IsVisible();
      });
      return !open && visible;
    }, 10s));

    EXPECT_EQ(program.Stop(), 0);
    saved = ReadProfile(program.DataPath() + "/profiles/default.prf");
  }

  const std::string key0 = "InfoBoxPanel" + std::to_string(set) + "Box0";
  const std::string key1 = "InfoBoxPanel" + std::to_string(set) + "Box1";
  EXPECT_EQ(saved[key0], std::to_string(before[1]));
  EXPECT_EQ(saved[key1], std::to_string(before[0]));

  /* the next start shows the boxes swapped */
  E2E::Program next;
  next.Profile(key0, saved[key0]);
  next.Profile(key1, saved[key1]);
  ASSERT_TRUE(next.Start()) << next.Log();
  EXPECT_EQ(FirstTwoTypes(next), (std::array<unsigned, 2>{before[1], before[0]}));

  /* the input event opens the overlay on box 0 for the keyboard; a box
     carried away and Escape: the set is as before and nothing saved.
     Once the device is there, the boxes stay as they are. */
  ASSERT_TRUE(next.WaitForDevice()) << next.Log();
  int cursor = -1;
  next.OnUI([&]{
    InputEvents::FindEventHandler("ArrangeInfoBoxes")("");
    if (const InfoBoxArrangeWindow *w = GetInfoBoxOverlayArrangeWindow())
      cursor = w->GetCursor();
  });
  EXPECT_EQ(cursor, 0);
  PixelPoint from{}, to{};
  next.OnUI([&]{
    from = OverlayBoxCentre(0);
    to = OverlayBoxCentre(1);
  });
  next.MouseDown(from);
  for (int k = 1; k <= 8; ++k)
    next.MouseMove({from.x + (to.x - from.x) * k / 8,
                    from.y + (to.y - from.y) * k / 8});
  next.MouseUp(to);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return FirstTwoTypes(next) == std::array<unsigned, 2>{before[0], before[1]};
  }, 10s));

  next.Key(SDLK_ESCAPE);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    bool open = true;
    next.OnUI([&]{ open = InfoBoxOverlay::IsOpen(); });
    return !open;
  }, 10s));
  EXPECT_EQ(FirstTwoTypes(next), (std::array<unsigned, 2>{before[1], before[0]}));
  std::string stored;
  next.OnUI([&]{
    if (const char *v = Profile::Get(key0))
      stored = v;
  });
  EXPECT_EQ(stored, std::to_string(before[1]));
  EXPECT_EQ(next.Stop(), 0);
}
