#include "TrackingConfigPanels.hpp"
#include "Shell/Components.hpp"
#include "Shell/OnlineServiceGlue.hpp"
#include "NetTracking/LiveTrack24/LiveTrack24Client.hpp"
#include "NetTracking/SkyLines/SkyLinesGlue.hpp"
#include "NetTracking/TrackingGlue.hpp"
#include "FlightData/Profile/CredentialStore.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

unsigned
NearestTrackingInterval(unsigned seconds) noexcept
{
  unsigned best = TRACKING_INTERVALS[0];
  unsigned best_distance = ~0u;
  for (const unsigned id : TRACKING_INTERVALS) {
    const unsigned distance = id > seconds ? id - seconds : seconds - id;
    if (distance < best_distance) {
      best = id;
      best_distance = distance;
    }
  }
  return best;
}

void
AddTrackingIntervalRow(RowFormWidget &form, unsigned seconds)
{
  auto *df = new DataFieldEnum();
  for (const unsigned id : TRACKING_INTERVALS) {
    char buffer[32];
    if (id < 60)
      std::snprintf(buffer, sizeof(buffer), TranslateText("%u sec"), id);
    else
      std::snprintf(buffer, sizeof(buffer), TranslateText("%u min"), id / 60);
    df->AddChoice(id, buffer);
  }
  df->SetValue(NearestTrackingInterval(seconds));
  form.Add(TranslateText("Tracking Interval"), nullptr, df);
}

std::uint64_t
ParseTrackingKey(const char *text) noexcept
{
  std::uint64_t value = 0;
  for (const char *p = text; *p != 0; ++p) {
    unsigned digit;
    if (*p >= '0' && *p <= '9')
      digit = unsigned(*p - '0');
    else if (*p >= 'a' && *p <= 'f')
      digit = unsigned(*p - 'a' + 10);
    else if (*p >= 'A' && *p <= 'F')
      digit = unsigned(*p - 'A' + 10);
    else
      break;
    value = (value << 4) | digit;
  }
  return value;
}

static const char *
TextOf(const RowFormWidget &form, unsigned row) noexcept
{
  const char *text = form.GetDataField(row).GetAsString();
  return text != nullptr ? text : "";
}

/** Stores a text row in @p field (at most 63 characters) and the profile
    when it changed. */
template<std::size_t N>
static bool
SaveText(const RowFormWidget &form, unsigned row, const char *key,
         StaticString<N> &field)
{
  StaticString<N> value;
  value = TextOf(form, row);
  if (value == std::string_view{field})
    return false;

  field = value;
  Profile::Set(key, field.c_str());
  return true;
}

/* SkyLines */

void
SkyLinesConfigPanel::Prepare(ContainerWindow &, const PixelRect &)
{

  const auto &s = GetComputerSettings().tracking.skylines;

  char help[256];
  std::snprintf(help, sizeof(help),
                TranslateText("Enable live tracking via the SkyLines server (%s)."),
                SkyLinesTracking::DEFAULT_SKYLINES_HOST);
  AddBoolean(TranslateText("Enable"), help, s.enabled, this);
  AddTrackingIntervalRow(*this, s.interval);
  AddBoolean(TranslateText("Track friends"),
             TranslateText("Download the position of your SkyLines friends live from the SkyLines server."),
             s.traffic_enabled, this);
  AddBoolean(TranslateText("Show nearby traffic"),
             TranslateText("Download the position of nearby SkyLines users live from the SkyLines server."),
             s.near_traffic_enabled, this);

  char key[32] = "";
  if (s.key != 0)
    std::snprintf(key, sizeof(key), "%llX", (unsigned long long)s.key);
  AddText(TranslateTextInContext("Setting", "Key"),
          TranslateText("Your SkyLines tracking key. This is used to identify your aircraft on the server."),
          key);

  UpdateEnabled();
}

