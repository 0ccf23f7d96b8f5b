#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "support/FakeHttpServer.hpp"
#include "Dialogs/Config/ConfigurationDialog.hpp"
#include "WeatherForecasts/XCTherm/XCThermConfigPanel.hpp"
#include "WeatherForecasts/XCTherm/XCThermControls.hpp"
#include "WeatherForecasts/XCTherm/XCThermDownload.hpp"
#include "WeatherForecasts/XCTherm/XCThermPageOverlay.hpp"
#include "WeatherForecasts/XCTherm/XCThermWidget.hpp"
#include "Weather/ControlsWidget.hpp"
#include "Weather/OverlayRegistry.hpp"
#include "Weather/Selection.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Profile/CredentialStore.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/PageSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/DataField/String.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Scroll/VScrollWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/ArrowPagerWidget.hpp"
#include "Shell/Components.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Shell/MainWindow.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"
#include "Forms/Controls/Button.hpp"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <fmt/format.h>

#include <condition_variable>
#include <mutex>
#include <string>

using namespace std::chrono_literals;

namespace {

using E2E::TopDialog;
using E2E::TopCaption;

constexpr const char *PASSWORD = "xc-e2e-pw!";
constexpr const char *TOKEN = "tok-xc-e2e-91";
/* the settings layer of a fresh profile: 3000 m AMSL */
constexpr const char *P = "vertical_wind_3000amsl";

/** Holds the server's answers while closed. */
class Gate {
  std::mutex mutex;
  std::condition_variable cond;
  bool closed = false;

public:
  void Close() {
    const std::lock_guard lock{mutex};
    closed = true;
  }

  void Open() {
    {
      const std::lock_guard lock{mutex};
      closed = false;
    }
    cond.notify_all();
  }

  void Pass() {
    std::unique_lock lock{mutex};
    cond.wait_for(lock, 60s, [this]{ return !closed; });
  }
};

void
XCThermPage(E2E::Program &program, int layer, int time)
{
  program.Profile("Page0Layout", "1");
  program.Profile("Page0InfoBoxMode", "0");
  program.Profile("Page0InfoBoxPanel", "0");
  program.Profile("Page0Main", "0");
  program.Profile("Page0Bottom", "2");
  program.Profile("Page0Overlay", "3");
  program.Profile("Page0XCThermLayer", std::to_string(layer));
  program.Profile("Page0XCThermTime", std::to_string(time));
}

/** The XC Therm model of the bar under the map; UI thread only. */
XCTherm::XCThermControlsModel *
BarModel()
{
  auto *main = GetMainWindow();
  auto *bar = main != nullptr
    ? dynamic_cast<WeatherMapOverlay::ControlsWidget *>(main->GetBottomWidget())
    : nullptr;
  auto *model = bar != nullptr
    ? dynamic_cast<WeatherMapOverlay::XcthermControlsModel *>(&bar->GetModel())
    : nullptr;
  return model != nullptr ? &model->GetModel() : nullptr;
}

XCThermWidget *
TopTab()
{
  auto *d = TopDialog();
  return d != nullptr ? dynamic_cast<XCThermWidget *>(&d->GetWidget())
                      : nullptr;
}

std::string
CaptionOf(const Button *b)
{
  return b != nullptr
    ? std::string{static_cast<const TextButtonRenderer &>(b->GetRenderer()).GetCaption()}
    : std::string{};
}

} // namespace

