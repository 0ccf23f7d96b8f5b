#include "SwitchesDialog.hpp"
#include "FlightDataBlackboard/BlackboardListener.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/SwitchState.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/TwoWidgets.hpp"
#include "Foundation/OS/Translation.hpp"

SwitchRows
GetSwitchRows(const SwitchState &s) noexcept
{
  return {
    unsigned(s.airbrake_state), unsigned(s.flap_position),
    unsigned(s.user_switch),
    (s.raw_input & (1u << 5)) != 0,
    (s.raw_input & (1u << 8)) != 0,
    (s.raw_input & (1u << 3)) != 0,
    s.flight_mode == SwitchState::FlightMode::CIRCLING,
  };
}

namespace {

constexpr StaticEnumChoice airbrake_states[] = {
  {0, N_("Unknown")}, {1, N_("Locked")}, {2, N_("Not locked")}, {0, nullptr},
};

constexpr StaticEnumChoice flap_positions[] = {
  {0, N_("Unknown")}, {1, N_("Positive")}, {2, N_("Neutral")}, {3, N_("Negative")},
  {4, N_("Landing")}, {0, nullptr},
};

constexpr StaticEnumChoice user_switches[] = {
  {0, N_("Unknown")}, {1, N_("Up")}, {2, N_("Middle")}, {3, N_("Down")}, {0, nullptr},
};

class SwitchesLeft final : public RowFormWidget {
public:
  SwitchesLeft() noexcept :RowFormWidget(UIGlobals::GetDialogLook()) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    RowFormWidget::Prepare(parent, rc);
    AddEnum(TranslateText("Airbrake locked"), nullptr, airbrake_states, 0);
    AddEnum(TranslateText("Flaps"), nullptr, flap_positions, 0);
    AddBoolean(TranslateText("Gear down"), nullptr, false);
    AddBoolean(TranslateText("Acknowledge"), nullptr, false);
    /* no instrument reports it as a flag of its own: never refreshed */
    AddBoolean(TranslateText("Repeat"), nullptr, false);
    AddBoolean(TranslateText("Speed command"), nullptr, false);
  }

  void Update(const SwitchRows &r) {
    LoadValueEnum(0, r.airbrake);
    LoadValueEnum(1, r.flaps);
    LoadValue(2, r.gear_down);
    LoadValue(3, r.acknowledge);
    LoadValue(5, r.speed_command);
  }
};

class SwitchesRight final : public RowFormWidget {
public:
  SwitchesRight() noexcept :RowFormWidget(UIGlobals::GetDialogLook()) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    RowFormWidget::Prepare(parent, rc);
    AddEnum(TranslateText("Switch"), nullptr, user_switches, 0);
    AddBoolean(TranslateText("Vario circling"), nullptr, false);
  }

  void Update(const SwitchRows &r) {
    LoadValueEnum(0, r.user_switch);
    LoadValue(1, r.vario_circling);
  }
};

class SwitchesDialog final : public TwoWidgets, NullBlackboardListener {
public:
  SwitchesDialog() noexcept
    :TwoWidgets(std::make_unique<SwitchesLeft>(),
                std::make_unique<SwitchesRight>(), false) {}

  void Update(const SwitchState &s) {
    const SwitchRows rows = GetSwitchRows(s);
    static_cast<SwitchesLeft &>(GetFirst()).Update(rows);
    static_cast<SwitchesRight &>(GetSecond()).Update(rows);
  }

  void Show(const PixelRect &rc) override {
    Update(GetUIBlackboard().Basic().switch_state);
    TwoWidgets::Show(rc);
    GetUIBlackboard().AddListener(*this);
  }

  void Hide() noexcept override {
    GetUIBlackboard().RemoveListener(*this);
    TwoWidgets::Hide();
  }

private:
  void OnGPSUpdate(const MoreData &basic) override {
    Update(basic.switch_state);
  }
};

} // namespace

void
dlgSwitchesShowModal()
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return;

  WidgetDialog dialog(WidgetDialog::Full{}, *parent, UIGlobals::GetDialogLook(),
                      TranslateText("Switches"),
                      std::make_unique<SwitchesDialog>());
  dialog.AddButton(TranslateText("Close"), 3);
  dialog.ShowModal();
}
