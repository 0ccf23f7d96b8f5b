#include "MessageBox.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Controls/Frame.hpp"
#include "Forms/Form/Form.hpp"
#include "Toolkit/Window/ModalForm.hpp"
#include "Forms/UIGlobals.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Toolkit/Window/SingleWindow.hpp"
#include "Foundation/OS/Translation.hpp"

#include <SDL_keycode.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

static constexpr MessageBoxButton ok_buttons[] = {{N_("OK"), IDOK}};
static constexpr MessageBoxButton ok_cancel_buttons[] = {
  {N_("OK"), IDOK}, {N_("Cancel"), IDCANCEL}};
static constexpr MessageBoxButton retry_abort_ignore_buttons[] = {
  {N_("Retry"), IDRETRY}, {N_("Abort"), IDABORT}, {N_("Ignore"), IDIGNORE}};
static constexpr MessageBoxButton yes_no_cancel_buttons[] = {
  {N_("Yes"), IDYES}, {N_("No"), IDNO}, {N_("Cancel"), IDCANCEL}};
static constexpr MessageBoxButton yes_no_buttons[] = {
  {N_("Yes"), IDYES}, {N_("No"), IDNO}};
static constexpr MessageBoxButton retry_cancel_buttons[] = {
  {N_("Retry"), IDRETRY}, {N_("Cancel"), IDCANCEL}};

std::span<const MessageBoxButton>
GetMessageBoxButtons(unsigned flags) noexcept
{
  switch (flags & MB_TYPEMASK) {
  case 0:
    return ok_buttons;
  case MB_OKCANCEL:
    return ok_cancel_buttons;
  case MB_ABORTRETRYIGNORE:
    return retry_abort_ignore_buttons;
  case MB_YESNOCANCEL:
    return yes_no_cancel_buttons;
  case MB_YESNO:
    return yes_no_buttons;
  case MB_RETRYCANCEL:
    return retry_cancel_buttons;
  default:
    return {};
  }
}

int
GetMessageBoxDefaultResult(unsigned flags) noexcept
{
  const auto buttons = GetMessageBoxButtons(flags);

  /* a caller asking for "No" must not get "Yes" from a stray Return */
  unsigned index;
  switch (flags & 0xf00) {
  case MB_DEFBUTTON2:
    index = 1;
    break;
  case MB_DEFBUTTON3:
    index = 2;
    break;
  default:
    return 0;
  }

  return index < buttons.size() ? buttons[index].result : 0;
}

/** n layout units in pixels */
static int
Units(unsigned n) noexcept
{
  return int(uint64_t(n) * Layout::scale_1024 >> 10);
}

MessageBoxGeometry
CalculateMessageBoxLayout(const PixelRect &P,
                          std::span<const unsigned> min_widths,
                          unsigned title_height,
                          const std::function<unsigned(unsigned)> &text_height)
{
  MessageBoxGeometry g;
  const int count = int(min_widths.size());

  int a = Units(60);
  for (unsigned w : min_widths)
    a = std::max(a, int(w));

  int c = P.GetWidth();
  if (c > 2)
    c -= 2;

  int per_row = std::max(c / std::max(a, 1), 1);
  const int rows = count > 0 ? (count + per_row - 1) / per_row : 0;
  if (rows > 0)
    per_row = (count + rows - 1) / rows;
  g.rows = unsigned(rows);

  const int w = std::min(c, std::max(a * per_row, Units(200)));
  const int h = int(text_height(unsigned(std::max(w, 0))));

  const int t = int(title_height) + 2;
  int r = P.GetHeight();
  if (t < r)
    r -= t;

  const int button_height = Units(32), gap = Units(2);
  const int b = rows * button_height + gap * std::max(rows - 1, 0);
  const int A = std::min(r, h + Units(10) + b);

  g.form = {PixelPoint{(P.left + P.right - w - 2) / 2,
                       (P.top + P.bottom - t - A) / 2},
            PixelSize{unsigned(w + 2), unsigned(t + A)}};

  const int T = std::max(A - (b + Units(4)), 0);
  g.text = {0, 0, w, std::min(T, h + int(Layout::text_padding))};

  g.buttons.resize(min_widths.size());
  int i = 0;
  for (int k = 0; k < rows; ++k) {
    const int remaining = count - i, remaining_rows = rows - k;
    const int n = (remaining + remaining_rows - 1) / remaining_rows;
    const int y = T + k * (button_height + gap);
    const int slot = w / n;
    const int width = std::min(slot, a);
    for (int j = 0; j < n; ++j, ++i) {
      const int x = j * slot + (slot - width) / 2;
      g.buttons[i] = {x, y, x + width, y + button_height};
    }
  }

  return g;
}

