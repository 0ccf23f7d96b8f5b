#include "PCMetWidgets.hpp"
#include "ImageWidget.hpp"
#include "Images.hpp"
#include "Weather/Selection.hpp"
#include "NetClient/Curl/Global.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/Progress/JobDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/TwoWidgets.hpp"
#include "Foundation/OS/DisplayCapabilities.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/PluggableOperationEnvironment.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Toolkit/Image/Bitmap.hpp"
#include "Look/AircraftLook.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <SDL_keycode.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

/* the track change that moves the drawn mark (5°) */
constexpr double kTrackStep = 0.0872664626;

const WeatherSettings::PCMet *
GetSettings() noexcept
{
  const ComputerSettings *settings = WeatherMapOverlay::get_computer_settings();
  return settings != nullptr ? &settings->weather.pcmet : nullptr;
}

struct AircraftState {
  GeoPoint location = GeoPoint::Invalid();
  Angle track = Angle::Zero();
};

AircraftState
GetAircraft() noexcept
{
  AircraftState s;
  if (const UIBlackboard *bb = WeatherMapOverlay::get_ui_blackboard()) {
    const auto &basic = bb->Basic();
    if (basic.location_available)
      s.location = basic.location;
    if (basic.track_available)
      s.track = basic.track;
  }
  return s;
}

const AircraftLook &
GetAircraftLook() noexcept
{
  static AircraftLook look;
  static bool initialised = false;
  if (!initialised) {
    look.Initialise();
    initialised = true;
  }
  return look;
}

const MapSettings &
GetMarkerMapSettings() noexcept
{
  if (const MapSettings *s = WeatherMapOverlay::get_map_settings())
    return *s;
  static MapSettings defaults;
  static bool initialised = false;
  if (!initialised) {
    defaults.SetDefaults();
    initialised = true;
  }
  return defaults;
}

Co::Task<void>
DownloadImageInto(std::string page, std::string area,
                  WeatherSettings::PCMet settings, CurlGlobal &curl,
                  OperationEnvironment &env, AllocatedPath &result)
{
  result = co_await PCMet::CoDownloadImage(std::move(page), std::move(area),
                                           std::move(settings), curl, env);
}

class ImageAreaListWidget final : public TextListWidget {
  const PCMet::ImageType *type = nullptr;

public:
  void SetType(const PCMet::ImageType &_type) noexcept {
    if (type == &_type)
      return;
    type = &_type;
    if (IsDefined()) {
      GetList().SetLength(type->areas.size());
      GetList().SetCursorIndex(0);
      GetList().Invalidate();
    }
  }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    TextListWidget::Prepare(parent, rc);
    GetList().SetLength(type != nullptr ? type->areas.size() : 0);
  }

protected:
  const char *GetRowText(unsigned i) const noexcept override {
    return type != nullptr && i < type->areas.size()
      ? type->areas[i].display_name
      : nullptr;
  }

  bool CanActivateItem(unsigned) const noexcept override {
    return true;
  }

  void OnActivateItem(unsigned i) noexcept override {
    if (type != nullptr && i < type->areas.size())
      OpenPCMetImage(type->uri, type->areas[i].name);
  }
};

class ImageTypeListWidget final : public TextListWidget {
  ImageAreaListWidget &areas;

public:
  explicit ImageTypeListWidget(ImageAreaListWidget &_areas) noexcept
    :areas(_areas) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    TextListWidget::Prepare(parent, rc);
    GetList().SetLength(PCMet::GetImageTypes().size());
    UpdateAreas(GetList().GetCursorIndex());
  }

  void Show(const PixelRect &rc) override {
    TextListWidget::Show(rc);
    UpdateAreas(GetList().GetCursorIndex());
  }

protected:
  const char *GetRowText(unsigned i) const noexcept override {
    const auto types = PCMet::GetImageTypes();
    return i < types.size() ? types[i].display_name : nullptr;
  }

  void OnCursorMoved(unsigned i) noexcept override {
    UpdateAreas(i);
  }

  bool CanActivateItem(unsigned) const noexcept override {
    return true;
  }

  void OnActivateItem(unsigned) noexcept override {
    areas.SetFocus();
  }

private:
  void UpdateAreas(unsigned i) noexcept {
    const auto types = PCMet::GetImageTypes();
    if (i < types.size())
      areas.SetType(types[i]);
  }
};

/** A picture in a zoom frame at a zoom of its own. */
class ViewImageWidget final : public WindowWidget {
  const Bitmap *bitmap;
  double zoom = 1;
  ImageZoomView::Offset offset;

public:
  explicit ViewImageWidget(const Bitmap *_bitmap) noexcept :bitmap(_bitmap) {}

