#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "support/FakeFtpServer.hpp"
#include "support/FakeHttpServer.hpp"
#include "Weather/PCMet/VerticalWindTiff.hpp"
#include "Dialogs/Config/ConfigurationDialog.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/MoreData.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Controls/Button.hpp"
#include "Toolkit/Controls/SymbolButtonRenderer.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/Scroll/VScrollWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/ArrowPagerWidget.hpp"
#include "Forms/Widget/TwoWidgets.hpp"
#include "Forms/Progress/JobDialog.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "MovingMap/Overlay/MapOverlayBitmap.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Weather/PCMet/ConfigPanel.hpp"
#include "Weather/PCMet/ImageWidget.hpp"
#include "Weather/PCMet/Images.hpp"
#include "Weather/PCMet/Overlays.hpp"
#include "Weather/PCMet/PCMetWidgets.hpp"
#include "Weather/Radar/Composite.hpp"
#include "NetClient/Curl/Global.hpp"
#include "Foundation/OS/PluggableOperationEnvironment.hpp"
#include "Foundation/OS/Translation.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

/* Frankfurt, inside the German radar picture */
constexpr double kLatitude = 50.03, kLongitude = 8.57;

void
SendFix(E2E::Program &program)
{
  const E2E::IgcFix fix{.time = 12 * 3600, .latitude = kLatitude,
                        .longitude = kLongitude, .pressure_altitude = 1500,
                        .gps_altitude = 1500, .valid = true};
  for (const auto &sentence : E2E::FixSentences(fix, nullptr, "010626"))
    ASSERT_TRUE(program.SendNMEA(sentence));
}

bool
HasLocation(E2E::Program &program)
{
  bool valid = false;
  program.OnUI([&]{
    valid = GetUIBlackboard().Basic().location_available.IsValid();
  });
  return valid;
}

} // namespace

/* The "Flugwetter" lists: a failure is shown; the German radar picture
   is fetched with the login and opens with the aircraft marked at its
   place; the log holds no password. */
