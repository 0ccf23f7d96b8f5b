#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "Forms/Dialog/ButtonPanelWidget.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Widget/TabWidget.hpp"
#include "Forms/Widget/TwoWidgets.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "MovingMap/Overlay/MapOverlayBitmap.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Shell/MainWindow.hpp"
#include "Toolkit/Controls/ListControl.hpp"
#include "Weather/Dialog/OverlayList.hpp"
#include "Weather/Dialog/CredentialGate.hpp"
#include "FlightData/Profile/CredentialStore.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Shell/Components.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/DataField/String.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/Scroll/VScrollWidget.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"
#include "support/TempDir.hpp"

#include <SDL_keycode.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

/* a real GeoTIFF: a 3-arc-second elevation tile in Texas */
const fs::path kTexas = ZEPLOR_SHARED_DATA_DIR "/terrain/texas_3as_367x359.tif";

TabWidget *
DialogTabs() noexcept
{
  WidgetDialog *d = E2E::TopDialog();
  return d != nullptr ? dynamic_cast<TabWidget *>(&d->GetWidget()) : nullptr;
}

/** The SkySight tab's gate (the first tab); on the UI thread. */
WeatherCredentialGateWidget *
SkySightGate() noexcept
{
  TabWidget *tabs = DialogTabs();
  return tabs != nullptr
    ? dynamic_cast<WeatherCredentialGateWidget *>(&tabs->GetWidget(0))
    : nullptr;
}

std::vector<std::string>
TabCaptions(E2E::Program &program)
{
  std::vector<std::string> captions;
  program.OnUI([&]{
    if (TabWidget *tabs = DialogTabs())
      for (unsigned i = 0; i < tabs->GetDisplay().GetTabCount(); ++i)
        captions.push_back(tabs->GetDisplay().GetTabCaption(i));
  });
  return captions;
}

/** Clicks the dialog's "Close" (the tab bar's extra button). */
void
ClickClose(E2E::Program &program)
{
  PixelPoint p{-1, -1};
  program.OnUI([&]{
    if (TabWidget *tabs = DialogTabs())
      if (auto *close = dynamic_cast<WindowWidget *>(tabs->GetExtra()))
        p = E2E::CentreOf(close->GetWindow());
  });
  ASSERT_GE(p.x, 0);
  program.Click(p);
}

WeatherMapOverlayListWidget *
FindOverlayList(Widget &w) noexcept
{
  if (auto *list = dynamic_cast<WeatherMapOverlayListWidget *>(&w))
    return list;
  if (auto *panel = dynamic_cast<ButtonPanelWidget *>(&w))
    return FindOverlayList(panel->GetWidget());
  if (auto *two = dynamic_cast<TwoWidgets *>(&w))
    return FindOverlayList(two->GetFirst());
  return nullptr;
}

} // namespace

/* "Setup" "Weather" opens the weather dialog on "rasp"; the "Info1"
   menu's "Weather" opens it again on the tab last shown; the "Overlay"
   tab lays a GeoTIFF of "weather/overlay" over the map. */