void
SkyLinesConfigPanel::UpdateEnabled() noexcept
{
  const bool enabled = GetValueBoolean(ENABLED);
  SetRowEnabled(INTERVAL, enabled);
  SetRowEnabled(TRAFFIC_ENABLED, enabled);
  SetRowEnabled(NEAR_TRAFFIC_ENABLED,
                enabled && GetValueBoolean(TRAFFIC_ENABLED));
  SetRowEnabled(KEY, enabled);
}

void
SkyLinesConfigPanel::OnModified(DataField &) noexcept
{
  UpdateEnabled();
}

bool
SkyLinesConfigPanel::Save(bool &_changed) noexcept
{
  auto &s = GetComputerSettings().tracking.skylines;
  bool changed = false;

  try {
    changed |= SaveValueBooleanToProfile(ENABLED, "SkyLinesTrackingEnabled",
                                         s.enabled);

    changed |= SaveValueEnumToProfile(INTERVAL, "SkyLinesTrackingInterval",
                                      s.interval);

    changed |= SaveValueBooleanToProfile(TRAFFIC_ENABLED,
                                         "SkyLinesTrafficEnabled",
                                         s.traffic_enabled);
    changed |= SaveValueBooleanToProfile(NEAR_TRAFFIC_ENABLED,
                                         "SkyLinesNearTrafficEnabled",
                                         s.near_traffic_enabled);

    const char *text = TextOf(*this, KEY);
    if (const std::uint64_t key = ParseTrackingKey(text); key != s.key) {
      s.key = key;
      if (!Profile::SetAccountPassword(Profile::GetMap(),
                                       "SkyLinesTrackingKey", text))
        LogString("SkyLines: the key could not be stored");
      changed = true;
    }
  } catch (...) {
    LogError(std::current_exception());
    return false;
  }

  _changed |= changed;
  return true;
}

/* Zeplor Cloud */

void
CloudConfigPanel::Prepare(ContainerWindow &, const PixelRect &)
{

  const auto &c = GetComputerSettings().tracking.cloud;

  /* the service's name as it stands */
  AddBoolean(TranslateText("Zeplor Cloud"),
             TranslateText("Participate in the Zeplor Cloud? This transmits your position while flying and allows receiving traffic from other Zeplor Cloud participants and OGN, as well as thermal and wave locations from the cloud server."),
             c.enabled == 1, this);
  AddBoolean(TranslateTextInContext("Setting", "Show traffic"),
             TranslateText("Receive traffic from the Zeplor Cloud server and OGN. Requires flying with a real GPS fix."),
             c.show_traffic);
  AddBoolean(TranslateText("Show thermals"),
             TranslateText("Obtain and show thermal locations reported by others."),
             c.show_thermals);

  AddText(TranslateText("Server"),
          TranslateText("Hostname or IP address of the Zeplor Cloud server."),
          c.host.c_str());
  SetExpertRow(HOST);

  AddInteger(TranslateText("Port"),
             TranslateText("UDP port of the Zeplor Cloud server."),
             "%u", "%u", 1, 65535, 1, int(c.port));
  SetExpertRow(PORT);

  own_ids_help = TranslateText("Comma-separated hex FLARM / ICAO addresses (up to {}) used to hide your own aircraft from OGN traffic. Use this when the FLARM radio id is not available (for example behind an LX passthrough), or to hide additional own aircraft. Leave empty to use the device id when known.");
  /* the number put in where "{}" stood, as a new string: GCC 12 at -O3
     reports a false overlap inside libstdc++ for a replace in place */
  if (const auto i = own_ids_help.find("{}"); i != std::string::npos) {
    std::string text = own_ids_help.substr(0, i);
    text += std::to_string(OwnFlarmIdList::MAX);
    text.append(own_ids_help, i + 2);
    own_ids_help = std::move(text);
  }
  AddText(TranslateTextInContext("Setting", "Own FLARM IDs"), own_ids_help.c_str(),
          FormatFlarmIdList(c.own_flarm_ids).c_str());
  SetExpertRow(OWN_FLARM_IDS);

  UpdateEnabled();
}