TEST(ProgramPCMet, APictureOpensWithTheAircraftMark)
{
  FakeHttpServer server;
  std::vector<std::uint8_t> rgba(600 * 750 * 4, 0x80);
  server.Route("/fw/bilder/rad/index.htm", [](const FakeHttpServer::Request &r) {
    if (r.Header("Authorization") != "Basic cGlsb3Q6Z2VoZWlt")
      return FakeHttpServer::Response{
        .status = 401, .headers = {{"WWW-Authenticate", "Basic realm=\"pc_met\""}}};
    return FakeHttpServer::Response{
      .body = R"(<img name="bild" src="/fw/bilder/rad/rx_1200.png">)"};
  });
  server.Route("/fw/bilder/rad/rx_1200.png",
               FakeHttpServer::Response{.body = OPERA::EncodePNG(rgba, 600, 750)});

  E2E::Program program;
  program.Profile("PCMetUrl", server.Url(""));
  program.Profile("PCMetUsername", "pilot");
  program.Profile("PCMetPassword", "geheim");
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();
  SendFix(program);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return HasLocation(program); }, 30s));

  /* the tab as the weather dialog shows it, then "RADAR", "Deutschland" */
  program.Post([]{
    WidgetDialog dialog(WidgetDialog::Auto{}, *UIGlobals::GetMainWindow(),
                        UIGlobals::GetDialogLook(), "Flugwetter tab",
                        CreatePCMetTabWidget());
    dialog.AddButton("Close", 1);
    dialog.ShowModal();
  });
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return E2E::TopCaption(program) == "Flugwetter tab";
  })) << E2E::TopCaption(program);

  bool credentials = false;
  program.OnUI([&]{ credentials = HasPCMetCredentials(); });
  EXPECT_TRUE(credentials);
  auto select_type = [&](unsigned type){
    program.OnUI([type]{
      auto &two = static_cast<TwoWidgets &>(E2E::TopDialog()->GetWidget());
      static_cast<ListWidget &>(two.GetFirst()).GetList().SetCursorIndex(type);
    });
  };
  auto activate_area = [&]{
    program.Post([]{
      auto &two = static_cast<TwoWidgets &>(E2E::TopDialog()->GetWidget());
      static_cast<ListWidget &>(two.GetSecond()).GetList().ActivateItem();
    });
  };

  /* "SAT RAD BLITZ" is not at the fake: the error is shown */
  E2E::MessageBoxes boxes;
  boxes.Install(program);
  select_type(2);
  activate_area();
  ASSERT_TRUE(boxes.WaitFor("Flugwetter: ")) << boxes.All();
  EXPECT_NE(boxes.All().find("404"), std::string::npos) << boxes.All();
  EXPECT_EQ(E2E::TopCaption(program), "Flugwetter tab");

  select_type(1);
  program.OnUI([&]{
    auto &two = static_cast<TwoWidgets &>(E2E::TopDialog()->GetWidget());
    auto &areas = static_cast<ListWidget &>(two.GetSecond());
    EXPECT_EQ(areas.GetList().GetLength(), 6u);
  });
  activate_area();

  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return E2E::TopCaption(program) == "Flugwetter";
  }, 30s)) << E2E::TopCaption(program) << "\n" << program.Log();

  /* the mark is drawn at the projected place */
  PCMetMarkerState marker;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{
      if (auto *w = dynamic_cast<PCMetImageWidget *>(&E2E::TopDialog()->GetWidget()))
        marker = w->GetMarker();
    });
    return marker.shown;
  }, 30s));
  const auto *rx = PCMet::FindGeoreference("rad/index.htm", "rx");
  const auto p = rx->Project(GeoPoint{Angle::Degrees(kLongitude),
                                      Angle::Degrees(kLatitude)});
  EXPECT_EQ(marker.x, int(std::round(p.x)));
  EXPECT_EQ(marker.y, int(std::round(p.y)));

  /* "+" zooms in (a symbol button: E2E::ClickButton() reads text
     buttons only) */
  double zoom = 0;
  program.Post([]{
    auto &panel = E2E::TopDialog()->GetButtonPanel();
    for (unsigned i = 0; i < panel.GetCount(); ++i)
      if (auto *r = dynamic_cast<const SymbolButtonRenderer *>(&panel.GetButton(i).GetRenderer());
          r != nullptr && r->GetCaption() == "+")
        panel.GetButton(i).Click();
  });
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{
      if (auto *w = dynamic_cast<PCMetImageWidget *>(&E2E::TopDialog()->GetWidget()))
        zoom = w->GetZoom();
    });
    return zoom == 2;
  }));

  E2E::ClickButton(program, TranslateText("Close"));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return E2E::TopCaption(program) == "Flugwetter tab";
  }));
  E2E::ClickButton(program, "Close");
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return E2E::TopCaption(program).empty();
  }));

  EXPECT_EQ(server.CountRequests(), 4u);
  EXPECT_EQ(program.Stop(), 0);
  EXPECT_EQ(program.Log().find("geheim"), std::string::npos);
}

/* A vertical-wind forecast fetched from the FTP peer with the FTP login
   lies over the map. */