TEST(ProgramXCThermControls, TheConfigurationPageSavesTheAccount)
{
  E2E::Program program;
  ASSERT_TRUE(program.Start()) << program.Log();

  program.Post([] { InputEvents::FindEventHandler("Setup")("System"); });
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    return TopCaption(program) == "Configuration";
  })) << program.Log();

  program.OnUI([] {
    auto &pager = static_cast<ArrowPagerWidget &>(TopDialog()->GetWidget());
    pager.SetCurrent(FindConfigurationPage(CreateXCThermConfigPanel) + 1, true);
  });
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    return TopCaption(program) == "Weather > XC Therm";
  })) << TopCaption(program);

  program.OnUI([] {
    auto &pager = static_cast<ArrowPagerWidget &>(TopDialog()->GetWidget());
    Widget *w = &pager.GetWidget(FindConfigurationPage(CreateXCThermConfigPanel) + 1);
    if (auto *scroll = dynamic_cast<VScrollWidget *>(w))
      w = &scroll->GetWidget();
    auto *panel = dynamic_cast<XCThermConfigPanel *>(w);
    ASSERT_NE(panel, nullptr);
    static_cast<DataFieldString &>(panel->GetDataField(XCThermConfigPanel::EMAIL))
      .ModifyValue("pilot@example.org");
    static_cast<DataFieldString &>(panel->GetDataField(XCThermConfigPanel::PASSWORD))
      .ModifyValue(PASSWORD);
    static_cast<DataFieldEnum &>(panel->GetDataField(XCThermConfigPanel::REGION))
      .ModifyValue(1u);
  });

  /* "Back" to the menu, then "Close" saves */
  auto click_close = [&] {
    PixelPoint p;
    program.OnUI([&] {
      auto &pager = static_cast<ArrowPagerWidget &>(TopDialog()->GetWidget());
      p = E2E::CentreOf(pager.GetCloseButton());
    });
    program.Click(p);
  };
  click_close();
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    return TopCaption(program) == "Configuration";
  }));
  click_close();
  ASSERT_TRUE(E2E::Program::WaitFor([&] { return TopCaption(program).empty(); }));

  XCThermSettings s;
  program.OnUI([&] { s = GetComputerSettings().weather.xctherm; });
  EXPECT_STREQ(s.email.c_str(), "pilot@example.org");
  EXPECT_STREQ(s.password.c_str(), PASSWORD);
  EXPECT_EQ(s.model, 1u);

  /* the profile file holds a reference; the store holds the password */
  std::map<std::string, std::string> profile;
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    profile = E2E::ReadProfile(program.DataPath() + "/profiles/default.prf");
    return profile.contains("XCThermPassword");
  })) << program.Log();
  EXPECT_EQ(profile["XCThermEmail"], "pilot@example.org");
  EXPECT_EQ(profile["XCThermModel"], "1");
  EXPECT_TRUE(CredentialStore::IsReference(profile["XCThermPassword"]));
  EXPECT_EQ(profile["XCThermPassword"].find(PASSWORD), std::string::npos);

  /* the tab behind the credential gate now counts as logged in */
  bool has = false;
  program.OnUI([&] {
    const auto *tab = WeatherMapOverlay::FindDialogTab(WeatherOverlayKind::XCTHERM);
    has = tab != nullptr && tab->name == "xctherm" && tab->has_credentials();
  });
  EXPECT_TRUE(has);

  EXPECT_EQ(program.Stop(), 0) << program.Log();
  EXPECT_EQ(program.Log().find(PASSWORD), std::string::npos);
}