TEST(Program, WeatherDialogOpensOnRaspAndLaysAGeoTiffOverTheMap)
{
  E2E::Program program;
  const fs::path overlay_dir = fs::path(program.DataPath()) / "weather" / "overlay";
  fs::create_directories(overlay_dir);
  fs::copy_file(kTexas, overlay_dir / "texas_3as_367x359.tif");
  ASSERT_TRUE(program.Start()) << program.Log();

  program.Post([]{ InputEvents::FindEventHandler("Setup")("Weather"); });
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return E2E::TopCaption(program) == "Weather: RASP";
  })) << E2E::TopCaption(program) << "\n" << program.Log();
  ClickClose(program);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return E2E::TopCaption(program).empty();
  })) << E2E::TopCaption(program);

  /* the "Info1" menu: "Weather" at its location 6, the key "7" */
  program.OnUI([]{ InputEvents::FindEventHandler("Mode")("Info1"); });
  program.Key(SDLK_7);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return E2E::TopCaption(program) == "Weather: RASP";
  })) << E2E::TopCaption(program) << "\n" << program.Log();

  /* its tabs in their order (the services there in this build) */
  const auto captions = TabCaptions(program);
  auto at = [&](const char *caption) {
    return std::find(captions.begin(), captions.end(), caption) - captions.begin();
  };
  ASSERT_LT(at("RASP"), std::ptrdiff_t(captions.size()));
  EXPECT_LT(at("METAR and TAF"), at("RASP"));
  EXPECT_LT(at("RASP"), at("EDL"));
  EXPECT_LT(at("EDL"), at("Flugwetter"));
  EXPECT_LT(at("Flugwetter"), at("Overlay"));
  EXPECT_EQ(captions.back(), "Overlay");

  program.OnUI([&]{
    if (TabWidget *tabs = DialogTabs())
      tabs->ClickPage(unsigned(at("Overlay")));
  });
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return E2E::TopCaption(program) == "Weather: Overlay";
  })) << E2E::TopCaption(program);

  /* the file's row, then "Use" */
  PixelPoint use{-1, -1};
  std::vector<std::string> names;
  program.OnUI([&]{
    TabWidget *tabs = DialogTabs();
    if (tabs == nullptr)
      return;
    WeatherMapOverlayListWidget *list =
      FindOverlayList(tabs->GetWidget(unsigned(at("Overlay"))));
    if (list == nullptr)
      return;
    const auto &items = list->GetItems();
    for (unsigned i = 0; i < items.size(); ++i) {
      names.emplace_back(items[i].name);
      if (std::strcmp(items[i].name, "texas_3as_367x359.tif") == 0)
        list->GetList().SetCursorIndex(i);
    }
    if (list->GetUseButton() != nullptr)
      use = E2E::CentreOf(*list->GetUseButton());
  });
  ASSERT_NE(std::find(names.begin(), names.end(), "texas_3as_367x359.tif"),
            names.end());
  ASSERT_NE(std::find(names.begin(), names.end(), "Radar (EUMETNET OPERA)"),
            names.end());
  ASSERT_GE(use.x, 0);
  program.Click(use);

  std::string label;
  float alpha = 0;
  GeoBounds bounds = GeoBounds::Invalid();
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{
      const auto *o = dynamic_cast<const MapOverlayBitmap *>(
        GetMainWindow()->GetMap()->GetCurrentOverlay());
      if (o != nullptr) {
        label = o->GetLabel();
        alpha = o->GetAlpha();
        bounds = o->GetBounds();
      }
    });
    return !label.empty();
  }, 20s)) << program.Log();
  EXPECT_EQ(label, "texas_3as_367x359.tif");
  EXPECT_FLOAT_EQ(alpha, 0.5f);
  /* where the tile lies: in Texas */
  ASSERT_TRUE(bounds.IsValid());
  EXPECT_NEAR(bounds.GetCenter().longitude.Degrees(), -100, 7);
  EXPECT_NEAR(bounds.GetCenter().latitude.Degrees(), 31, 6);

  ClickClose(program);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return E2E::TopCaption(program).empty();
  })) << E2E::TopCaption(program);
  EXPECT_EQ(program.Stop(), 0);
}

/* Every tab opens by its name; the account tabs show their login panel
   until the account is entered, then the service's own widget, and the
   password lands only in the credential store. */
