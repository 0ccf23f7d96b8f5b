#include "ManageLX.hpp"
#include "LXDevice.hpp"
#include "Device/Job/DeviceJobs.hpp"
#include "Device/Port/OperationCancelled.hpp"
#include "FlightData/DeviceInfo.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Toolkit/Job/Job.hpp"
#include "Toolkit/Job/MessageOperationEnvironment.hpp"
#include "Toolkit/Job/PopupOperationEnvironment.hpp"
#include "Toolkit/Window/ModalForm.hpp"

#include <functional>

namespace {

/** Runs a loading function on a job thread under the progress dialog:
    the device answers each request within 500 ms or not at all. */
class LoadJob final : public Job {
  std::function<void(OperationEnvironment &)> f;

public:
  explicit LoadJob(std::function<void(OperationEnvironment &)> _f) noexcept
    :f(std::move(_f)) {}

  void Run(OperationEnvironment &env) override {
    f(env);
  }
};

void
RunLoad(const char *caption, std::function<void(OperationEnvironment &)> f)
{
  LoadJob job{std::move(f)};
  try {
    RunJobDialog(caption, job, true);
  } catch (const OperationCancelled &) {
  } catch (...) {
    /* the page opens with defaults */
    LogError(std::current_exception());
  }
}

void
AddIdentityRows(RowFormWidget &form, const DeviceInfo &info,
                bool always_hardware)
{
  for (const auto &row : GetLXIdentityRows(info, always_hardware))
    form.AddReadOnly(TranslateText(row.label), nullptr,
                     row.unknown ? TranslateText(row.value.c_str())
                                 : row.value.c_str());
}

/** Runs a save; errors go to a message box titled @p caption. */
bool
RunSave(const char *caption, const std::function<bool(OperationEnvironment &)> &f,
        bool &changed) noexcept
{
  try {
    PopupOperationEnvironment env;
    if (f(env))
      changed = true;
    return true;
  } catch (const OperationCancelled &) {
    return false;
  } catch (...) {
    ShowError(std::current_exception(), caption);
    return false;
  }
}

class ManageLXWidget final : public RowFormWidget {
  LXDevice &device;
  const DeviceInfo info, secondary;
  const LXManageDialog kind;

public:
  ManageLXWidget(const DialogLook &look, LXDevice &_device,
                 const DeviceInfo &_info, const DeviceInfo &_secondary,
                 LXManageDialog _kind) noexcept
    :RowFormWidget(look), device(_device), info(_info),
     secondary(_secondary), kind(_kind) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    RowFormWidget::Prepare(parent, rc);
    AddIdentityRows(*this, info, kind == LXManageDialog::LXNAV_VARIO);

    if (kind == LXManageDialog::LX16XX)
      return;

    AddButton(TranslateTextInContext("Button", "Setup"), [this]{ OnSetup(); });
    if (kind == LXManageDialog::LXNAV_VARIO && HasNanoButton(device))
      AddButton("LXNAV Nano", [this]{ OnNano(); });
  }

private:
  void OnSetup() {
    UI::SingleWindow *main = UIGlobals::GetMainWindow();
    if (main == nullptr)
      return;
    const DialogLook &look = UIGlobals::GetDialogLook();
    if (kind == LXManageDialog::LXNAV_VARIO) {
      LXNAVVarioConfigWidget widget{look, device};
      ShowOkCancelWidgetDialog(*main, look, "LXNAV Vario", widget);
    } else {
      NanoConfigWidget widget{look, device};
      ShowOkCancelWidgetDialog(*main, look, "LXNAV Nano", widget);
    }
  }

  void OnNano() {
    MessageOperationEnvironment env;
    try {
      if (!device.EnablePassThrough(env))
        return;
      ShowManageNanoDialog(device, secondary);
      device.EnableNMEA(env);
    } catch (...) {
      ShowError(std::current_exception(), "LXNAV Nano");
    }
  }
};

void
ShowFrame(const char *title, std::unique_ptr<RowFormWidget> widget)
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return;

  const DialogLook &look = UIGlobals::GetDialogLook();
  WidgetDialog dialog(WidgetDialog::Auto{}, *main, look, title,
                      std::move(widget));
  dialog.AddButton(TranslateText("Close"), UI::ModalForm::RESULT_CANCEL);
  dialog.ShowModal();
}

} // namespace