  void SetBitmap(const Bitmap *_bitmap) noexcept {
    bitmap = _bitmap;
    zoom = 1;
    offset = {};
    if (IsDefined())
      GetFrame().SetSource(bitmap, &zoom, &offset);
  }

  PixelSize GetMinimumSize() const noexcept override {
    const unsigned side = Layout::scale_1024 * 100 / 1024;
    return {side, side};
  }

  PixelSize GetMaximumSize() const noexcept override {
    return {4096, 4096};
  }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    auto frame = std::make_unique<ImageZoomFrame>();
    WindowStyle style;
    style.Hide();
    frame->Create(parent, rc, style);
    frame->SetSource(bitmap, &zoom, &offset);
    SetWindow(std::move(frame));
  }

  void Unprepare() noexcept override {
    DeleteWindow();
  }

private:
  ImageZoomFrame &GetFrame() const noexcept {
    return static_cast<ImageZoomFrame &>(GetWindow());
  }
};

} // namespace

bool
PCMetImageWidget::Frame::OnKeyCheck(unsigned key_code) const
{
  switch (key_code) {
  case SDLK_LEFT:
  case SDLK_RIGHT:
  case SDLK_UP:
  case SDLK_DOWN:
    return zoom > ImageZoomView::MIN_ZOOM;
  default:
    return ImageZoomFrame::OnKeyCheck(key_code);
  }
}

bool
PCMetImageWidget::Frame::OnKeyDown(unsigned key_code)
{
  switch (key_code) {
  case SDLK_LEFT:
  case SDLK_RIGHT:
  case SDLK_UP:
  case SDLK_DOWN:
    if (zoom <= ImageZoomView::MIN_ZOOM)
      return false;
    break;
  }
  return ImageZoomFrame::OnKeyDown(key_code);
}

void
PCMetImageWidget::SetZoom(double value) noexcept
{
  value = std::clamp(value, ImageZoomView::MIN_ZOOM, ImageZoomView::MAX_ZOOM);
  if (value == zoom)
    return;

  if (frame.IsDefined())
    ImageZoomView::ChangeZoom(zoom, value, offset, frame.GetSize(),
                              bitmap.GetSize());
  zoom = value;
  if (frame.IsDefined()) {
    frame.Invalidate();
    UpdateButtons();
  }
}

void
PCMetImageWidget::UpdateButtons() noexcept
{
  if (plus != nullptr)
    plus->SetEnabled(zoom < ImageZoomView::MAX_ZOOM);
  if (minus != nullptr)
    minus->SetEnabled(zoom > ImageZoomView::MIN_ZOOM);
}

void
PCMetImageWidget::OnUpdateTimer() noexcept
{
  if (georeference == nullptr || !frame.IsDefined())
    return;

  const auto aircraft = GetAircraft();
  bool redraw = aircraft.location.IsValid() != marker.shown;
  if (!redraw && aircraft.location.IsValid()) {
    const auto p = georeference->Project(aircraft.location);
    redraw = int(std::round(p.x)) != marker.x ||
      int(std::round(p.y)) != marker.y ||
      std::fabs((aircraft.track - marker.heading).AsDelta().Radians()) >= kTrackStep;
  }

  if (redraw)
    frame.Invalidate();
}

void
PCMetImageWidget::PaintMarker(Canvas &canvas,
                              const ImageZoomView::Layout &layout) noexcept
{
  const auto aircraft = GetAircraft();
  PaintPCMetMarker(canvas, layout, georeference, bitmap.GetSize(),
                   aircraft.location, aircraft.track, GetMarkerMapSettings(),
                   GetAircraftLook(), marker);
}

PixelSize
PCMetImageWidget::GetMinimumSize() const noexcept
{
  return {Layout::scale_1024 * 200 / 1024, Layout::scale_1024 * 150 / 1024};
}

PixelSize
PCMetImageWidget::GetMaximumSize() const noexcept
{
  return {4096, 4096};
}

void
PCMetImageWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  WindowStyle style;
  style.Hide();
  style.TabStop();
  frame.Create(parent, rc, style);
  frame.SetSource(&bitmap, &zoom, &offset);
  frame.SetStepHandler([this](unsigned key_code) {
    return KeyPress(key_code);
  });
  frame.SetChangeHandler([this]{ UpdateButtons(); });
  if (georeference != nullptr)
    frame.SetOverlayPainter([this](Canvas &canvas,
                                   const ImageZoomView::Layout &layout) {
      PaintMarker(canvas, layout);
    });
}

