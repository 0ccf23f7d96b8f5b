#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "Dialogs/Airspace/AirspaceWarningPopups.hpp"
#include "Dialogs/Airspace/AirspaceWarningWidget.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Forms/Dialog/ButtonPanelWidget.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Widget/BasicWidgets.hpp"
#include "Foundation/Geo/GeoVector.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/OS/Path.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Geodata/Airspace/AirspaceWarningManager.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"
#include "Geodata/Airspace/ReadAirspace.hpp"
#include "TaskGlide/AircraftState.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

const std::string AIRSPACE_FILE =
  ZEPLOR_SHARED_DATA_DIR "/airspace/germany_2026_03.txt";

AircraftState
LevelAt(const GeoPoint &p, double altitude)
{
  AircraftState s;
  s.Reset();
  s.location = p;
  s.altitude = altitude;
  s.flying = true;
  return s;
}

struct Target {
  std::string name;
  GeoPoint centre;
};

/** A warned airspace holding 1000 to 1400 m at its centre, at least 3 km
    deep all round, whose west approach from 14 km to 6 km is outside. */
Target
FindTarget()
{
  Airspaces airspaces;
  NullOperationEnvironment env;
  ReadAirspaceFileWithProgress(airspaces, Path(AIRSPACE_FILE.c_str()), env);
  airspaces.Optimise();

  AirspaceWarningConfig config;
  config.SetDefaults();
  const AirspaceWarningManager manager(config, airspaces);

  std::vector<Target> candidates;
  for (const Airspace &value : airspaces.QueryAll()) {
    const auto &a = value.GetAirspace();
    if (!a.IsActive() || !manager.IsClassWarningEnabled(a))
      continue;
    const GeoPoint c = a.GetCenter();
    if (!a.Inside(LevelAt(c, 1000)) || !a.Inside(LevelAt(c, 1400)))
      continue;
    bool deep = true;
    for (double b = 0; b < 360; b += 45)
      deep = deep && a.Inside(GeoVector(3000, Angle::Degrees(b)).EndPoint(c));
    /* the aircraft is airborne well before the warning comes */
    bool clear = true;
    for (double d = 6000; d <= 14000; d += 500)
      clear = clear && !a.Inside(GeoVector(d, Angle::Degrees(270)).EndPoint(c));
    if (!deep || !clear)
      continue;
    candidates.push_back({a.GetName(), c});
  }
  std::sort(candidates.begin(), candidates.end(),
            [](const Target &a, const Target &b) { return a.name < b.name; });
  return candidates.empty() ? Target{} : candidates.front();
}

/** What the test reads of the pop-up on the UI thread. */
struct PopupState {
  bool shown = false;
  unsigned state = 0;
  std::string name, first_button;
  PixelPoint ack{0, 0};
  PixelRect rect{}, map_area{};
  PixelPoint background{0, 0};
  bool is_floating_widget = false;
};

PixelPoint
InMainWindow(const Window &w, PixelPoint p)
{
  for (const Window *i = &w; i != nullptr && i->GetParent() != nullptr;
       i = i->GetParent())
    p += i->GetTopLeft();
  return p;
}

PopupState
ReadPopup(E2E::Program &program)
{
  PopupState s;
  program.OnUI([&]{
    AirspaceWarningWidget *popup = GetAirspaceWarningPopups().GetPopup();
    if (popup == nullptr || !popup->IsDefined())
      return;
    s.shown = true;
    s.state = popup->GetState();
    s.name = popup->GetAirspace()->GetName();
    const Button &ack = popup->GetButtonPanelWidget().GetButtonPanel().GetButton(0);
    s.first_button = std::string(static_cast<const TextButtonRenderer &>(
      ack.GetRenderer()).GetCaption());
    s.ack = InMainWindow(ack, {int(ack.GetWidth()) / 2, int(ack.GetHeight()) / 2});
    const Window &text = popup->GetTextWidget().GetWindow();
    s.background = InMainWindow(text, {2, 2});
    MainWindow *main = GetMainWindow();
    s.rect = main->GetFloatingWidgetRect();
    s.map_area = main->GetMapAreaRect();
    s.is_floating_widget = true;
  });
  return s;
}

std::array<int, 3>
Pixel(E2E::Program &program, PixelPoint p)
{
  program.OnUI([]{ GetMainWindow()->Invalidate(); });
  PixelSize size;
  const auto rgb = program.ReadFrame(size);
  if (p.x < 0 || p.y < 0 || unsigned(p.x) >= size.width ||
      unsigned(p.y) >= size.height || rgb.empty())
    return {-1, -1, -1};
  const std::uint8_t *q = &rgb[(std::size_t(p.y) * size.width + p.x) * 3];
  return {q[0], q[1], q[2]};
}

