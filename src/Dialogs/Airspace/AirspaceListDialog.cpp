#include "AirspaceListDialog.hpp"
#include "AirspaceDetailsDialog.hpp"
#include "DialogsCommon/AirspaceRow.hpp"
#include "DialogsCommon/AirspaceStatusLabel.hpp"
#include "DialogsCommon/AirspaceTexts.hpp"
#include "Geodata/Airspace/Airspace.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Geodata/Airspace/AirspaceWarningManager.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightDataBlackboard/BlackboardListener.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/DataField/String.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/Widget/TwoWidgets.hpp"
#include "Forms/UIGlobals.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Controls/ListItemRenderer.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Look/Look.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <strings.h>

static constexpr AirspaceTypeChoice type_choices[] = {
  {AIRSPACE_FILTER_ANY, "*"},
  {0, N_("Unknown")}, {1, N_("Restricted areas")}, {2, N_("Prohibited areas")},
  {3, N_("Danger areas")}, {4, N_("Class A")}, {5, N_("Class B")}, {6, N_("Class C")},
  {7, N_("Class D")}, {8, N_("No gliders")}, {9, "CTR"}, {10, N_("Wave")},
  {11, N_("Task Area")}, {12, N_("Class E")}, {13, N_("Class F")}, {14, "TMZ"},
  {15, N_("Class G")}, {16, "MATZ"}, {17, "RMZ"}, {18, "UNCLASSIFIED"},
  {19, "TMA"}, {20, "TRA"}, {21, "TSA"}, {22, "FIR"}, {23, "UIR"},
  {24, "ADIZ"}, {25, "ATZ"}, {26, "AWY"}, {27, "MTR"}, {28, "ALERT"},
  {29, "WARNING"}, {30, "PROTECTED"}, {31, "HTZ"}, {32, N_("Gliding Sector")},
  {33, "TRP"}, {34, "TIZ"}, {35, "TIA"}, {36, "MTA"}, {37, "CTA"},
  {38, N_("ACC Sector")}, {39, N_("Aerial Sporting Recreational")},
  {40, N_("Overflight Restriction")}, {41, "MRT"}, {42, "TFR"},
  {52, N_("Designated Route for VFR")},
  {43, N_("VFR Sector")}, {44, N_("FIS Sector")}, {45, N_("Lower Traffic Area")},
  {46, N_("Upper Traffic Area")}, {47, N_("Aerial Sporting Or Recreational Activity")},
  {48, N_("NOTAM Affected Area")}, {49, N_("None")}, {50, N_("TRA/TSA Feeding Route")},
  {51, N_("Transponder Recommended Zone")},
};

static_assert(std::size(type_choices) == 54);

std::span<const AirspaceTypeChoice>
GetAirspaceTypeChoices() noexcept
{
  return type_choices;
}

AirspaceListFilter &
GetAirspaceListFilter() noexcept
{
  static AirspaceListFilter filter;
  return filter;
}

void
AirspaceSelectInfo::Compute(const GeoPoint &location,
                            const Airspaces &airspaces) const noexcept
{
  if (distance >= 0)
    return;
  if (!location.IsValid()) {
    distance = 0;
    return;
  }
  const GeoPoint closest =
    airspace->ClosestPoint(location, airspaces.GetProjection());
  if (!closest.IsValid()) {
    distance = 0;
    return;
  }
  distance = location.Distance(closest);
  bearing = location.Bearing(closest);
  located = true;
}

AirspaceListModel::AirspaceListModel(const Airspaces &_airspaces,
                                     AirspaceListFilter &_filter,
                                     GeoPoint _location, Angle _heading) noexcept
  :airspaces(_airspaces), filter(_filter), location(_location),
   heading(_heading), last_heading(_heading)
{
}

void
AirspaceListModel::SetName(std::string_view text)
{
  name = text;
  filter.distance = -1;
  filter.direction = AIRSPACE_FILTER_ANY;
  Refresh();
}

void
AirspaceListModel::SetDistance(unsigned user_distance)
{
  filter.distance = user_distance > 0
    ? Units::ToSysUnit(user_distance, Units::GetUserDistanceUnit())
    : 0;
  name.clear();
  Refresh();
}

