#include "PopupMessage.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/TruncateString.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Text/FormattedText.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Toolkit/Window/SingleWindow.hpp"

#include <cstring>

using std::chrono::milliseconds;
using std::chrono::seconds;

const std::array<StatusMessageRow, 32> status_message_table{{
  {"DEFAULT", "IDR_WAV_DRIP", true, milliseconds{2500}},
  {N_("Pan mode ON"), "IDR_INSERT", true, milliseconds{2500}},
  {N_("Pan mode OFF"), "IDR_REMOVE", true, milliseconds{2500}},
  {N_("AutoZoom ON"), "IDR_INSERT", true, milliseconds{2500}},
  {N_("AutoZoom OFF"), "IDR_REMOVE", true, milliseconds{2500}},
  {N_("Calibrate ON"), "IDR_INSERT", true, milliseconds{2500}},
  {N_("Calibrate OFF"), "IDR_REMOVE", true, milliseconds{2500}},
  {N_("Closest Airfield Changed!"), "IDR_REMOVE", true, milliseconds{2500}},
  {N_("SnailTrail OFF"), "IDR_REMOVE", true, milliseconds{2500}},
  {N_("SnailTrail ON Long"), "IDR_INSERT", true, milliseconds{2500}},
  {N_("SnailTrail ON Short"), "IDR_INSERT", true, milliseconds{2500}},
  {N_("Vario Sounds ON"), "IDR_INSERT", true, milliseconds{2500}},
  {N_("Vario Sounds OFF"), "IDR_REMOVE", true, milliseconds{2500}},
  {N_("Dropped marker"), "IDR_WAV_BEEPBWEEP", true, milliseconds{2500}},
  {N_("Waiting for GPS connection"), nullptr, true, milliseconds{2500}},
  {N_("Restarting comm. ports"), nullptr, true, milliseconds{2500}},
  {N_("Waiting for GPS fix"), nullptr, true, milliseconds{2500}},
  {N_("ZPI Error"), "IDR_FAIL", true, seconds{30}},
  {N_("MacCready Value"), nullptr, true, seconds{5}},
  {N_("Auto MacCready ON"), "IDR_INSERT", true, milliseconds{2500}},
  {N_("Auto MacCready OFF"), "IDR_REMOVE", true, milliseconds{2500}},
  {N_("Task start"), "IDR_INSERT", true, seconds{5}},
  {N_("Task aborted"), "IDR_REMOVE", true, milliseconds{2500}},
  {N_("Task Resume"), "IDR_REMOVE", true, milliseconds{2500}},
  {N_("Bugs performance"), nullptr, true, seconds{5}},
  {N_("Ballast %"), nullptr, true, seconds{5}},
  {N_("Logger ok"), "IDR_INSERT", true, milliseconds{2500}},
  {N_("Logger off"), "IDR_REMOVE", true, milliseconds{2500}},
  {N_("Status"), nullptr, true, seconds{60}},
  {N_("Battery low"), "IDR_FAIL", true, seconds{5}},
  {N_("Screen Mode Full"), nullptr, true, seconds{1}},
  {N_("Simulator: Steer by dragging from the glider, or using InfoBoxes "
   "Altitude and Speed Ground"), nullptr, true, seconds{5}},
}};

const StatusMessageRow &
FindStatusMessage(std::string_view text) noexcept
{
  /* callers pass the text translated for the screen */
  for (std::size_t i = status_message_table.size() - 1; i > 0; --i)
    if (const char *key = status_message_table[i].key;
        text == key || text == TranslateText(key))
      return status_message_table[i];
  return status_message_table[0];
}

PopupMessage::PopupMessage(UI::SingleWindow *_parent, const DialogLook *_look,
                           std::function<unsigned()> _position) noexcept
  :parent(_parent), look(_look), get_position(std::move(_position)) {}

bool
PopupMessage::IsDialogOpen() const noexcept
{
  if (dialog_open)
    return dialog_open();
  return parent != nullptr && parent->HasDialog();
}

