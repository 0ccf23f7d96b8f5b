#pragma once

#include "Forms/Dialog/ButtonPanelWidget.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Foundation/Util/Hook.hpp"

#include <memory>

class Widget;
class ManagedFileListWidget;

/*
 * The pilot's entry to everything that moves files: site files, the
 * download manager, flight export, import, backups and the file
 * explorer; as a dialog and as the configuration pages "Data
 * Management" and "File Manager".
 */

/** The "Site Files" page alone in a dialog, the profile saved when it
    changed.  Default: nothing (no configuration pages below the
    dialogs). */
inline Hook<void()> show_site_files_panel{[] {}};

/** The flight list dialog in its export mode.  Default: nothing. */
inline Hook<void()> show_export_flights_dialog{[] {}};

/**
 * The buttons; @p embedded (the configuration page) leaves out the
 * site files and the download manager, which the configuration dialog
 * has pages of its own for.
 */
class DataManagementWidget final : public RowFormWidget {
  const bool embedded;

public:
  DataManagementWidget(const DialogLook &look, bool _embedded) noexcept
    :RowFormWidget(look), embedded(_embedded) {}

  bool IsEmbedded() const noexcept { return embedded; }

  /* Widget */
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
};

/** The managed file list with its buttons in rows at the bottom. */
class FileManagerPanel final : public ButtonPanelWidget {
  bool buttons_created = false;

public:
  explicit FileManagerPanel(std::unique_ptr<ManagedFileListWidget> list) noexcept;

  ManagedFileListWidget &GetList() const noexcept;

  /* Widget */
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
};

/** "Backup manager": a location first; none chosen opens nothing. */
void
ShowBackupManagerForChosenLocation();

void
ShowDataManagementDialog();

std::unique_ptr<Widget>
CreateDataManagementPanel();

std::unique_ptr<Widget>
CreateFileManagerPanel();