void
AirspaceListModel::SetDirection(unsigned id)
{
  filter.direction = id;
  name.clear();
  Refresh();
}

void
AirspaceListModel::SetType(unsigned id)
{
  filter.type = id;
  name.clear();
  Refresh();
}

bool
AirspaceListModel::OnHeading(Angle new_heading, bool circling)
{
  heading = new_heading;
  if (filter.direction != 0 || circling)
    return false;

  if ((new_heading - last_heading).AsDelta().AbsoluteRadians() < 0.1745)
    return false;

  last_heading = new_heading;
  Refresh();
  return true;
}

static bool
StartsWithCaseless(const std::string &text, const std::string &prefix) noexcept
{
  return text.size() >= prefix.size() &&
    strncasecmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

void
AirspaceListModel::Refresh()
{
  const unsigned type = filter.type == AIRSPACE_FILTER_ANY ? 53 : filter.type;
  const bool has_direction = filter.direction != AIRSPACE_FILTER_ANY;
  const Angle direction = filter.direction == 0
    ? last_heading
    : Angle::Degrees(double(filter.direction));
  const bool has_distance = filter.distance > 0;

  std::vector<AirspaceSelectInfo> result;
  auto visit = [&](const Airspace &value) {
    AirspaceSelectInfo info{value.GetAirspacePtr()};
    const AbstractAirspace &a = *info.airspace;

    if (type != 53 && unsigned(a.GetClass()) != type &&
        unsigned(a.GetType()) != type)
      return;
    if (!name.empty() && !StartsWithCaseless(a.GetName(), name))
      return;

    if (has_direction || has_distance) {
      info.Compute(location, airspaces);
      if (has_direction &&
          (info.bearing - direction).AsDelta().AbsoluteRadians() >
          std::numbers::pi / 10)
        return;
      if (has_distance && info.distance > filter.distance)
        return;
    }

    result.push_back(std::move(info));
  };

  if (has_distance && location.IsValid())
    airspaces.QueryWithinRange(location, filter.distance, visit);
  else
    for (const Airspace &value : airspaces.QueryAll())
      visit(value);

  if (!has_direction && !has_distance)
    std::sort(result.begin(), result.end(), [](const auto &a, const auto &b) {
      return strcoll(a.airspace->GetName().c_str(),
                     b.airspace->GetName().c_str()) < 0;
    });
  else {
    for (const auto &i : result)
      i.Compute(location, airspaces);
    std::sort(result.begin(), result.end(), [](const auto &a, const auto &b) {
      return a.distance < b.distance;
    });
  }

  items = std::move(result);
}

namespace {

class AirspaceListWidget;

enum FilterRow : unsigned { NAME, DISTANCE, DIRECTION, TYPE };

static constexpr unsigned distance_choices[] = {25, 50, 75, 100, 150, 250, 500, 1000};
static constexpr unsigned direction_choices[] = {360, 30, 60, 90, 120, 150, 180,
                                                 210, 240, 270, 300, 330};

static std::string
HeadingChoiceText(Angle heading)
{
  char buffer[64];
  snprintf(buffer, sizeof(buffer), "%s (%u°)", TranslateText("Heading"),
           unsigned(std::lround(heading.AsBearing().Degrees())) % 360);
  return buffer;
}

class AirspaceFilterWidget final : public RowFormWidget {
  DataFieldListener &listener;

public:
  AirspaceFilterWidget(const DialogLook &look, DataFieldListener &_listener) noexcept
    :RowFormWidget(look), listener(_listener) {}

  void FillDirection(Angle heading, unsigned value) {
    auto &df = static_cast<DataFieldEnum &>(GetDataField(DIRECTION));
    df.ClearChoices();
    df.AddChoice(AIRSPACE_FILTER_ANY, "*");
    const std::string h = HeadingChoiceText(heading);
    df.AddChoice(0, h.c_str());
    for (unsigned d : direction_choices) {
      char buffer[16];
      snprintf(buffer, sizeof(buffer), "%u°", d);
      df.AddChoice(d, buffer);
    }
    df.SetValue(value);
    GetControl(DIRECTION).RefreshDisplay();
  }

  void Prepare(ContainerWindow &, const PixelRect &) override {
    const AirspaceListFilter &filter = GetAirspaceListFilter();

    Add(TranslateText("Name"), nullptr, new PrefixDataField("", {}, &listener));

    auto *distance = new DataFieldEnum(&listener);
    distance->AddChoice(0, "*");
    unsigned selected = 0;
    for (unsigned d : distance_choices) {
      char buffer[32];
      snprintf(buffer, sizeof(buffer), "%u %s", d,
               Units::GetUserDistanceUnitName());
      distance->AddChoice(d, buffer);
      if (filter.distance > 0 &&
          std::lround(Units::ToUserDistance(filter.distance)) == long(d))
        selected = d;
    }
    distance->SetValue(selected);
    Add(TranslateText("Distance"), nullptr, distance);

    Add(TranslateText("Direction"), nullptr, new DataFieldEnum(&listener));
    FillDirection(GetUIBlackboard().Basic().track, filter.direction);

    auto *type = new DataFieldEnum(&listener);
    for (const auto &c : type_choices)
      type->AddChoice(c.id, TranslateText(c.name));
    type->SetValue(filter.type);
    Add(TranslateText("Class/Type"), nullptr, type);
  }
};

class AirspaceListWidget final
  : public ListWidget, public DataFieldListener, public NullBlackboardListener {
  AirspaceListModel model;
  ProtectedAirspaceWarningManager *manager;
  AirspaceFilterWidget *filter_widget = nullptr;
  TwoTextRowsRenderer row_renderer;
  bool updating = false;

public:
  AirspaceListWidget(const Airspaces &airspaces,
                     ProtectedAirspaceWarningManager *_manager,
                     GeoPoint location, Angle heading) noexcept
    :model(airspaces, GetAirspaceListFilter(), location, heading),
     manager(_manager) {}

  AirspaceListModel &GetModel() noexcept { return model; }

  void SetFilterWidget(AirspaceFilterWidget &w) noexcept {
    filter_widget = &w;
  }

  void UpdateList() {
    if (!IsDefined())
      return;
    GetList().SetLength(model.GetLength());
    GetList().SetCursorIndex(0);
    GetList().Invalidate();
  }

  void Details() {
    const unsigned i = GetList().GetCursorIndex();
    if (i >= model.GetItems().size())
      return;
    ShowAirspaceDetailsDialog(model.GetItems()[i].airspace, manager);
  }

  /* Widget */
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    const DialogLook &look = UIGlobals::GetDialogLook();
    CreateList(parent, look, rc,
               row_renderer.CalculateLayout(look.text_font, look.small_font));
  }

  void Show(const PixelRect &rc) override {
    ListWidget::Show(rc);
    model.Refresh();
    UpdateList();
    GetUIBlackboard().AddListener(*this);
  }

  void Hide() noexcept override {
    GetUIBlackboard().RemoveListener(*this);
    ListWidget::Hide();
  }

  /* DataFieldListener */
  void OnModified(DataField &df) noexcept override {
    if (updating || filter_widget == nullptr)
      return;
    updating = true;
    try {
      if (&df == &filter_widget->GetDataField(NAME)) {
        model.SetName(df.GetAsString());
        filter_widget->LoadValueEnum(DISTANCE, 0u);
        filter_widget->LoadValueEnum(DIRECTION, AIRSPACE_FILTER_ANY);
      } else {
        const unsigned value = static_cast<DataFieldEnum &>(df).GetValue();
        if (&df == &filter_widget->GetDataField(DISTANCE))
          model.SetDistance(value);
        else if (&df == &filter_widget->GetDataField(DIRECTION))
          model.SetDirection(value);
        else
          model.SetType(value);
        filter_widget->SetText(NAME, "");
      }
      UpdateList();
    } catch (...) {
    }
    updating = false;
  }

  /* BlackboardListener */
  void OnGPSUpdate(const MoreData &basic) override {
    const bool circling = GetUIBlackboard().Calculated().circling.circling;
    if (!model.OnHeading(basic.track, circling))
      return;
    if (filter_widget != nullptr) {
      updating = true;
      filter_widget->FillDirection(basic.track, model.GetFilter().direction);
      updating = false;
    }
    UpdateList();
  }

  /* ListCursorHandler */
  bool CanActivateItem(unsigned i) const noexcept override {
    return i < model.GetItems().size();
  }

  void OnActivateItem(unsigned) noexcept override {
    Details();
  }

  /* ListItemRenderer */
  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned index) noexcept override;
};

