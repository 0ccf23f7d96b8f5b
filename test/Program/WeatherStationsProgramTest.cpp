#include "support/FakeHttpServer.hpp"
#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "Dialogs/Map/MapItemListDialog.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/DataField/Number.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Forms/Dialog/ButtonPanelWidget.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Widget/TabWidget.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/UIGlobals.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "MovingMap/MapItemList.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Shell/MainWindow.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"
#include "Weather/NOAA/NOAAListWidget.hpp"
#include "Weather/NOAA/NOAAMap.hpp"
#include "Weather/NOAA/NOAAStore.hpp"

#include <SDL_keycode.h>
#include <fmt/format.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <set>
#include <vector>
#include <string>

using namespace std::chrono_literals;
using Response = FakeHttpServer::Response;

namespace {

using E2E::TopDialog;
using E2E::TopCaption;

const GeoPoint FRANKFURT = GeoPoint::FromDegrees(8 + 35 / 60., 50 + 2 / 60.);
const GeoPoint MUNICH = GeoPoint::FromDegrees(11 + 47 / 60., 48 + 21 / 60.);

std::string
MetarFile(const char *header, const char *code_line, const BrokenDateTime &t)
{
  return fmt::format("{}\nDec 19, 2026 - 11:50 AM EST / {:04}.{:02}.{:02} {:02}{:02} UTC\n"
                     "Temperature: 28 F (-2 C)\nob: {}\ncycle: 17\n",
                     header, t.year, t.month, t.day, t.hour, t.minute,
                     code_line);
}

std::string
TafFile(const char *text, const BrokenDateTime &t)
{
  return fmt::format("{:04}/{:02}/{:02} {:02}:{:02}\n{}\n", t.year, t.month,
                     t.day, t.hour, t.minute, text);
}

bool
WaitForCaption(E2E::Program &program, std::string_view prefix)
{
  return E2E::Program::WaitFor([&]{
    return TopCaption(program).starts_with(prefix);
  }, 20s);
}

void
Close(E2E::Program &program)
{
  program.Key(SDLK_ESCAPE);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); },
                                    10s));
}

/** The "METAR and TAF" tab: the weather dialog's current tab (UI
    thread). */
ButtonPanelWidget *
StationTab()
{
  WidgetDialog *d = TopDialog();
  if (d == nullptr)
    return nullptr;
  Widget *w = &d->GetWidget();
  if (auto *tabs = dynamic_cast<TabWidget *>(w))
    w = &tabs->GetWidget(tabs->GetCurrentIndex());
  return dynamic_cast<ButtonPanelWidget *>(w);
}

/** The button of the tab's own panel (UI thread). */
Button *
FindTabButton(const char *caption)
{
  ButtonPanelWidget *panel = StationTab();
  if (panel == nullptr)
    return nullptr;
  ButtonPanel &buttons = panel->GetButtonPanel();
  for (unsigned i = 0; i < buttons.GetCount(); ++i) {
    Button &b = buttons.GetButton(i);
    const auto *text = dynamic_cast<const TextButtonRenderer *>(&b.GetRenderer());
    if (text != nullptr && text->GetCaption() == caption)
      return &b;
  }
  return nullptr;
}

/** The weather dialog on its "list" tab, as the "Weather" event opens it. */
void
OpenStationTab(E2E::Program &program)
{
  program.Post([]{ InputEvents::FindEventHandler("Weather")("list"); });
  ASSERT_TRUE(WaitForCaption(program, "Weather: METAR and TAF"))
    << TopCaption(program);
}

void
Put16(std::string &s, unsigned v)
{
  s += char(v & 0xff);
  s += char((v >> 8) & 0xff);
}

/** A KMZ whose one entry is deflated. */
std::string
MakeKMZ(const std::string &kml)
{
  std::string data(compressBound(uLong(kml.size())) + 64, 0);
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  z.next_in = (Bytef *)kml.data();
  z.avail_in = uInt(kml.size());
  z.next_out = (Bytef *)data.data();
  z.avail_out = uInt(data.size());
  ::deflate(&z, Z_FINISH);
  data.resize(z.total_out);
  deflateEnd(&z);

  std::string zip = "PK\x03\x04";
  Put16(zip, 20);
  Put16(zip, 0);
  Put16(zip, 8);
  for (int i = 0; i < 8; ++i)
    Put16(zip, 0);
  Put16(zip, 5);
  Put16(zip, 0);
  zip += "a.kml";
  zip += data;
  return zip;
}

} // namespace

