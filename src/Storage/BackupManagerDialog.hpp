#pragma once

#include "Foundation/OS/FileUtil.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/Widget/PropertyWidgetContainer.hpp"
#include "Toolkit/Controls/ListItemRenderer.hpp"

#include <string>
#include <vector>

class StorageDevice;

/** The backup archives at the root of a device: files ending in ".tar"
    (any case), in listing order; empty on any error. */
std::vector<DirEntry>
ListBackupFiles(StorageDevice &device) noexcept;

/**
 * The backup manager's body: the target location as its header and the
 * backups found there, newest first.
 */
class BackupContainer final : public PropertyWidgetContainer {
public:
  struct BackupItem {
    std::string path, name, size_text, date_text;
  };

  class BackupListWidget final : public ListWidget {
    const std::vector<BackupItem> &backups;
    TwoTextRowsRenderer row_renderer;

  public:
    explicit BackupListWidget(const std::vector<BackupItem> &_backups) noexcept
      :backups(_backups) {}

    void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
    void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                     unsigned i) noexcept override;
  };

private:
  std::vector<BackupItem> backups;
  BackupListWidget list;
  std::string target;

public:
  explicit BackupContainer(const char *_target);
  ~BackupContainer() noexcept override;

  const std::string &GetTarget() const noexcept { return target; }
  void SetTarget(std::string path);

  const std::vector<BackupItem> &GetBackups() const noexcept {
    return backups;
  }

  /** The cursor row's path; false when there is none. */
  bool GetSelectedBackup(std::string &path) const noexcept;
  void RemoveSelectedBackup() noexcept;

  /** Lists the target's backups again. */
  void Refresh();

  BackupListWidget &GetListWidget() noexcept { return list; }

  /* PropertyWidgetContainer */
  Widget &GetWidget() noexcept override { return list; }
  const Widget &GetWidget() const noexcept override { return list; }
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Unprepare() noexcept override;

private:
  void UpdateList() noexcept;
};

/** "Create backup": the whole data directory to the target. */
void
OnCreateBackup(BackupContainer &container);

/** "Delete backup": the selected archive, after asking. */
void
OnDeleteBackup(BackupContainer &container);

/** Asks, restores @p backup_file of @p location, and restarts. */
void
ShowRestoreDialog(const char *location, const char *backup_file);

/** The backup manager on @p target (null: the last storage location). */
void
ShowBackupManagerDialogWithTarget(const char *target);

/** The backup manager without a target. */
void
ShowBackupDialog();
