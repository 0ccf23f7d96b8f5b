#include "WaypointDetailsDialog.hpp"
#include "WaypointCommandsWidget.hpp"
#include "WaypointFilter.hpp"
#include "WaypointInfoWidget.hpp"
#include "Geodata/Waypoint/Cupx.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Geodata/GeodataHooks.hpp"
#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/Input/InputConfig.hpp"
#include "Shell/Input/InputEvents.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Controls/ImageZoomFrame.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Widget/LargeTextWidget.hpp"
#include "Forms/Widget/ManagedWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Toolkit/Image/Bitmap.hpp"
#include "Toolkit/Image/UncompressedImage.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"

#include <SDL_keycode.h>

#include <algorithm>
#include <array>
#include <cstdio>

namespace WaypointDetailsPages {

Number
GetNumber(unsigned page, unsigned pictures, bool has_details) noexcept
{
  const unsigned total = GetLastPage(pictures) + (has_details ? 1 : 0);
  const unsigned number = page < 2 || has_details ? page + 1 : page;
  return {number, total};
}

unsigned
Step(unsigned page, int delta, unsigned pictures, bool has_details) noexcept
{
  const int last = int(GetLastPage(pictures));
  int p = int(page);
  do {
    p += delta;
    if (p < 0)
      p = last;
    else if (p > last)
      p = 0;
  } while (p == int(DETAILS) && !has_details);
  return unsigned(p);
}

double
ZoomIn(double zoom) noexcept
{
  return std::clamp(zoom * 2, ImageZoomView::MIN_ZOOM, ImageZoomView::MAX_ZOOM);
}

double
ZoomOut(double zoom) noexcept
{
  return std::clamp(zoom / 2, ImageZoomView::MIN_ZOOM, ImageZoomView::MAX_ZOOM);
}

} // namespace WaypointDetailsPages

std::optional<AllocatedPath>
ResolveWaypointPicture(Path data_dir, std::string_view name)
{
  const std::string copy(name);
  if (data_dir == nullptr || copy.size() != std::strlen(copy.c_str()) ||
      !Path(copy.c_str()).IsValidFilename())
    return std::nullopt;
  return AllocatedPath::Build(data_dir, copy);
}

unsigned
LoadWaypointPictures(const Waypoint &waypoint, Path source_file, Path data_dir,
                     const std::function<bool(std::span<const std::byte>)> &from_bytes,
                     const std::function<bool(Path)> &from_file)
{
  const bool cupx = source_file != nullptr && source_file.EndsWithIgnoreCase(".cupx");
  unsigned n = 0;
  for (const std::string &name : waypoint.files) {
    if (n >= WaypointDetailsPages::MAX_PICTURES)
      break;
    try {
      bool loaded;
      if (cupx) {
        const auto data = ReadCupxPicture(source_file, name);
        loaded = !data.empty() && from_bytes(data);
      } else {
        const auto path = ResolveWaypointPicture(data_dir, name);
        if (!path) {
          LogFormat("Failed to load {}: {}", name, "not a plain file name");
          continue;
        }
        loaded = from_file(*path);
      }
      if (loaded)
        ++n;
    } catch (...) {
      char message[256];
      snprintf(message, sizeof(message), "Failed to load %s", name.c_str());
      LogErrorWithMessage(std::current_exception(), message);
    }
  }
  return n;
}

AllocatedPath
GetWaypointSourceFile(const Waypoint &waypoint)
{
  const char *key = nullptr;
  switch (waypoint.origin) {
  case Waypoint::Origin::Primary: key = "WPFileList"; break;
  case Waypoint::Origin::Watched: key = "WatchedWPFileList"; break;
  case Waypoint::Origin::Map: return Profile::GetPath("MapFile");
  default: return nullptr;
  }
  auto list = Profile::GetMultiplePaths(key);
  if (waypoint.file_num >= list.size())
    return nullptr;
  return std::move(list[waypoint.file_num]);
}

std::string
FormatRunway(const Runway &runway)
{
  std::string text;
  if (runway.IsDirectionDefined()) {
    char buffer[16];
    snprintf(buffer, sizeof(buffer), "%02u", (runway.direction + 5u) / 10u);
    text = buffer;
  }
  if (runway.IsLengthDefined()) {
    if (!text.empty())
      text += "; ";
    /* the small unit that goes with the user's distance unit */
    const Unit unit = Units::GetUserDistanceUnit() == Unit::KILOMETER
      ? Unit::METER : Unit::FEET;
    char length[32];
    FormatUnitValue(length, Units::ToUserUnit(runway.length, unit), unit, true, 0);
    if (runway.IsWidthDefined()) {
      char width[32];
      FormatUnitValue(width, Units::ToUserUnit(runway.width, unit), unit, true, 0);
      char both[80];
      snprintf(both, sizeof(both), "%s x %s", length, width);
      text += both;
    } else
      text += length;
  }
  return text;
}

