#include "WeGlideUpload.hpp"
#include "WeGlideConfigPanel.hpp"
#include "Shell/Components.hpp"
#include "NetClient/Curl/Global.hpp"
#include "WeGlide/AircraftList.hpp"
#include "WeGlide/Settings.hpp"
#include "WeGlide/UploadIGCFile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Forms/DataField/File.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Progress/JobDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileType.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/PluggableOperationEnvironment.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/TruncateString.hpp"
#include "RecordingLogbook/LogbookFile.hpp"
#include "RecordingReplay/FlightContainer.hpp"
#include "Storage/StorageLocationPicker.hpp"
#include "RecordingReplay/IgcMetaCache.hpp"

#include <boost/json/value.hpp>

#include <fmt/format.h>

#include <cstdio>
#include <stdexcept>

static bool
IsIgcFile(Path path) noexcept
{
  return path.EndsWithIgnoreCase(".igc");
}

static Co::Task<void>
UploadInto(CurlGlobal &curl, WeGlideSettings settings, std::uint32_t aircraft,
           std::string path, ProgressListener &progress,
           boost::json::value &reply)
{
  reply = co_await WeGlide::UploadFile(curl, std::move(settings), aircraft,
                                       Path{path.c_str()}, progress);
}

std::string
FormatUploadedFlight(const WeGlide::FlightData &f, std::uint32_t plane_type)
{
  return fmt::format("{}: {}\n{}: {}\n{}: {} ({})\n{}: {} ({}) / {} ({})\n{}: {}, {}: {}",
                     TranslateText("Flight ID"), f.flight_id,
                     TranslateText("Date"), f.scoring_date,
                     TranslateText("Username"), f.user_name, f.user_id,
                     TranslateText("Plane"), f.aircraft_name, f.aircraft_id,
                     *f.local_aircraft_name != 0 ? f.local_aircraft_name : "-",
                     plane_type,
                     TranslateText("Registration"), f.registration,
                     TranslateText("Comp. ID"), f.competition_id);
}

bool
UploadFlightToWeGlide(Path igc_path)
{
  const ComputerSettings &settings = GetComputerSettings();
  const std::uint32_t aircraft = settings.plane.weglide_aircraft_type;
  if (aircraft == 0) {
    show_message_box(TranslateText("Please set WeGlide Aircraft Type in Plane profile before uploading."),
                   TranslateText("WeGlide Upload"),
                   MB_OK | MB_ICONINFORMATION);
    return false;
  }

  try {
    UI::SingleWindow *main = UIGlobals::GetMainWindow();
    if (main == nullptr || global_curl == nullptr)
      throw std::runtime_error("No HTTP client");

    PluggableOperationEnvironment env;
    boost::json::value reply;
    if (!ShowCoDialog(*main, UIGlobals::GetDialogLook(),
                      TranslateText("Upload Flight"),
                      UploadInto(*global_curl, settings.logger.weglide, aircraft,
                                 std::string{igc_path.ToStringView()}, env,
                                 reply),
                      &env, global_curl->GetEventLoop()))
      return false;

    WeGlide::FlightData flight = WeGlide::UploadJsonInterpreter(reply);
    char name[96];
    if (WeGlide::FindAircraftName(aircraft, name))
      CopyTruncateString(flight.local_aircraft_name,
                         sizeof(flight.local_aircraft_name), name);

    if (flight.flight_id == 0)
      return false;

    try {
      const char *base = igc_path.GetBase().c_str();
      NoteWeGlideFlightInLogbook(GetLogbookPath(),
                                 base != nullptr ? base : igc_path.c_str(),
                                 flight.flight_id);
    } catch (...) {
      LogErrorWithMessage(std::current_exception(),
                          "Failed to note the WeGlide flight in the log book");
    }

    show_message_box(FormatUploadedFlight(flight, aircraft).c_str(),
                   TranslateText("WeGlide Upload"), MB_OK);
    return true;
  } catch (...) {
    ShowError(std::current_exception(), TranslateText("Error"));
    return false;
  }
}

void
PromptWeGlideUpload(Path igc_path)
{
  /* the birth date is not looked at: the service answers for it */
  const WeGlideSettings &weglide = GetComputerSettings().logger.weglide;
  if (!weglide.enabled || weglide.pilot_id == 0 || !weglide.automatic_upload)
    return;

  if (show_message_box(TranslateText("Do you want to upload this flight to WeGlide?"),
                     TranslateText("Upload Flight"),
                     MB_YESNO | MB_ICONQUESTION) == IDYES)
    UploadFlightToWeGlide(igc_path);
}

bool
VerifyWeGlideConfigured()
{
  if (WeGlide::IsConfigured(GetComputerSettings().logger.weglide))
    return true;

  show_message_box(TranslateText("WeGlide is not configured. Please set your pilot ID and birthdate in the settings."),
                 TranslateText("WeGlide Upload"), MB_OK | MB_ICONERROR);
  return false;
}

static void
ShowOnlyIgcMessage()
{
  show_message_box(TranslateText("Only .igc files can be uploaded to WeGlide."),
                 TranslateText("WeGlide Upload"), MB_OK | MB_ICONERROR);
}