bool
Near(std::array<int, 3> a, std::array<int, 3> b)
{
  for (unsigned i = 0; i < 3; ++i)
    if (std::abs(a[i] - b[i]) > 12)
      return false;
  return true;
}

/* warnings on, the German airspace file, the device connected */
void
StartWithGermanAirspace(E2E::Program &program)
{
  program.ProfileUtc();
  program.Profile("AirspaceWarn", "1");
  program.Profile("AirspaceWarnDialog", "1");
  program.AddFile(AIRSPACE_FILE, "", "germany.txt");
  program.Profile("AdditionalAirspaceFile", program.DataPath() + "/germany.txt");
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();
}

/* fixes east at 40 m/s from 14 km west of the target, each calculated
   before the next */
struct EastboundFixes {
  E2E::Program &program;
  GeoPoint location;
  double altitude = 1100;
  unsigned time = 11 * 3600;
  E2E::IgcFix storage{}, *previous = nullptr;

  EastboundFixes(E2E::Program &_program, const Target &target)
    :program(_program),
     location(GeoVector(14000, Angle::Degrees(270)).EndPoint(target.centre)) {}

  void Send() {
    E2E::IgcFix fix{time, location.latitude.Degrees(),
                    location.longitude.Degrees(), int(altitude), int(altitude),
                    true};
    const auto sentences = E2E::FixSentences(fix, previous, "180526");
    ASSERT_TRUE(program.SendNMEA(sentences[0]));
    ASSERT_TRUE(program.SendNMEA(sentences[1]));
    storage = fix;
    previous = &storage;
    ASSERT_TRUE(E2E::WaitForCalculatedTime(program, time)) << "fix at " << time << " s never calculated";
    location = GeoVector(80, Angle::Degrees(90)).EndPoint(location);
    altitude += 2;
    time += 2;
  }
};

} // namespace

/* NMEA over TCP flies east into a warned airspace of the German file: the
   yellow pop-up with "ACK" appears above the bottom area, "ACK" pressed
   on the screen removes it, and inside the airspace the red one comes. */
TEST(Program, AirspaceWarningPopupAcknowledgedThenInside)
{
  const Target target = FindTarget();
  ASSERT_FALSE(target.name.empty()) << "no airspace to fly into";

  E2E::Program program;
  ASSERT_NO_FATAL_FAILURE(StartWithGermanAirspace(program));
  EastboundFixes fixes(program, target);
  auto send_fix = [&]{ fixes.Send(); };

  /* east at 40 m/s until the pop-up shows the target */
  PopupState near;
  for (unsigned i = 0; i < 180 && !near.shown; ++i) {
    send_fix();
    if (HasFatalFailure())
      return;
    near = ReadPopup(program);
  }
  ASSERT_TRUE(near.shown) << program.Log();
  EXPECT_EQ(near.name, target.name);
  EXPECT_EQ(near.first_button, "ACK");
  EXPECT_LT(near.state, unsigned(AirspaceWarning::INSIDE));
  /* a strip at the bottom of the map area */
  EXPECT_EQ(near.rect.bottom, near.map_area.bottom);
  EXPECT_GT(near.rect.top, near.map_area.top);
  EXPECT_TRUE(Near(Pixel(program, near.background), {254, 254, 50}))
    << Pixel(program, near.background)[0] << "," << Pixel(program, near.background)[1];

  /* "ACK" on the screen */
  program.Click(near.ack);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return !ReadPopup(program).shown; }, 10s))
    << program.Log();

  /* inside: the airspace warns again, in red */
  PopupState inside;
  for (unsigned i = 0; i < 75 && !(inside.shown && inside.state == 4); ++i) {
    send_fix();
    if (HasFatalFailure())
      return;
    inside = ReadPopup(program);
  }
  ASSERT_TRUE(inside.shown) << program.Log();
  EXPECT_EQ(inside.state, unsigned(AirspaceWarning::INSIDE));
  EXPECT_EQ(inside.name, target.name);
  EXPECT_TRUE(Near(Pixel(program, inside.background), {254, 50, 50}))
    << Pixel(program, inside.background)[0] << "," << Pixel(program, inside.background)[1];

  EXPECT_EQ(program.Stop(), 0);
}

