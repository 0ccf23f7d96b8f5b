#include "RowFormWidget.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Controls/Frame.hpp"
#include "Forms/DataField/AngleDataField.hpp"
#include "Forms/DataField/Boolean.hpp"
#include "Forms/DataField/Date.hpp"
#include "Forms/DataField/Number.hpp"
#include "Forms/DataField/RoughTimeDataField.hpp"
#include "Forms/DataField/String.hpp"
#include "Forms/DataField/Time.hpp"
#include "Forms/UIGlobals.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"
#include "Toolkit/Controls/LargeTextWindow.hpp"
#include "Toolkit/Controls/SeparatorLine.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <algorithm>
#include <cassert>

static unsigned
ControlHeight() noexcept
{
  return Layout::control_height;
}

static unsigned
MaximumControlHeight() noexcept
{
  return std::max(Layout::min_control_height, Layout::control_height);
}

static unsigned
EditHeight(const DialogLook &look, bool vertical,
           const WndProperty &control) noexcept
{
  unsigned font = look.text_font.GetHeight();
  if (vertical && *control.GetCaption() != 0)
    font *= 2;
  return font + 2 * Layout::GetTextPadding();
}

WndProperty &
RowFormWidget::Row::GetControl() const noexcept
{
  auto *p = dynamic_cast<WndProperty *>(window.get());
  assert(p != nullptr);
  return *p;
}

unsigned
RowFormWidget::Row::GetMinimumHeight(const DialogLook &look,
                                     bool vertical) const noexcept
{
  switch (type) {
  case Type::DUMMY:
    return 0;

  case Type::WIDGET: {
    const unsigned h = widget->GetMinimumSize().height;
    return h > 0 ? h : ControlHeight();
  }

  case Type::GENERIC:
    return window->GetHeight();

  case Type::EDIT: {
    const WndProperty &c = GetControl();
    const unsigned h = EditHeight(look, vertical, c);
    return c.IsReadOnly() ? h : std::max(h, ControlHeight());
  }

  case Type::MULTI_LINE:
  case Type::BUTTON:
  case Type::REMAINING:
    return ControlHeight();
  }

  return 0;
}

unsigned
RowFormWidget::Row::GetMaximumHeight(const DialogLook &look,
                                     bool vertical) const noexcept
{
  switch (type) {
  case Type::DUMMY:
    return 0;

  case Type::WIDGET:
    return widget->GetMaximumSize().height;

  case Type::GENERIC:
    return window->GetHeight();

  case Type::EDIT: {
    const WndProperty &c = GetControl();
    const unsigned h = EditHeight(look, vertical, c);
    return c.IsReadOnly() ? h : std::max(h, MaximumControlHeight());
  }

  case Type::MULTI_LINE:
    return 3 * ControlHeight();

  case Type::BUTTON:
    return MaximumControlHeight();

  case Type::REMAINING:
    return 4096;
  }

  return 0;
}

RowFormWidget::RowFormWidget(const DialogLook &_look, bool _vertical) noexcept
  :look(_look), vertical(_vertical)
{
}

RowFormWidget::~RowFormWidget() noexcept
{
  /* the rows' windows and widgets first, then the panel */
  for (auto &row : rows) {
    if (row.widget != nullptr && row.prepared)
      row.widget->Unprepare();
    row.widget.reset();
    if (row.window != nullptr)
      row.window->Destroy();
    row.window.reset();
  }
  rows.clear();
  DeleteWindow();
}

PanelControl &
RowFormWidget::GetPanel() const noexcept
{
  return static_cast<PanelControl &>(GetWindow());
}

bool
RowFormWidget::IsExpertMode() const noexcept
{
  return UIGlobals::GetDialogSettings().expert;
}

PixelRect
RowFormWidget::GetPanelRect() const noexcept
{
  return GetPanel().GetClientRect();
}

RowFormWidget::Row &
RowFormWidget::AddRow(Row &&row)
{
  /* a 33rd row throws (the vector's capacity) */
  return rows.emplace_back(std::move(row));
}

