#include "Storage/Repository/RepositoryGlue.hpp"
#include "ProgramHarness.hpp"
#include "Dialogs/InstallDialogs.hpp"
#include "Dialogs/Waypoint/WaypointFilter.hpp"
#include "Lua/InstallLua.hpp"
#include "Shell/CommandLine.hpp"
#include "Shell/ExitAction.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Shell/Components.hpp"
#include "RecordingReplay/Replay.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Device/Manager/MultipleDevices.hpp"
#include "Device/Descriptor/DeviceDescriptor.hpp"
#include "Shell/Main.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/PopupMessage.hpp"
#include "Forms/UIGlobals.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "support/TempDir.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Window/ContainerWindow.hpp"
#include "Toolkit/Window/EventQueue.hpp"
#include "Foundation/OS/Event/AsioThread.hpp"
#include "NetClient/Curl/Global.hpp"

#include <SDL_events.h>
#include <GLES2/gl2.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace E2E {

std::string
WithChecksum(std::string_view body)
{
  if (!body.empty() && body.front() == '$')
    body.remove_prefix(1);
  if (const auto star = body.find('*'); star != body.npos)
    body = body.substr(0, star);

  unsigned sum = 0;
  for (const char c : body)
    sum ^= static_cast<unsigned char>(c);

  char tail[8];
  std::snprintf(tail, sizeof(tail), "*%02X", sum);
  /* appended, not "$" + …: GCC 12 at -O3 reports a false overlap there */
  std::string sentence{"$"};
  sentence += body;
  sentence += tail;
  return sentence;
}

