#include "PolarShapeEditWidget.hpp"

#include "Forms/Controls/Frame.hpp"
#include "Forms/DataField/Number.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <algorithm>
#include <array>
#include <memory>

namespace {

/** The panel with its two labels and six fields, laid out on resize. */
class PolarShapePanel final : public PanelControl {
public:
  std::unique_ptr<WndFrame> v_label, w_label;
  /** speed, sink of point 0, then of point 1, 2 */
  std::array<std::unique_ptr<WndProperty>, 6> fields;

  ~PolarShapePanel() noexcept override {
    /* the children go before the panel they live in */
    for (auto &f : fields)
      f.reset();
    v_label.reset();
    w_label.reset();
  }

  void Layout() noexcept {
    if (v_label == nullptr)
      return;
    const PixelSize size = GetSize();
    const Font &font = v_label->GetLook().text_font;
    const unsigned padding = Layout::GetTextPadding();
    const unsigned label_width = std::min<unsigned>(
      size.width / 4,
      std::max(font.TextSize(v_label->GetText()).width,
               font.TextSize(w_label->GetText()).width) + 2 * padding);
    const unsigned row = size.height / 2;
    const unsigned column = (size.width - label_width) / 3;

    v_label->Move(PixelRect{PixelPoint(0, 0), PixelSize(label_width, row)});
    w_label->Move(PixelRect{PixelPoint(0, int(row)), PixelSize(label_width, row)});
    for (unsigned i = 0; i < 3; ++i)
      for (unsigned k = 0; k < 2; ++k)
        fields[2 * i + k]->Move(PixelRect{
            PixelPoint(int(label_width + i * column), int(k * row)),
            PixelSize(column, row)});
  }

protected:
  void OnResize(PixelSize new_size) override {
    PanelControl::OnResize(new_size);
    Layout();
  }
};

PolarShapePanel &
PanelOf(const WindowWidget &w) noexcept
{
  return static_cast<PolarShapePanel &>(w.GetWindow());
}

/** The range of a sink field in the user's vertical speed unit. */
void
SinkRange(double &min, double &step) noexcept
{
  const Unit unit = Units::GetUserVerticalSpeedUnit();
  min = -10;
  step = 0.01;
  if (unit == Unit::KNOTS) {
    min = -20;
    step = 0.02;
  } else if (unit == Unit::FEET_PER_MINUTE) {
    min = -2000;
    step = 2;
  }
}

} // namespace

PolarShapeEditWidget::PolarShapeEditWidget(const DialogLook &_look,
                                           const PolarShape &_shape,
                                           DataFieldListener *_listener) noexcept
  :look(_look), shape(_shape), listener(_listener)
{
}

PixelSize
PolarShapeEditWidget::GetMinimumSize() const noexcept
{
  return {4 * Layout::min_control_height, 2 * Layout::min_control_height};
}

PixelSize
PolarShapeEditWidget::GetMaximumSize() const noexcept
{
  return {4096, 2 * Layout::control_height};
}

void
PolarShapeEditWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  auto panel = std::make_unique<PolarShapePanel>();
  WindowStyle style;
  style.Hide();
  style.ControlParent();
  panel->Create(&parent, rc, style);

  const PixelRect initial{0, 0, 1, 1};
  for (auto *label : {&panel->v_label, &panel->w_label}) {
    *label = std::make_unique<WndFrame>(*panel, look, initial);
    (*label)->SetVAlignCenter();
  }
  panel->v_label->SetText(TranslateTextInContext("Glider polar coefficient",
                                                 "Polar V"));
  panel->w_label->SetText(TranslateTextInContext("Glider polar coefficient",
                                                 "Polar W"));

  const Unit speed_unit = Units::GetUserSpeedUnit();
  const Unit sink_unit = Units::GetUserVerticalSpeedUnit();
  double sink_min, sink_step;
  SinkRange(sink_min, sink_step);

  WindowStyle field_style;
  field_style.TabStop();
  for (unsigned i = 0; i < 3; ++i) {
    auto speed = std::make_unique<DataFieldFloat>(
      "%.0f", "%.0f %s", 0, 300, Units::ToUserUnit(shape[i].v, speed_unit), 1,
      false, listener);
    speed->SetUnits(Units::GetUnitName(speed_unit));
    auto sink = std::make_unique<DataFieldFloat>(
      "%.2f", "%.2f %s", sink_min, 0, Units::ToUserUnit(shape[i].w, sink_unit),
      sink_step, false, listener);
    sink->SetUnits(Units::GetUnitName(sink_unit));

    auto &v = panel->fields[2 * i];
    v = std::make_unique<WndProperty>(*panel, look, "", initial, 0, field_style);
    v->SetDataField(std::move(speed));
    auto &w = panel->fields[2 * i + 1];
    w = std::make_unique<WndProperty>(*panel, look, "", initial, 0, field_style);
    w->SetDataField(std::move(sink));
  }

  panel->Layout();
  SetWindow(std::move(panel));
}

void
PolarShapeEditWidget::Show(const PixelRect &rc)
{
  WindowWidget::Show(rc);
  PanelOf(*this).Layout();
}

void
PolarShapeEditWidget::Move(const PixelRect &rc)
{
  WindowWidget::Move(rc);
  PanelOf(*this).Layout();
}

DataFieldFloat &
PolarShapeEditWidget::GetField(unsigned i, bool sink) const noexcept
{
  return static_cast<DataFieldFloat &>(
    *PanelOf(*this).fields[2 * i + (sink ? 1 : 0)]->GetDataField());
}

void
PolarShapeEditWidget::SetValue(const PolarShape &_shape) noexcept
{
  shape = _shape;
  if (!IsDefined())
    return;
  const Unit speed_unit = Units::GetUserSpeedUnit();
  const Unit sink_unit = Units::GetUserVerticalSpeedUnit();
  auto &panel = PanelOf(*this);
  for (unsigned i = 0; i < 3; ++i) {
    GetField(i, false).SetValue(Units::ToUserUnit(shape[i].v, speed_unit));
    GetField(i, true).SetValue(Units::ToUserUnit(shape[i].w, sink_unit));
    panel.fields[2 * i]->RefreshDisplay();
    panel.fields[2 * i + 1]->RefreshDisplay();
  }
}

bool
PolarShapeEditWidget::Save() noexcept
{
  if (!IsDefined())
    return false;
  const Unit speed_unit = Units::GetUserSpeedUnit();
  const Unit sink_unit = Units::GetUserVerticalSpeedUnit();
  bool changed = false;
  /* a unit round trip must not change an untouched point */
  auto save = [&changed](const DataFieldFloat &df, double &value, Unit unit) {
    if (UserUnitDiffers(df.GetValue(), df.GetStep(), value, unit)) {
      value = Units::ToSysUnit(df.GetValue(), unit);
      changed = true;
    }
  };
  for (unsigned i = 0; i < 3; ++i) {
    save(GetField(i, false), shape[i].v, speed_unit);
    save(GetField(i, true), shape[i].w, sink_unit);
  }
  return changed;
}