namespace {

constexpr int RESULT_OK = 2;

class WaypointDetailsWidget;
WaypointDetailsWidget *shown_details = nullptr;

class WaypointDetailsWidget final : public NullWidget {
  WidgetDialog &dialog;
  Waypoints *waypoints;
  const WaypointPtr waypoint;
  ProtectedTaskManager *task_manager;
  const bool allow_editing;
  WaypointDetailsResult &result;
  const bool simulator;

  enum ButtonIndex : unsigned { FIRST, JUMP, MAGNIFY, SHRINK, PREVIOUS, NEXT, CLOSE, N_BUTTONS };
  std::array<std::unique_ptr<Button>, N_BUTTONS> buttons;

  ManagedWidget info, details, commands;
  ImageZoomFrame image_frame;
  std::vector<Bitmap> images;
  ImageZoomView::Offset offset;
  double zoom = 1;

  unsigned page = 0;
  std::string caption;

  /* the input-event mode of the picture keys; -1 when it does not exist */
  int image_mode = -1;

  PixelRect page_rc{};

public:
  WaypointDetailsWidget(WidgetDialog &_dialog, Waypoints *_waypoints,
                        WaypointPtr _waypoint, ProtectedTaskManager *_task_manager,
                        bool _allow_editing, WaypointDetailsResult &_result) noexcept
    :dialog(_dialog), waypoints(_waypoints), waypoint(std::move(_waypoint)),
     task_manager(_task_manager), allow_editing(_allow_editing),
     result(_result), simulator(is_simulator_mode()) {}

  unsigned GetPage() const noexcept { return page; }
  unsigned GetPictureCount() const noexcept { return images.size(); }
  double GetZoom() const noexcept { return zoom; }
  const std::string &GetCaption() const noexcept { return caption; }

  const RowFormWidget *GetInfo() const noexcept {
    return static_cast<const RowFormWidget *>(info.Get());
  }

  RowFormWidget *GetCommands() noexcept {
    return static_cast<RowFormWidget *>(commands.Get());
  }

  bool HasDetails() const noexcept { return !waypoint->details.empty(); }

  void ShowPage(unsigned p) {
    page = p;
    using namespace WaypointDetailsPages;
    if (page == INFO) info.Show(); else info.Hide();
    if (page == DETAILS) details.Show(); else details.Hide();
    if (page == COMMANDS) commands.Show(); else commands.Hide();

    const bool picture = page >= FIRST_PICTURE && !images.empty();
    if (image_frame.IsDefined()) {
      if (picture) {
        image_frame.SetSource(&images[page - FIRST_PICTURE], &zoom, &offset);
        image_frame.Show();
      } else
        image_frame.Hide();
    }
    if (buttons[MAGNIFY]) {
      buttons[MAGNIFY]->SetVisible(picture);
      buttons[SHRINK]->SetVisible(picture);
    }

    const auto n = GetNumber(page, images.size(), HasDetails());
    char buffer[300];
    snprintf(buffer, sizeof(buffer), "%s (%u/%u)", caption.c_str(), n.number, n.total);
    dialog.SetCaption(buffer);
  }

  void StepPage(int delta) {
    const unsigned p = WaypointDetailsPages::Step(page, delta, images.size(), HasDetails());
    if (p >= WaypointDetailsPages::FIRST_PICTURE) {
      zoom = 1;
      offset = {};
    }
    ShowPage(p);
    UpdateZoomButtons();
  }

  void SetZoom(double z) {
    if (z == zoom)
      return;
    if (image_frame.IsDefined() && page >= WaypointDetailsPages::FIRST_PICTURE &&
        page - WaypointDetailsPages::FIRST_PICTURE < images.size()) {
      const auto &image = images[page - WaypointDetailsPages::FIRST_PICTURE];
      ImageZoomView::ChangeZoom(zoom, z, offset, image_frame.GetSize(), image.GetSize());
    }
    zoom = z;
    UpdateZoomButtons();
    if (image_frame.IsDefined()) {
      image_frame.Invalidate();
      if (image_frame.IsVisible())
        image_frame.SetFocus();
    }
  }

