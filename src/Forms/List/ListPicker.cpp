#include "ListPicker.hpp"
#include "ListWidget.hpp"
#include "Forms/DataField/DataField.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Info/HelpDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/BasicWidgets.hpp"
#include "Forms/Widget/TwoWidgets.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/UTF8.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Toolkit/Window/SingleWindow.hpp"
#include "Toolkit/Window/Timer.hpp"
#include "Foundation/OS/DisplayCapabilities.hpp"

#include <chrono>
#include <cstring>

static constexpr int RESULT_OK = 2;

namespace {

/** List above a text; re-lays out when the text changes. */
class HelpTextWidget final : public TwoWidgets {
  PixelRect last{};
  bool shown = false;
  /** a fixed text, set once the text widget exists */
  const char *static_text = nullptr;

  /* the text is set after the dialog has been shown and laid out */
  UI::Timer set_help_timer{[this] {
    if (!shown || static_text == nullptr)
      return;
    static_cast<TextWidget &>(GetSecond()).SetText(static_text);
    TwoWidgets::Move(last);
  }};

public:
  using TwoWidgets::TwoWidgets;

  void SetStaticText(const char *text) noexcept { static_text = text; }

  void Show(const PixelRect &rc) override {
    last = rc;
    shown = true;
    TwoWidgets::Show(rc);
    if (static_text != nullptr)
      set_help_timer.Schedule({});
  }

  void Hide() noexcept override {
    set_help_timer.Cancel();
    shown = false;
    TwoWidgets::Hide();
  }

  void Move(const PixelRect &rc) override {
    last = rc;
    TwoWidgets::Move(rc);
  }

  void Relayout() {
    if (shown)
      TwoWidgets::Move(last);
  }
};

class ListPickerWidget final : public ListWidget {
  const unsigned num_items, initial_value, row_height;
  ListItemRenderer &item_renderer;
  WndForm &dialog;
  ItemHelpCallback item_help;
  TextWidget *help_widget = nullptr;
  HelpTextWidget *two_widgets = nullptr;
  const bool download_row;
  TextRowRenderer text_row;
  bool visible = false;
  unsigned download_height = 1;

  /* refreshes the item help for the list's cursor */
  UI::Timer postpone_update_help{[this] {
    UpdateHelp(GetList().GetCursorIndex());
  }};

public:
  ListPickerWidget(unsigned _num_items, unsigned _initial_value,
                   unsigned _row_height, ListItemRenderer &_item_renderer,
                   WndForm &_dialog, ItemHelpCallback _item_help,
                   bool _download_row)
    :num_items(_num_items), initial_value(_initial_value),
     row_height(_row_height), item_renderer(_item_renderer),
     dialog(_dialog), item_help(std::move(_item_help)),
     download_row(_download_row) {}

  void SetHelpWidgets(TextWidget *text, HelpTextWidget *two) noexcept {
    help_widget = text;
    two_widgets = two;
  }

  bool IsDownloadRow() const noexcept { return download_row; }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    const DialogLook &look = UIGlobals::GetDialogLook();
    unsigned height = row_height;
    if (download_row)
      height = look.text_font.IsDefined()
        ? text_row.CalculateLayout(look.text_font)
        : Layout::min_control_height;
    download_height = std::max(height, 1u);
    ListControl &list = CreateList(parent, look, rc, std::max(height, 1u));
    list.SetLength(download_row ? 1 : num_items);
    list.SetCursorIndex(initial_value);
  }

  void Show(const PixelRect &rc) override {
    ListWidget::Show(rc);
    visible = true;
    postpone_update_help.Schedule({});
  }

  void Hide() noexcept override {
    visible = false;
    postpone_update_help.Cancel();
    ListWidget::Hide();
  }

  void UpdateHelp(unsigned index) {
    if (!visible || !item_help || help_widget == nullptr)
      return;
    const char *text = index < num_items ? item_help(index) : nullptr;
    help_widget->SetText(text != nullptr ? text : "");
    if (two_widgets != nullptr)
      two_widgets->Relayout();
  }