Program::Program()
  :root(TestUtil::MakeTempDirectory("e2e").string()), data(root + "/data")
{
  /* the destructor does not run for a constructor that throws */
  try {
    for (const char *d : {"/data", "/home", "/config/Zeplor", "/cache", "/share"})
      fs::create_directories(root + d);

    /* the device's server: the program connects as a TCP client */
    listen_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (listen_fd < 0 ||
        bind(listen_fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 ||
        listen(listen_fd, 1) != 0)
      throw std::runtime_error("cannot listen on 127.0.0.1");
    socklen_t length = sizeof(address);
    getsockname(listen_fd, reinterpret_cast<sockaddr *>(&address), &length);
    port = ntohs(address.sin_port);
  } catch (...) {
    if (listen_fd >= 0)
      close(listen_fd);
    std::error_code ec;
    fs::remove_all(root, ec);
    throw;
  }

  /* past every first-start question, device A on our server */
  Profile("DisclaimerAcknowledgedVersion", "1.0");
  Profile("LastSeenNewsVersion", "1.0");
  Profile("HideQuickGuideDialogOnStartup", "1");
  Profile("CloudEnabled", "0");
  Profile("DevicesInProfile", "1");
  Profile("PortType", "tcp_client");
  Profile("PortIPAddress", "127.0.0.1");
  Profile("PortTCPPort", std::to_string(port));
  Profile("DeviceA", "Generic");
  /* no test reaches the real file repositories: a test that wants them
     points these at its own loop-back server (port 9 refuses) */
  for (const char *key : {"RepositoryMainURI", "RepositoryReleaseURI",
                          "RepositoryProgramsURI", "RepositoryTestingURI"})
    Profile(key, "http://127.0.0.1:9/repository");
}

Program::~Program() noexcept
{
  if (IsRunning())
    Stop();
  if (ui_thread.joinable())
    ui_thread.join();

  if (peer_fd >= 0)
    close(peer_fd);
  if (listen_fd >= 0)
    close(listen_fd);

  std::error_code ec;
  fs::remove_all(root, ec);
}

std::string
Program::AddFile(const std::string &source, const std::string &subfolder,
                 const std::string &name)
{
  const fs::path folder = subfolder.empty() ? fs::path(data) : fs::path(data) / subfolder;
  fs::create_directories(folder);
  const fs::path target = folder /
    (name.empty() ? fs::path(source).filename() : fs::path(name));
  fs::copy_file(source, target, fs::copy_options::overwrite_existing);
  return target.string();
}

void
Program::Profile(std::string_view key, std::string_view value)
{
  for (auto &p : profile)
    if (p.first == key) {
      p.second = value;
      return;
    }
  profile.emplace_back(key, value);
}

void
Program::SystemSetting(std::string_view key, std::string_view value)
{
  for (auto &p : system)
    if (p.first == key) {
      p.second = value;
      return;
    }
  system.emplace_back(key, value);
}

void
Program::Launch()
{
  /* again after Stop() */
  if (ui_thread.joinable())
    ui_thread.join();
  if (peer_fd >= 0) {
    close(peer_fd);
    peer_fd = -1;
  }
  started = false;
  finished = false;
  exit_code = -1;

  {
    std::ofstream system_file(root + "/config/Zeplor/system.prf");
    for (const auto &[key, value] : system)
      system_file << key << "=\"" << value << "\"\n";
    fs::create_directories(data + "/profiles");
    std::ofstream file(data + "/profiles/default.prf");
    for (const auto &[key, value] : profile)
      file << key << "=\"" << value << "\"\n";
  }

  setenv("HOME", (root + "/home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
  setenv("XDG_DATA_HOME", (root + "/share").c_str(), 1);
  setenv("XDG_DOCUMENTS_DIR", (root + "/home/Documents").c_str(), 1);

  auto &o = GetCommandLineOptions();
  o = CommandLineOptions{};
  if (command_line) {
    Args args;
    args.program_name = "zeplor";
    args.words = *command_line;
    ParseCommandLine(args, o);
    if (!o.data_path)
      o.data_path = data;
  } else {
    o.data_path = data;
    o.profile_path = data + "/profiles/default.prf";
    o.start_mode_given = true;
  }
  o.width = size.width;
  o.height = size.height;

  /* a fresh process has an empty profile map and no profile file; the
     restart loop clears the map only between its own passes, so the last
     program's keys, its current file and a read-only mark would
     otherwise come back in this one */
  Profile::Reset();
  /* nor has it fetched the repository indexes of this data folder yet */
  ResetRepositoryStamps();
  /* nor used a waypoint (whose number belonged to another program's
     waypoints) */
  LastUsedWaypoints::Clear();

  program_started = false;
  ui_thread = std::thread([this]{ Run(); });
}

bool
Program::WaitStarted(std::chrono::milliseconds timeout)
{
  return WaitFor([this]{ return program_started.load() || finished.load(); },
                 timeout) && !finished;
}

bool
Program::Start(std::chrono::milliseconds timeout)
{
  Launch();
  return WaitStarted(timeout);
}

/**
 * Keeps the display's own pointer away from the program: its events come
 * with the window's id, the test's own (pushed) with none.  The test
 * display is shared by every test program that runs, and its pointer
 * enters and leaves this window whenever it moves or a window comes or
 * goes under it, which SDL reports as a move to where the pointer is:
 * in the middle of a test's drag, a jump to the other end of the window.
 */
static int SDLCALL
DropDisplayPointer(void *, SDL_Event *event) noexcept
{
  switch (event->type) {
  case SDL_MOUSEMOTION:
    return event->motion.windowID == 0;
  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP:
    return event->button.windowID == 0;
  case SDL_MOUSEWHEEL:
    return event->wheel.windowID == 0;
  default:
    return 1;
  }
}

void
Program::Run() noexcept
{
  started = true;
  InstallDialogs();
  InstallLua();
  InstallProgramHooks();
  /* before the pass starts SDL, which keeps the filter until it quits:
     a restarted pass runs without it */
  SDL_SetEventFilter(DropDisplayPointer, nullptr);
  exit_code = RunRestartLoop();
  SDL_SetEventFilter(nullptr, nullptr);
  finished = true;
}

int
Program::Stop(std::chrono::milliseconds timeout)
{
  if (!started)
    return -1;

  /* what SIGTERM does: no "Quit program?" question */
  while (!finished) {
    EventQueue::PushUserEvent([](void *) { SignalShutdown(true); }, nullptr);
    if (WaitFor([this]{ return finished.load(); }, std::chrono::milliseconds{500}))
      break;
    if ((timeout -= std::chrono::milliseconds{500}).count() <= 0)
      return -1000;
  }

  ui_thread.join();
  return exit_code;
}

namespace {

/** One call to run on the UI thread; the caller waits for done. */
struct UICall {
  const std::function<void()> *f;
  std::mutex mutex;
  std::condition_variable cond;
  bool done = false;
  bool abandoned = false;

  static void Invoke(void *ctx) noexcept {
    auto &call = *static_cast<UICall *>(ctx);
    try {
      (*call.f)();
    } catch (...) {
    }
    const std::lock_guard lock{call.mutex};
    call.done = true;
    call.cond.notify_all();
  }
};

} // namespace

bool
Program::OnUI(const std::function<void()> &f)
{
  if (!IsRunning())
    return false;

  /* the call lives on until the UI thread has run it or the program
     ended (its queue then drops the event) */
  auto call = std::make_shared<UICall>();
  call->f = &f;
  if (!EventQueue::PushUserEvent(&UICall::Invoke, call.get()))
    return false;

  std::unique_lock lock{call->mutex};
  while (!call->done) {
    if (finished)
      return false;
    if (call->cond.wait_for(lock, std::chrono::milliseconds{100}) ==
        std::cv_status::timeout && finished)
      return false;
  }
  return true;
}

bool
Program::OnCurl(const std::function<void(CurlGlobal &)> &f)
{
  if (!IsRunning() || asio_thread == nullptr)
    return false;

  bool called = false;
  asio_thread->GetEventLoop().InjectCall([&]{
    if (global_curl != nullptr) {
      f(*global_curl);
      called = true;
    }
  });
  return called;
}

static void
InvokePosted(void *ctx) noexcept
{
  try {
    (*static_cast<std::function<void()> *>(ctx))();
  } catch (...) {
  }
}

bool
Program::OnReplay(const std::function<void(Replay &)> &f)
{
  bool found = false;
  return OnUI([&]{
    if (backend_components != nullptr && backend_components->replay) {
      found = true;
      f(*backend_components->replay);
    }
  }) && found;
}

bool
Program::Post(std::function<void()> f)
{
  if (!IsRunning())
    return false;

  std::function<void()> *call;
  {
    const std::lock_guard lock{posted_mutex};
    call = &posted.emplace_back(std::move(f));
  }
  return EventQueue::PushUserEvent(&InvokePosted, call);
}

bool
Program::WaitFor(const std::function<bool()> &condition,
                 std::chrono::milliseconds timeout)
{
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (true) {
    if (condition())
      return true;
    if (std::chrono::steady_clock::now() >= end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds{20});
  }
}

void
Program::ForgetDevice() noexcept
{
  if (peer_fd >= 0) {
    close(peer_fd);
    peer_fd = -1;
  }
}

bool
Program::WaitForDevice(std::chrono::milliseconds timeout)
{
  if (peer_fd >= 0)
    return true;

  pollfd p{listen_fd, POLLIN, 0};
  if (poll(&p, 1, int(timeout.count())) != 1)
    return false;

  peer_fd = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
  if (peer_fd < 0)
    return false;

  /* the slot's record is reset when its open job finishes: what came
     before that would be lost */
  return WaitFor([this]{
    bool busy = true;
    return OnUI([&]{
      if (backend_components != nullptr && backend_components->devices)
        busy = (*backend_components->devices)[0].IsOccupied();
    }) && !busy;
  }, timeout);
}

bool
Program::SendNMEA(std::string_view sentence)
{
  if (!WaitForDevice())
    return false;

  const std::string line = WithChecksum(sentence) + "\r\n";
  return send(peer_fd, line.data(), line.size(), MSG_NOSIGNAL) ==
    ssize_t(line.size());
}

std::string
Program::Log() const
{
  return log.Text();
}

std::vector<std::uint8_t>
PaintFrame(PixelSize &frame_size)
{
  auto *w = GetMainWindow();
  if (w == nullptr)
    return {};

  /* the frame the program shows, painted again into the back buffer */
  const PixelSize s = w->GetSize();
  Canvas canvas(s);
  static_cast<ContainerWindow &>(*w).OnPaint(canvas);

  std::vector<std::uint8_t> rgba(std::size_t(s.width) * s.height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, s.width, s.height, GL_RGBA, GL_UNSIGNED_BYTE,
               rgba.data());

  /* GL's rows run bottom up */
  std::vector<std::uint8_t> rgb(std::size_t(s.width) * s.height * 3);
  for (unsigned y = 0; y < s.height; ++y)
    for (unsigned x = 0; x < s.width; ++x) {
      const std::uint8_t *src = &rgba[(std::size_t(s.height - 1 - y) * s.width + x) * 4];
      std::uint8_t *dest = &rgb[(std::size_t(y) * s.width + x) * 3];
      dest[0] = src[0];
      dest[1] = src[1];
      dest[2] = src[2];
    }
  frame_size = s;
  return rgb;
}

std::vector<std::uint8_t>
Program::ReadFrame(PixelSize &frame_size)
{
  std::vector<std::uint8_t> rgb;
  OnUI([&]{ rgb = PaintFrame(frame_size); });
  return rgb;
}

void
Program::Key(unsigned key_code)
{
  for (const Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = SDL_Keycode(key_code);
    SDL_PushEvent(&event);
  }
}

static void
PushButton(Uint32 type, PixelPoint p)
{
  SDL_Event event{};
  event.type = type;
  event.button.button = SDL_BUTTON_LEFT;
  event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.button.clicks = 1;
  event.button.x = p.x;
  event.button.y = p.y;
  SDL_PushEvent(&event);
}

void
Program::Click(PixelPoint p)
{
  PushButton(SDL_MOUSEBUTTONDOWN, p);
  PushButton(SDL_MOUSEBUTTONUP, p);
}

void
Program::MouseDown(PixelPoint p)
{
  PushButton(SDL_MOUSEBUTTONDOWN, p);
}

void
Program::MouseMove(PixelPoint p)
{
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.state = SDL_BUTTON_LMASK;
  event.motion.x = p.x;
  event.motion.y = p.y;
  SDL_PushEvent(&event);
}

void
Program::MouseUp(PixelPoint p)
{
  PushButton(SDL_MOUSEBUTTONUP, p);
}

} // namespace E2E

namespace E2E {

static unsigned
Digits(std::string_view s, std::size_t pos, std::size_t n)
{
  unsigned v = 0;
  for (std::size_t i = pos; i < pos + n; ++i) {
    if (i >= s.size() || s[i] < '0' || s[i] > '9')
      throw std::runtime_error("bad B record");
    v = v * 10 + unsigned(s[i] - '0');
  }
  return v;
}

std::vector<IgcFix>
ReadIgcFixes(const std::string &path)
{
  std::ifstream file(path);
  if (!file)
    throw std::runtime_error("cannot open " + path);

  std::vector<IgcFix> fixes;
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.size() < 35 || line[0] != 'B')
      continue;

    IgcFix f;
    f.time = Digits(line, 1, 2) * 3600 + Digits(line, 3, 2) * 60 + Digits(line, 5, 2);
    f.latitude = Digits(line, 7, 2) + Digits(line, 9, 5) / 60000.;
    if (line[14] == 'S')
      f.latitude = -f.latitude;
    f.longitude = Digits(line, 15, 3) + Digits(line, 18, 5) / 60000.;
    if (line[23] == 'W')
      f.longitude = -f.longitude;
    f.valid = line[24] == 'A';
    const bool negative_pressure = line[25] == '-';
    f.pressure_altitude = int(Digits(line, negative_pressure ? 26 : 25,
                                     negative_pressure ? 4 : 5));
    if (negative_pressure)
      f.pressure_altitude = -f.pressure_altitude;
    f.gps_altitude = int(Digits(line, 30, 5));
    fixes.push_back(f);
  }
  return fixes;
}

static std::string
FormatAngle(double degrees, unsigned degree_digits, char positive, char negative)
{
  const char hemisphere = degrees < 0 ? negative : positive;
  degrees = std::abs(degrees);
  unsigned d = unsigned(degrees);
  double minutes = (degrees - d) * 60;
  if (minutes >= 59.99995) {
    minutes = 0;
    ++d;
  }
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%0*u%07.4f,%c", int(degree_digits), d,
                minutes, hemisphere);
  return buffer;
}