TEST(Program, WeatherDialogOpensEachTabAndGatesTheAccountServices)
{
  static constexpr const char *PASSWORD = "sky-secret-7";
  E2E::Program program;
  ASSERT_TRUE(program.Start()) << program.Log();

  auto open = [&](const char *tab, const char *caption) {
    program.Post([tab]{ InputEvents::FindEventHandler("Weather")(tab); });
    ASSERT_TRUE(E2E::Program::WaitFor([&]{
      return E2E::TopCaption(program) == caption;
    })) << tab << ": " << E2E::TopCaption(program) << "\n" << program.Log();
  };
  auto close = [&] {
    ClickClose(program);
    ASSERT_TRUE(E2E::Program::WaitFor([&]{
      return E2E::TopCaption(program).empty();
    })) << E2E::TopCaption(program);
  };

  open("skysight", "Weather: SkySight");
  EXPECT_EQ(TabCaptions(program),
            (std::vector<std::string>{"SkySight", "METAR and TAF", "XC Therm",
                                      "RASP", "EDL", "Flugwetter", "Overlay"}));

  /* no account: the gate shows SkySight's settings with "Continue" */
  bool gated = false;
  PixelPoint proceed{-1, -1};
  program.OnUI([&]{
    auto *gate = SkySightGate();
    if (gate == nullptr)
      return;
    gated = !gate->IsShowingContent();
    auto &login = static_cast<ButtonPanelWidget &>(gate->GetLogin());
    Widget *w = &login.GetWidget();
    if (auto *scroll = dynamic_cast<VScrollWidget *>(w))
      w = &scroll->GetWidget();
    auto *form = dynamic_cast<RowFormWidget *>(w);
    if (form == nullptr)
      return;
    static_cast<DataFieldString &>(form->GetDataField(0)).ModifyValue("pilot@example.org");
    static_cast<DataFieldString &>(form->GetDataField(1)).ModifyValue(PASSWORD);
  });
  ASSERT_TRUE(gated);

  /* the new values may lay the gate out again: click where "Continue"
     stays, not where it was before */
  auto find_continue = [&]{
    PixelPoint at{-1, -1};
    program.OnUI([&]{
      auto *gate = SkySightGate();
      if (gate == nullptr)
        return;
      auto &panel =
        static_cast<ButtonPanelWidget &>(gate->GetLogin()).GetButtonPanel();
      for (unsigned i = 0; i < panel.GetCount(); ++i) {
        Button &b = panel.GetButton(i);
        const auto *text = dynamic_cast<const TextButtonRenderer *>(&b.GetRenderer());
        if (text != nullptr && text->GetCaption() == "Continue" &&
            b.IsVisible() && b.IsEnabled())
          at = E2E::CentreOf(b);
      }
    });
    return at;
  };
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    const PixelPoint previous = proceed;
    proceed = find_continue();
    return proceed.x >= 0 && proceed == previous;
  }));
  program.Click(proceed);

  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    bool content = false;
    program.OnUI([&]{
      auto *gate = SkySightGate();
      content = gate != nullptr && gate->IsShowingContent();
    });
    return content;
  })) << program.Log();

  std::string email, password;
  program.OnUI([&]{
    const auto &s = GetComputerSettings().weather.skysight;
    email = s.email.c_str();
    password = s.password.c_str();
  });
  EXPECT_EQ(email, "pilot@example.org");
  EXPECT_EQ(password, PASSWORD);
  std::map<std::string, std::string> profile;
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    profile = E2E::ReadProfile(program.DataPath() + "/profiles/default.prf");
    return profile.contains("SkySightPassword");
  })) << program.Log();
  EXPECT_EQ(profile["SkySightEmail"], "pilot@example.org");
  EXPECT_TRUE(CredentialStore::IsReference(profile["SkySightPassword"]));
  close();

  /* the other tabs by their names; an unknown name keeps the last tab */
  open("list", "Weather: METAR and TAF");
  close();
  open("xctherm", "Weather: XC Therm");
  close();
  open("pc_met", "Weather: Flugwetter");
  close();
  open("overlay", "Weather: Overlay");
  close();
  open("EDL", "Weather: Overlay");
  close();

  EXPECT_EQ(program.Stop(), 0);
  EXPECT_EQ(program.Log().find(PASSWORD), std::string::npos);
}
