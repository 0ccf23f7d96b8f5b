#pragma once

#include "ListWidget.hpp"
#include "Toolkit/Controls/ListItemRenderer.hpp"

#include <functional>
#include <string>
#include <vector>

class MultiFileDataField;

/**
 * A list of files in which several are ticked.  Fed either by a function
 * that lists one directory (with folder rows and a parent row) or by a
 * multi-file data field (the files of one type).
 */
class FileMultiSelectWidget : public MultiSelectListWidget {
public:
  struct FileItem {
    std::string path;
    bool is_directory = false;
    /** the row that goes up; also a directory */
    bool is_parent = false;
    /** false for a file added back from the data field's selection */
    bool listed = true;
  };

  using ListFunction = std::function<std::vector<FileItem>()>;
  /** An empty text draws nothing. */
  using TextFunction = std::function<std::string(const FileItem &)>;

private:
  std::vector<FileItem> items;
  MultiFileDataField *const data_field = nullptr;

  TextRowRenderer one_row;
  TwoTextRowsRenderer two_rows_renderer;
  unsigned row_height = 0;

  ListFunction list_function;

  TextFunction primary_text, first_right_text, second_text, second_right_text;

  bool two_rows = false;
  bool refreshed_once = false;
  bool check_boxes = true;

  std::string caption, help_text;

public:
  std::function<void()> on_selection_changed;
  /** When set, activating a file row calls it instead of ticking. */
  std::function<void(const std::string &path)> on_file_activated;
  /** Whether a file is listed; directories are never filtered. */
  std::function<bool(const std::string &path)> filter;
  std::function<void(const std::string &path)> on_directory_activated;
  /** When set and nothing is listed, one row offers to download. */
  std::function<void()> empty_action;

  /** Directory mode. */
  FileMultiSelectWidget(ListFunction list, TextFunction primary,
                        std::string caption);

  /** Data-field mode. */
  FileMultiSelectWidget(MultiFileDataField &df, TextFunction primary,
                        std::string caption, std::string help_text);

  void SetFirstRightText(TextFunction f) { first_right_text = std::move(f); }
  void SetSecondText(TextFunction f) { second_text = std::move(f); }
  void SetSecondRightText(TextFunction f) { second_right_text = std::move(f); }
  void SetCheckBoxes(bool value) noexcept { check_boxes = value; }

  const std::vector<FileItem> &GetItems() const noexcept { return items; }

  [[gnu::pure]] bool IsEmptyMode() const noexcept {
    return empty_action && items.empty();
  }

  /** The number of rows, the download row included. */
  [[gnu::pure]] unsigned GetRowCount() const noexcept {
    return IsEmptyMode() ? 1 : unsigned(items.size());
  }

  /** Rebuilds the rows, keeping the selection. */
  void Refresh();

  /** The selected rows' paths in row order, directories left out. */
  std::vector<std::string> GetSelectedPaths() const;
  [[gnu::pure]] unsigned GetSelectedCount() const noexcept;

  /** Ticks every file row and unticks the directories. */
  void SelectAllFiles() noexcept;
  void SetAllSelected(bool value) noexcept;
  void SetSelected(unsigned row, bool value) noexcept;
  void SetCursor(unsigned row) noexcept;

  /** The row of @p path, -1 when not listed. */
  [[gnu::pure]] int FindRow(const std::string &path) const noexcept;

  /** Repaints the rows (their texts changed). */
  void Invalidate() noexcept;

  /* Widget */
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Show(const PixelRect &rc) override;
  bool KeyPress(unsigned key_code) noexcept override;

  /* ListItemRenderer */
  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned index) noexcept override;
  unsigned GetRowHeight() const noexcept override { return row_height; }

  /* ListCursorHandler */
  bool CanActivateItem(unsigned index) const noexcept override {
    return index < GetRowCount();
  }
  void OnActivateItem(unsigned index) noexcept override;

  /** The widget's help in a dialog; false without a help text. */
  bool ShowHelp() const;

protected:
  void OnSelectionChanged() noexcept override;

private:
  std::string PrimaryText(const FileItem &item) const;
  void UpdateRowHeight() noexcept;
  void SetListLength() noexcept;
};

/**
 * The order of directory listings: the parent row first, then folders
 * before files, then by base name in the locale's collation (strcoll).
 */
[[gnu::pure]] bool
CompareFileItems(const FileMultiSelectWidget::FileItem &a,
                 const FileMultiSelectWidget::FileItem &b) noexcept;