std::vector<IgcFix>
ResampleFixes(const std::vector<IgcFix> &fixes, std::size_t first,
              unsigned step_ms, std::size_t count)
{
  std::vector<IgcFix> result;
  if (first >= fixes.size() || step_ms == 0)
    return result;

  const auto ms = [](const IgcFix &f) {
    return std::uint64_t(f.time) * 1000 + f.milliseconds;
  };

  std::uint64_t t = ms(fixes[first]);
  std::size_t i = first;
  while (result.size() < count) {
    /* the last record at or before t; a step back in time (the day
       wrapped) runs this to the end */
    while (i + 1 < fixes.size() && ms(fixes[i + 1]) <= t)
      ++i;

    const IgcFix &a = fixes[i];
    if (ms(a) > t)
      break;

    IgcFix f = a;
    if (ms(a) < t) {
      if (i + 1 >= fixes.size())
        break;
      const IgcFix &b = fixes[i + 1];
      const double k = double(t - ms(a)) / double(ms(b) - ms(a));
      f.latitude = a.latitude + (b.latitude - a.latitude) * k;
      f.longitude = a.longitude + (b.longitude - a.longitude) * k;
      f.pressure_altitude = int(std::lround(a.pressure_altitude +
                                            (b.pressure_altitude - a.pressure_altitude) * k));
      f.gps_altitude = int(std::lround(a.gps_altitude +
                                       (b.gps_altitude - a.gps_altitude) * k));
      f.valid = a.valid && b.valid;
    }
    f.time = unsigned(t / 1000);
    f.milliseconds = unsigned(t % 1000);
    result.push_back(f);
    t += step_ms;
  }
  return result;
}

