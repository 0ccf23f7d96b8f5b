#include "ManageFLARM.hpp"
#include "FlarmDevice.hpp"
#include "Device/Port/OperationCancelled.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Toolkit/Job/MessageOperationEnvironment.hpp"
#include "Toolkit/Job/PopupOperationEnvironment.hpp"
#include "Toolkit/Window/ModalForm.hpp"

#include <algorithm>
#include <cstdio>

void
FlarmSettingsWidget::AddRows()
{
  auto &rows = Rows();
  unlisted.assign(rows.size(), false);

  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto &row = rows[i];
    switch (row.kind) {
    case FlarmSettingRow::Kind::PLACEHOLDER:
      AddDummy();
      break;

    case FlarmSettingRow::Kind::ENUM: {
      auto *df = new DataFieldEnum();
      for (const auto &choice : row.choices)
        df->AddChoice(choice.id, TranslateText(choice.text.c_str()));
      unlisted[i] = std::none_of(row.choices.begin(), row.choices.end(),
                                 [&](const auto &c) { return c.id == row.value; });
      df->SetValue(row.value);
      Add(TranslateText(row.label),
          row.help != nullptr ? TranslateText(row.help) : nullptr, df);
      break;
    }

    case FlarmSettingRow::Kind::INTEGER:
      AddInteger(TranslateText(row.label),
                 row.help != nullptr ? TranslateText(row.help) : nullptr,
                 row.format, "%d", row.min, row.max, row.step,
                 int(row.value));
      break;

    case FlarmSettingRow::Kind::BOOLEAN:
      AddBoolean(TranslateText(row.label), nullptr, row.value != 0);
      break;
    }
  }
}

bool
FlarmSettingsWidget::Save(bool &changed) noexcept
{
  auto &rows = Rows();
  for (std::size_t i = 0; i < rows.size() && i < GetRowCount(); ++i) {
    auto &row = rows[i];
    switch (row.kind) {
    case FlarmSettingRow::Kind::PLACEHOLDER:
      break;

    case FlarmSettingRow::Kind::ENUM: {
      unsigned v = row.value;
      SaveValueEnum(i, v);
      /* a value without an entry stays unless the user picked one */
      if (!unlisted[i] || static_cast<const DataFieldEnum &>(GetDataField(i)).GetSelectedIndex() != 0)
        row.value = v;
      break;
    }

    case FlarmSettingRow::Kind::INTEGER: {
      int v = int(row.value);
      SaveValueInteger(i, v);
      row.value = unsigned(v);
      break;
    }

    case FlarmSettingRow::Kind::BOOLEAN: {
      bool v = row.value != 0;
      SaveValueBoolean(i, v);
      row.value = v;
      break;
    }
    }
  }

  try {
    MessageOperationEnvironment env;
    if (SendFlarmChanges(device, GetChanges(), env))
      changed = true;
  } catch (const OperationCancelled &) {
  } catch (...) {
    ShowError(std::current_exception(), "FLARM");
  }
  return true;
}

FLARMConfigWidget::FLARMConfigWidget(const DialogLook &look,
                                     FlarmDevice &device,
                                     const FlarmIdentityRecord &_identity)
  :FlarmSettingsWidget(look, device), identity(_identity), model(_identity)
{
}

void
FLARMConfigWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  RowFormWidget::Prepare(parent, rc);

  PopupOperationEnvironment env;
  const auto names = model.GetRequestNames();
  GetDevice().RequestSettings(names, env);
  model.Load(GetDevice());
  AddRows();

  AddButton(TranslateText("Range setup"), [this]{
    ShowFLARMRangeSetupDialog(GetDevice(), identity);
  });
}

FLARMRangeConfigWidget::FLARMRangeConfigWidget(const DialogLook &look,
                                               FlarmDevice &device,
                                               const FlarmIdentityRecord &identity)
  :FlarmSettingsWidget(look, device), model(identity)
{
}