void
PopupMessage::Create(const PixelRect &_area)
{
  area = _area;
  WindowStyle style;
  style.Hide();
  PaintWindow::Create(parent, GetBoxRect(), style);
}

void
PopupMessage::UpdateLayout(const PixelRect &_area) noexcept
{
  area = _area;
  if (rendered[0] != 0 && IsDefined()) {
    Move(GetBoxRect());
    Invalidate();
  }
}

void
PopupMessage::AddMessage(const char *text, const char *data) noexcept
{
  if (text == nullptr)
    return;

  const std::lock_guard lock{mutex};

  const StatusMessageRow &row = FindStatusMessage(text);
  if (row.sound != nullptr)
    play_resource(row.sound);

  if (!row.visible)
    return;

  char buffer[TEXT_SIZE];
  if (data != nullptr) {
    std::string joined{text};
    joined += ' ';
    joined += data;
    CopyTruncateString(buffer, sizeof(buffer), joined);
  } else
    CopyTruncateCString(buffer, sizeof(buffer), text);

  constexpr int type = 1;
  const TimePoint now = Now();

  /* the same text, new (not rendered yet: expiry at its start) or still
     shown, only starts again */
  Message *slot = nullptr;
  for (auto &m : messages)
    if (m.type == type && (m.expiry == m.start || m.expiry >= now) &&
        std::strcmp(m.text, buffer) == 0) {
      slot = &m;
      break;
    }

  if (slot == nullptr) {
    slot = &messages.front();
    for (auto &m : messages)
      if (m.start < slot->start)
        slot = &m;
  }

  slot->type = type;
  slot->display_time = row.display_time;
  slot->start = slot->expiry = now;
  std::strcpy(slot->text, buffer);
  slot->sound = row.sound;
}

bool
PopupMessage::Render() noexcept
{
  if (IsDialogOpen())
    /* messages keep their times; they show after the dialog */
    return false;

  {
    const std::lock_guard lock{mutex};
    const TimePoint now = Now();

    bool changed = acknowledged;
    acknowledged = false;
    for (auto &m : messages) {
      if (m.type == 0)
        continue;
      if (m.expiry == m.start) {
        m.expiry = now + m.display_time;
        changed = true;
      } else if (m.expiry <= now && m.expiry > m.start)
        changed = true;
    }

    if (!changed)
      return false;

    rendered[0] = 0;
    std::size_t length = 0;
    n_visible = 0;

    for (auto &m : messages) {
      if (m.type == 0)
        continue;

      if (m.expiry < now) {
        /* done; stays available to Repeat() */
        m.expiry = m.start - std::chrono::nanoseconds{1};
        continue;
      }

      if (m.expiry <= m.start)
        continue;

      if (length > 0)
        length = CopyTruncateString(rendered + length, sizeof(rendered) - length,
                                    "\r\n") - rendered;
      length = CopyTruncateCString(rendered + length, sizeof(rendered) - length,
                                   m.text) - rendered;
      ++n_visible;
    }
  }

  UpdateWindow();
  return true;
}

void
PopupMessage::UpdateWindow() noexcept
{
  if (!IsDefined())
    return;

  if (rendered[0] == 0) {
    Hide();
    return;
  }

  Move(GetBoxRect());
  BringToTop();
  Show();
  Invalidate();
}

bool
PopupMessage::Acknowledge(int type) noexcept
{
  const std::lock_guard lock{mutex};
  const TimePoint now = Now();

  for (auto &m : messages)
    if (m.type != 0 && m.expiry > m.start && (type == 0 || m.type == type)) {
      m.expiry = now - std::chrono::nanoseconds{1};
      acknowledged = true;
      return true;
    }

  return false;
}

void
PopupMessage::Repeat(int type) noexcept
{
  const std::lock_guard lock{mutex};
  const TimePoint now = Now();

  Message *best = nullptr;
  TimePoint best_start{};
  for (auto &m : messages)
    if (m.type != 0 && m.expiry < now && (type == 0 || m.type == type) &&
        m.start > best_start) {
      best = &m;
      best_start = m.start;
    }

  if (best == nullptr)
    return;

  best->start = best->expiry = now;
  if (best->sound != nullptr)
    play_resource(best->sound);
}

