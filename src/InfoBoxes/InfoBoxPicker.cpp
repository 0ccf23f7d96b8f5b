#include "InfoBoxPicker.hpp"
#include "InfoBoxFactory.hpp"
#include "InfoBoxGroups.hpp"
#include "InfoBoxGroupsDataField.hpp"

#include "Forms/Controls/Frame.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Toolkit/Controls/ListControl.hpp"
#include "Toolkit/Controls/ListItemRenderer.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Toolkit/Window/SingleWindow.hpp"

#include <algorithm>
#include <locale>
#include <string>

namespace {

/** "Free RAM": listed only where a box already shows it */
constexpr unsigned FREE_RAM = 77;

const char *
TranslatedName(unsigned type) noexcept
{
  const char *name = InfoBoxFactory::GetName(type);
  return name != nullptr ? TranslateText(name) : "";
}

/** The user's locale, the "C" locale when it names none we have. */
std::locale
UserLocale() noexcept
{
  try {
    return std::locale("");
  } catch (...) {
    return std::locale::classic();
  }
}

bool
IsVisible(unsigned type, unsigned initial, std::uint32_t mask) noexcept
{
  if (type == initial)
    return true;
  return type != FREE_RAM && InfoBoxFactory::IsValid(type) &&
    (mask & (std::uint32_t{1} << InfoBoxFactory::GetGroup(type))) != 0;
}

} // namespace

std::uint32_t &
GetInfoBoxGroupMaskFilter() noexcept
{
  static std::uint32_t mask = ALL_INFOBOX_GROUPS;
  return mask;
}

bool
CompareInfoBoxNames(unsigned a, unsigned b, const std::locale &locale)
{
  const std::string x = TranslatedName(a), y = TranslatedName(b);
  const auto &collate = std::use_facet<std::collate<char>>(locale);
  return collate.compare(x.data(), x.data() + x.size(),
                         y.data(), y.data() + y.size()) < 0;
}

std::vector<unsigned>
BuildInfoBoxPickerList(unsigned initial, std::uint32_t mask)
{
  std::vector<unsigned> list;
  for (unsigned t = 0; t < InfoBoxFactory::NUM_TYPES; ++t)
    if (IsVisible(t, initial, mask))
      list.push_back(t);
  for (unsigned t = InfoBoxFactory::MIN_EXTENDED;
       t <= InfoBoxFactory::MAX_EXTENDED; ++t)
    if (IsVisible(t, initial, mask))
      list.push_back(t);

  const std::locale locale = UserLocale();
  std::stable_sort(list.begin(), list.end(), [&locale](unsigned a, unsigned b){
    return CompareInfoBoxNames(a, b, locale);
  });
  return list;
}

unsigned
GetPickedType(const std::vector<unsigned> &list, unsigned cursor,
              unsigned initial) noexcept
{
  return cursor < list.size() ? list[cursor] : initial;
}

namespace {

class InfoBoxPickerWidget final : public RowFormWidget, ListItemRenderer,
                                  ListCursorHandler {
  const unsigned initial;
  std::vector<unsigned> types;
  ListControl *list = nullptr;
  TextRowRenderer row_renderer;
  unsigned row_height = 0;

public:
  InfoBoxPickerWidget(const DialogLook &look, unsigned _initial) noexcept
    :RowFormWidget(look), initial(_initial) {}

  unsigned GetSelectedType() const noexcept {
    return GetPickedType(types, list != nullptr ? list->GetCursorIndex() : 0,
                         initial);
  }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    RowFormWidget::Prepare(parent, rc);

    std::uint32_t &filter = GetInfoBoxGroupMaskFilter();
    auto *field = new InfoBoxGroupsDataField(filter);
    field->SetOnModified([this]{ UpdateList(); });
    WndProperty *control =
      Add(TranslateText("Groups"),
          TranslateText("Show only the InfoBoxes of these groups in the list."),
          field);
    control->SetEditCallback([](const char *, DataField &df, const char *) {
      std::uint32_t &mask = GetInfoBoxGroupMaskFilter();
      if (!InfoBoxGroupPicker(mask))
        return false;
      auto &groups = static_cast<InfoBoxGroupsDataField &>(df);
      groups.SetMask(mask);
      groups.Modified();
      return true;
    });

    unsigned hpad, vpad;
    row_height = std::max(row_renderer.CalculateLayout(GetLook().text_font),
                          Layout::GetMinimumControlHeight(GetLook().text_font,
                                                          hpad, vpad));

    WindowStyle style;
    style.Hide();
    style.TabStop();
    style.Border();
    auto window = std::make_unique<ListControl>(GetPanel(), GetLook(),
                                                PixelRect{0, 0, 100, 100},
                                                style, row_height);
    list = window.get();
    list->SetItemRenderer(this);
    list->SetCursorHandler(this);
    list->SetTouchMode(UIGlobals::IsTouchInputMode());
    AddRemaining(std::move(window));

    UpdateList();
  }

