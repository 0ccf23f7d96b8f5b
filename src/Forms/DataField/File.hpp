#pragma once

#include "DataField.hpp"
#include "Foundation/OS/FileType.hpp"

#include <string>
#include <string_view>
#include <vector>

/**
 * A choice of one file among the data files of some types.  The scans
 * are postponed until the list is first needed, so that a form with many
 * file rows opens without touching the disk.
 */
class FileDataField final : public DataField {
public:
  static constexpr std::size_t MAX_FILES = 512;
  static constexpr std::size_t MAX_FILE_TYPES = 8;
  static constexpr std::size_t MAX_PATTERNS = 8;
  static constexpr std::size_t MAX_PATTERN_LENGTH = 31;

  struct Item {
    std::string path;
    /** offset of the file-name part in path */
    std::size_t name_offset = 0;

    explicit Item(std::string_view _path);
    std::string_view GetFileName() const noexcept {
      return std::string_view(path).substr(name_offset);
    }
  };

private:
  unsigned current_index = 0;
  std::vector<Item> files;
  std::vector<FileType> file_types{FileType::UNKNOWN};
  bool loaded = false;
  std::uint8_t postponed_sort = 0;
  bool postponed_sort_keep_first = false;
  bool has_postponed_value = false;
  std::string postponed_value;
  std::vector<std::string> postponed_patterns;

public:
  explicit FileDataField(DataFieldListener *listener = nullptr) noexcept
    :DataField(Type::File, true, listener) {}

  void SetFileTypes(std::initializer_list<FileType> types) noexcept;
  void SetFileType(FileType type) noexcept { SetFileTypes({type}); }
  const std::vector<FileType> &GetFileTypes() const noexcept {
    return file_types;
  }

  bool IsLoaded() const noexcept { return loaded; }
  std::size_t GetPostponedPatternCount() const noexcept {
    return postponed_patterns.size();
  }

  void ScanDirectoryTop(const char *pattern);
  /** Patterns as consecutive texts ended by an empty one. */
  void ScanMultiplePatterns(const char *patterns);
  void ScanFileType(FileType type);

  void EnsureLoaded();

  void AddFile(std::string_view path);
  void AddNull();

  [[gnu::pure]] int Find(std::string_view path) const noexcept;

  unsigned GetNumFiles();
  /** The number of files (loads first). */
  unsigned CountFiles() { return GetNumFiles(); }
  const Item &GetItem(unsigned i);

  void SetIndex(unsigned i);
  unsigned GetIndex() const noexcept { return current_index; }

  const char *GetValue() const noexcept;
  void ForceValue(std::string_view path);
  void ModifyValue(std::string_view path);
  void SetValueByPath(std::string_view path);

  /** 0 none, 1 ascending, 2 descending. */
  void Sort(unsigned mode = 1, bool keep_first = false);

  /* DataField */
  void Inc() noexcept override;
  void Dec() noexcept override;
  const char *GetAsString() const noexcept override { return GetValue(); }
  const char *GetAsDisplayString() const noexcept override;
  ComboList CreateComboList(const char *reference) const override;
  void SetFromCombo(int id, const char *string_value) noexcept override;

private:
  void ScanPattern(const char *pattern);
  [[gnu::pure]] bool IsFileType(FileType type) const noexcept;
};

/** A choice of several files. */
class MultiFileDataField final : public DataField {
  /* mutable: the combo list is the embedded field's, which loads lazily */
  mutable FileDataField file_datafield;
  std::vector<std::string> current_selection, stored_selection;
  FileType file_type = FileType::UNKNOWN;
  std::string display_string;

public:
  explicit MultiFileDataField(DataFieldListener *listener = nullptr) noexcept
    :DataField(Type::MultiFile, false, listener) {}

  FileDataField &GetFileDataField() noexcept { return file_datafield; }
  FileType GetFileType() const noexcept { return file_type; }
  void SetFileType(FileType type) noexcept {
    file_type = type;
    file_datafield.SetFileType(type);
  }

  void ScanMultiplePatterns(const char *patterns) {
    file_datafield.ScanMultiplePatterns(patterns);
  }

  void AddValue(std::string_view path);
  void AddValueUnique(std::string_view path);
  void RemoveValue(std::string_view path);
  void AddDownloadedFile(std::string_view path);
  void RestoreSelection();
  /** Replaces the selection (the picker's OK). */
  void SetSelection(std::vector<std::string> paths);

  const std::vector<std::string> &GetPathFiles() const noexcept {
    return current_selection;
  }

  /* DataField */
  const char *GetAsString() const noexcept override { return ""; }
  const char *GetAsDisplayString() const noexcept override {
    return display_string.c_str();
  }
  ComboList CreateComboList(const char *reference) const override;
  void SetFromCombo(int id, const char *string_value) noexcept override;

private:
  void UpdateDisplayString();
};
