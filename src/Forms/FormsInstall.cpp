#include "FormsInstall.hpp"
#include "Dialog/MessageBox.hpp"
#include "DataField/Editors.hpp"
#include "Info/HelpDialog.hpp"
#include "Entry/TextEntryDialog.hpp"
#include "Entry/ValueEntryDialogs.hpp"
#include "List/ListPicker.hpp"
#include "List/FilePicker.hpp"
#include "DataField/File.hpp"
#include "FlightData/Profile/ProfilePassword.hpp"
#include "Markdown/Markdown.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Toolkit/Controls/RichTextWindow.hpp"
#include "Toolkit/Window/ModalForm.hpp"

#include <algorithm>
#include <thread>

void
InstallFormsHooks() noexcept
{
  const std::thread::id ui_thread = std::this_thread::get_id();

  show_message_box.Install([ui_thread](const char *text, const char *caption,
                                       unsigned flags) {
    if (std::this_thread::get_id() != ui_thread) {
      LogFormat("{}: {}", caption != nullptr ? caption : "",
                text != nullptr ? text : "");
      return UI::ModalForm::RESULT_CANCEL;
    }

    return ShowMessageBox(text, caption, flags);
  });

  parse_rich_text_markup.Install([](std::string_view text) {
    return ParseMarkdown(text);
  });

  DataFieldEditors::show_help.Install([](const char *caption,
                                         const char *text) {
    HelpDialog(caption, text);
  });

  DataFieldEditors::text_entry.Install(
    [](const char *caption, char *buffer, std::size_t size,
       const DataFieldEditors::AllowedCharacters &allowed) {
      return TextEntryDialog(buffer, size, caption, allowed);
    });

  password_entry_dialog.Install([](char *buffer, std::size_t size,
                                   const char *caption, bool allow_empty) {
    if (!TextEntryDialog(buffer, size, caption, {}, false))
      return false;
    /* an empty answer where a password is due counts as cancelled */
    return allow_empty || *buffer != '\0';
  });

  DataFieldEditors::combo_picker.Install([](const char *caption, DataField &df,
                                            const char *help_text) {
    return ComboPickerForDataField(caption, df, help_text);
  });

  DataFieldEditors::file_picker.Install([](const char *caption, DataField &df,
                                           const char *help_text,
                                           bool give_up_if_empty) {
    return FilePicker(caption, static_cast<FileDataField &>(df), help_text,
                      give_up_if_empty);
  });

  DataFieldEditors::multi_file_picker.Install([](const char *caption,
                                                 DataField &df,
                                                 const char *help_text) {
    return MultiFilePicker(caption, static_cast<MultiFileDataField &>(df),
                           help_text);
  });

  DataFieldEditors::number_entry.Install([](const char *caption, int &value,
                                            unsigned digits, bool sign) {
    if (sign)
      return NumberEntryDialog(caption, value, digits);
    unsigned u = value > 0 ? unsigned(value) : 0;
    if (!NumberEntryDialog(caption, u, digits))
      return false;
    value = int(std::min(u, 2000000000u));
    return true;
  });

  DataFieldEditors::time_entry.Install([](const char *caption,
                                          std::uint16_t &minutes,
                                          int utc_offset, bool nullable) {
    return TimeEntryDialog(caption, minutes, utc_offset, nullable);
  });

  DataFieldEditors::date_entry.Install([](const char *caption,
                                          BrokenDate &value, bool nullable) {
    return DateEntryDialog(caption, value, nullable);
  });

  DataFieldEditors::geo_point_entry.Install([](const char *caption,
                                               GeoPoint &value,
                                               CoordinateFormat format) {
    return GeoPointEntryDialog(caption, value, format, true);
  });
}

void
UninstallFormsHooks() noexcept
{
  show_message_box.Reset();
  parse_rich_text_markup.Reset();
  DataFieldEditors::show_help.Reset();
  DataFieldEditors::text_entry.Reset();
  DataFieldEditors::combo_picker.Reset();
  DataFieldEditors::file_picker.Reset();
  DataFieldEditors::multi_file_picker.Reset();
  DataFieldEditors::number_entry.Reset();
  DataFieldEditors::time_entry.Reset();
  DataFieldEditors::date_entry.Reset();
  DataFieldEditors::geo_point_entry.Reset();
  password_entry_dialog.Reset();
}