  void UpdateList() noexcept {
    types = BuildInfoBoxPickerList(initial, GetInfoBoxGroupMaskFilter());
    if (list == nullptr)
      return;

    list->SetLength(unsigned(types.size()));
    const auto i = std::find(types.begin(), types.end(), initial);
    list->SetCursorIndex(i != types.end() ? unsigned(i - types.begin()) : 0);
    list->Invalidate();
  }

  /* ListItemRenderer */
  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned index) noexcept override {
    if (index < types.size())
      row_renderer.DrawTextRow(canvas, rc, TranslatedName(types[index]));
  }

  unsigned GetRowHeight() const noexcept override {
    return row_height;
  }

  /* ListCursorHandler */
  bool CanActivateItem(unsigned) const noexcept override {
    return true;
  }

  void OnActivateItem(unsigned) noexcept override;
};

class InfoBoxGroupListWidget final : public MultiSelectListWidget {
  TextRowRenderer row_renderer;
  unsigned row_height = 0;

public:
  explicit InfoBoxGroupListWidget(std::uint32_t mask) {
    SetSelectionSize(InfoBoxFactory::NUM_GROUPS);
    for (unsigned i = 0; i < InfoBoxFactory::NUM_GROUPS; ++i)
      SetSelected(i, (mask & (std::uint32_t{1} << i)) != 0);
  }

  std::uint32_t GetMask() const noexcept {
    std::uint32_t mask = 0;
    for (unsigned i = 0; i < InfoBoxFactory::NUM_GROUPS; ++i)
      if (IsSelected(i))
        mask |= std::uint32_t{1} << i;
    return mask;
  }

  void SelectAll(bool value) noexcept {
    for (unsigned i = 0; i < InfoBoxFactory::NUM_GROUPS; ++i)
      SetSelected(i, value);
    if (IsDefined())
      GetList().Invalidate();
  }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    const DialogLook &look = UIGlobals::GetDialogLook();
    row_height = row_renderer.CalculateLayout(look.text_font);
    CreateList(parent, look, rc, row_height)
      .SetLength(InfoBoxFactory::NUM_GROUPS);
    MultiSelectListWidget::Prepare(parent, rc);
  }

  unsigned GetRowHeight() const noexcept override {
    return row_height;
  }

  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned index) noexcept override {
    DrawCheckRow(canvas, rc,
                 TranslateText(InfoBoxFactory::GetGroupName(index)),
                 IsSelected(index));
  }
};

WidgetDialog *picker_dialog = nullptr;

void
InfoBoxPickerWidget::OnActivateItem(unsigned) noexcept
{
  if (picker_dialog != nullptr)
    picker_dialog->SetModalResult(2);
}

} // namespace

bool
InfoBoxPicker(const char *caption, unsigned &type)
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return false;

  const DialogLook &look = UIGlobals::GetDialogLook();
  TWidgetDialog<InfoBoxPickerWidget> dialog(WidgetDialog::Full{}, *parent,
                                            look, caption);
  InfoBoxPickerWidget &widget = dialog.CreateWidget(look, type);
  dialog.AddButton(TranslateText("Select"), 2);
  dialog.AddButton(TranslateText("Help"), [&widget]{
    const unsigned t = widget.GetSelectedType();
    const char *description = InfoBoxFactory::GetDescription(t);
    ShowMessageBox(description != nullptr ? TranslateText(description) : "",
                   TranslatedName(t), MB_OK);
  });
  dialog.AddButton(TranslateText("Cancel"), 3);

  WidgetDialog *const outer = picker_dialog;
  picker_dialog = &dialog;
  const int result = dialog.ShowModal();
  picker_dialog = outer;

  if (result != 2)
    return false;

  type = widget.GetSelectedType();
  return true;
}

bool
InfoBoxGroupPicker(std::uint32_t &mask)
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return false;

  TWidgetDialog<InfoBoxGroupListWidget> dialog(WidgetDialog::Full{}, *parent,
                                               UIGlobals::GetDialogLook(),
                                               TranslateText("Groups"));
  InfoBoxGroupListWidget &widget = dialog.CreateWidget(mask);
  dialog.AddButton(TranslateText("OK"), 2);
  dialog.AddButton(TranslateTextInContext("Button", "Select all"),
                   [&widget]{ widget.SelectAll(true); });
  dialog.AddButton(TranslateTextInContext("Button", "Select none"),
                   [&widget]{ widget.SelectAll(false); });
  dialog.AddButton(TranslateText("Cancel"), 3);

  if (dialog.ShowModal() != 2)
    return false;

  mask = widget.GetMask();
  return true;
}