void
UploadOneFlightToWeGlide(const std::string &path)
{
  if (!VerifyWeGlideConfigured() || path.empty())
    return;

  if (!IsIgcFile(Path{path.c_str()})) {
    ShowOnlyIgcMessage();
    return;
  }

  UploadFlightToWeGlide(Path{path.c_str()});
}

std::string
FormatUploadSummary(unsigned uploaded, unsigned failed)
{
  char buffer[256];
  int n = std::snprintf(buffer, sizeof(buffer),
                        TranslateText("Uploaded %u file(s)"), uploaded);
  if (n < 0)
    n = 0;
  if (failed > 0 && std::size_t(n) < sizeof(buffer))
    std::snprintf(buffer + n, sizeof(buffer) - n,
                  TranslateText("\nFailed %u."), failed);
  char result[256];
  CopyTruncateString(result, sizeof(result), buffer);
  return result;
}

void
UploadSelectedFlightsToWeGlide(std::span<const std::string> selected,
                               const std::function<bool(Path)> &upload)
{
  if (!VerifyWeGlideConfigured())
    return;

  if (selected.empty()) {
    ShowNoFlightSelectedMessage();
    return;
  }

  for (const auto &path : selected)
    if (!IsIgcFile(Path{path.c_str()})) {
      ShowOnlyIgcMessage();
      return;
    }

  unsigned uploaded = 0, failed = 0;
  for (const auto &path : selected) {
    if (upload(Path{path.c_str()}))
      ++uploaded;
    else
      ++failed;
  }

  show_message_box(FormatUploadSummary(uploaded, failed).c_str(),
                 TranslateText("WeGlide Upload"),
                 MB_OK | (failed > 0 ? MB_ICONWARNING : MB_ICONINFORMATION));
}

/** The flights to list: the IGC directory, or for the export the IGC
    and NMEA directories; missing ones are created. */
static void
FillFlightList(MultiFileDataField &df, bool weglide)
{
  GetLocalFilePath(FileType::IGC, "");
  if (weglide) {
    df.GetFileDataField().SetFileType(FileType::IGC);
    df.ScanMultiplePatterns("*.igc\0");
  } else {
    GetLocalFilePath(FileType::NMEA, "");
    df.GetFileDataField().SetFileTypes({FileType::IGC, FileType::NMEA});
    df.ScanMultiplePatterns("*.igc\0*.nmea\0*.lrsx\0");
  }
}

void
ShowExportFlightsDialog(ExportFlightsMode mode)
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return;

  const bool weglide = mode == ExportFlightsMode::WEGLIDE_UPLOAD;

  MultiFileDataField df;
  FillFlightList(df, weglide);

  WidgetDialog dialog(WidgetDialog::Full{}, *main, UIGlobals::GetDialogLook(),
                      weglide ? TranslateText("WeGlide Upload")
                      : TranslateTextInContext("Menu", "Export flights"));
  auto container = std::make_unique<FlightContainer>(df, weglide,
                                                     GetIgcMetaCache());
  FlightContainer &flights = *container;
  std::string target;
  /* the location chosen earlier in this run is offered again */
  if (!weglide && !GetLastStorageLocation().IsNull()) {
    target = GetLastStorageLocation().c_str();
    flights.SetTarget(target);
  }

  if (weglide) {
    flights.GetList().on_file_activated = [](const std::string &path) {
      UploadOneFlightToWeGlide(path);
    };
  }

  dialog.SetWidget(std::move(container));

  if (weglide) {
    dialog.AddButton(TranslateText("Upload Flight"), [&flights]{
      if (!flights.GetList().ActivateCursor())
        ShowNoFlightSelectedMessage();
    });
    dialog.AddButton(TranslateText("Cancel"), UI::ModalForm::RESULT_CANCEL);
  } else {
    dialog.AddButton(TranslateTextInContext("Button", "Choose location"),
                     [&flights, &target]{
      if (auto location = pick_storage_location()) {
        target = std::move(*location);
        flights.SetTarget(target);
      }
    });
    dialog.AddButton(TranslateText("WeGlide Upload"), [&flights]{
      const auto selected = flights.GetList().GetSelectedPaths();
      UploadSelectedFlightsToWeGlide(selected);
    });
    dialog.AddButton(TranslateTextInContext("Button", "Export"),
                     [&flights, &target]{
      /* without a location yet, the export asks for one */
      export_selected_flights(flights.GetList(), target);
      if (const Path last = GetLastStorageLocation();
          !last.IsNull() && target != last.c_str()) {
        target = last.c_str();
        flights.SetTarget(target);
      }
    });
    dialog.AddButton(TranslateTextInContext("Button", "Select all"), [&flights]{
      flights.GetList().SetAllSelected(true);
    });
    dialog.AddButton(TranslateTextInContext("Button", "Select none"), [&flights]{
      flights.GetList().SetAllSelected(false);
    });
    dialog.AddButton(TranslateTextInContext("Button", "Back"),
                     UI::ModalForm::RESULT_CANCEL);
  }

  dialog.ShowModal();
}