  void Magnify() { SetZoom(WaypointDetailsPages::ZoomIn(zoom)); }
  void Shrink() { SetZoom(WaypointDetailsPages::ZoomOut(zoom)); }

  void ResetZoom() {
    if (zoom > 1)
      SetZoom(1);
    if (buttons[FIRST])
      buttons[FIRST]->SetFocus();
  }

  bool IsMagnifyEnabled() const noexcept { return zoom < ImageZoomView::MAX_ZOOM; }
  bool IsShrinkEnabled() const noexcept { return zoom > ImageZoomView::MIN_ZOOM; }

  void UpdateZoomButtons() {
    if (buttons[MAGNIFY]) {
      buttons[MAGNIFY]->SetEnabled(IsMagnifyEnabled());
      buttons[SHRINK]->SetEnabled(IsShrinkEnabled());
    }
  }

  bool IsPictureShown() const noexcept {
    return !images.empty() && image_frame.IsDefined() && image_frame.IsVisible();
  }

  void ImageCommand(std::string_view command) {
    if (!IsPictureShown())
      return;
    const int step = int(50 * Layout::scale_1024 / 1024);
    if (command == "magnify")
      Magnify();
    else if (command == "shrink")
      Shrink();
    else if (command == "reset")
      ResetZoom();
    else if (command == "left" || command == "right") {
      const bool right = command == "right";
      if (zoom > 1) {
        image_frame.Pan(right ? step : -step, 0);
        image_frame.Invalidate();
      } else {
        buttons[right ? NEXT : PREVIOUS]->SetFocus();
        StepPage(right ? 1 : -1);
      }
    } else if ((command == "up" || command == "down") && zoom > 1) {
      image_frame.Pan(0, command == "down" ? step : -step);
      image_frame.Invalidate();
    }
  }

  void OnGoto() {
    if (waypoints == nullptr || task_manager == nullptr)
      return;
    {
      const ScopeSuspendAllThreads suspend;
      waypoints->RemoveGotoPoint();
    }
    ProtectedTaskManager::ExclusiveLease(*task_manager)->DoGoto(waypoint);
    result.changed = true;
    dialog.SetModalResult(RESULT_OK);
    if (auto *main = GetMainWindow())
      main->FullRedraw();
  }

  void OnPanTo() {
    if (!PanMapTo(waypoint->location))
      return;
    result.panned = true;
    if (result.pan_sets_changed)
      result.changed = true;
    dialog.SetModalResult(RESULT_OK);
  }

  void OnJump() {
    if (!simulator || backend_components == nullptr ||
        backend_components->glide_computer == nullptr)
      return;
    SimulatorJumpTo(waypoint->location);
    result.changed = true;
    dialog.SetModalResult(RESULT_OK);
  }

  /* Widget */
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Unprepare() noexcept override;
  void Show(const PixelRect &rc) override;
  void Hide() noexcept override;
  void Move(const PixelRect &rc) override;
  bool SetFocus() noexcept override {
    if (buttons[FIRST]) {
      buttons[FIRST]->SetFocus();
      return true;
    }
    return false;
  }
  bool HasFocus() const noexcept override {
    for (const auto &b : buttons)
      if (b && b->HasFocus())
        return true;
    return image_frame.IsDefined() && image_frame.HasFocus();
  }
  bool KeyPress(unsigned key_code) noexcept override;

private:
  void Layout(const PixelRect &rc);
};

void
WaypointDetailsWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  const DialogLook &look = UIGlobals::GetDialogLook();
  shown_details = this;

  /* pictures */
  const AllocatedPath source = GetWaypointSourceFile(*waypoint);
  const Path data_dir = GetPrimaryDataPath();
  images.reserve(WaypointDetailsPages::MAX_PICTURES);
  LoadWaypointPictures(*waypoint, Path(source.c_str()), data_dir,
                       [this](std::span<const std::byte> data) {
                         Bitmap b;
                         if (!b.Load(DecodeImage(data)))
                           return false;
                         images.push_back(std::move(b));
                         return true;
                       },
                       [this](Path path) {
                         Bitmap b;
                         if (!b.LoadFile(path))
                           return false;
                         images.push_back(std::move(b));
                         return true;
                       });

