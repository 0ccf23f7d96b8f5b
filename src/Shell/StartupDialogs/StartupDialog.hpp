#pragma once

#include "Forms/RowForm/RowFormWidget.hpp"
#include "Foundation/OS/Path.hpp"
#include "Toolkit/Window/Timer.hpp"

#include <chrono>
#include <memory>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

/** One profile file offered at start-up. */
struct StartupProfileFile {
  std::string path;
  std::chrono::system_clock::time_point modified;
};

/**
 * The profile the dialog starts on: @p current (the file already set)
 * when not empty; else the one named by @p last_profile (the path, or
 * only its name); else the most recently modified (the first on equal
 * times).  Empty when @p files is empty and nothing is set.
 */
[[gnu::pure]] std::string
PreselectStartupProfile(const std::vector<StartupProfileFile> &files,
                        std::string_view current,
                        std::string_view last_profile);

/**
 * The seconds the dialog counts down before it continues by itself (0:
 * no count-down): @p command_line when given (not negative); else 0 with
 * "ZeplorBehaviour"; else 4 without a selection; else the profile's
 * "StartupTimeout", 4 when it has none or cannot be read.
 */
unsigned
GetStartupCountdown(int command_line, bool zeplor_behaviour, Path selected);

/** "Continue", followed by " (N)" while @p countdown is above 0; at most
    63 bytes, never cut inside a character. */
std::string
FormatContinueCaption(unsigned countdown);

namespace UI { class SingleWindow; }
class Button;
class FileDataField;
class WndForm;

/**
 * The profile dialog's form: the "Profile" row and "Continue", which
 * reads "Continue (N)" while it counts down each second; at the end of
 * the count-down the dialog continues.  A key press or opening the
 * field stops the count-down.  "Continue" selects the profile, and the
 * dialog stays open when that fails.
 */
class StartupWidget final : public RowFormWidget {
  WndForm &dialog;
  unsigned countdown;
  UI::PeriodicTimer countdown_timer;

  /* until Prepare() hands it to its row */
  std::unique_ptr<FileDataField> owned_field;
  FileDataField &field;
  Button *continue_button = nullptr;
  std::string caption;

public:
  StartupWidget(const DialogLook &look, WndForm &_dialog,
                std::unique_ptr<FileDataField> _field, unsigned _countdown);
  ~StartupWidget() noexcept override;

  /** The one that is prepared now, or null. */
  [[gnu::pure]] static StartupWidget *GetInstance() noexcept;

  unsigned GetCountdown() const noexcept {
    return countdown;
  }

  const std::string &GetContinueCaption() const noexcept;

  /* Widget */
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Show(const PixelRect &rc) override;
  void Hide() noexcept override;
  bool SetFocus() noexcept override;
  bool KeyPress(unsigned key_code) noexcept override;
  bool Save(bool &changed) noexcept override;

private:
  void CancelCountdown() noexcept;
  void UpdateCaption() noexcept;
  void OnTimer();
};

/**
 * Chooses the profile to load: at once without a profile file (the
 * default one) or with "ZeplorBehaviour" and one profile without a
 * password; else in the profile dialog with the logo.  False when the
 * user quit.
 */
bool
ShowStartupDialog(UI::SingleWindow &parent, const DialogLook &look);