  /* ListItemRenderer */
  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned index) noexcept override {
    if (download_row)
      text_row.DrawTextRow(canvas, rc,
                           TranslateText("Press here to download"));
    else
      item_renderer.OnPaintItem(canvas, rc, index);
  }

  unsigned GetRowHeight() const noexcept override {
    return download_row ? download_height : item_renderer.GetRowHeight();
  }

  /* ListCursorHandler */
  void OnCursorMoved(unsigned index) noexcept override {
    if (HasEPaper())
      /* fast cursor moves do not repaint the slow display row by row */
      postpone_update_help.Schedule(std::chrono::milliseconds{350});
    else
      UpdateHelp(index);
  }

  bool CanActivateItem(unsigned) const noexcept override {
    return true;
  }

  void OnActivateItem(unsigned) noexcept override {
    dialog.SetModalResult(download_row ? -2 : RESULT_OK);
  }
};

} // namespace

int
ListPicker(const char *caption, unsigned num_items, unsigned initial_value,
           unsigned item_height, ListItemRenderer &item_renderer,
           bool update, const char *help_text, ItemHelpCallback item_help,
           const char *extra_button_1, const char *extra_button_2,
           unsigned *out_cursor, const char *extra_button_3)
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr) {
    if (out_cursor != nullptr)
      *out_cursor = 0;
    return -1;
  }

  const DialogLook &look = UIGlobals::GetDialogLook();
  WidgetDialog dialog(WidgetDialog::Auto{}, *main, look,
                      caption != nullptr ? caption : "");

  const bool download_row = num_items == 0 && extra_button_1 != nullptr;
  auto list = std::make_unique<ListPickerWidget>(
    num_items, initial_value, item_height, item_renderer, dialog, item_help,
    download_row);
  ListPickerWidget &picker = *list;

  if (item_help) {
    auto text = std::make_unique<TextWidget>();
    TextWidget &t = *text;
    auto two = std::make_unique<HelpTextWidget>(std::move(list),
                                                std::move(text), true);
    picker.SetHelpWidgets(&t, two.get());
    dialog.SetWidget(std::move(two));
  } else if (help_text != nullptr) {
    auto two = std::make_unique<HelpTextWidget>(
      std::move(list), std::make_unique<TextWidget>(), true);
    two->SetStaticText(help_text);
    dialog.SetWidget(std::move(two));
  } else
    dialog.SetWidget(std::move(list));

  if (num_items > 0)
    dialog.AddButton(TranslateText("Select"), RESULT_OK);
  if (extra_button_1 != nullptr)
    dialog.AddButton(extra_button_1, -2);
  if (extra_button_2 != nullptr)
    dialog.AddButton(extra_button_2, -3);
  if (extra_button_3 != nullptr)
    dialog.AddButton(extra_button_3, -4);
  if (help_text != nullptr && item_help)
    dialog.AddButton(TranslateText("Help"), [caption, help_text]{
      HelpDialog(caption, help_text);
    });
  dialog.AddButton(TranslateText("Cancel"), UI::ModalForm::RESULT_CANCEL);

  UI::PeriodicTimer update_timer([&picker]{
    if (picker.IsDefined())
      picker.GetList().Invalidate();
  });
  if (update)
    update_timer.Schedule(std::chrono::seconds{1});

  const int result = dialog.ShowModal();
  update_timer.Cancel();

  if (out_cursor != nullptr)
    *out_cursor = num_items > 0 && picker.IsDefined()
      ? picker.GetList().GetCursorIndex() : 0;

  if (result == RESULT_OK)
    return picker.IsDefined() ? int(picker.GetList().GetCursorIndex()) : -1;
  if (result == -2 || result == -3 || result == -4)
    return result;
  return -1;
}

namespace {

class ComboPickerSupport final : public ListItemRenderer {
  const ComboList &list;
  TextRowRenderer row;
  unsigned height = 0;

public:
  explicit ComboPickerSupport(const ComboList &_list) :list(_list) {
    const DialogLook &look = UIGlobals::GetDialogLook();
    if (look.text_font.IsDefined())
      height = row.CalculateLayout(look.text_font);
  }

  unsigned GetRowHeight() const noexcept override { return height; }

  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned i) noexcept override {
    if (i >= list.size())
      return;
    const auto &item = list[i];
    const int end = row.NextColumn(canvas, rc, item.display_string);
    row.DrawTextRow(canvas, rc, item.display_string);
    if (item.extra_text.empty())
      return;

    const int padding = int(Layout::GetTextPadding());
    PixelRect right = rc;
    right.right -= 2 * padding;
    const int x = row.PreviousRightColumn(canvas, right, item.extra_text);
    if (x > end + padding)
      row.DrawRightColumn(canvas, right, item.extra_text);
  }
};

} // namespace

