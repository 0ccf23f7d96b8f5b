#include "Dialogs/System/NetworkConfigPanel.hpp"
#include "Forms/Form/Form.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "NetClient/ConnectionState.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "support/UiTestDriver.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

struct NetworkFixture {
  UiTest::Driver ui;
  DialogSettings settings{};
  decltype(get_dialog_settings)::Scoped settings_hook{
    get_dialog_settings, [this]() -> const DialogSettings & {
      return settings;
    }};
  bool connected = false;
  decltype(Net::query_internet_connection)::Scoped query{
    Net::query_internet_connection, [this]{ return connected; }};
  bool backend = true;
  decltype(network_backend_present)::Scoped backend_seam{
    network_backend_present, [this]{ return backend; }};
  NetworkConfigWidget panel{ui.GetLook()};

  NetworkFixture() {
    settings.SetDefaults();
    Net::ResetInternetConnectionState();
  }

  ~NetworkFixture() {
    panel.Unprepare();
    Net::ResetInternetConnectionState();
  }

  std::string Text(unsigned row) {
    return panel.GetControl(row).GetText();
  }
};

/* PATH for one scope */
class ScopedPath {
  std::optional<std::string> previous;

public:
  explicit ScopedPath(const char *path) {
    if (const char *old = std::getenv("PATH"))
      previous = old;
    setenv("PATH", path, 1);
  }

  ~ScopedPath() {
    if (previous)
      setenv("PATH", previous->c_str(), 1);
    else
      unsetenv("PATH");
  }
};

} // namespace

TEST(NetworkConfigPanel, RowsShowTheConnectionState)
{
  for (const bool connected : {false, true}) {
    NetworkFixture f;
    f.connected = connected;
    f.panel.Initialise(f.ui.GetMainWindow(), {0, 0, 600, 400});
    f.panel.Prepare(f.ui.GetMainWindow(), {0, 0, 600, 400});
    ASSERT_EQ(f.panel.GetRowCount(), 5u);
    EXPECT_STREQ(f.panel.GetControl(NetworkConfigWidget::STATUS).GetCaption(), "Status");
    EXPECT_EQ(f.Text(NetworkConfigWidget::STATUS), "Managed by system settings.");
    EXPECT_EQ(f.Text(NetworkConfigWidget::CONNECTIVITY),
              connected ? "Connected" : "Disconnected");
    EXPECT_EQ(f.Text(NetworkConfigWidget::IP_ADDRESS), "Unknown");
    EXPECT_EQ(f.Text(NetworkConfigWidget::BACKEND), "NetworkManager");

    bool changed = false;
    EXPECT_TRUE(f.panel.Save(changed));
    EXPECT_FALSE(changed);
  }
}

/* a machine without the back-end is not told it has one */
TEST(NetworkConfigPanel, AbsentBackendIsUnknown)
{
  NetworkFixture f;
  f.backend = false;
  f.connected = true;
  f.panel.Initialise(f.ui.GetMainWindow(), {0, 0, 600, 400});
  f.panel.Prepare(f.ui.GetMainWindow(), {0, 0, 600, 400});
  EXPECT_EQ(f.Text(NetworkConfigWidget::BACKEND), "Unknown");
  /* a route of its own says nothing without the back-end */
  EXPECT_EQ(f.Text(NetworkConfigWidget::CONNECTIVITY), "Unknown");

  f.backend = true;
  f.panel.UpdateStatus();
  EXPECT_EQ(f.Text(NetworkConfigWidget::BACKEND), "NetworkManager");
  EXPECT_EQ(f.Text(NetworkConfigWidget::CONNECTIVITY), "Connected");
}

TEST(NetworkConfigPanel, SettingsToolFromPath)
{
  static constexpr const char *missing[] = {"zeplor-no-such-settings-tool"};
  static constexpr const char *present[] = {"true"};
  static constexpr SettingsToolCommand none[] = {missing};
  static constexpr SettingsToolCommand second[] = {missing, present};

  EXPECT_FALSE(StartNetworkSettingsTool(none));
  EXPECT_TRUE(StartNetworkSettingsTool(second));

  /* no tool on PATH: nothing started */
  ScopedPath path{"/nonexistent"};
  EXPECT_FALSE(StartNetworkSettingsTool());
}

/* without a tool "WiFi List" says so in a box and leaves the rows alone */
TEST(NetworkConfigPanel, FailureBox)
{
  NetworkFixture f;
  f.panel.Initialise(f.ui.GetMainWindow(), {0, 0, 600, 400});
  f.panel.Prepare(f.ui.GetMainWindow(), {0, 0, 600, 400});
  const std::string before = f.Text(NetworkConfigWidget::CONNECTIVITY);

  ScopedPath path{"/nonexistent"};
  std::string caption;
  f.ui.Then([&]{
    if (auto *form = dynamic_cast<WndForm *>(f.ui.GetMainWindow().GetTopDialog()))
      caption = form->GetCaption();
  });
  f.ui.Key(SDLK_RETURN);
  f.ui.RunModal([&]{ f.panel.OpenWiFiSettings(); return 0; });
  EXPECT_FALSE(f.ui.TimedOut());
  EXPECT_EQ(caption, "Connectivity");
  EXPECT_EQ(f.Text(NetworkConfigWidget::CONNECTIVITY), before);
}