void
PCMetImageWidget::Unprepare() noexcept
{
  update_timer.Cancel();
  frame.SetStepHandler({});
  frame.SetChangeHandler({});
  frame.SetOverlayPainter({});
  frame.Destroy();
}

void
PCMetImageWidget::Show(const PixelRect &rc)
{
  frame.Move(rc);
  frame.Show();
  frame.SetFocus();
  if (georeference != nullptr)
    update_timer.Schedule(HasEPaper() ? 30s : 1s);
}

void
PCMetImageWidget::Hide() noexcept
{
  update_timer.Cancel();
  frame.Hide();
}

void
PCMetImageWidget::Move(const PixelRect &rc)
{
  frame.Move(rc);
}

bool
PCMetImageWidget::SetFocus() noexcept
{
  if (!frame.IsDefined())
    return false;
  frame.SetFocus();
  return true;
}

bool
PCMetImageWidget::HasFocus() const noexcept
{
  return frame.IsDefined() && frame.HasFocus();
}

bool
PCMetImageWidget::KeyPress(unsigned key_code) noexcept
{
  switch (key_code) {
  case SDLK_F2:
    SetZoom(zoom * 2);
    return true;
  case SDLK_F3:
    SetZoom(zoom * 0.5);
    return true;
  }

  if (zoom <= ImageZoomView::MIN_ZOOM)
    return false;

  const int step = int((50u * Layout::scale_1024) >> 10);
  switch (key_code) {
  case SDLK_RIGHT:
    frame.Pan(step, 0);
    return true;
  case SDLK_LEFT:
    frame.Pan(-step, 0);
    return true;
  case SDLK_DOWN:
    frame.Pan(0, step);
    return true;
  case SDLK_UP:
    frame.Pan(0, -step);
    return true;
  default:
    return false;
  }
}

std::unique_ptr<Widget>
CreatePCMetTabWidget()
{
  auto areas = std::make_unique<ImageAreaListWidget>();
  auto types = std::make_unique<ImageTypeListWidget>(*areas);
  return std::make_unique<TwoWidgets>(std::move(types), std::move(areas));
}

bool
HasPCMetCredentials() noexcept
{
  const auto *settings = GetSettings();
  return settings != nullptr && !settings->username.empty() &&
    !settings->password.empty();
}

void
BitmapDialog(const Bitmap &bitmap,
             const PolarStereographicProjection *georeference)
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return;

  auto widget = std::make_unique<PCMetImageWidget>(bitmap, georeference);
  PCMetImageWidget &image = *widget;

  WidgetDialog dialog(WidgetDialog::Auto{}, *main, UIGlobals::GetDialogLook(),
                      "Flugwetter");
  dialog.AddButton(TranslateText("Close"), 1);
  Button &minus = dialog.AddSymbolButton("-", [&image]{
    image.SetZoom(image.GetZoom() * 0.5);
  });
  Button &plus = dialog.AddSymbolButton("+", [&image]{
    image.SetZoom(image.GetZoom() * 2);
  });
  image.SetButtons(plus, minus);
  dialog.SetWidget(std::move(widget));
  image.UpdateButtons();
  dialog.ShowModal();
}

void
OpenPCMetImage(const char *page, const char *area) noexcept
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  const auto *settings = GetSettings();
  if (main == nullptr || settings == nullptr)
    return;

  try {
    if (global_curl == nullptr)
      throw std::runtime_error("No HTTP client");

    PluggableOperationEnvironment env;
    AllocatedPath path;
    if (!ShowCoDialog(*main, UIGlobals::GetDialogLook(),
                      TranslateText("Download"),
                      DownloadImageInto(page, area, *settings, *global_curl,
                                        env, path),
                      &env, global_curl->GetEventLoop()))
      return;

    Bitmap bitmap;
    if (!bitmap.LoadFile(path))
      throw std::runtime_error("Failed to load the pc_met picture");

    BitmapDialog(bitmap, PCMet::FindGeoreference(page, area));
  } catch (...) {
    ShowError(std::current_exception(), "Flugwetter");
  }
}

std::unique_ptr<Widget>
CreateViewImageWidget(const Bitmap *bitmap)
{
  return std::make_unique<ViewImageWidget>(bitmap);
}

void
SetViewImageBitmap(Widget &widget, const Bitmap *bitmap) noexcept
{
  static_cast<ViewImageWidget &>(widget).SetBitmap(bitmap);
}