/* The stations of "WeatherStations" come from the loop-back NOAA server
   through the tab's "Update", show in its list and on the map under a
   tap at their positions; the twentieth station disables "Add". */
TEST(ProgramWeatherStations, UpdateListsThemAndTheMapShowsThem)
{
  const BrokenDateTime now = BrokenDateTime::NowUTC();
  FakeHttpServer noaa;
  noaa.Route("/data/observations/metar/decoded/EDDF.TXT",
             {.body = MetarFile("Frankfurt / M-Flughafen, Germany (EDDF) 50-02N 008-35E 111M",
                                "EDDF 191650Z 27015KT 9999 M02/M05 Q1013", now)});
  noaa.Route("/data/forecasts/taf/stations/EDDF.TXT",
             {.body = TafFile("TAF EDDF 191700Z 1918/2024 27012KT", now)});
  noaa.Route("/data/observations/metar/decoded/EDDM.TXT",
             {.body = MetarFile("Muenchen, Germany (EDDM) 48-21N 011-47E 446M",
                                "EDDM 191650Z VRB03KT CAVOK 05/01 Q1020", now)});
  noaa.Route("/data/forecasts/taf/stations/EDDM.TXT",
             {.body = TafFile("TAF EDDM 191700Z 1918/2024 VRB02KT", now)});

  E2E::Program program;
  program.ProfileUtc();
  program.Profile("WeatherStations", "EDDM,EDDF,");
  program.Profile("NOAAServerUrl", noaa.Url(""));
  ASSERT_TRUE(program.Start()) << program.Log();

  unsigned loaded = 0;
  program.OnUI([&]{
    if (NOAAStore *store = GetNOAAStore())
      loaded = store->Count();
  });
  EXPECT_EQ(loaded, 2u);

  OpenStationTab(program);
  Button *update = nullptr;
  program.OnUI([&]{ update = FindTabButton("Update"); });
  ASSERT_NE(update, nullptr);
  program.Post([update]{ update->Click(); });

  /* both reports arrive and the list shows them, sorted by code */
  auto updated = [&]{
    bool done = false;
    program.OnUI([&]{
      NOAAStore *store = GetNOAAStore();
      WidgetDialog *top = TopDialog();
      done = store != nullptr && top != nullptr &&
        std::string_view(top->GetCaption()).starts_with("Weather: METAR") &&
        store->FindCode("EDDF")->parsed_metar_available &&
        store->FindCode("EDDM")->parsed_metar_available &&
        store->FindCode("EDDM")->taf_available;
    });
    return done;
  };
  ASSERT_TRUE(E2E::Program::WaitFor(updated, 30s)) << program.Log();
  EXPECT_EQ(noaa.CountRequests(), 4u);

  unsigned rows = 0;
  std::string first_name;
  program.OnUI([&]{
    auto &panel = *StationTab();
    rows = static_cast<ListWidget &>(panel.GetWidget()).GetList().GetLength();
    first_name = GetNOAAStore()->FindCode("EDDF")->parsed_metar.name;
  });
  EXPECT_EQ(rows, 2u);
  EXPECT_EQ(first_name, "Frankfurt / M-Flughafen, Germany");
  Close(program);

  /* a tap at each station lists it on the map */
  for (const auto &[code, where] : {std::pair{"EDDF", FRANKFURT},
                                    std::pair{"EDDM", MUNICH}}) {
    SCOPED_TRACE(code);
    program.Post([where]{
      GetMainWindow()->GetMap()->ShowMapItems(where, false, false);
    });
    ASSERT_TRUE(WaitForCaption(program, "Map elements at this location"))
      << program.Log();
    std::set<std::string> stations;
    unsigned row = 0;
    program.OnUI([&]{
      if (const MapItemList *list = GetMapItemListDialogItems(*TopDialog()))
        for (unsigned i = 0; i < list->size(); ++i)
          if ((*list)[i].type == MapItem::WEATHER) {
            stations.insert(static_cast<const WeatherStationMapItem &>((*list)[i]).station->code);
            row = i;
          }
    });
    EXPECT_EQ(stations, std::set<std::string>{code});

    /* its details: the station's name and code in the caption */
    program.OnUI([&]{
      static_cast<ListWidget &>(TopDialog()->GetWidget()).GetList()
        .SetCursorIndex(row);
    });
    E2E::ClickButton(program, "Details");
    ASSERT_TRUE(WaitForCaption(program, std::string("METAR and TAF: ") +
                               (code == std::string("EDDF")
                                ? "Frankfurt / M-Flughafen, Germany (EDDF)"
                                : "Muenchen, Germany (EDDM)")))
      << TopCaption(program);
    program.Key(SDLK_ESCAPE);
    ASSERT_TRUE(WaitForCaption(program, "Map elements at this location"));
    Close(program);
  }

  /* the station stage draws the icon at Frankfurt's pixel: the box
     around it differs from the same frame without the stations */
  auto read_box = [&](bool with_stations) {
    PixelPoint centre{-100, -100};
    program.OnUI([&]{
      GlueMapWindow *map = GetMainWindow()->GetMap();
      map->SetNOAAStore(with_stations ? GetNOAAStore() : nullptr);
      map->SetLocation(FRANKFURT);
      map->FullRedraw();
    });
    PixelSize size;
    std::vector<std::uint8_t> rgb;
    for (int i = 0; i < 3; ++i) {
      program.OnUI([&]{
        GlueMapWindow *map = GetMainWindow()->GetMap();
        centre = map->GetRenderProjection().GeoToScreen(FRANKFURT) +
          map->GetTopLeft();
      });
      rgb = program.ReadFrame(size);
    }
    std::vector<std::uint8_t> box;
    for (int y = centre.y - 6; y <= centre.y + 6; ++y)
      for (int x = centre.x - 6; x <= centre.x + 6; ++x)
        if (x >= 0 && y >= 0 && unsigned(x) < size.width &&
            unsigned(y) < size.height)
          for (int c = 0; c < 3; ++c)
            box.push_back(rgb[(std::size_t(y) * size.width + x) * 3 + c]);
    return box;
  };
  const auto without = read_box(false);
  const auto with = read_box(true);
  ASSERT_FALSE(with.empty());
  EXPECT_NE(with, without);
  /* and that is the icon, not a frame that changes anyway */
  EXPECT_EQ(read_box(false), without);

  /* the list is kept in the profile; "Add" stops at 20 stations */
  program.OnUI([]{
    NOAAStore &store = *GetNOAAStore();
    for (unsigned i = store.Count(); i < 19; ++i)
      store.AddStation(fmt::format("K{:03}", i).c_str());
    store.SaveToProfile();
  });
  OpenStationTab(program);
  bool add_enabled = false;
  program.OnUI([&]{ add_enabled = FindTabButton("Add")->IsEnabled(); });
  EXPECT_TRUE(add_enabled);
  Close(program);

  std::string stored;
  program.OnUI([&]{
    GetNOAAStore()->AddStation("KLAX");
    GetNOAAStore()->SaveToProfile();
    stored = Profile::Get("WeatherStations", "");
  });
  EXPECT_TRUE(stored.starts_with("EDDM,EDDF,K002,")) << stored;
  EXPECT_TRUE(stored.ends_with(",K018,KLAX,")) << stored;
  OpenStationTab(program);
  program.OnUI([&]{ add_enabled = FindTabButton("Add")->IsEnabled(); });
  EXPECT_FALSE(add_enabled);

  /* "Remove" on the first row (EDDF, the list is sorted) asks, then the
     station leaves the store and the profile, and "Add" is back */
  E2E::MessageBoxes boxes;
  boxes.Install(program);
  Button *remove = nullptr;
  program.OnUI([&]{ remove = FindTabButton("Remove"); });
  ASSERT_NE(remove, nullptr);
  program.Post([remove]{ remove->Click(); });
  ASSERT_TRUE(boxes.WaitFor("Remove: Do you want to remove station EDDF?"))
    << boxes.All();
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    bool gone = false;
    program.OnUI([&]{
      gone = GetNOAAStore()->FindCode("EDDF") == nullptr &&
        FindTabButton("Add")->IsEnabled();
      stored = Profile::Get("WeatherStations", "");
    });
    return gone;
  }, 10s));
  EXPECT_TRUE(stored.starts_with("EDDM,K002,")) << stored;
  Close(program);
  program.OnUI([&]{ boxes.hook.reset(); });
}