WndProperty *
RowFormWidget::CreateEdit(const char *caption, const char *help,
                          bool read_only)
{
  if (caption == nullptr)
    caption = "";

  const PixelRect panel = GetPanelRect();
  const PixelRect rc{0, 0, panel.GetWidth(), int(ControlHeight())};

  WindowStyle style;
  if (!read_only)
    style.TabStop();

  auto control = std::make_unique<WndProperty>(GetPanel(), look, caption, rc,
                                               *caption == 0 ? 0 : 100,
                                               style);
  control->SetReadOnly(read_only);
  control->SetHelpText(help);

  WndProperty *result = control.get();
  AddRow(Row(Row::Type::EDIT, std::move(control)));
  return result;
}

WndProperty *
RowFormWidget::AddProperty(const char *caption, const char *help,
                           DataField *df, bool read_only)
{
  std::unique_ptr<DataField> owned(df);
  WndProperty *control = CreateEdit(caption, help, read_only);
  control->SetDataField(owned.release());
  return control;
}

WndProperty *
RowFormWidget::Add(const char *caption, const char *help, DataField *df)
{
  return AddProperty(caption, help, df, false);
}

WndProperty *
RowFormWidget::AddReadOnly(const char *caption, const char *help,
                           const char *text)
{
  WndProperty *control = CreateEdit(caption, help, true);
  if (text != nullptr)
    control->SetText(text);
  return control;
}

WndProperty *
RowFormWidget::AddReadOnlyFloat(const char *caption, const char *help,
                                const char *format, UnitGroup group,
                                double system_value)
{
  const Unit unit = Units::GetUserUnitByGroup(group);
  auto *df = new DataFieldFloat(format, format, 0, 0,
                                Units::ToUserUnit(system_value, unit), 1,
                                false);
  df->SetUnits(Units::GetUnitName(unit));
  return AddProperty(caption, help, df, true);
}

WndProperty *
RowFormWidget::AddReadOnlyFloat(const char *caption, const char *help,
                                const char *format, double value)
{
  return AddProperty(caption, help,
                     new DataFieldFloat(format, format, 0, 0, value, 1, false),
                     true);
}

WndProperty *
RowFormWidget::AddReadOnlyBoolean(const char *caption, const char *help,
                                  bool value)
{
  return AddProperty(caption, help,
                     new DataFieldBoolean(value, TranslateText("On"),
                                          TranslateText("Off")),
                     true);
}

WndProperty *
RowFormWidget::AddText(const char *caption, const char *help,
                       const char *text, DataFieldListener *listener)
{
  return Add(caption, help, new DataFieldString(text, listener));
}

WndProperty *
RowFormWidget::AddPassword(const char *caption, const char *help,
                           const char *text)
{
  return Add(caption, help, new PasswordDataField(text));
}

WndProperty *
RowFormWidget::AddBoolean(const char *caption, const char *help, bool value,
                          DataFieldListener *listener)
{
  return Add(caption, help,
             new DataFieldBoolean(value, TranslateText("On"),
                                  TranslateText("Off"), listener));
}

WndProperty *
RowFormWidget::AddInteger(const char *caption, const char *help,
                          const char *display_format, const char *edit_format,
                          int min, int max, int step, int value,
                          DataFieldListener *listener)
{
  return Add(caption, help,
             new DataFieldInteger(edit_format, display_format, min, max,
                                  value, step, listener));
}

WndProperty *
RowFormWidget::AddFloat(const char *caption, const char *help,
                        const char *display_format, const char *edit_format,
                        double min, double max, double step, bool fine,
                        double value, DataFieldListener *listener)
{
  return Add(caption, help,
             new DataFieldFloat(edit_format, display_format, min, max, value,
                                step, fine, listener));
}

WndProperty *
RowFormWidget::AddFloatUserUnit(const char *caption, const char *help,
                                const char *display_format,
                                const char *edit_format,
                                double min, double max, double step,
                                bool fine, UnitGroup group,
                                double system_value,
                                DataFieldListener *listener)
{
  const Unit unit = Units::GetUserUnitByGroup(group);
  auto *df = new DataFieldFloat(edit_format, display_format, min, max,
                                Units::ToUserUnit(system_value, unit), step,
                                fine, listener);
  df->SetUnits(Units::GetUnitName(unit));
  return Add(caption, help, df);
}

