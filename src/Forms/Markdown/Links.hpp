#pragma once

#include "Toolkit/Controls/RichTextWindow.hpp"
#include "Foundation/Util/Hook.hpp"
#include "Foundation/Util/RadioFrequency.hpp"

#include <cstdint>
#include <functional>
#include <vector>

/** The default of handle_internal_link: logs the link, false. */
bool
LogInternalLink(const char *url) noexcept;

/**
 * Opens the panel or dialog of a "zeplor://" link; true when it was
 * handled.  Default: the link is logged and not handled (false).
 */
// Installed by the dialogs: their HandleInternalLink().
inline Hook<bool(const char *url)> handle_internal_link{LogInternalLink};

/**
 * Sets the active (@p active) or standby frequency from a "vhf:" link,
 * with the link's label (null without one), and sends it to the radio.
 * The shell installs the settings actions.  Default: nothing is set.
 */
inline Hook<void(bool active, RadioFrequency frequency, const char *label)>
set_link_frequency{[](bool, RadioFrequency, const char *) {}};

/**
 * Acts on a "vhf:FREQ#active" or "vhf:FREQ#standby" link: sets the
 * frequency and says so in a message box; an invalid link is explained
 * in a message box and changes nothing.
 *
 * @return false when @p url is no "vhf:" link (nothing done), else true
 */
bool
HandleVhfLink(const char *url, const char *label);

/**
 * A rich text window whose links act: "vhf:" tunes the radio,
 * "zeplor://" opens the program's panels and dialogs, and the external
 * schemes go to the desktop through OpenWithShell() only.
 */
class RichTextWindowWithInternalLinks : public RichTextWindow {
  std::function<void()> link_activated;
  /** the content height the scroll panel was last fitted to */
  unsigned fitted_height = 0;

public:
  /** Called after an internal link was followed (the owner may close
      the dialog that holds the page). */
  void SetLinkActivatedCallback(std::function<void()> f) noexcept {
    link_activated = std::move(f);
  }

  /** The same as RichTextWindow's, remembered for the estimate. */
  void SetFonts(const Font *normal, const Font *bold,
                const Font *heading1, const Font *heading2) noexcept;

  /** The same as RichTextWindow's; forgets the estimate. */
  void SetText(const char *text, bool markup);

  /** One entry per check box, in span order: 1 when ticked. */
  std::vector<std::uint8_t> GetCheckboxStates() const noexcept;

  /**
   * Shows the check boxes as @p states says; refused (false, nothing
   * changes) unless there is exactly one entry per check box.
   */
  bool SetCheckboxStates(const std::vector<std::uint8_t> &states) noexcept;

  /**
   * The content height for the current width, or an estimate before
   * the text was laid out; 0 without a font, a text or room.
   */
  unsigned EstimateContentHeight() noexcept;

  /** Makes a parent VScrollPanel as high as the content. */
  void FitScrollPanel() noexcept;

  /* RichTextWindow */
  bool OnLinkActivated(unsigned link) override;
  void OnResize(PixelSize new_size) override;

private:
  const Font *normal_font = nullptr;
  const Font *heading_fonts[2] = {nullptr, nullptr};
  /** the estimate, cached for one text width */
  unsigned estimate_width = 0, estimate = 0;
};

/**
 * The number of lines @p text takes when wrapped to @p width in @p font,
 * estimated from the average letter width, plus a tenth as a margin.
 */
unsigned
EstimateWrappedLines(const Font &font, unsigned width,
                     std::string_view text) noexcept;