  WindowStyle style;
  style.Hide();
  style.TabStop();
  auto make = [&](ButtonIndex i, const char *text, std::function<void()> f) {
    buttons[i] = std::make_unique<Button>(parent, look.button, text, rc, style, std::move(f));
  };
  make(FIRST, task_manager != nullptr ? TranslateText("GoTo") : TranslateText("Pan To"),
       [this]{ task_manager != nullptr ? OnGoto() : OnPanTo(); });
  if (simulator)
    make(JUMP, TranslateText("Sim: Jump to"), [this]{ OnJump(); });
  if (!images.empty()) {
    make(MAGNIFY, "+", [this]{ Magnify(); });
    make(SHRINK, "-", [this]{ Shrink(); });
  }
  make(PREVIOUS, "<", [this]{ StepPage(-1); });
  make(NEXT, ">", [this]{ StepPage(1); });
  make(CLOSE, TranslateText("Close"), [this]{
    result.changed = false;
    dialog.SetModalResult(RESULT_OK);
  });

  info.SetParent(parent);
  info.Set(std::make_unique<WaypointInfoWidget>(look, waypoint));
  info.Move(rc);
  info.Prepare();

  details.SetParent(parent);
  details.Set(std::make_unique<LargeTextWidget>(look, waypoint->details.c_str()));
  details.Move(rc);
  details.Prepare();

  commands.SetParent(parent);
  commands.Set(std::make_unique<WaypointCommandsWidget>(
    look, &dialog, waypoints, waypoint, task_manager, allow_editing, result));
  commands.Move(rc);
  commands.Prepare();

  if (!images.empty()) {
    image_frame.Create(parent, rc, style);
    image_mode = InputEvents::GetConfig().FindMode("wptimg");
    image_frame.SetStepHandler([this](unsigned key) {
      if (image_mode >= 0 && InputEvents::ProcessKeyInMode(unsigned(image_mode), key))
        return true;
      switch (key) {
      case SDLK_LEFT: ImageCommand("left"); return true;
      case SDLK_RIGHT: ImageCommand("right"); return true;
      case SDLK_UP: if (zoom > 1) { ImageCommand("up"); return true; } return false;
      case SDLK_DOWN: if (zoom > 1) { ImageCommand("down"); return true; } return false;
      }
      return false;
    });
    image_frame.SetChangeHandler([this]{ UpdateZoomButtons(); });
  }

  caption = std::string(TranslateText("Waypoint")) + ": " + waypoint->name;
  if (source != nullptr)
    caption += " (" + std::string(Path(source.c_str()).GetBase().c_str()) + ")";
  else if (waypoint->origin == Waypoint::Origin::User)
    caption += " (user.cup)";
  if (caption.size() > 255)
    caption.resize(255);
}

void
WaypointDetailsWidget::Unprepare() noexcept
{
  info.Clear();
  details.Clear();
  commands.Clear();
  if (image_frame.IsDefined())
    image_frame.Destroy();
  images.clear();
  for (auto &b : buttons)
    b.reset();
  if (shown_details == this)
    shown_details = nullptr;
}

void
WaypointDetailsWidget::Layout(const PixelRect &rc)
{
  const int h = int(Layout::control_height);
  const bool landscape = rc.GetWidth() > rc.GetHeight();
  auto place = [&](ButtonIndex i, PixelRect r) {
    if (buttons[i]) {
      buttons[i]->Move(r);
      buttons[i]->Show();
    }
  };

  if (landscape) {
    const int w = int(70 * Layout::scale_1024 / 1024);
    int y = rc.top;
    place(FIRST, {rc.left, y, rc.left + w, y + h});
    y += h;
    if (buttons[JUMP]) {
      place(JUMP, {rc.left, y, rc.left + w, y + h});
      y += h;
    }
    if (buttons[MAGNIFY]) {
      place(MAGNIFY, {rc.left, y, rc.left + w / 2, y + h});
      place(SHRINK, {rc.left + w / 2, y, rc.left + w, y + h});
    }
    place(CLOSE, {rc.left, rc.bottom - h, rc.left + w, rc.bottom});
    place(PREVIOUS, {rc.left, rc.bottom - 2 * h, rc.left + w / 2, rc.bottom - h});
    place(NEXT, {rc.left + w / 2, rc.bottom - 2 * h, rc.left + w, rc.bottom - h});
    page_rc = {rc.left + w, rc.top, rc.right, rc.bottom};
  } else {
    const int rows = buttons[JUMP] ? 2 : 1;
    const int top = rc.bottom - rows * h;
    const int third = rc.GetWidth() / 3;
    place(FIRST, {rc.left, top, rc.left + third, top + h});
    if (buttons[JUMP])
      place(JUMP, {rc.left, top + h, rc.left + third, top + 2 * h});
    place(PREVIOUS, {rc.left + third, top, rc.left + third + third / 2, top + h});
    place(NEXT, {rc.left + third + third / 2, top, rc.left + 2 * third, top + h});
    place(CLOSE, {rc.left + 2 * third, top, rc.right, top + h});
    page_rc = {rc.left, rc.top, rc.right, top};
    if (buttons[MAGNIFY]) {
      const int pad = int(Layout::GetTextPadding());
      place(MAGNIFY, {page_rc.right - pad - h, page_rc.top + pad,
                      page_rc.right - pad, page_rc.top + pad + h});
      place(SHRINK, {page_rc.left + pad, page_rc.top + pad,
                     page_rc.left + pad + h, page_rc.top + pad + h});
    }
  }

  info.Move(page_rc);
  details.Move(page_rc);
  commands.Move(page_rc);
  if (image_frame.IsDefined())
    image_frame.Move(page_rc);
}