void
LXNAVVarioConfigWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  RowFormWidget::Prepare(parent, rc);

  RunLoad("LXNAV Vario", [this](OperationEnvironment &env) {
    loaded = LoadLXNAVVarioValues(device, env);
  });

  for (const char *label : {N_("GPS baud rate"), N_("PDA baud rate")}) {
    auto *df = new DataFieldEnum();
    for (unsigned i = 0; i < LX::NUM_BAUD_RATES; ++i)
      df->AddChoice(i, LX::BaudRateLabel(i));
    df->SetValue(label[0] == 'G' ? loaded.gps_baud_index
                                 : loaded.pda_baud_index);
    Add(TranslateText(label), nullptr, df);
  }
  AddInteger(TranslateText("Volume"), nullptr, "%u %%", "%u", 0, 100, 1,
             loaded.volume);
  AddInteger(TranslateText("Alt offset error"), nullptr, "%d m", "%d",
             -1000, 1000, 1, loaded.alt_offset_error);
  AddInteger(TranslateText("Alt offset QNH"), nullptr, "%d m", "%d",
             -1000, 1000, 1, loaded.alt_offset_qnh);
  AddInteger(TranslateText("Alt take off"), nullptr, "%d m", "%d",
             -1000, 1000, 1, loaded.alt_takeoff);
}

bool
LXNAVVarioConfigWidget::Save(bool &changed) noexcept
{
  LXNAVVarioValues edited = loaded;
  SaveValueEnum(0, edited.gps_baud_index);
  SaveValueEnum(1, edited.pda_baud_index);
  SaveValueInteger(2, edited.volume);
  SaveValueInteger(3, edited.alt_offset_error);
  SaveValueInteger(4, edited.alt_offset_qnh);
  SaveValueInteger(5, edited.alt_takeoff);

  const bool ok = RunSave("LXNAV Vario", [&](OperationEnvironment &env) {
    return SaveLXNAVVarioValues(device, loaded, edited, env);
  }, changed);
  if (ok)
    loaded = edited;
  return ok;
}

void
NanoConfigWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  RowFormWidget::Prepare(parent, rc);

  NanoValues v;
  RunLoad("LXNAV Nano", [&](OperationEnvironment &env) {
    v = LoadNanoValues(device, env);
  });

  auto *df = new DataFieldEnum();
  for (unsigned rate : NANO_BAUD_RATES) {
    char label[16];
    std::snprintf(label, sizeof(label), "%u", rate);
    df->AddChoice(rate, label);
  }
  df->SetValue(v.baud_rate);
  Add(TranslateText("Baud rate"), nullptr, df);
  AddBoolean(TranslateText("Auto off"), nullptr, v.auto_off);
  AddBoolean(TranslateText("Auto finish flight"), nullptr, v.auto_finish);
  AddBoolean(TranslateText("Always run"), nullptr, v.always_run);
  AddBoolean(TranslateText("Enable NMEA"), nullptr, v.nmea);
  AddInteger(TranslateText("Recording interval"), nullptr, "%d s", "%d",
             1, 60, 1, v.recording_interval);
}

bool
NanoConfigWidget::Save(bool &changed) noexcept
{
  NanoValues edited;
  SaveValueEnum(0, edited.baud_rate);
  SaveValueBoolean(1, edited.auto_off);
  SaveValueBoolean(2, edited.auto_finish);
  SaveValueBoolean(3, edited.always_run);
  SaveValueBoolean(4, edited.nmea);
  SaveValueInteger(5, edited.recording_interval);

  return RunSave("LXNAV Nano", [&](OperationEnvironment &env) {
    return SaveNanoValues(device, edited, env);
  }, changed);
}

void
ShowManageLXNAVVarioDialog(LXDevice &device, const DeviceInfo &info,
                           const DeviceInfo &secondary)
{
  ShowFrame("LXNAV Vario",
            std::make_unique<ManageLXWidget>(UIGlobals::GetDialogLook(),
                                             device, info, secondary,
                                             LXManageDialog::LXNAV_VARIO));
}

void
ShowManageNanoDialog(LXDevice &device, const DeviceInfo &info)
{
  ShowFrame("LXNAV Nano",
            std::make_unique<ManageLXWidget>(UIGlobals::GetDialogLook(),
                                             device, info, info,
                                             LXManageDialog::NANO));
}

void
ShowManageLX16xxDialog(LXDevice &device, const DeviceInfo &info)
{
  const auto title = GetLX16xxTitle(info);
  ShowFrame(title.c_str(),
            std::make_unique<ManageLXWidget>(UIGlobals::GetDialogLook(),
                                             device, info, info,
                                             LXManageDialog::LX16XX));
}

bool
ShowManageLXDialog(LXDevice &device, const DeviceInfo &info,
                   const DeviceInfo &secondary)
{
  switch (ChooseLXManageDialog(device)) {
  case LXManageDialog::LXNAV_VARIO:
    ShowManageLXNAVVarioDialog(device, info, secondary);
    return true;
  case LXManageDialog::NANO:
    ShowManageNanoDialog(device, info);
    return true;
  case LXManageDialog::LX16XX:
    ShowManageLX16xxDialog(device, info);
    return true;
  case LXManageDialog::NONE:
    break;
  }
  return false;
}