TEST(ProgramXCThermControls, TheControlsBarFollowsTheAltitudeAndStepsByHand)
{
  /* an index with every layer of "icon-ch"; no account, so nothing is
     downloaded */
  FakeHttpServer tiles;
  std::string index = "{\"parameters\":{";
  const auto layers = XCTherm::GetModel(0).layers;
  for (std::size_t i = 0; i < layers.size(); ++i)
    index += fmt::format("{}\"{}\":{{\"slots\":[{{\"run\":\"2026-06-01T06:00:00Z\",\"steps\":{{\"min\":0,\"max\":48}}}}]}}",
                         i > 0 ? "," : "", layers[i].parameter);
  index += "}}";
  tiles.Route("/forecast/icon-ch/index.json", FakeHttpServer::Response{.body = index});

  E2E::Program program;
  program.ProfileUtc();
  program.Profile("XCThermAutoSwitch", "1");
  program.Profile("XCThermTileServer", tiles.Url(""));
  /* layer and hour automatic */
  XCThermPage(program, -1, -1);
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();
  ASSERT_TRUE(tiles.WaitForRequests(1, 30s)) << program.Log();

  auto model = [&](auto f) {
    bool result = false;
    program.OnUI([&] {
      if (auto *m = BarModel())
        result = f(*m);
    });
    return result;
  };

  /* 4600 m at 13:44 UTC: the 5000 m layer once the band held 20 s, the
     hour 13 */
  auto feed = [&](unsigned seconds) {
    const E2E::IgcFix fix{.time = 13 * 3600 + 44 * 60 + seconds,
                          .latitude = 46.5, .longitude = 8.0,
                          .pressure_altitude = 4600, .gps_altitude = 4600,
                          .valid = true};
    for (const auto &sentence : E2E::FixSentences(fix, nullptr, "010626"))
      ASSERT_TRUE(program.SendNMEA(sentence));
  };
  feed(0);
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    return model([](auto &m) {
      return m.GetHour() == 13 && m.GetAutoSwitch().GetCandidate() >= 0;
    });
  })) << program.Log();
  EXPECT_TRUE(model([](auto &m) { return m.GetLayer() == 2; }));

  feed(10);
  feed(21);
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    return model([](auto &m) { return m.GetLayer() == 4; });
  })) << program.Log();
  std::string label;
  program.OnUI([&] {
    char buffer[64];
    BarModel()->FormatLayerLabel(buffer);
    label = buffer;
  });
  EXPECT_EQ(label, "AUTO: Vertical wind 5000 m AMSL  [no data]");

  /* "RIGHT" in the "weather" mode: the next hour, chosen by hand */
  program.OnUI([]{ InputEvents::FindEventHandler("Mode")("weather"); });
  program.Key(SDLK_RIGHT);
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    bool done = false;
    program.OnUI([&] {
      done = BarModel() != nullptr && BarModel()->GetHour() == 14 &&
        GetUISettings().pages.pages[0].xctherm_time == 14;
    });
    return done;
  })) << program.Log();

  /* "UP": the next altitude layer, fixed on the page */
  program.Key(SDLK_UP);
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    bool done = false;
    program.OnUI([&] {
      auto *m = BarModel();
      if (m == nullptr)
        return;
      char buffer[64];
      m->FormatLayerLabel(buffer);
      label = buffer;
      done = m->GetLayer() == 5 && m->IsLayerFixed() &&
        GetUISettings().pages.pages[0].xctherm_layer == 5;
    });
    return done;
  })) << label << "\n" << program.Log();
  EXPECT_EQ(label, "Vertical wind 6000 m AMSL  [no data]");

  /* the page title names the layer */
  std::string title;
  program.OnUI([&] {
    WeatherMapOverlay::AppendWeatherOverlayTitle(GetUISettings().pages.pages[0],
                                                title);
  });
  EXPECT_EQ(title, ", XC Therm Vertical wind 6000 m AMSL");

  /* the stepped layer stays while the band does */
  feed(40);
  feed(70);
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    bool seen = false;
    program.OnUI([&] {
      const auto *bb = WeatherMapOverlay::get_ui_blackboard();
      seen = bb != nullptr && bb->Basic().time >= 13 * 3600 + 45 * 60 + 10;
    });
    return seen;
  }));
  EXPECT_TRUE(model([](auto &m) { return m.GetLayer() == 5 && m.IsLayerFixed(); }));

  EXPECT_EQ(program.Stop(), 0) << program.Log();
}

