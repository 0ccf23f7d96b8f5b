#pragma once

#include "Forms/List/FileMultiSelectWidget.hpp"
#include "Forms/Widget/PropertyWidgetContainer.hpp"
#include "Toolkit/Window/Notify.hpp"
#include "Toolkit/Window/Timer.hpp"

#include <map>
#include <memory>
#include <string>

class MultiFileDataField;
class CheckBoxControl;
class WndFrame;
class IgcMetaCache;

/**
 * The summary line of a flight list: "CAPTION: N  H:MM" over the complete
 * flights, "..." appended while some IGC file is not read yet; at most
 * 80 bytes.
 */
std::string
FormatFlightListSummary(const char *caption, unsigned complete_flights,
                        unsigned flight_seconds, bool pending);

/**
 * The recorded flights with their take-off-to-landing summaries from
 * the IGC metadata cache.  Single selection: the flight picker; multiple
 * selection: the flight export, with "Show .nmea files", the target
 * directory and a summary line.
 */
class FlightContainer final : public PropertyWidgetContainer {
  struct FileFacts {
    std::string size, date;
  };

  MultiFileDataField &field;
  IgcMetaCache &cache;
  const bool single_select;
  bool show_nmea = false;

  std::string target;
  std::string preselected;

  std::map<std::string, FileFacts> facts;

  FileMultiSelectWidget list;

  std::unique_ptr<CheckBoxControl> nmea_box;
  std::unique_ptr<WndFrame> summary_frame;
  std::string summary;

  UI::Notify progress_notify, done_notify;
  UI::Timer refresh_timer;

public:
  FlightContainer(MultiFileDataField &df, bool single_select,
                  IgcMetaCache &cache);
  ~FlightContainer() noexcept override;

  FileMultiSelectWidget &GetList() noexcept { return list; }

  /** The export target; the header follows once it exists. */
  void SetTarget(std::string path);
  void SetPreselected(std::string path) { preselected = std::move(path); }

  /** The summary line (multiple selection); see FormatFlightListSummary. */
  const std::string &GetSummary() const noexcept { return summary; }

  bool IsShowingNmea() const noexcept { return show_nmea; }
  void SetShowNmea(bool value);

  /** Hides ".nmea" files unless they are shown. */
  void ApplyNmeaFilter();

  /** The date shown under a listed file: the flight's date for IGC
      files, else the file time; empty for a missing file. */
  std::string GetDateText(const std::string &path) const {
    const auto f = facts.find(path);
    return f != facts.end() ? f->second.date : std::string{};
  }

  /** The path of the cursor row; empty when none. */
  std::string GetCursorPath() const;

  /* PropertyWidgetContainer */
  Widget &GetWidget() noexcept override { return list; }
  const Widget &GetWidget() const noexcept override { return list; }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Unprepare() noexcept override;
  void Show(const PixelRect &rc) override;
  void Hide() noexcept override;
  void Move(const PixelRect &rc) override;

private:
  /** The rectangle of the inner list within the body. */
  PixelRect LayoutBody();
  void StartCache();
  void UpdateHeader();
  void UpdateSummary();
  void OnRefresh();
};

/**
 * The flight picker over the "igc" and "logs" directories, titled
 * @p title ("Replay" when null), @p path preselected.  0: cancelled;
 * 1: the demo; 2: a file, now in @p path.
 */
int
PickReplayFlight(const char *title, std::string &path);

/** "Select at least one flight." */
void
ShowNoFlightSelectedMessage();