void
AirspaceListWidget::OnPaintItem(Canvas &canvas, const PixelRect &rc,
                                unsigned index) noexcept
{
  if (index >= model.GetItems().size()) {
    if (index == 0)
      row_renderer.DrawFirstRow(canvas, rc, TranslateText("No Match!"));
    return;
  }

  const AirspaceSelectInfo &info = model.GetItem(index);
  const AbstractAirspace &airspace = *info.airspace;

  bool cleared = false;
  if (manager != nullptr) {
    bool day;
    {
      const ProtectedAirspaceWarningManager::Lease lease(*manager);
      cleared = lease->HasClearance(airspace);
      day = lease->IsDayAcknowledged(airspace);
    }
    if (cleared) {
      if (canvas.GetTextColor() != COLOR_WHITE)
        canvas.SetTextColor(Color(0, 128, 0));
    } else if (day)
      canvas.SetTextColor(Color(128, 128, 128));
  }

  PixelRect content = rc;
  const Font &font = UIGlobals::GetDialogLook().text_font;
  const int label = int(GetAirspaceStatusLabelWidth(font));
  if (cleared && rc.GetWidth() > label + int(80 * Layout::scale_1024 / 1024)) {
    content.right = rc.right - label;
    const Color text = canvas.GetTextColor();
    DrawAirspaceStatusLabel(canvas, font, {content.right, rc.top, rc.right, rc.bottom},
                            AIRSPACE_STATUS_CLEARED | AIRSPACE_STATUS_STRONG);
    canvas.SetTextColor(text);
  }

  char suffix[96];
  if (info.located) {
    char distance[32];
    FormatUserDistanceSmart(info.distance, distance, true, 0, 100);
    snprintf(suffix, sizeof(suffix), " - %s - %u°", distance,
             unsigned(std::lround(info.bearing.AsBearing().Degrees())) % 360);
  } else
    /* no position yet: no distance to show */
    snprintf(suffix, sizeof(suffix), " - ---");

  const MainWindow *main = GetMainWindow();
  static const AirspaceLook empty_look{};
  DrawAirspaceRow(canvas, content, airspace, row_renderer,
                  GetUISettings().map.airspace,
                  main != nullptr && main->GetLook() != nullptr
                  ? main->GetLook()->map.airspace : empty_look,
                  suffix);
}

} // namespace

void
ShowAirspaceListDialog(const Airspaces &airspaces,
                       ProtectedAirspaceWarningManager *manager)
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return;

  const MoreData &basic = GetUIBlackboard().Basic();
  const DialogLook &look = UIGlobals::GetDialogLook();

  /* before the first fix the location is only the start-up hint */
  auto list = std::make_unique<AirspaceListWidget>(airspaces, manager,
                                                   basic.location_available
                                                   ? basic.location
                                                   : GeoPoint::Invalid(),
                                                   basic.track);
  AirspaceListWidget &list_ref = *list;
  auto filter = std::make_unique<AirspaceFilterWidget>(look, list_ref);
  list_ref.SetFilterWidget(*filter);

  WidgetDialog dialog(WidgetDialog::Full{}, *parent, look,
                      TranslateText("Select Airspace"),
                      std::make_unique<TwoWidgets>(std::move(filter),
                                                   std::move(list), false));
  dialog.AddButton(TranslateText("Details"), [&list_ref]{ list_ref.Details(); });
  dialog.AddButton(TranslateText("Close"), 3);
  dialog.ShowModal();
}