WndProperty *
RowFormWidget::AddAngle(const char *caption, const char *help, Angle value,
                        unsigned step, bool fine, DataFieldListener *listener)
{
  return Add(caption, help, new AngleDataField(value, step, fine, listener));
}

WndProperty *
RowFormWidget::AddDuration(const char *caption, const char *help,
                           std::chrono::seconds min, std::chrono::seconds max,
                           std::chrono::seconds step,
                           std::chrono::seconds value, unsigned max_tokens,
                           DataFieldListener *listener)
{
  return Add(caption, help,
             new DataFieldTime(min, max, value, step, max_tokens, listener));
}

WndProperty *
RowFormWidget::AddRoughTime(const char *caption, const char *help,
                            std::uint16_t minutes, int utc_offset_minutes,
                            DataFieldListener *listener)
{
  return Add(caption, help,
             new RoughTimeDataField(minutes,
                                    std::int16_t(utc_offset_minutes),
                                    listener));
}

WndProperty *
RowFormWidget::AddDate(const char *caption, const char *help,
                       const BrokenDate &date, DataFieldListener *listener)
{
  return Add(caption, help, new DataFieldDate(date, listener));
}

WndProperty *
RowFormWidget::AddEnum(const char *caption, const char *help,
                       const StaticEnumChoice *list, unsigned selected,
                       DataFieldListener *listener)
{
  auto df = std::make_unique<DataFieldEnum>(listener);
  if (list != nullptr) {
    if (list->display_string != nullptr && list->help != nullptr)
      df->EnableItemHelp(true);
    df->AddChoices(list);
  }
  df->SetValue(selected);
  return Add(caption, help, std::move(df));
}

WndProperty *
RowFormWidget::AddEnumEmpty(const char *caption, const char *help,
                            DataFieldListener *listener)
{
  return Add(caption, help, new DataFieldEnum(listener));
}

Button *
RowFormWidget::AddButton(const char *caption, std::function<void()> callback)
{
  const PixelRect panel = GetPanelRect();
  const PixelRect rc{0, 0, panel.GetWidth(), int(ControlHeight())};
  WindowStyle style;
  style.TabStop();

  auto button = std::make_unique<Button>(GetPanel(), look.button,
                                         caption != nullptr ? caption : "",
                                         rc, style, std::move(callback));
  Button *result = button.get();
  AddRow(Row(Row::Type::BUTTON, std::move(button)));
  return result;
}

Window *
RowFormWidget::AddLabel(const char *text, unsigned lines)
{
  const PixelRect panel = GetPanelRect();
  const unsigned height = std::max(lines, 1u) * look.text_font.GetHeight() *
    Layout::scale_1024 / 1024;
  auto frame = std::make_unique<WndFrame>(GetPanel(), look,
                                          PixelRect{0, 0, panel.GetWidth(),
                                                    int(height)});
  frame->SetText(text != nullptr ? text : "");
  return AddWindow(std::move(frame));
}

Window *
RowFormWidget::AddSpacer()
{
  const PixelRect panel = GetPanelRect();
  auto line = std::make_unique<HLine>(look);
  line->Create(&GetPanel(), {0, 0, panel.GetWidth(),
                             int(3 * Layout::scale_1024 / 1024)});
  return AddWindow(std::move(line));
}

Window *
RowFormWidget::AddMultiLine(const char *text)
{
  const PixelRect panel = GetPanelRect();
  WindowStyle style;
  style.Border();

  auto window = std::make_unique<LargeTextWindow>();
  window->Create(&GetPanel(), {0, 0, panel.GetWidth(), int(ControlHeight())},
                 style);
  window->SetFont(look.text_font);
  const Color background = look.dark_mode
    ? Color(look.list.background_color.RedByte() / 2,
            look.list.background_color.GreenByte() / 2,
            look.list.background_color.BlueByte() / 2)
    : Color(240, 240, 240);
  window->SetColors(background, look.list.text_color,
                    look.dark_mode ? Color(128, 128, 128) : COLOR_BLACK);
  if (text != nullptr)
    window->SetText(text);

  Window *result = window.get();
  AddRow(Row(Row::Type::MULTI_LINE, std::move(window)));
  return result;
}

