#include "CurrentAirspacesWidget.hpp"
#include "AirspaceDetailsDialog.hpp"
#include "AirspaceWarningPopups.hpp"
#include "Forms/UIGlobals.hpp"
#include "DialogsCommon/AirspacePreview.hpp"
#include "DialogsCommon/AirspaceStatusLabel.hpp"
#include "DialogsCommon/AirspaceTexts.hpp"
#include "GlideComputer/Monitors/AllMonitors.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Look/Look.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Foundation/OS/Translation.hpp"

#include <fmt/format.h>

AirspaceRowsWindow::AirspaceRowsWindow(const DialogLook &_look,
                                       ProtectedAirspaceWarningManager &_manager,
                                       const CurrentAirspaces &_entries,
                                       std::function<void(const ConstAirspacePtr &)> _on_revoked) noexcept
  :look(_look), manager(_manager), entries(_entries),
   on_revoked(std::move(_on_revoked)),
   row_height(GetRowHeight(_look)),
   status_width(GetAirspaceStatusLabelWidth(_look.bold_font))
{
}

AirspaceRowsWindow::~AirspaceRowsWindow() noexcept = default;

unsigned
AirspaceRowsWindow::GetRowHeight(const DialogLook &look) noexcept
{
  return look.bold_font.GetHeight() + Layout::GetTextPadding();
}

PixelRect
AirspaceRowsWindow::GetRevokeRect(unsigned i) const noexcept
{
  const int padding = int(Layout::GetTextPadding());
  const int width = int(look.button.font->TextSize(TranslateText("Revoke")).width) +
    4 * padding;
  const int right = int(GetSize().width) - int(status_width) - padding;
  const int top = int(i * row_height) + 1;
  return {right - width, top, right, top + int(row_height) - 2};
}

void
AirspaceRowsWindow::OnCreate()
{
  ContainerWindow::OnCreate();

  WindowStyle style;
  style.TabStop();
  for (unsigned i = 0; i < entries.size() && i < revoke.size(); ++i)
    if (entries[i].cleared)
      revoke[i] = std::make_unique<Button>(*this, look.button,
                                           TranslateText("Revoke"),
                                           GetRevokeRect(i), style,
                                           [this, i]{ Revoke(i); });
}

void
AirspaceRowsWindow::OnResize(PixelSize new_size)
{
  ContainerWindow::OnResize(new_size);
  for (unsigned i = 0; i < revoke.size(); ++i)
    if (revoke[i] != nullptr)
      revoke[i]->Move(GetRevokeRect(i));
}

bool
AirspaceRowsWindow::Revoke(unsigned i) noexcept
{
  if (i >= entries.size() || !entries[i].cleared)
    return false;
  const ConstAirspacePtr airspace = entries[i].airspace;
  if (!SetAirspaceClearance(manager, airspace, false))
    return false;
  if (on_revoked)
    on_revoked(airspace);
  return true;
}

