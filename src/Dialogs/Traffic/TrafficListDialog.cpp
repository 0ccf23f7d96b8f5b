#include "TrafficListDialog.hpp"
#include "TrafficDetailsDialog.hpp"
#include "TrafficListModel.hpp"
#include "TrafficTexts.hpp"
#include "Device/FLARM/FlarmColors.hpp"
#include "Device/FLARM/FlarmDatabases.hpp"
#include "FlightDataBlackboard/BlackboardListener.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/MoreData.hpp"
#include "Forms/DataField/String.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Toolkit/Window/ModalForm.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/TwoWidgets.hpp"
#include "Foundation/Formatter/AngleFormatter.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/OS/Translation.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "Shell/MainWindow.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Controls/ListItemRenderer.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Look/Look.hpp"
#include "Toolkit/Window/Layout.hpp"

namespace {

/* the modal result of a choice */
constexpr int RESULT_OK = 2;

class TrafficFilterWidget final : public RowFormWidget {
  DataFieldListener &listener;

public:
  TrafficFilterWidget(const DialogLook &look, DataFieldListener &_listener) noexcept
    :RowFormWidget(look), listener(_listener) {}

  void Prepare(ContainerWindow &, const PixelRect &) override {
    Add(TranslateText("Competition ID"), nullptr,
        new PrefixDataField("", {}, &listener));
  }
};

class TrafficListWidget;

class TrafficListButtons final : public RowFormWidget {
  TrafficListWidget &list;

public:
  enum Row : unsigned { DETAILS, MAP, CLOSE };

  TrafficListButtons(const DialogLook &look, TrafficListWidget &_list) noexcept
    :RowFormWidget(look), list(_list) {}

  void Prepare(ContainerWindow &, const PixelRect &) override;
};

class TrafficListWidget final
  : public ListWidget, public DataFieldListener, public NullBlackboardListener {
  WidgetDialog &dialog;
  const bool picker;
  TrafficFilterWidget *filter = nullptr;
  TrafficListButtons *buttons = nullptr;
  TrafficListModel model;
  TwoTextRowsRenderer row_renderer;

public:
  TrafficListWidget(WidgetDialog &_dialog, bool _picker) noexcept
    :dialog(_dialog), picker(_picker) {}

  void SetControls(TrafficFilterWidget &f, TrafficListButtons &b) noexcept {
    filter = &f;
    buttons = &b;
  }

  void AddIds(const FlarmId *ids, unsigned count) {
    for (unsigned i = 0; i < count; ++i)
      model.Add(ids[i]);
  }

  const TrafficListModel &GetModel() const noexcept { return model; }

  const TrafficListModel::Item *GetCursorItem() const noexcept {
    if (!IsDefined())
      return nullptr;
    const unsigned i = GetList().GetCursorIndex();
    return i < model.GetItems().size() ? &model.GetItems()[i] : nullptr;
  }

  void UpdateList() {
    const std::string text = filter != nullptr && filter->IsDefined()
      ? filter->GetDataField(0).GetAsString()
      : std::string{};
    const auto db = GetFlarmDatabases();
    model.Build(text, GetUIBlackboard().Basic().flarm.traffic, db.get());
    GetList().SetLength(model.GetItems().size());
    GetList().Invalidate();
    UpdateButtons();
  }

  void UpdateVolatile() {
    if (model.UpdateVolatile(GetUIBlackboard().Basic().flarm.traffic))
      GetList().Invalidate();
    UpdateButtons();
  }

  void UpdateButtons() noexcept {
    if (picker || buttons == nullptr || !buttons->IsDefined())
      return;
    const auto *item = GetCursorItem();
    buttons->SetRowEnabled(TrafficListButtons::DETAILS,
                           item != nullptr && item->id.IsDefined());
    buttons->SetRowEnabled(TrafficListButtons::MAP,
                           item != nullptr && item->location.IsValid());
  }

  void OpenDetails() {
    const auto *item = GetCursorItem();
    if (item == nullptr || !item->id.IsDefined())
      return;
    ShowTrafficDetailsDialog(item->id);
    UpdateList();
  }

  void Close() noexcept {
    dialog.SetModalResult(UI::ModalForm::RESULT_CANCEL);
  }

  void OpenMap() {
    const auto *item = GetCursorItem();
    if (item != nullptr && item->location.IsValid() &&
        PanMapTo(item->location))
      dialog.SetModalResult(UI::ModalForm::RESULT_CANCEL);
  }

  /* Widget */
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    const DialogLook &look = UIGlobals::GetDialogLook();
    CreateList(parent, look, rc,
               row_renderer.CalculateLayout(look.bold_font,
                                            look.small_font));
    if (picker)
      GetList().SetLength(model.GetItems().size());
    else
      UpdateList();
  }

  void Show(const PixelRect &rc) override {
    ListWidget::Show(rc);
    if (!picker)
      UpdateList();
    GetUIBlackboard().AddListener(*this);
  }