int
ComboPicker(const char *caption, const ComboList &list, const char *help_text,
            bool enable_item_help, const char *extra_button_1,
            const char *extra_button_2)
{
  ComboPickerSupport support(list);

  /* the list lives in this call's closure, not in a process-wide
     pointer: a picker opened from within this one has its own */
  ItemHelpCallback item_help;
  if (enable_item_help)
    item_help = [&list](unsigned i) -> const char * {
      return i < list.size() ? list[i].help_text.c_str() : nullptr;
    };

  return ListPicker(caption, unsigned(list.size()),
                    list.current_index >= 0 ? unsigned(list.current_index) : 0,
                    support.GetRowHeight(), support, false, help_text,
                    std::move(item_help), extra_button_1, extra_button_2);
}

bool
ComboPickerForDataField(const char *caption, DataField &df,
                        const char *help_text, const char *extra_button_1,
                        bool *extra_pressed)
{
  if (extra_pressed != nullptr)
    *extra_pressed = false;

  std::string reference;
  bool has_reference = false;
  while (true) {
    const ComboList list =
      df.CreateComboList(has_reference ? reference.c_str() : nullptr);
    const int i = ComboPicker(caption, list, help_text,
                              df.IsItemHelpEnabled(), extra_button_1, nullptr);
    if (i == -2) {
      if (extra_pressed != nullptr)
        *extra_pressed = true;
      return false;
    }
    if (i < 0 || unsigned(i) >= list.size())
      return false;

    const auto &item = list[i];
    const std::string *ref = nullptr;
    if (item.int_value == ComboList::Item::NEXT_PAGE && i > 0)
      ref = &list[i - 1].string_value;
    else if (item.int_value == ComboList::Item::PREVIOUS_PAGE &&
             unsigned(i + 1) < list.size())
      ref = &list[i + 1].string_value;

    if (ref != nullptr) {
      char buffer[256];
      std::strncpy(buffer, ref->c_str(), sizeof(buffer) - 1);
      buffer[sizeof(buffer) - 1] = 0;
      CropIncompleteUTF8(buffer);
      reference = buffer;
      has_reference = true;
      continue;
    }

    df.SetFromCombo(item.int_value, item.string_value.c_str());
    return true;
  }
}

const RGB8Color COLOR_LIST_TABLE[18] = {
  {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255},
  {0, 255, 255}, {179, 168, 208}, {127, 0, 0}, {0, 127, 0}, {0, 0, 127},
  {127, 127, 0}, {127, 0, 127}, {0, 127, 127}, {89, 84, 104},
  {255, 255, 255}, {192, 192, 192}, {128, 128, 128}, {0, 0, 0},
};

unsigned
FindColorListIndex(RGB8Color color) noexcept
{
  for (unsigned i = 17; i >= 1; --i)
    if (COLOR_LIST_TABLE[i] == color)
      return i;
  return 0;
}

bool
ShowColorListDialog(RGB8Color &color)
{
  const DialogLook &look = UIGlobals::GetDialogLook();
  const unsigned height = std::max(Layout::min_control_height, 1u);
  FunctionListItemRenderer renderer(
    [&look](Canvas &canvas, const PixelRect &rc, unsigned i) {
      if (i >= 18)
        return;
      const int padding = int(Layout::GetTextPadding());
      const PixelRect inner{rc.left + padding, rc.top + padding,
                            rc.right - padding, rc.bottom - padding};
      const auto &c = COLOR_LIST_TABLE[i];
      canvas.DrawFilledRectangle(inner, Color(c.red, c.green, c.blue));
      const unsigned width = std::max(Layout::scale_1024 / 1024, 1u);
      canvas.Select(Pen(width, look.dark_mode ? Color(192, 192, 192)
                                               : COLOR_BLACK));
      canvas.DrawOutlineRectangle(inner);
    }, height);

  const int i = ListPicker(TranslateText("Select Color"), 18,
                           FindColorListIndex(color), height, renderer);
  if (i < 0)
    return false;
  color = COLOR_LIST_TABLE[i];
  return true;
}