std::vector<std::string>
FixSentences(const IgcFix &fix, const IgcFix *previous, std::string_view date)
{
  const auto seconds = [](const IgcFix &f) {
    return f.time + f.milliseconds / 1000.;
  };

  double speed_knots = 0, track = 0;
  if (previous != nullptr && seconds(fix) > seconds(*previous)) {
    /* equirectangular is plenty over a few seconds */
    constexpr double earth = 6371000, rad = M_PI / 180;
    const double dy = (fix.latitude - previous->latitude) * rad * earth;
    const double dx = (fix.longitude - previous->longitude) * rad * earth *
      std::cos((fix.latitude + previous->latitude) / 2 * rad);
    speed_knots = std::hypot(dx, dy) / (seconds(fix) - seconds(*previous)) *
      3600 / 1852;
    track = std::fmod(std::atan2(dx, dy) / rad + 360, 360);
  }

  char hhmmss[16];
  std::snprintf(hhmmss, sizeof(hhmmss), "%02u%02u%02u.%02u", fix.time / 3600,
                fix.time / 60 % 60, fix.time % 60, fix.milliseconds / 10 % 100);
  const std::string lat = FormatAngle(fix.latitude, 2, 'N', 'S');
  const std::string lon = FormatAngle(fix.longitude, 3, 'E', 'W');

  char rmc[160], gga[160], rmz[64];
  std::snprintf(rmc, sizeof(rmc), "GPRMC,%s,%c,%s,%s,%.1f,%.1f,%.*s,,", hhmmss,
                fix.valid ? 'A' : 'V', lat.c_str(), lon.c_str(), speed_knots,
                track, int(date.size()), date.data());
  /* a receiver that gives the altitude above the geoid says so */
  std::snprintf(gga, sizeof(gga), "GPGGA,%s,%s,%s,%d,08,1.0,%d,M,47.0,M,,", hhmmss,
                lat.c_str(), lon.c_str(), fix.valid ? 1 : 0, fix.gps_altitude);
  std::snprintf(rmz, sizeof(rmz), "PGRMZ,%d,f,3",
                int(std::lround(fix.pressure_altitude / 0.3048)));
  return {WithChecksum(rmc), WithChecksum(gga), WithChecksum(rmz)};
}

