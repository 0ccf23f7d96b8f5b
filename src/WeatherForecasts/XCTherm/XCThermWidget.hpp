#pragma once

#include "Weather/PageEditor.hpp"
#include "Forms/DataField/DataField.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Toolkit/Window/Timer.hpp"
#include "Foundation/Util/StaticString.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class Button;
struct XCThermDownloadJob;

/** What the tab knows of one layer's downloads. */
struct XCThermLayerStatus {
  enum State : int {
    NOT_DOWNLOADED, RUNNING, DONE, FAILED, CANCELLED,
  };

  int state = NOT_DOWNLOADED;
  /** MiB of slice text the last run received, and per second */
  double mb_wire = 0, mb_per_second = 0;
  int slices = 0, ahead = 0, fresh = 0;
  int slot = 0, slots = 0;
  std::uint64_t received = 0, expected = 0;
  int attempt = 0, countdown = 0;
  std::string finished_at, issued;
};

/**
 * The XC Therm tab of the weather dialog: downloads and deletes a
 * layer's forecast hours with their status, and edits the current
 * page's XC Therm time and altitude.  UI thread only.
 */
class XCThermWidget final : public RowFormWidget, DataFieldListener {
public:
  enum Rows : unsigned {
    LAYER, STATUS, SPAN, UPDATE, DELETE, SPACER1, TIME, ALTITUDE,
    APPLY, ADD_PAGE, SPACER2, PAGES_SETUP,
  };

  static constexpr unsigned MODELS = 2, LAYERS = 10;

private:
  unsigned selected = 0;
  WeatherPageEditor editor;
  std::shared_ptr<XCThermDownloadJob> job;
  UI::PeriodicTimer poll_timer{[this] { OnPoll(); }};

  StaticString<256> time_help;

  Button *update_button = nullptr, *delete_button = nullptr;
  Button *apply_button = nullptr, *add_page_button = nullptr;

public:
  explicit XCThermWidget(const DialogLook &look) noexcept
    :RowFormWidget(look) {}
  ~XCThermWidget() noexcept override;

  /** The tab while one is prepared. */
  static XCThermWidget *GetPrepared() noexcept;

  /** The status of layer @p layer of model @p model (lives for the
      whole run). */
  static XCThermLayerStatus &GetStatus(unsigned model,
                                       unsigned layer) noexcept;

  unsigned GetSelectedLayer() const noexcept {
    return selected;
  }

  const std::shared_ptr<XCThermDownloadJob> &GetJob() const noexcept {
    return job;
  }

  const WeatherPageEditor &GetEditor() const noexcept {
    return editor;
  }

  Button *GetUpdateButton() const noexcept {
    return update_button;
  }

  /* Widget */
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Unprepare() noexcept override;
  void Show(const PixelRect &rc) override;

  /** The Update button: starts a download, or stops the running one. */
  void StartDownload();
  void OnDownloadFinished(std::shared_ptr<XCThermDownloadJob> finished);
  void Delete();

  void RefreshStatus() noexcept;
  void UpdateButtons() noexcept;
  void RefreshStatusFromCache();

  /** The status text of the selected layer (at most 199 bytes). */
  std::string FormatStatus() const;

  void OnTimeClicked();
  void OnAltitudeClicked();

private:
  bool IsRunning() const noexcept {
    return job != nullptr;
  }

  XCThermLayerStatus *GetSelectedStatus() const noexcept;
  void FillLayers();
  void RefreshPageRows() noexcept;
  void OnPoll() noexcept;

  /* DataFieldListener */
  void OnModified(DataField &df) noexcept override;
};

std::unique_ptr<Widget>
CreateXCThermWidget();