Window *
RowFormWidget::AddRemaining(std::unique_ptr<Window> window)
{
  Window *result = window.get();
  AddRow(Row(Row::Type::REMAINING, std::move(window)));
  return result;
}

Window *
RowFormWidget::AddWindow(std::unique_ptr<Window> window)
{
  Window *result = window.get();
  AddRow(Row(Row::Type::GENERIC, std::move(window)));
  return result;
}

void
RowFormWidget::Add(std::unique_ptr<Widget> widget)
{
  AddRow(Row(std::move(widget)));
}

void
RowFormWidget::AddDummy()
{
  AddRow(Row());
}

void
RowFormWidget::SetRowAvailable(unsigned i, bool available) noexcept
{
  Row &row = rows[i];
  if (row.available == available)
    return;

  row.available = available;
  if (!IsDefined())
    return;

  UpdateLayout();
  if (ContainerWindow *parent = GetPanel().GetParent())
    parent->OnLayoutChanged();
}

void
RowFormWidget::SetRowVisible(unsigned i, bool visible) noexcept
{
  Row &row = rows[i];
  if (row.visible == visible)
    return;

  row.visible = visible;
  if (!visible)
    HideRow(row);
  else if (row.IsAvailable(IsExpertMode()))
    ShowRow(row);
}

void
RowFormWidget::SetRowEnabled(unsigned i, bool enabled) noexcept
{
  if (rows[i].window != nullptr)
    rows[i].window->SetEnabled(enabled);
}

DataField &
RowFormWidget::GetDataField(unsigned i) const noexcept
{
  DataField *df = GetControl(i).GetDataField();
  assert(df != nullptr);
  return *df;
}

void
RowFormWidget::ShowRow(Row &row) noexcept
{
  if (row.widget != nullptr) {
    if (!row.initialised) {
      row.widget->Initialise(GetPanel(), row.position);
      row.initialised = true;
    }
    if (!row.prepared) {
      row.widget->Prepare(GetPanel(), row.position);
      row.prepared = true;
    }
    if (!row.shown) {
      row.widget->Show(row.position);
      row.shown = true;
    }
    return;
  }

  if (row.window != nullptr)
    row.window->Show();
}

void
RowFormWidget::HideRow(Row &row) noexcept
{
  if (row.widget != nullptr) {
    if (row.shown) {
      row.widget->Hide();
      row.shown = false;
    }
    return;
  }

  if (row.window != nullptr)
    row.window->Hide();
}

void
RowFormWidget::UpdateLayout() noexcept
{
  if (!IsDefined())
    return;

  const PixelRect rect = GetPanelRect();
  const bool expert = IsExpertMode();

  unsigned min_sum = 0, expandable = 0;
  int caption_width = 0;
  for (const Row &row : rows) {
    if (!row.IsAvailable(expert))
      continue;
    const unsigned min = row.GetMinimumHeight(look, vertical);
    const unsigned max = row.GetMaximumHeight(look, vertical);
    min_sum += min;
    if (min < max)
      ++expandable;
    if (!vertical && row.type == Row::Type::EDIT)
      caption_width = std::max(caption_width,
                               int(row.GetControl().GetRecommendedCaptionWidth()));
  }

  if (vertical)
    caption_width = -1;
  else if (3 * caption_width > 2 * rect.GetWidth())
    caption_width = 2 * rect.GetWidth() / 3;

  unsigned spare = unsigned(std::max(rect.GetHeight() - int(min_sum), 0));

  int y = rect.top;
  for (Row &row : rows) {
    if (!row.IsAvailable(expert)) {
      HideRow(row);
      continue;
    }

    const unsigned min = row.GetMinimumHeight(look, vertical);
    const unsigned max = row.GetMaximumHeight(look, vertical);
    unsigned height = min;
    if (min < max) {
      if (spare > 0 && spare >= expandable) {
        const unsigned share = std::min(spare / expandable, max - min);
        height += share;
        spare -= share;
      }
      --expandable;
    }
    height = std::max(height, 1u);

    row.position = {rect.left, y, rect.right, y + int(height)};
    y += int(height);

    if (row.type == Row::Type::EDIT && *row.GetControl().GetCaption() != 0)
      row.GetControl().SetCaptionWidth(caption_width);

    if (row.widget != nullptr) {
      if (row.shown)
        row.widget->Move(row.position);
    } else if (row.window != nullptr)
      row.window->Move(row.position);

    if (row.visible)
      ShowRow(row);
    else
      HideRow(row);
  }
}

