#pragma once

#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/DataField/DataField.hpp"
#include "Device/Config/DeviceConfig.hpp"
#include "Toolkit/Controls/ButtonRenderer.hpp"
#include "Toolkit/Controls/ButtonFrameRenderer.hpp"
#include "Toolkit/Window/Timer.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class Replay;
class MergeThread;
class CalculationThread;
class ButtonPanel;
class Button;
class ProgressBar;

/** A play symbol while idle or paused, a pause symbol while playing. */
class PlayPauseButtonRenderer final : public ButtonRenderer {
  ButtonFrameRenderer frame;
  std::function<bool()> playing;

public:
  PlayPauseButtonRenderer(const ButtonLook &look,
                          std::function<bool()> _playing) noexcept
    :frame(look), playing(std::move(_playing)) {}

  unsigned GetMinimumButtonWidth() const noexcept override;
  void DrawButton(Canvas &canvas, const PixelRect &rc,
                  ButtonState state) const noexcept override;
};

/**
 * The replay's file, its rate, a live position line (a progress bar in
 * its place while skipping) and the tape-deck buttons.
 */
class ReplayControlWidget final : public RowFormWidget, DataFieldListener {
public:
  enum Rows { FLIGHT, RATE, POSITION };

  struct Threads {
    MergeThread *merge = nullptr;
    CalculationThread *calculation = nullptr;
  };

private:
  Replay &replay;
  const Threads threads;
  const DeviceConfig device_config;

  Button *play_button = nullptr;
  std::unique_ptr<ProgressBar> progress_bar;

  UI::PeriodicTimer status_timer;
  std::chrono::milliseconds period{0};

public:
  ReplayControlWidget(const DialogLook &look, Replay &replay,
                      Threads threads, const DeviceConfig &config);
  ~ReplayControlWidget() noexcept override;

  void CreateTapeButtons(ButtonPanel &panel);

  /** The text of the position row for the replay's state now. */
  [[gnu::pure]] static std::string FormatStatus(const Replay &replay);

  /** The status row's text (for tests). */
  const std::string &GetStatusText() const noexcept;

  bool IsProgressShown() const noexcept;

  void OnRestart();
  void OnTakeoff();
  void OnBackward();
  void OnForward();
  void OnPlayPause();
  void OnPlayRest();

  /** Refreshes the status row, the timer, the bar and the button. */
  void UpdateStatus();

  /* Widget */
  PixelSize GetMinimumSize() const noexcept override;
  PixelSize GetMaximumSize() const noexcept override;
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Unprepare() noexcept override;
  void Show(const PixelRect &rc) override;
  void Hide() noexcept override;

private:
  /** The dialog's file; false when it did not start. */
  /** Whether the "Flight" row names another file than the running replay. */
  bool IsOtherFlightPicked() const;

  bool StartFile();
  /** Restarts the running replay (or starts the dialog's file); a
      paused or new replay stays paused. */
  bool Restart();
  std::string GetFlightPath() const;
  void SetFlightPath(const std::string &path);

  /* DataFieldListener */
  void OnModified(DataField &df) noexcept override;
};

/**
 * The replay dialog: "Hide" closes it with the replay going on,
 * "Cancel" stops the replay.
 */
void
ShowReplayDialog(Replay &replay, ReplayControlWidget::Threads threads,
                 const DeviceConfig &config);