void
AirspaceRowsWindow::OnPaint(Canvas &canvas)
{
  canvas.Clear(look.background_color);
  ContainerWindow::OnPaint(canvas);

  const int padding = int(Layout::GetTextPadding());
  const int width = int(GetSize().width);
  const int h = int(row_height);
  const AirspaceRendererSettings &settings = GetUISettings().map.airspace;
  const MainWindow *main = GetMainWindow();
  const AirspaceLook *airspace_look =
    main != nullptr && main->GetLook() != nullptr ? &main->GetLook()->map.airspace
                                                  : nullptr;

  for (unsigned i = 0; i < entries.size(); ++i) {
    const AbstractAirspace &airspace = *entries[i].airspace;
    const int top = int(i) * h;

    if (int(i) == pressed)
      canvas.DrawFilledRectangle({0, top, width, top + h},
                                 look.list.pressed.background_color);

    if (airspace_look != nullptr) {
      const PixelRect icon{padding, top + 1, h - padding, top + h - 1};
      AirspacePreview::Draw(canvas, airspace,
                            {(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2},
                            unsigned(std::max(1, icon.GetHeight() / 2)),
                            settings, *airspace_look);
    }

    int right = width - int(status_width) - padding;
    if (entries[i].cleared && revoke[i] != nullptr)
      right -= revoke[i]->GetSize().width + padding;

    const std::string text = fmt::format("{} {}", airspace.GetName(),
                                         GetAirspaceKindText(airspace));
    canvas.Select(look.bold_font);
    canvas.SetTextColor(Color(0, 128, 0));
    canvas.SetBackgroundTransparent();
    const int x = h + padding;
    if (right > x)
      canvas.DrawClippedText({x, top + (h - int(look.bold_font.GetHeight())) / 2},
                             PixelSize(unsigned(right - x), unsigned(h)), text);

    DrawAirspaceStatusLabel(canvas, look.bold_font,
                            {width - int(status_width), top, width, top + h},
                            entries[i].cleared ? AIRSPACE_STATUS_CLEARED
                                               : AIRSPACE_STATUS_COVERED_INSIDE);
  }
}

int
AirspaceRowsWindow::RowAt(PixelPoint p) const noexcept
{
  if (p.x < 0 || p.y < 0 || p.x >= int(GetSize().width) || row_height == 0)
    return -1;
  const unsigned row = unsigned(p.y) / row_height;
  return row < entries.size() ? int(row) : -1;
}

bool
AirspaceRowsWindow::OnMouseDown(PixelPoint p)
{
  if (ContainerWindow::OnMouseDown(p))
    return true;
  pressed = RowAt(p);
  if (pressed < 0)
    return false;
  SetCapture();
  Invalidate();
  return true;
}

bool
AirspaceRowsWindow::OnMouseMove(PixelPoint p, unsigned keys)
{
  if (pressed >= 0 && RowAt(p) != pressed) {
    pressed = -1;
    ReleaseCapture();
    Invalidate();
    return true;
  }
  return ContainerWindow::OnMouseMove(p, keys);
}

bool
AirspaceRowsWindow::OnMouseUp(PixelPoint p)
{
  if (pressed < 0)
    return ContainerWindow::OnMouseUp(p);

  const int row = pressed;
  pressed = -1;
  ReleaseCapture();
  Invalidate();
  if (RowAt(p) == row) {
    /* a copy: the strip may go while the dialog runs */
    const ConstAirspacePtr airspace = entries[unsigned(row)].airspace;
    ProtectedAirspaceWarningManager &m = manager;
    ShowAirspaceDetailsDialog(airspace, &m);
  }
  return true;
}

void
AirspaceRowsWindow::OnCancelMode() noexcept
{
  ContainerWindow::OnCancelMode();
  if (pressed >= 0) {
    pressed = -1;
    Invalidate();
  }
}

CurrentAirspacesWidget::CurrentAirspacesWidget(AirspaceWarningMonitor &_monitor,
                                               ProtectedAirspaceWarningManager &_manager,
                                               const CurrentAirspaces &_entries) noexcept
  :monitor(_monitor), manager(_manager), entries(_entries)
{
}

CurrentAirspacesWidget::~CurrentAirspacesWidget() noexcept
{
  GetAirspaceWarningPopups().Forget(this);
}

PixelSize
CurrentAirspacesWidget::GetMinimumSize() const noexcept
{
  const unsigned h = AirspaceRowsWindow::GetRowHeight(UIGlobals::GetDialogLook());
  return {0, h * unsigned(entries.size())};
}

PixelSize
CurrentAirspacesWidget::GetMaximumSize() const noexcept
{
  const unsigned h = AirspaceRowsWindow::GetRowHeight(UIGlobals::GetDialogLook());
  return {4096, h * unsigned(entries.size())};
}

void
CurrentAirspacesWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  AirspaceWarningMonitor *m = &monitor;
  auto window = std::make_unique<AirspaceRowsWindow>(
    UIGlobals::GetDialogLook(), manager, entries,
    [m](const ConstAirspacePtr &) {
      /* the check may replace this strip: run it after this event */
      m->ForceCheck();
      RunAirspaceWarningCheckSoon();
    });
  WindowStyle style;
  style.Hide();
  style.ControlParent();
  window->Create(&parent, rc, style);
  SetWindow(std::move(window));
}