void
CloudConfigPanel::UpdateEnabled() noexcept
{
  const bool enabled = GetValueBoolean(ENABLED);
  for (unsigned row = SHOW_TRAFFIC; row <= OWN_FLARM_IDS; ++row)
    SetRowEnabled(row, enabled);
}

void
CloudConfigPanel::OnModified(DataField &df) noexcept
{
  if (&df == &GetDataField(ENABLED))
    enabled_touched = true;
  UpdateEnabled();
}

static std::string_view
StripBlanks(std::string_view s) noexcept
{
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

bool
CloudConfigPanel::Save(bool &_changed) noexcept
{
  auto &tracking = GetComputerSettings().tracking;
  auto &c = tracking.cloud;
  bool changed = false;

  try {
    const bool enabled = GetValueBoolean(ENABLED);
    if ((enabled_touched || c.enabled != 2) && enabled != (c.enabled == 1)) {
      Profile::Set("CloudEnabled", enabled ? "1" : "0");
      c.enabled = enabled ? 1 : 0;
      changed = true;

      if (enabled && c.key == 0) {
        c.key = SkyLinesTracking::GenerateCloudKey();
        char key[32];
        std::snprintf(key, sizeof(key), "%llx", (unsigned long long)c.key);
        if (!Profile::SetAccountPassword(Profile::GetMap(), "CloudKey", key))
          LogString("Cloud: the key could not be stored");
      }
    }

    changed |= SaveValueBooleanToProfile(SHOW_TRAFFIC, "CloudShowTraffic",
                                         c.show_traffic);
    changed |= SaveValueBooleanToProfile(SHOW_THERMALS, "CloudShowThermals",
                                         c.show_thermals);

    if (SaveText(*this, HOST, "CloudHost", c.host)) {
      changed = true;
      if (c.host.empty())
        c.host = DEFAULT_CLOUD_HOST;
    }

    if (const int port = GetValueInteger(PORT);
        port >= 0 && unsigned(port) != c.port) {
      c.port = unsigned(port);
      Profile::SetUnsigned("CloudPort", c.port);
      if (c.port < 1 || c.port > 65535)
        c.port = DEFAULT_TRACKING_PORT;
      changed = true;
    }

    const char *ids_text = TextOf(*this, OWN_FLARM_IDS);
    if (std::string_view{ids_text} != FormatFlarmIdList(c.own_flarm_ids).c_str()) {
      const OwnFlarmIdList ids = ParseFlarmIdList(ids_text);
      if ((StripBlanks(ids_text).empty() || !ids.empty()) &&
          !(ids == c.own_flarm_ids)) {
        c.own_flarm_ids = ids;
        Profile::Set("CloudOwnFlarmId", FormatFlarmIdList(ids).c_str());
        changed = true;
      }
    }
  } catch (...) {
    LogError(std::current_exception());
    return false;
  }

  if (changed)
    if (TrackingGlue *glue = GetTrackingGlue())
      glue->SetSettings(tracking);

  _changed |= changed;
  return true;
}

/* LiveTrack24 */

void
LiveTrack24ConfigPanel::Prepare(ContainerWindow &, const PixelRect &)
{

  const auto &l = GetComputerSettings().tracking.livetrack24;

  AddBoolean(TranslateText("Enable"), "", l.enabled, this);
  AddTrackingIntervalRow(*this, l.interval);

  auto *types = new DataFieldEnum();
  for (unsigned i = 0; i < 6; ++i)
    types->AddChoice(i, TranslateText(LiveTrack24::VEHICLE_TYPE_NAMES[i]));
  types->SetValue(l.vehicle_type < 6 ? l.vehicle_type : 0);
  Add(TranslateText("Vehicle Type"), TranslateText("Type of vehicle used."),
      types);

  AddText(TranslateText("Vehicle Name"), TranslateText("Name of vehicle used."),
          l.vehicle_name.c_str());

  auto *servers = new DataFieldEnum();
  unsigned selected = 0;
  bool found = false;
  for (unsigned i = 0; i < LIVETRACK24_SERVERS.size(); ++i) {
    servers->AddChoice(i, LIVETRACK24_SERVERS[i]);
    if (l.server == std::string_view{LIVETRACK24_SERVERS[i]}) {
      selected = i;
      found = true;
    }
  }
  if (!found && !l.server.empty()) {
    /* a server configured elsewhere stays selectable */
    servers->AddChoice(unsigned(LIVETRACK24_SERVERS.size()), l.server.c_str());
    selected = unsigned(LIVETRACK24_SERVERS.size());
  }
  servers->SetValue(selected);
  Add(TranslateText("Server"),
      TranslateText("LiveTrack24 sends the user name and the password to this server unencrypted."),
      servers);

  AddText(TranslateText("Username"), "", l.username.c_str());
  AddPassword(TranslateText("Password"),
              TranslateText("LiveTrack24 sends the password unencrypted. Do not use a password that you use elsewhere."),
              l.password.c_str());

  /* the service's own protocol: the page says so, as for a plain FTP
     login */
  AddReadOnly(TranslateText("Login"),
              TranslateText("LiveTrack24 logs in over plain http: user name and password travel unencrypted, in the address of every request.  Do not use a password that you use elsewhere."),
              TranslateText("http login not encrypted"));

  UpdateEnabled();
}

void
LiveTrack24ConfigPanel::UpdateEnabled() noexcept
{
  const bool enabled = GetValueBoolean(ENABLED);
  for (unsigned row = INTERVAL; row <= PASSWORD; ++row)
    SetRowEnabled(row, enabled);
}

void
LiveTrack24ConfigPanel::OnModified(DataField &) noexcept
{
  UpdateEnabled();
}

bool
LiveTrack24ConfigPanel::Save(bool &_changed) noexcept
{
  auto &l = GetComputerSettings().tracking.livetrack24;
  bool changed = false;

  try {
    changed |= SaveValueBooleanToProfile(ENABLED, "LiveTrack24Enabled",
                                         l.enabled);

    changed |= SaveValueEnumToProfile(INTERVAL, "TrackingInterval", l.interval);

    changed |= SaveValueEnumToProfile(VEHICLE_TYPE, "TrackingVehicleType",
                                      l.vehicle_type);

    changed |= SaveText(*this, VEHICLE_NAME, "TrackingVehicleName",
                        l.vehicle_name);

    const auto &server_field =
      static_cast<const DataFieldEnum &>(GetDataField(SERVER));
    if (const char *server = server_field.GetAsString();
        server != nullptr && l.server != std::string_view{server}) {
      l.server = server;
      Profile::Set("LiveTrack24Server", l.server.c_str());
      changed = true;
    }

    /* user name and password go to the credential store, never into
       the profile */
    const auto store = [&](unsigned row, auto &value, const char *key,
                           const char *what) {
      StaticString<64> text;
      text = TextOf(*this, row);
      if (text == std::string_view{value})
        return;
      value = text;
      if (!Profile::SetAccountPassword(Profile::GetMap(), key, text.c_str()))
        LogFormat("LiveTrack24: the {} could not be stored", what);
      changed = true;
    };
    store(USERNAME, l.username, "LiveTrack24Username", "user name");
    store(PASSWORD, l.password, "LiveTrack24Password", "password");
  } catch (...) {
    LogError(std::current_exception());
    return false;
  }

  _changed |= changed;
  return true;
}

std::unique_ptr<Widget>
CreateSkyLinesConfigPanel()
{
  return std::make_unique<SkyLinesConfigPanel>(UIGlobals::GetDialogLook());
}

std::unique_ptr<Widget>
CreateCloudConfigPanel()
{
  return std::make_unique<CloudConfigPanel>(UIGlobals::GetDialogLook());
}

std::unique_ptr<Widget>
CreateLiveTrack24ConfigPanel()
{
  return std::make_unique<LiveTrack24ConfigPanel>(UIGlobals::GetDialogLook());
}