  void Hide() noexcept override {
    GetUIBlackboard().RemoveListener(*this);
    ListWidget::Hide();
  }

  /* DataFieldListener */
  void OnModified(DataField &) noexcept override {
    try {
      UpdateList();
    } catch (...) {
    }
  }

  /* BlackboardListener */
  void OnGPSUpdate(const MoreData &) override {
    UpdateVolatile();
  }

  /* ListCursorHandler */
  void OnCursorMoved(unsigned) noexcept override {
    UpdateButtons();
  }

  bool CanActivateItem(unsigned i) const noexcept override {
    return i < model.GetItems().size();
  }

  void OnActivateItem(unsigned) noexcept override {
    if (picker)
      dialog.SetModalResult(RESULT_OK);
    else {
      try {
        OpenDetails();
      } catch (...) {
      }
    }
  }

  /* ListItemRenderer */
  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned index) noexcept override;
};

void
TrafficListButtons::Prepare(ContainerWindow &, const PixelRect &)
{
  AddButton(TranslateText("Details"), [this]{ list.OpenDetails(); });
  AddButton(TranslateText("Map"), [this]{ list.OpenMap(); });
  AddButton(TranslateText("Close"), [this]{ list.Close(); });
}

void
TrafficListWidget::OnPaintItem(Canvas &canvas, const PixelRect &rc,
                               unsigned index) noexcept
{
  if (index >= model.GetItems().size())
    return;

  auto &item = model.GetItems()[index];
  try {
    if (!item.color_known) {
      item.color = LookupFlarmColor(item.id);
      item.color_known = true;
    }
    if (!item.loaded) {
      item.details = FlarmDetails::LookupRecord(item.id);
      item.loaded = true;
    }
  } catch (...) {
  }

  const FlarmTraffic *r =
    GetUIBlackboard().Basic().flarm.traffic.FindTraffic(item.id);

  std::string title, subtitle;
  try {
    title = FormatTrafficTitle(item.id, item.details, r);
    subtitle = FormatTrafficSubtitle(item.details, r);
  } catch (...) {
  }

  const int right = row_renderer.DrawFirstRow(canvas, rc, title);

  const MainWindow *main = GetMainWindow();
  if (item.color != FlarmColor::NONE && main != nullptr &&
      main->GetLook() != nullptr) {
    const TrafficLook &look = main->GetLook()->traffic;
    const int half = int(Layout::GetTextPadding() / 2);
    const int left = rc.left + 2 * int(Layout::GetTextPadding());
    const int top = rc.top + row_renderer.GetFirstY();
    const int height = int(UIGlobals::GetDialogLook().bold_font.GetHeight());
    canvas.Select(look.team_pens[unsigned(item.color) - 1]);
    canvas.SelectHollowBrush();
    canvas.DrawRectangle({left - half, top - half, right + half,
                          top + height + half});
  }

  if (item.distance >= 0) {
    char buffer[32];
    FormatUserDistanceSmart(item.distance, buffer);
    row_renderer.DrawRightFirstRow(canvas, rc, buffer);
    FormatBearing(buffer, sizeof(buffer), item.direction);
    row_renderer.DrawRightSecondRow(canvas, rc, buffer);
  }

  if (!subtitle.empty())
    row_renderer.DrawSecondRow(canvas, rc, subtitle);
}

} // namespace

void
ShowTrafficListDialog()
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return;

  const DialogLook &look = UIGlobals::GetDialogLook();
  WidgetDialog dialog(WidgetDialog::Full{}, *parent, look,
                      TranslateText("Traffic"));

  auto list = std::make_unique<TrafficListWidget>(dialog, false);
  auto filter = std::make_unique<TrafficFilterWidget>(look, *list);
  auto buttons = std::make_unique<TrafficListButtons>(look, *list);
  list->SetControls(*filter, *buttons);

  auto left = std::make_unique<TwoWidgets>(std::move(filter),
                                           std::move(buttons), true);
  dialog.SetWidget(std::make_unique<TwoWidgets>(std::move(left),
                                                std::move(list), false));
  dialog.ShowModal();
}

FlarmId
PickFlarmTraffic(const char *caption, const FlarmId *ids, unsigned count)
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return FlarmId::Undefined();

  const DialogLook &look = UIGlobals::GetDialogLook();
  WidgetDialog dialog(WidgetDialog::Full{}, *parent, look, caption);
  auto list = std::make_unique<TrafficListWidget>(dialog, true);
  list->AddIds(ids, count);
  TrafficListWidget &ref = *list;
  dialog.SetWidget(std::move(list));
  dialog.AddButton(TranslateText("Select"), RESULT_OK);
  dialog.AddButton(TranslateText("Cancel"), UI::ModalForm::RESULT_CANCEL);

  if (dialog.ShowModal() != RESULT_OK)
    return FlarmId::Undefined();
  const auto *item = ref.GetCursorItem();
  return item != nullptr ? item->id : FlarmId::Undefined();
}