int
FindButtonInDirection(std::span<const PixelRect> buttons,
                      std::span<const bool> usable, unsigned from,
                      unsigned key_code) noexcept
{
  if (from >= buttons.size())
    return -1;

  const auto centre = [](const PixelRect &rc) {
    return PixelPoint{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  };

  const PixelPoint o = centre(buttons[from]);
  int best = -1;
  int64_t best_distance = std::numeric_limits<int64_t>::max();
  int best_dx = std::numeric_limits<int>::max();

  for (unsigned i = 0; i < buttons.size(); ++i) {
    if (i == from || i >= usable.size() || !usable[i])
      continue;

    const PixelPoint p = centre(buttons[i]);
    const int dx = p.x - o.x, dy = p.y - o.y;

    bool in_direction;
    switch (key_code) {
    case SDLK_LEFT:
      in_direction = dy == 0 && dx < 0;
      break;
    case SDLK_RIGHT:
      in_direction = dy == 0 && dx > 0;
      break;
    case SDLK_UP:
      in_direction = dy < 0;
      break;
    case SDLK_DOWN:
      in_direction = dy > 0;
      break;
    default:
      return -1;
    }

    if (!in_direction)
      continue;

    /* rows first: the nearest row, then the nearest button in it */
    const int adx = std::abs(dx);
    const int64_t distance = key_code == SDLK_UP || key_code == SDLK_DOWN
      ? std::abs(dy)
      : adx;
    if (distance < best_distance ||
        (distance == best_distance && adx < best_dx)) {
      best = int(i);
      best_distance = distance;
      best_dx = adx;
    }
  }

  return best;
}

namespace {

class MessageBoxForm final : public WndForm {
  WndFrame text;
  std::vector<std::unique_ptr<Button>> buttons;
  Button *default_button = nullptr;

public:
  MessageBoxForm(UI::SingleWindow &main, const DialogLook &_look,
                 const char *caption, const char *message)
    :WndForm(_look), text(_look)
  {
    Create(main, {PixelPoint{0, 0},
                  PixelSize{unsigned(Units(200)), unsigned(Units(160))}},
           caption != nullptr ? caption : "");

    text.Create(&GetClientAreaWindow(), {0, 0, Units(200), Units(160)});
    text.SetAlignCenter();
    text.SetText(message != nullptr ? message : "");
  }

  ~MessageBoxForm() noexcept override {
    Destroy();
  }

  void AddButton(const char *caption, int result, bool is_default) {
    WindowStyle style;
    style.TabStop();
    auto b = std::make_unique<Button>(GetClientAreaWindow(), look.button,
                                      TranslateText(caption),
                                      PixelRect{0, 0, Units(60), Units(32)},
                                      style, MakeModalResultCallback(result));
    if (is_default)
      default_button = b.get();
    buttons.push_back(std::move(b));
  }

  void ReinitialiseLayout(const PixelRect &parent_rc) override {
    std::vector<unsigned> widths;
    widths.reserve(buttons.size());
    for (const auto &b : buttons)
      widths.push_back(b->GetRenderer().GetMinimumButtonWidth());

    const Font &font = *&look.text_font;
    const auto g = CalculateMessageBoxLayout(
      parent_rc, widths, caption.empty() ? 0 : look.caption.font.GetHeight(),
      [this, &font](unsigned width) {
        const int padding = int(Layout::text_padding);
        return CalcWrappedTextHeight(font, text.GetText(),
                                     unsigned(std::max(1, int(width) -
                                                          2 * padding)));
      });

    Move(g.form);
    text.Move(g.text);
    for (std::size_t i = 0; i < buttons.size(); ++i)
      buttons[i]->Move(g.buttons[i]);
  }

  void SetDefaultFocus() noexcept override {
    if (default_button != nullptr) {
      SetFocus();
      default_button->SetFocus();
    } else
      WndForm::SetDefaultFocus();
  }

  bool OnAnyKeyDown(unsigned key_code) override {
    switch (key_code) {
    case SDLK_LEFT:
    case SDLK_RIGHT:
    case SDLK_UP:
    case SDLK_DOWN:
      break;
    default:
      return WndForm::OnAnyKeyDown(key_code);
    }

    std::vector<PixelRect> rects;
    bool usable[4]{};
    int from = -1;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      rects.push_back(buttons[i]->GetPosition());
      usable[i] = buttons[i]->IsVisible() && buttons[i]->IsEnabled();
      if (buttons[i]->HasFocus())
        from = int(i);
    }

    if (from < 0)
      return WndForm::OnAnyKeyDown(key_code);

    const int to = FindButtonInDirection(rects,
                                         std::span(usable, buttons.size()),
                                         unsigned(from), key_code);
    if (to >= 0)
      buttons[to]->SetFocus();
    return true;
  }
};

} // namespace

int
ShowMessageBox(const char *text, const char *caption,
               std::span<const MessageBoxButton> list, int default_result)
{
  if (list.empty() || list.size() > 4)
    return UI::ModalForm::RESULT_CANCEL;

  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr) {
    /* no window to show it in (start-up or shutdown): keep the text */
    LogFormat("{}: {}", caption != nullptr ? caption : "",
              text != nullptr ? text : "");
    return UI::ModalForm::RESULT_CANCEL;
  }

  MessageBoxForm form(*main, UIGlobals::GetDialogLook(), caption, text);
  for (const auto &b : list)
    form.AddButton(b.caption, b.result,
                   default_result != 0 && b.result == default_result);

  form.ReinitialiseLayout(main->GetClientRect());
  const int result = form.ShowModal();
  form.Hide();
  return result;
}

int
ShowMessageBox(const char *text, const char *caption, unsigned flags)
{
  return ShowMessageBox(text, caption, GetMessageBoxButtons(flags),
                        GetMessageBoxDefaultResult(flags));
}
