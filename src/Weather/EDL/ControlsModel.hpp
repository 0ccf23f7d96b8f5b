#pragma once

#include "DownloadGlue.hpp"
#include "Weather/ControlsModel.hpp"

#include <array>

struct PageLayout;

namespace WeatherMapOverlay {

/**
 * The controls bar of an EDL page: the forecast hour in the time cell,
 * the pressure level in the field cell.  Its lasting state is the EDL
 * selection and the page layout.
 */
class EdlControlsModel final : public ControlsModel, public EDL::DownloadListener {
  EDL::DownloadGlue *glue = nullptr;

public:
  ~EdlControlsModel() noexcept override;

  void OnShow() override;
  void OnHide() override;
  void FormatTimeLabel(char *buffer) override;
  void FormatFieldLabel(char *buffer) override;
  bool IsTimeLabelHighlighted() override;
  bool IsFieldLabelHighlighted() override;
  bool IsTimeStepEnabled() override { return true; }
  bool StepTime(int delta) override;
  bool StepField(int delta) override;
  bool IsTimeAuto() override;
  void SetTimeAuto(bool value) override;
  void ApplyAutoTime() override;
  bool HasFieldAuto() override { return true; }
  bool IsFieldAuto() override;
  void SetFieldAuto(bool on) override;
  void ApplyAutoField() override;
  int GetTimeClickAction() override { return 2; }
  void ShowTimePicker() override;
  int GetFieldClickAction() override { return 1; }
  void RequestTimeAuto() override;
  void EnableFieldAuto() override;
  int ShowFieldPicker() override;
  void OnSelectionChanged() override;
  void OnGPSUpdate(const MoreData &basic) override;
  void EnableTimeAuto() override;

  /* EDL::DownloadListener */
  void OnDownloadComplete(const EDL::DownloadResult &result) override;
};

} // namespace WeatherMapOverlay

namespace EDL {

/** The 24 hourly slots around @p time (index 11 is the time's hour). */
std::array<BrokenDateTime, 24>
MakeHourWindow(BrokenDateTime time) noexcept;

/** The index of @p time in the window (see MakeHourWindow()). */
unsigned
FindInHourWindow(const std::array<BrokenDateTime, 24> &window,
                 BrokenDateTime time) noexcept;

/** The layout's EDL hour: its hour code, else the next full hour. */
BrokenDateTime
GetLayoutTime(const PageLayout &layout) noexcept;

/** The layout's level, else the automatic one. */
unsigned
GetLayoutLevel(const PageLayout &layout) noexcept;

/** The EDL time picker over the layout's time; whether it changed. */
bool
ShowEdlTimePicker(PageLayout &layout);

/** The level picker, with a "Setup" button when @p with_setup; 1 when
    a choice was stored in the layout ("Auto" as 0), 2 when "Setup" was
    pressed, else 0. */
int
ShowEdlLevelPicker(PageLayout &layout, bool with_setup);

/** The labels of a layout being edited, with the no-data mark. */
void
FormatLayoutTimeLabel(char buffer[64], const PageLayout &layout) noexcept;

void
FormatLayoutLevelLabel(char buffer[64], const PageLayout &layout) noexcept;

/** Registers the EDL model, title part and dialog tab with the weather
    frame. */
void
RegisterEdlOverlay();

} // namespace EDL