TEST(ProgramXCThermControls, TheTabsUpdateStartsADownloadAndStopCancelsIt)
{
  Gate gate;
  gate.Close();

  FakeHttpServer account, tiles;
  account.Route("/api/accounts/authenticate", FakeHttpServer::Response{
    .body = std::string{"{\"jwtToken\":\""} + TOKEN + "\"}"});
  tiles.Route("/forecast/icon-ch/index.json", FakeHttpServer::Response{
    .body = std::string{"{\"parameters\":{\""} + P +
      "\":{\"slots\":[{\"run\":\"2026-06-01T06:00:00Z\",\"steps\":{\"min\":0,\"max\":48}}]}}}"});
  for (int step = 0; step <= 48; ++step)
    tiles.Route(fmt::format("/forecast/icon-ch/20260601/06/{:03}/{}.geojson",
                            step, P),
                [&gate](const FakeHttpServer::Request &) {
                  gate.Pass();
                  return FakeHttpServer::Response{.body = "{}"};
                });

  E2E::Program program;
  program.Profile("XCThermEmail", "pilot@example.org");
  program.Profile("XCThermPassword", PASSWORD);
  program.Profile("XCThermAccountServer", account.Url(""));
  program.Profile("XCThermTileServer", tiles.Url(""));
  ASSERT_TRUE(program.Start()) << program.Log();

  /* the weather dialog's "xctherm" tab, as the dialog makes it */
  ASSERT_TRUE(program.Post([] {
    const auto *tab = WeatherMapOverlay::FindDialogTab(WeatherOverlayKind::XCTHERM);
    if (tab == nullptr)
      return;
    WidgetDialog dialog(WidgetDialog::Full{}, *UIGlobals::GetMainWindow(),
                        UIGlobals::GetDialogLook(), tab->caption,
                        tab->create());
    dialog.AddButton("Close", 2);
    dialog.ShowModal();
  }));
  ASSERT_TRUE(E2E::Program::WaitFor([&] { return TopCaption(program) == "XC Therm"; }))
    << program.Log();

  /* a fresh start has no span: the row's "1 hour" is what Update
     fetches, the hour before, the present hour and the next */
  std::string layer, span;
  unsigned settings_span = 0;
  program.OnUI([&] {
    auto *w = TopTab();
    ASSERT_NE(w, nullptr);
    layer = w->GetDataField(XCThermWidget::LAYER).GetAsString();
    span = w->GetDataField(XCThermWidget::SPAN).GetAsString();
    settings_span = GetComputerSettings().weather.xctherm.span;
  });
  EXPECT_EQ(layer, "Vertical wind 3000 m AMSL");
  EXPECT_EQ(span, "1 hour");
  EXPECT_EQ(settings_span, 1u);

  E2E::ClickRowButton(program, "Update");
  ASSERT_TRUE(tiles.WaitForRequests(2, 30s)) << program.Log();

  std::string status, caption;
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    program.OnUI([&] {
      auto *w = TopTab();
      status = w != nullptr ? w->FormatStatus() : "";
      caption = w != nullptr ? CaptionOf(w->GetUpdateButton()) : "";
    });
    return status.starts_with("Slot 1/3");
  })) << status;
  EXPECT_EQ(caption, "Stop");

  bool enabled = true;
  program.OnUI([&] { enabled = TopTab()->GetRow(XCThermWidget::SPAN).window->IsEnabled(); });
  EXPECT_FALSE(enabled);

  /* "Stop": the held slot is dropped and no other is asked for */
  E2E::ClickRowButton(program, "Stop");
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    bool cancelled = false;
    program.OnUI([&] {
      auto *w = TopTab();
      cancelled = w != nullptr && w->GetJob() != nullptr &&
        w->GetJob()->cancelled.load();
    });
    return cancelled;
  }));
  gate.Open();

  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    program.OnUI([&] {
      auto *w = TopTab();
      status = w != nullptr ? w->FormatStatus() : "";
      caption = w != nullptr ? CaptionOf(w->GetUpdateButton()) : "";
    });
    return status == "Cancelled";
  }, 30s)) << status << "\n" << program.Log();
  EXPECT_EQ(caption, "Update");

  unsigned slices = 0;
  for (const auto &r : tiles.GetRequests())
    slices += r.target.ends_with(".geojson");
  EXPECT_EQ(slices, 1u);

  /* the password went only to the account host, the token only to the
     tiles; the log has neither */
  for (const auto &r : account.GetRequests())
    EXPECT_EQ(r.target, "/api/accounts/authenticate");
  for (const auto &r : tiles.GetRequests()) {
    EXPECT_EQ(r.body.find(PASSWORD), std::string::npos);
    if (r.target.ends_with(".geojson")) {
      EXPECT_EQ(r.Header("Authorization"), std::string{"Bearer "} + TOKEN);
    }
  }

  program.Key(SDLK_ESCAPE);
  EXPECT_EQ(program.Stop(), 0) << program.Log();
  const std::string log = program.Log();
  EXPECT_EQ(log.find(PASSWORD), std::string::npos);
  EXPECT_EQ(log.find(TOKEN), std::string::npos);
}
