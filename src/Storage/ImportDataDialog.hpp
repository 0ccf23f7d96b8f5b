#pragma once

#include "Forms/List/FileMultiSelectWidget.hpp"
#include "Forms/Widget/PropertyWidgetContainer.hpp"
#include "Foundation/OS/Path.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class StorageDevice;

/*
 * "Import data": files of a storage location, ticked by the pilot,
 * copied into the data directory's type subdirectories.
 */

/** Asked once for a file larger than this ("250 MB"). */
constexpr std::uint64_t IMPORT_SIZE_QUESTION_BYTES = 250ull * 1048576;

struct ImportFileInfo {
  std::string size_text, date_text;
  std::optional<std::uint64_t> size;
};

/** Keyed by full path; the files of the current directory only. */
using ImportFileTable = std::map<std::string, ImportFileInfo, std::less<>>;

/**
 * The rows of @p current on @p device: the parent row unless at
 * @p root, then its folders and files in listing order
 * (CompareFileItems()).  @p table is rebuilt for the files.  No device,
 * or a location gone, lists nothing.
 */
std::vector<FileMultiSelectWidget::FileItem>
ListImportDirectory(StorageDevice *device, Path root, Path current,
                    ImportFileTable &table);

/** The dialog's body: the location as its header over the file list. */
class ImportContainer final : public PropertyWidgetContainer {
  FileMultiSelectWidget list;
  AllocatedPath current, root;
  std::shared_ptr<StorageDevice> device;
  ImportFileTable table;

public:
  explicit ImportContainer(Path source);
  ~ImportContainer() noexcept override;

  FileMultiSelectWidget &GetList() noexcept { return list; }
  Path GetRoot() const noexcept { return root; }
  Path GetCurrent() const noexcept { return current; }
  const std::shared_ptr<StorageDevice> &GetDevice() const noexcept {
    return device;
  }
  const ImportFileTable &GetTable() const noexcept { return table; }

  /** "Choose location": a new root, which becomes the current
      directory. */
  void SetRoot(Path path);
  /** Enters a directory: the header and the list follow. */
  void SetCurrent(Path path);

  /* PropertyWidgetContainer */
  Widget &GetWidget() noexcept override { return list; }
  const Widget &GetWidget() const noexcept override { return list; }
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;

private:
  void UpdateHeader() noexcept;
};

/** The "Import" button: questions, the job, the result. */
void
ImportSelectedFiles(ImportContainer &container);

void
ShowImportDataDialog();