void
WaypointDetailsWidget::Show(const PixelRect &rc)
{
  Layout(rc);
  ShowPage(page);
  UpdateZoomButtons();
}

void
WaypointDetailsWidget::Move(const PixelRect &rc)
{
  Layout(rc);
  ShowPage(page);
}

void
WaypointDetailsWidget::Hide() noexcept
{
  for (auto &b : buttons)
    if (b)
      b->Hide();
  info.Hide();
  details.Hide();
  commands.Hide();
  if (image_frame.IsDefined())
    image_frame.Hide();
}

bool
WaypointDetailsWidget::KeyPress(unsigned key_code) noexcept
{
  const bool picture = IsPictureShown();
  if (picture && image_mode >= 0 &&
      InputEvents::ProcessKeyInMode(unsigned(image_mode), key_code))
    return true;

  switch (key_code) {
  case SDLK_ESCAPE:
    if (zoom > 1) {
      ResetZoom();
      return true;
    }
    return false;
  case SDLK_F1:
    if (picture) {
      Magnify();
      return true;
    }
    return false;
  case SDLK_F2:
    if (picture) {
      const bool at_one = zoom <= 1;
      Shrink();
      if (at_one)
        buttons[NEXT]->SetFocus();
      return true;
    }
    return false;
  case SDLK_RIGHT:
  case SDLK_LEFT:
    if (zoom > 1)
      return false;
    buttons[key_code == SDLK_RIGHT ? NEXT : PREVIOUS]->SetFocus();
    StepPage(key_code == SDLK_RIGHT ? 1 : -1);
    return true;
  case SDLK_UP:
    if (picture && buttons[FIRST]->HasFocus()) {
      buttons[CLOSE]->SetFocus();
      return true;
    }
    return false;
  case SDLK_DOWN:
    if (buttons[CLOSE] && buttons[CLOSE]->HasFocus()) {
      buttons[FIRST]->SetFocus();
      return true;
    }
    return false;
  }
  return false;
}

} // namespace

void
SimulatorJumpTo(const GeoPoint &location)
{
  if (device_blackboard != nullptr)
    device_blackboard->SetSimulatorLocation(location);
  if (auto *main = GetMainWindow())
    main->FullRedraw();
}

const RowFormWidget *
GetShownWaypointInfo() noexcept
{
  return shown_details != nullptr ? shown_details->GetInfo() : nullptr;
}

RowFormWidget *
GetShownWaypointCommands() noexcept
{
  return shown_details != nullptr ? shown_details->GetCommands() : nullptr;
}

void
WaypointImageCommand(std::string_view command)
{
  if (shown_details != nullptr)
    shown_details->ImageCommand(command);
}

bool
ShowWaypointDetailsDialog(Waypoints *waypoints, WaypointPtr waypoint,
                          bool allow_navigation, bool allow_editing,
                          WaypointDetailsResult *result_r)
{
  if (waypoint == nullptr)
    return false;
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return false;

  LastUsedWaypoints::Add(waypoint->id);

  WaypointDetailsResult local;
  WaypointDetailsResult &result = result_r != nullptr ? *result_r : local;
  result.changed = false;
  result.panned = false;

  ProtectedTaskManager *task_manager = allow_navigation && backend_components != nullptr
    ? backend_components->protected_task_manager.get() : nullptr;

  const DialogLook &look = UIGlobals::GetDialogLook();
  TWidgetDialog<WaypointDetailsWidget> dialog(WidgetDialog::Full{}, *parent, look,
                                              waypoint->name);
  dialog.CreateWidget(dialog, waypoints, waypoint, task_manager,
                      allow_editing, result);
  dialog.ShowModal();
  return result.changed;
}