TEST(ProgramPCMet, AVerticalWindOverlayFromTheFtpPeerLiesOverTheMap)
{
  E2E::Program program;
  FakeFtpServer ftp;
  ftp.SetLogin("ftp-pilot", "ftp-geheim");
  const std::string tiff =
    PCMetTest::MakeVerticalWindTiff(program.DataPath() + "/scratch.tif");
  /* the runs of the next minutes as well, should the clock pass one */
  const auto now = BrokenDateTime::NowUTC();
  const PCMet::OverlayInfo nord2{0, 3000, 2, "Vertikal Nord 3000m +2h", nullptr};
  for (unsigned h = 0; h < 24; h += 3)
    ftp.AddFile(PCMet::MakeOverlayFileName(nord2, BrokenDateTime{now.year, now.month,
                                                                  now.day, h, 0, 0}),
                tiff);

  program.Profile("PCMetFtpUrl", ftp.Url(""));
  program.Profile("PCMetFtpUsername", "ftp-pilot");
  program.Profile("PCMetFtpPassword", "ftp-geheim");
  ASSERT_TRUE(program.Start()) << program.Log();

  bool listed = false;
  program.OnUI([&]{
    listed = PCMet::HasFtpCredentials(GetComputerSettings().weather.pcmet);
  });
  ASSERT_TRUE(listed);

  /* what the overlay list's "Use" does with a forecast entry */
  program.Post([]{
    auto list = PCMet::ListOverlays();
    PluggableOperationEnvironment env;
    PCMet::Overlay result;
    try {
      if (!ShowCoDialog(*UIGlobals::GetMainWindow(), UIGlobals::GetDialogLook(),
                        "Download",
                        PCMet::CoDownloadOverlayInto(list.front(), BrokenDateTime::NowUTC(),
                                                     GetComputerSettings().weather.pcmet,
                                                     *global_curl, env, result),
                        &env, global_curl->GetEventLoop()))
        return;
      auto overlay = std::make_unique<MapOverlayBitmap>(result.path);
      overlay->SetAlpha(0.4f);
      overlay->SetLabel(list.front().label);
      SetMapWindowOverlay(GetMainWindow()->GetMap(), std::move(overlay));
    } catch (...) {
      LogError(std::current_exception());
    }
  });

  std::string label;
  GeoBounds bounds = GeoBounds::Invalid();
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{
      auto *map = GetMainWindow()->GetMap();
      if (auto *o = dynamic_cast<const MapOverlayBitmap *>(map->GetCurrentOverlay())) {
        label = o->GetLabel();
        bounds = o->GetBounds();
      }
    });
    return !label.empty();
  }, 30s)) << program.Log();
  EXPECT_EQ(label, "Vertikal Nord 3000m +2h");
  EXPECT_NEAR(bounds.GetWest().Degrees(), 5, 1e-6);
  EXPECT_NEAR(bounds.GetNorth().Degrees(), 55.5, 1e-6);

  /* the list now offers the cached file */
  bool cached = false;
  program.OnUI([&]{ cached = !PCMet::ListOverlays().front().path.IsNull(); });
  EXPECT_TRUE(cached);

  bool pass = false;
  for (const auto &c : ftp.GetCommands())
    pass |= c == "PASS ftp-geheim";
  EXPECT_TRUE(pass);
  EXPECT_EQ(program.Stop(), 0);
  EXPECT_EQ(program.Log().find("ftp-geheim"), std::string::npos);
}

/* The "Flugwetter (pc_met)" page marks a plain-FTP login, and only that. */
TEST(ProgramPCMet, ThePlainFtpRowShowsForFtpOnly)
{
  struct Case { const char *url; bool row; };
  for (const Case c : {Case{"ftp://ftp.example.org", true},
                       Case{"ftps://ftp.example.org", false}}) {
    SCOPED_TRACE(c.url);
    E2E::Program program;
    program.Profile("PCMetFtpUrl", c.url);
    program.Profile("PCMetFtpUsername", "ftp-pilot");
    program.Profile("PCMetFtpPassword", "ftp-geheim");
    ASSERT_TRUE(program.Start()) << program.Log();

    program.Post([] { InputEvents::FindEventHandler("Setup")("System"); });
    ASSERT_TRUE(E2E::Program::WaitFor([&] {
      return E2E::TopCaption(program) == "Configuration";
    })) << E2E::TopCaption(program);

    program.OnUI([] {
      auto &pager = static_cast<ArrowPagerWidget &>(E2E::TopDialog()->GetWidget());
      pager.SetCurrent(FindConfigurationPage(CreatePCMetConfigPage) + 1, true);
    });
    ASSERT_TRUE(E2E::Program::WaitFor([&] {
      return E2E::TopCaption(program) == "Weather > Flugwetter (pc_met)";
    })) << E2E::TopCaption(program);

    std::vector<std::string> captions;
    std::string value;
    program.OnUI([&] {
      auto &pager = static_cast<ArrowPagerWidget &>(E2E::TopDialog()->GetWidget());
      Widget *w = &pager.GetWidget(FindConfigurationPage(CreatePCMetConfigPage) + 1);
      if (auto *scroll = dynamic_cast<VScrollWidget *>(w))
        w = &scroll->GetWidget();
      auto *form = dynamic_cast<RowFormWidget *>(w);
      ASSERT_NE(form, nullptr);
      for (unsigned i = 0; i < form->GetRowCount(); ++i)
        captions.emplace_back(form->GetControl(i).GetCaption());
      if (form->GetRowCount() == 4)
        value = form->GetControl(3).GetText();
    });
    if (c.row) {
      ASSERT_EQ(captions.size(), 4u);
      EXPECT_EQ(captions[3], "Vertical wind");
      EXPECT_EQ(value, "FTP login not encrypted");
    } else {
      EXPECT_EQ(captions, (std::vector<std::string>{
        "pc_met Username", "pc_met Password", "Max. temp. from forecast"}));
    }
    EXPECT_EQ(program.Stop(), 0);
    EXPECT_EQ(program.Log().find("ftp-geheim"), std::string::npos);
  }
}