void
FLARMRangeConfigWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  RowFormWidget::Prepare(parent, rc);

  PopupOperationEnvironment env;
  const auto names = model.GetRequestNames();
  GetDevice().RequestSettings(names, env);
  model.Load(GetDevice());
  AddRows();
}

void
ManageFLARMWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  RowFormWidget::Prepare(parent, rc);

  PopupOperationEnvironment env;
  if (device.RequestSettings({"DEVTYPE", "CAP", "RADIOID"}, env))
    identity.Load(device);

  for (const auto &row : GetManageFlarmRows(identity, version, state))
    AddReadOnly(TranslateText(row.label), nullptr,
                TranslateText(row.value.c_str()));

  AddButton(TranslateTextInContext("Button", "Setup"), [this]{ OnSetup(); });
  AddButton(TranslateText("Range statistics"), [this]{ OnRangeStatistics(); });
  AddButton(TranslateText("Reboot"), [this]{ OnReboot(); });
  AddButton(TranslateText("Simulation"), [this]{ OnSimulation(); });
}

void
ManageFLARMWidget::OnSetup()
{
  ShowFLARMSetupDialog(device, identity);
}

void
ManageFLARMWidget::OnRangeStatistics()
{
  if (identity.IsPowerFlarm())
    show_flarm_range_statistics_dialog(device);
  else
    show_flarm_range_estimate_dialog(device);
}

void
ManageFLARMWidget::OnReboot()
{
  try {
    MessageOperationEnvironment env;
    device.Restart(env);
  } catch (...) {
    ShowError(std::current_exception(), TranslateText("Error"));
  }
}

void
ManageFLARMWidget::OnSimulation()
{
  const auto scenario = pick_flarm_scenario();
  if (!scenario)
    return;

  try {
    MessageOperationEnvironment env;
    device.StartSimulation(*scenario, env);
  } catch (...) {
    ShowError(std::current_exception(), TranslateText("Error"));
  }
}

std::optional<unsigned>
PickFlarmScenarioWithButtons()
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return std::nullopt;

  const DialogLook &look = UIGlobals::GetDialogLook();
  WidgetDialog dialog(WidgetDialog::Auto{}, *main, look,
                      TranslateText("Simulation scenario"),
                      std::make_unique<RowFormWidget>(look));
  for (const auto &s : flarm_scenarios) {
    char text[96];
    std::snprintf(text, sizeof(text), "%u - %s", s.number,
                  TranslateText(s.title));
    dialog.AddButton(text, int(100 + s.number));
  }
  dialog.AddButton(TranslateText("Cancel"), UI::ModalForm::RESULT_CANCEL);

  const int result = dialog.ShowModal();
  if (result > 100 && result <= 106)
    return unsigned(result - 100);
  return std::nullopt;
}

void
ShowManageFLARMDialog(FlarmDevice &device, const FlarmVersion &version,
                      const FlarmState &state)
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return;

  const DialogLook &look = UIGlobals::GetDialogLook();
  WidgetDialog dialog(WidgetDialog::Auto{}, *main, look, "FLARM",
                      std::make_unique<ManageFLARMWidget>(look, device,
                                                          version, state));
  dialog.AddButton(TranslateText("Close"), UI::ModalForm::RESULT_CANCEL);
  dialog.ShowModal();
}

bool
ShowFLARMSetupDialog(FlarmDevice &device, const FlarmIdentityRecord &identity)
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return false;

  const DialogLook &look = UIGlobals::GetDialogLook();
  FLARMConfigWidget widget{look, device, identity};
  return ShowOkCancelWidgetDialog(*main, look, "FLARM", widget);
}

bool
ShowFLARMRangeSetupDialog(FlarmDevice &device,
                          const FlarmIdentityRecord &identity)
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return false;

  const DialogLook &look = UIGlobals::GetDialogLook();
  FLARMRangeConfigWidget widget{look, device, identity};
  return ShowOkCancelWidgetDialog(*main, look,
                                  TranslateText("FLARM range setup"), widget);
}