PixelRect
PopupMessage::CalcBoxRect(const PixelRect &a, unsigned position,
                          unsigned text_height, unsigned padding) noexcept
{
  const int area_width = a.right - a.left;
  const int width = position == TOP_LEFT
    ? area_width
    : int(unsigned(std::max(area_width, 0)) * 9 / 10);
  const int height = int(text_height + 2 * padding);

  if (position == TOP_LEFT)
    return {a.left, a.top, a.left + width, a.top + height};

  const int left = (a.left + a.right) / 2 - width / 2;
  const int top = (a.top + a.bottom) / 2 - height / 2;
  return {left, top, left + width, top + height};
}

unsigned
PopupMessage::CalcTextHeight(unsigned width) const noexcept
{
  const Font *font = look != nullptr && look->text_font.IsDefined()
    ? &look->text_font
    : nullptr;
  const unsigned line_height = font != nullptr ? font->GetHeight() : 16;
  const unsigned padding = Layout::GetTextPadding();
  const unsigned inner = width > 2 * padding ? width - 2 * padding : 1;

  std::vector<char> buffer;
  const auto lines = WrapText(rendered, inner, 0,
                              [font](std::string_view s) -> unsigned {
                                return font != nullptr
                                  ? font->TextSize(s).width
                                  : unsigned(s.size()) * 8;
                              }, buffer);
  return unsigned(lines.size()) * line_height;
}

PixelRect
PopupMessage::GetBoxRect() const noexcept
{
  const unsigned position = get_position ? get_position() : 0;
  const int area_width = std::max(area.right - area.left, 0);
  const unsigned width = position == TOP_LEFT
    ? unsigned(area_width) : unsigned(area_width) * 9 / 10;
  const unsigned text_height = rendered[0] != 0 ? CalcTextHeight(width) : 0;
  return CalcBoxRect(area, position, text_height, Layout::GetTextPadding());
}

void
PopupMessage::OnPaint(Canvas &canvas)
{
  const bool dark = look != nullptr && look->dark_mode;
  const PixelRect rc = canvas.GetRect();

  canvas.Clear(dark ? look->background_color : COLOR_WHITE);
  canvas.DrawOutlineRectangle(rc, dark ? Color(128, 128, 128) : COLOR_BLACK);

  if (look == nullptr)
    return;

  const int padding = int(Layout::GetTextPadding());
  canvas.Select(look->text_font);
  canvas.SetTextColor(look->text_color);
  canvas.SetBackgroundTransparent();
  canvas.DrawFormattedText({rc.left + padding, rc.top + padding,
                            rc.right - padding, rc.bottom - padding},
                           rendered, TextFormat::CENTER);
}

bool
PopupMessage::OnMouseDown(PixelPoint)
{
  Acknowledge(0);
  return true;
}

namespace StatusMessageTarget {

namespace {

std::mutex target_mutex;
PopupMessage *target = nullptr;

void
LogOnly(const char *text, const char *data) noexcept
{
  if (data != nullptr && *data != 0)
    LogFormat("{} {}", text, data);
  else
    LogString(text);
}

} // namespace

TestSeam<void(const char *text, const char *data)> log_message{LogOnly};

namespace {

void
Forward(const char *text, const char *data) noexcept
{
  const std::lock_guard lock{target_mutex};
  if (target != nullptr)
    target->AddMessage(text, data);
  else
    log_message(text, data);
}

} // namespace

void
InstallHook() noexcept
{
  if (!add_status_message.IsInstalled())
    add_status_message.Install(Forward);
}

void
Install(PopupMessage &popup) noexcept
{
  InstallHook();
  const std::lock_guard lock{target_mutex};
  target = &popup;
}

void
Uninstall() noexcept
{
  /* waits for a message being added to the pop-up */
  const std::lock_guard lock{target_mutex};
  target = nullptr;
}

bool
IsInstalled() noexcept
{
  const std::lock_guard lock{target_mutex};
  return target != nullptr;
}

} // namespace StatusMessageTarget