/* With "Max. temp. from forecast" on, the flight setup fills its
   maximum temperature from the loop-back DWD servers once a day: a
   failed fetch stores nothing and is tried again at the next opening;
   after a good one the stored value comes without a download. */
TEST(ProgramWeatherStations, MosmixFillsTheMaximumTemperatureOncePerDay)
{
  const BrokenDateTime now = BrokenDateTime::NowUTC();
  FakeHttpServer dwd;
  const char *catalogue =
    "/DE/leistungen/opendata/help/stationen/mosmix_stationskatalog.cfg";
  /* at first the catalogue is not there */
  dwd.Route(catalogue, Response{.status = 404, .body = "gone"});
  dwd.Route("/weather/local_forecasts/mos/MOSMIX_L/single_stations/10637/kml/MOSMIX_L_LATEST_10637.kmz",
            {.body = MakeKMZ(fmt::format(
               "<kml><dwd:ForecastTimeSteps>"
               "<dwd:TimeStep>{:04}-{:02}-{:02}T15:00:00.000Z</dwd:TimeStep>"
               "<dwd:TimeStep>{:04}-{:02}-{:02}T18:00:00.000Z</dwd:TimeStep>"
               "</dwd:ForecastTimeSteps>"
               "<dwd:Forecast dwd:elementName=\"TX\"><dwd:value> - 295.35</dwd:value>"
               "</dwd:Forecast></kml>",
               now.year, now.month, now.day, now.year, now.month, now.day))});

  E2E::Program program;
  program.ProfileUtc();
  program.Profile("MosmixForecastTemperature", "1");
  program.Profile("DwdWebServerUrl", dwd.Url(""));
  program.Profile("DwdOpenDataUrl", dwd.Url(""));
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();

  const E2E::IgcFix fix{11 * 3600, 50.1, 8.6, 300, 300, true};
  for (const auto &s : E2E::FixSentences(fix, nullptr, "191226"))
    ASSERT_TRUE(program.SendNMEA(s));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    bool valid = false;
    program.OnUI([&]{ valid = GetUIBlackboard().Basic().location_available.IsValid(); });
    return valid;
  })) << program.Log();

  auto open = [&]{
    program.Post([]{ InputEvents::FindEventHandler("Setup")("Basic"); });
    ASSERT_TRUE(WaitForCaption(program, "Flight Setup")) << program.Log();
  };
  /* the Max. temp. row: value in °C, enabled */
  auto row = [&]{
    std::pair<double, bool> r{0, true};
    program.OnUI([&]{
      if (WidgetDialog *d = TopDialog()) {
        auto &form = static_cast<RowFormWidget &>(d->GetWidget());
        r.first = static_cast<DataFieldFloat &>(form.GetDataField(7)).GetValue();
        r.second = form.GetControl(7).IsEnabled();
      }
    });
    return r;
  };

  std::string last_fetch;
  auto read_last_fetch = [&]{
    program.OnUI([&]{ last_fetch = Profile::Get("MosmixLastFetch", ""); });
    return last_fetch;
  };

  /* a failed fetch is logged, stores nothing and leaves the row as it
     was */
  open();
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return program.Log().find("MOSMIX forecast temperature: ") !=
      std::string::npos;
  }, 30s)) << program.Log();
  EXPECT_TRUE(row().second);
  EXPECT_EQ(read_last_fetch(), "");
  Close(program);

  /* the next opening tries again */
  dwd.Route(catalogue, Response{.body =
      "ID    ICAO NAME                 LAT    LON     ELEV\n"
      "10637 EDDF FRANKFURT/MAIN      50.03    8.32   112\n"
      "10865 EDDM MUENCHEN            48.21   11.49   446\n"});
  const auto failed_requests = dwd.CountRequests();
  open();
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return !row().second; }, 30s))
    << program.Log();
  EXPECT_NEAR(row().first, 22.2, 0.01);
  const auto fetched = dwd.CountRequests();
  EXPECT_EQ(fetched, failed_requests + 2);
  EXPECT_EQ(read_last_fetch(), fmt::format("{:04}{:02}{:02}", now.year, now.month,
                                    now.day));
  Close(program);

  open();
  EXPECT_FALSE(row().second);
  EXPECT_NEAR(row().first, 22.2, 0.01);
  EXPECT_EQ(dwd.CountRequests(), fetched);
  Close(program);
}
