#pragma once

#include "Forms/DataField/DataField.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"

#include <memory>
#include <string>
#include <string_view>

class Widget;

/**
 * The "Language, Input" page: input-event files, language, time-outs,
 * text input and quick menu styles, and the start-up notices.
 */
class InterfaceConfigPanel final : public RowFormWidget, DataFieldListener {
public:
  enum Row : unsigned {
    INPUT_FILES,
    LANGUAGE,
    MENU_TIMEOUT,
    STARTUP_TIMEOUT,
    TEXT_INPUT_STYLE,
    QUICK_MENU_STYLE,
    SHOW_QUICK_GUIDE,
    SHOW_RELEASE_NOTES,
    RADAR_STALE_WARNING,
    DISCLAIMER_ACCEPTED,
  };

  /** Language choice ids. */
  static constexpr unsigned AUTOMATIC = 0, ENGLISH = 1;

  using RowFormWidget::RowFormWidget;

  /** The "LanguageFile" value of the language row's choice. */
  [[gnu::pure]] std::string ChosenLanguage() const;

  /* Widget */
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;

private:
  /* DataFieldListener */
  void OnModified(DataField &df) noexcept override;
};

/** "a|b|c" split at "|", empty entries dropped, sorted by bytes, joined. */
[[gnu::pure]] std::string
SortFileList(std::string_view list);

std::unique_ptr<Widget>
CreateInterfaceConfigPanel();