namespace {

/** The open dialog's rectangle and its buttons', in main window
    pixels. */
struct DialogPlace {
  bool open = false;
  PixelRect form{};
  std::vector<PixelRect> buttons;

  bool operator==(const DialogPlace &) const = default;
};

DialogPlace
ReadDialog(E2E::Program &program)
{
  DialogPlace d;
  program.OnUI([&]{
    WidgetDialog *dialog = E2E::TopDialog();
    if (dialog == nullptr)
      return;
    d.open = true;
    d.form = dialog->GetPosition();
    ButtonPanel &panel = dialog->GetButtonPanel();
    for (unsigned i = 0; i < panel.GetCount(); ++i) {
      const Button &b = panel.GetButton(i);
      const PixelPoint p = InMainWindow(b, {0, 0});
      d.buttons.push_back({p, b.GetSize()});
    }
  });
  return d;
}

} // namespace

/* A warning that comes while a dialog is open lies over it whole, with
   "ACK" that a click reaches, and the dialog and its buttons stay where
   they were, also when the warning goes; a dialog opened while the
   warning shows lies above it. */
TEST(Program, AirspaceWarningOverAnOpenDialogMovesNothing)
{
  const Target target = FindTarget();
  ASSERT_FALSE(target.name.empty()) << "no airspace to fly into";

  E2E::Program program;
  ASSERT_NO_FATAL_FAILURE(StartWithGermanAirspace(program));
  EastboundFixes fixes(program, target);
  auto send_fix = [&]{ fixes.Send(); };

  auto open_setup = [&]{
    ASSERT_TRUE(program.Post([]{ InputEvents::FindEventHandler("Setup")("Basic"); }));
    ASSERT_TRUE(E2E::Program::WaitFor([&]{
      return E2E::TopCaption(program).starts_with("Flight Setup");
    }, 20s)) << program.Log();
  };

  send_fix();
  open_setup();
  if (HasFatalFailure())
    return;
  const DialogPlace before = ReadDialog(program);
  ASSERT_TRUE(before.open);
  ASSERT_FALSE(before.buttons.empty());

  PopupState near;
  for (unsigned i = 0; i < 180 && !near.shown; ++i) {
    send_fix();
    if (HasFatalFailure())
      return;
    near = ReadPopup(program);
  }
  ASSERT_TRUE(near.shown) << program.Log();

  /* nothing of the dialog moved */
  EXPECT_EQ(ReadDialog(program), before);

  /* the warning over the dialog, whole, at the bottom of the screen */
  PixelRect client{};
  program.OnUI([&]{ client = GetMainWindow()->GetClientRect(); });
  EXPECT_EQ(near.rect.bottom, client.bottom);
  EXPECT_TRUE(Near(Pixel(program, near.background), {254, 254, 50}))
    << Pixel(program, near.background)[0] << "," << Pixel(program, near.background)[1];
  EXPECT_TRUE(Near(Pixel(program, {near.rect.right - 3, near.rect.top + 3}),
                   {254, 254, 50})) << "the bar's far corner is covered";

  program.Click(near.ack);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return !ReadPopup(program).shown; }, 10s))
    << program.Log();
  EXPECT_EQ(ReadDialog(program), before) << "the dialog moved when the warning went";

  /* closed and opened again while the inside warning shows: the new
     dialog lies above the bar */
  E2E::ClickButton(program, "Close");
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return !ReadDialog(program).open; }, 10s));

  PopupState inside;
  for (unsigned i = 0; i < 75 && !(inside.shown && inside.state == 4); ++i) {
    send_fix();
    if (HasFatalFailure())
      return;
    inside = ReadPopup(program);
  }
  ASSERT_TRUE(inside.shown) << program.Log();

  open_setup();
  if (HasFatalFailure())
    return;
  const DialogPlace above = ReadDialog(program);
  inside = ReadPopup(program);
  ASSERT_TRUE(inside.shown);
  EXPECT_EQ(inside.rect.bottom, client.bottom);
  EXPECT_LE(above.form.bottom, inside.rect.top);
  EXPECT_TRUE(Near(Pixel(program, inside.background), {254, 50, 50}));

  program.Click(inside.ack);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return !ReadPopup(program).shown; }, 10s))
    << program.Log();
  EXPECT_EQ(ReadDialog(program), above);

  E2E::ClickButton(program, "Close");
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return !ReadDialog(program).open; }, 10s));
  EXPECT_EQ(program.Stop(), 0);
}
