#pragma once

#include "Forms/List/FileMultiSelectWidget.hpp"
#include "Forms/Widget/PropertyWidgetContainer.hpp"
#include "Foundation/OS/Path.hpp"

#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

/*
 * The file explorer of the data directory: browse, delete, rename, move
 * or copy files, create folders, and sort loose files into their type
 * folders.  Nothing leaves the data directory and no existing file is
 * replaced unless the pilot said yes.
 */

/** Equal to @p root or below it (a string-prefix test). */
[[gnu::pure]] bool
IsInsideOrEqual(Path path, Path root) noexcept;

/** The header of a listing: @p current below @p root, or "/" at the root
    or outside it. */
std::string
ExplorerHeaderText(Path root, Path current);

struct ExplorerFileTexts {
  std::string size, date;
};

/** Keyed by full path. */
using ExplorerTextTable = std::unordered_map<std::string, ExplorerFileTexts>;

/**
 * The rows of @p current: the parent row (unless at @p root), then its
 * folders and (unless @p folders_only) its files, ordered by
 * CompareFileItems().  @p texts, when given, is rebuilt with the files'
 * size and date texts.
 */
std::vector<FileMultiSelectWidget::FileItem>
ListExplorerDirectory(Path root, Path current, bool folders_only,
                      ExplorerTextTable *texts = nullptr);

/** The explorer's body: the current folder as its header over the list. */
class AdvancedExplorerContainer final : public PropertyWidgetContainer {
  AllocatedPath root, current;
  ExplorerTextTable texts;
  FileMultiSelectWidget list;

public:
  explicit AdvancedExplorerContainer(Path root);
  ~AdvancedExplorerContainer() noexcept override;

  Path GetRoot() const noexcept { return root; }
  Path GetCurrent() const noexcept { return current; }
  const ExplorerTextTable &GetTexts() const noexcept { return texts; }

  /** Enters @p path: the header and the list follow. */
  void SetCurrent(Path path);

  FileMultiSelectWidget &GetList() noexcept { return list; }

  /** The header's text now. */
  std::string GetHeaderText() const;

  /* PropertyWidgetContainer */
  Widget &GetWidget() noexcept override { return list; }
  const Widget &GetWidget() const noexcept override { return list; }
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
};

/** The folder picker of "Transfer to": folders only, inside the root. */
class DirectoryPickerContainer final : public PropertyWidgetContainer {
  AllocatedPath root, current;
  FileMultiSelectWidget list;

public:
  DirectoryPickerContainer(Path root, Path start);
  ~DirectoryPickerContainer() noexcept override;

  Path GetRoot() const noexcept { return root; }
  Path GetCurrent() const noexcept { return current; }

  void SetCurrent(Path path);

  FileMultiSelectWidget &GetList() noexcept { return list; }

  /* PropertyWidgetContainer */
  Widget &GetWidget() noexcept override { return list; }
  const Widget &GetWidget() const noexcept override { return list; }
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
};

/** "Delete": the selected files, after asking. */
void
DeleteSelectedFiles(FileMultiSelectWidget &list);

/** "Rename": the one selected file, to a name the pilot enters. */
void
RenameSelectedFile(FileMultiSelectWidget &list);

struct TransferCounts {
  unsigned done = 0, skipped = 0, failed = 0;
  /** a moved file was named by the profile */
  bool profile_changed = false;
};

/**
 * Moves or copies @p paths into @p destination (which must lie in
 * @p root); an existing target is replaced only when the pilot says yes.
 * Moves make the profile follow (without saving it).
 */
TransferCounts
TransferFiles(std::span<const std::string> paths, Path root,
              Path destination, bool move);

/** The picker's choice. */
struct TransferDestination {
  bool move;
  AllocatedPath directory;
};

/** The "Transfer files" dialog; nothing when the pilot cancelled. */
std::optional<TransferDestination>
PickTransferDestination(Path root, Path start);

/** The picker's "Create folder": asks for a name, creates the folder and
    enters it. */
void
CreateFolderInPicker(DirectoryPickerContainer &picker);

/** "Transfer to": the selected files to a folder the pilot picks. */
void
TransferSelectedFiles(FileMultiSelectWidget &list, Path root,
                      Path current);

/** "Organize files": the loose files of the data directory into their
    type folders, after asking. */
void
OrganizeFiles(FileMultiSelectWidget &list);

/** The explorer of the data directory, modal. */
void
ShowAdvancedFileExplorerDialog();