/* a button row's caption on one line: a dialog that sizes itself to
   its rows is made that wide where the screen has room */
static unsigned
ButtonWidth(const RowFormWidget::Row &row) noexcept
{
  const auto *button = dynamic_cast<const Button *>(row.window.get());
  return button != nullptr ? button->GetRenderer().GetMinimumButtonWidth() : 0;
}

PixelSize
RowFormWidget::GetMinimumSize() const noexcept
{
  const unsigned sample = look.text_font.TextSize("Foo Bar Foo Bar").width;
  const bool expert = IsExpertMode();

  unsigned caption = 0, widget_width = 0, height = 0;
  for (const Row &row : rows) {
    if (!row.IsAvailable(expert))
      continue;
    height += row.GetMinimumHeight(look, vertical);
    if (row.type == Row::Type::EDIT)
      caption = std::max(caption, row.GetControl().GetRecommendedCaptionWidth());
    else if (row.type == Row::Type::WIDGET)
      widget_width = std::max(widget_width, row.widget->GetMinimumSize().width);
  }

  const unsigned width = vertical ? std::max(sample, caption)
                                  : sample + caption;
  return {std::max(width, widget_width), height};
}

PixelSize
RowFormWidget::GetMaximumSize() const noexcept
{
  const unsigned sample = 2 * look.text_font.TextSize("Foo Bar Foo Bar").width;
  const bool expert = IsExpertMode();

  unsigned caption = 0, widget_width = 0, height = 0;
  for (const Row &row : rows) {
    if (!row.IsAvailable(expert))
      continue;
    height += row.GetMaximumHeight(look, vertical);
    if (row.type == Row::Type::EDIT)
      caption = std::max(caption, row.GetControl().GetRecommendedCaptionWidth());
    else if (row.type == Row::Type::WIDGET)
      widget_width = std::max(widget_width, row.widget->GetMaximumSize().width);
    else if (row.type == Row::Type::BUTTON)
      widget_width = std::max(widget_width, ButtonWidth(row));
  }

  const unsigned width = vertical ? std::max(sample, caption)
                                  : sample + caption;
  return {std::max(width, widget_width), height};
}

void
RowFormWidget::Initialise(ContainerWindow &parent, const PixelRect &rc)
{
  WindowStyle style;
  style.Hide();
  style.ControlParent();
  SetWindow(std::make_unique<PanelControl>(parent, rc, style));
}

void
RowFormWidget::Unprepare() noexcept
{
  for (Row &row : rows) {
    if (row.widget == nullptr)
      continue;
    if (row.shown) {
      row.widget->Hide();
      row.shown = false;
    }
    if (row.prepared) {
      row.widget->Unprepare();
      row.prepared = false;
    }
  }
}

void
RowFormWidget::Show(const PixelRect &rc)
{
  PixelRect r = rc;
  if (r.bottom <= r.top)
    r.bottom = r.top + 1;
  GetPanel().Move(r);
  UpdateLayout();
  GetPanel().Show();
}

void
RowFormWidget::Move(const PixelRect &rc)
{
  GetPanel().Move(rc);
  UpdateLayout();
}

bool
RowFormWidget::SetFocus() noexcept
{
  if (rows.empty())
    return false;
  return GetPanel().FocusFirstControl();
}

bool
RowFormWidget::HasFocus() const noexcept
{
  for (const Row &row : rows) {
    if (row.widget != nullptr) {
      if (row.prepared && row.widget->HasFocus())
        return true;
    } else if (row.window != nullptr) {
      if (row.window->HasFocus() || row.window->GetFocusedWindow() != nullptr)
        return true;
    }
  }
  return false;
}

void
RowFormWidget::SetMultiLineText(unsigned i, const char *text)
{
  auto *window = dynamic_cast<LargeTextWindow *>(rows[i].window.get());
  assert(window != nullptr);
  window->SetText(text);
}