unsigned
FreeLoopbackPort(int socket_type)
{
  const int fd = socket(AF_INET, socket_type, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof(a));
  socklen_t length = sizeof(a);
  getsockname(fd, reinterpret_cast<sockaddr *>(&a), &length);
  close(fd);
  return ntohs(a.sin_port);
}

} // namespace E2E

namespace E2E {

PixelPoint
InMainWindow(const Window &w, PixelPoint p)
{
  const Window *main = UIGlobals::GetMainWindow();
  for (const Window *i = &w; i != nullptr && i != main; i = i->GetParent())
    p += i->GetTopLeft();
  return p;
}

PixelPoint
CentreOf(const Window &w)
{
  return InMainWindow(w, {int(w.GetWidth()) / 2, int(w.GetHeight()) / 2});
}

PixelPoint
MiddleOf(const Window &w, const PixelRect &rc)
{
  return InMainWindow(w, {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
}

std::string
PopupText(Program &program)
{
  std::string text;
  program.OnUI([&] {
    if (auto *w = GetMainWindow(); w != nullptr && w->GetPopupMessage() != nullptr)
      text = w->GetPopupMessage()->GetRenderedText();
  });
  return text;
}

} // namespace E2E

bool
E2E::WaitForCalculatedTime(Program &program, unsigned time)
{
  using namespace std::chrono_literals;
  return Program::WaitFor([&]{
    bool caught_up = false;
    program.OnUI([&]{
      const DerivedInfo &c = GetUIBlackboard().Calculated();
      const auto &t = c.date_time_local;
      caught_up = c.date_time_local_available &&
        unsigned(t.hour * 3600 + t.minute * 60 + t.second) == time;
    });
    return caught_up;
  }, 20s);
}

bool
E2E::SendFix(Program &program, GeoPoint location, double altitude,
             unsigned time, IgcFix *&previous, IgcFix &storage)
{
  const IgcFix fix{time, location.latitude.Degrees(),
                   location.longitude.Degrees(), int(altitude), int(altitude),
                   true};
  const auto sentences = FixSentences(fix, previous, "180526");
  if (!program.SendNMEA(sentences[0]) || !program.SendNMEA(sentences[1]))
    return false;
  storage = fix;
  previous = &storage;
  return WaitForCalculatedTime(program, time);
}
